#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest
{
// A tiny HTTP/1.1 server on 127.0.0.1 with canned replies per path, for exercising the real
// network code without the internet. One request per connection. A "stall" reply reads the
// request and then never answers; the server notices when the client hangs up.
class HttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string location; // sent as a Location header when not empty
        bool stall = false;
    };

    static Reply ok (std::string body) { return { 200, std::move (body), {}, false }; }
    static Reply status (int code, std::string body) { return { code, std::move (body), {}, false }; }
    static Reply redirect (std::string location) { return { 302, {}, std::move (location), false }; }
    static Reply stall() { return { 200, {}, {}, true }; }

    struct Request
    {
        std::string method, path;
        std::map<std::string, std::string> headers; // names in lower case
    };

    HttpServer();
    ~HttpServer();

    int port() const noexcept { return listenPort; }
    juce::String url (const juce::String& path) const;

    // Paths without a reply are answered with 404.
    void setReply (const std::string& path, Reply reply);

    std::vector<Request> requests() const;

    // Wait on conditions with a time-out; true when the condition came true.
    bool waitForRequests (size_t count, int timeoutMs) const;
    bool waitForHangUps (int count, int timeoutMs) const;

private:
    void serve();
    void handle (int connection);
    void watchStalled();

    int listenSocket = -1;
    int listenPort = 0;
    int wakePipe[2] = { -1, -1 };
    std::vector<int> stalled;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, Reply> replies;
    std::vector<Request> received;
    int hangUps = 0;

    std::thread thread;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort();
} // namespace updatetest
