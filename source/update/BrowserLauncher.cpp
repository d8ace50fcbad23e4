#include "BrowserLauncher.h"

#include "Addresses.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hxupdate
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
bool launchDetached (const std::string& address)
{
    // Everything the child needs is prepared before fork(): in a threaded process the child may
    // only make async-signal-safe calls until it execs.
    char* const opener[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (address.c_str()), nullptr };
    char* const fallback[] = { const_cast<char*> ("x-www-browser"), const_cast<char*> (address.c_str()), nullptr };

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // The intermediate child exits at once, so the browser is adopted by init and never
        // lingers as a zombie of this process.
        setsid();
        const auto browser = fork();

        if (browser == 0)
        {
            execvp (opener[0], opener);
            execvp (fallback[0], fallback);
            _exit (127);
        }

        _exit (browser < 0 ? 1 : 0);
    }

    int status = 0;

    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace
#endif

bool openInBrowser (const juce::String& url)
{
    if (! acceptableUrl (url))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return launchDetached (url.toStdString());
#else
    return juce::URL (url).launchInDefaultBrowser();
#endif
}
} // namespace hxupdate
