#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

namespace updatetest
{
namespace
{
// Asks for port 0 so the kernel picks a free port, which is reported through portOut. Returns the
// descriptor, or -1 when bind fails, leaving portOut unchanged in that case.
int bindLoopback (int& portOut)
{
    const int fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // SO_REUSEADDR allows binding while earlier connections on the same address still linger in
    // TIME_WAIT.
    setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    if (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
    {
        close (fd);
        return -1;
    }

    socklen_t length = sizeof address;
    // Reads back the port the kernel assigned; it comes in network byte order, hence ntohs.
    getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    portOut = ntohs (address.sin_port);
    return fd;
}

// Gives the reason phrase for the status line; any code not listed gets a generic word.
std::string reason (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a client that has
// already hung up from raising SIGPIPE, and an error or a zero return ends the loop silently.
void sendAll (int fd, const std::string& data)
{
    size_t sent = 0;

    while (sent < data.size())
    {
        const auto n = send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return;

        sent += (size_t) n;
    }
}

std::string lower (std::string s)
{
    // The unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r\n");
    const auto last = s.find_last_not_of (" \t\r\n");
    // An all-blank string gives an empty result; a header value " gzip\r" becomes "gzip".
    return first == std::string::npos ? std::string() : s.substr (first, last - first + 1);
}
} // namespace

int closedPort()
{
    int port = 0;
    const auto fd = bindLoopback (port);
    // The kernel has just handed out this port and it is now free again, so connections to it are
    // refused unless something else takes it in the meantime.
    close (fd); // bound but never listening: a connection is refused
    return port;
}

HttpServer::HttpServer()
{
    listenSocket = bindLoopback (listenPort);
    // The backlog of 16 queues connections that arrive while serve is busy in handle with an
    // earlier one.
    listen (listenSocket, 16);

    if (pipe (wakePipe) != 0)
        wakePipe[0] = wakePipe[1] = -1;

    // Started last because serve polls both the socket and the pipe from its first round.
    thread = std::thread ([this] { serve(); });
}

HttpServer::~HttpServer()
{
    const char stop = 'x';
    // A single byte on the pipe makes serve return. The join must come before closing the
    // descriptors that serve still polls.
    [[maybe_unused]] const auto written = write (wakePipe[1], &stop, 1);
    thread.join();

    for (auto fd : stalled)
        close (fd);

    close (listenSocket);
    close (wakePipe[0]);
    close (wakePipe[1]);
}

juce::String HttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (listenPort) + path;
}

void HttpServer::setReply (const std::string& path, Reply reply)
{
    const std::lock_guard<std::mutex> locked (mutex);
    // Replaces any earlier reply for the same path; the lock is needed because handle reads
    // replies on the server thread.
    replies[path] = std::move (reply);
}

std::vector<HttpServer::Request> HttpServer::requests() const
{
    const std::lock_guard<std::mutex> locked (mutex);
    // Returns a copy, so callers can inspect it while the server thread keeps appending.
    return received;
}

bool HttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> locked (mutex);
    // Counts all requests recorded since construction, including those before this call; the
    // predicate is checked again on every notify from handle.
    return changed.wait_for (locked, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
}

bool HttpServer::waitForHangUps (int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> locked (mutex);
    // hangUps only grows, in watchStalled, so a count already reached returns true at once.
    return changed.wait_for (locked, std::chrono::milliseconds (timeoutMs), [&] { return hangUps >= count; });
}

void HttpServer::serve()
{
    for (;;)
    {
        // The set is rebuilt every round because stalled changes; the wake pipe and the listener
        // keep indices 0 and 1.
        std::vector<pollfd> fds { { wakePipe[0], POLLIN, 0 }, { listenSocket, POLLIN, 0 } };

        for (auto fd : stalled)
            fds.push_back ({ fd, POLLIN, 0 });

        // A failed poll, such as one interrupted by a signal, simply polls again.
        if (poll (fds.data(), fds.size(), -1) < 0)
            continue;

        // Any event on the wake pipe, data or error, ends the thread before the other descriptors
        // are looked at.
        if (fds[0].revents != 0)
            return;

        if ((fds[1].revents & POLLIN) != 0)
        {
            // handle runs on this thread, so connections are served one at a time, in the order
            // they are accepted.
            const auto connection = accept4 (listenSocket, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection >= 0)
                handle (connection);
        }

        // Runs after every wake-up, whatever descriptor caused it.
        watchStalled();
    }
}

void HttpServer::watchStalled()
{
    for (auto it = stalled.begin(); it != stalled.end();)
    {
        pollfd p { *it, POLLIN, 0 };
        char byte = 0;

        // A stalled socket counts as hung up when it is readable and recv returns 0 (an orderly
        // close) or an error. If a byte arrives instead, that byte is consumed and the connection
        // is kept.
        if (poll (&p, 1, 0) > 0 && recv (*it, &byte, 1, MSG_DONTWAIT) <= 0)
        {
            close (*it);
            it = stalled.erase (it);
            const std::lock_guard<std::mutex> locked (mutex);
            ++hangUps;
            changed.notify_all();
        }
        else
        {
            ++it;
        }
    }
}

void HttpServer::handle (int connection)
{
    std::string head;
    char buffer[4096];

    // Stops at the blank line, after 30 s of silence, or when the peer closes. A head that never
    // completes is still parsed and recorded, and bytes past the head are ignored.
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        pollfd p { connection, POLLIN, 0 };

        if (poll (&p, 1, 30000) <= 0)
            break;

        const auto n = recv (connection, buffer, sizeof buffer, 0);

        if (n <= 0)
            break;

        head.append (buffer, (size_t) n);
    }

    Request request;
    std::istringstream lines (head);
    std::string line;
    std::getline (lines, line);
    std::istringstream first (line);
    // Method and path are the first two words of the first line; if a word is missing, its field
    // stays empty.
    first >> request.method >> request.path;

    // Stops at the first blank line. Lines without a colon are skipped, and a repeated header name
    // keeps its last value.
    while (std::getline (lines, line) && trim (line).size() > 0)
        if (const auto colon = line.find (':'); colon != std::string::npos)
            request.headers[lower (trim (line.substr (0, colon)))] = trim (line.substr (colon + 1));

    Reply reply;
    {
        const std::lock_guard<std::mutex> locked (mutex);
        const auto found = replies.find (request.path);
        // The request is recorded before any reply is sent, so a waiter may wake before the client
        // has its answer.
        reply = found != replies.end() ? found->second : Reply { 404, "not here", {}, false };
        received.push_back (request);
        changed.notify_all();
    }

    if (reply.stall)
    {
        // Left open and unanswered; serve keeps polling it and watchStalled reports when the
        // client gives up.
        stalled.push_back (connection);
        return;
    }

    std::string response = "HTTP/1.1 " + std::to_string (reply.status) + " " + reason (reply.status) + "\r\n";
    // The body is labelled as JSON whatever it holds. An exact Content-Length together with
    // Connection: close tells the client where the body ends.
    response += "Content-Type: application/json\r\nConnection: close\r\n";
    response += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";

    if (! reply.location.empty())
        response += "Location: " + reply.location + "\r\n";

    response += "\r\n" + reply.body;
    sendAll (connection, response);
    // shutdown signals the end of the data before the descriptor is closed.
    shutdown (connection, SHUT_WR);
    close (connection);
}
} // namespace updatetest
