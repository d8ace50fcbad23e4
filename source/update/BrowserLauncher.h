#pragma once

#include <juce_core/juce_core.h>

namespace hxupdate
{
// Opens an address in the user's web browser, only when acceptableUrl allows it. On Linux the
// browser is started directly with the address as its one argument: JUCE's own launcher hands the
// address to "sh -c" inside double quotes, where "$(...)" in a download address from the feed
// would run as a command. Returns whether a browser could be started.
bool openInBrowser (const juce::String& url);
} // namespace hxupdate
