#include "SourceFiles.h"

juce::File sourceFile (const juce::String& pathInCheckout)
{
    return juce::File (ORVANE_CHECKOUT_DIR).getChildFile (pathInCheckout);
}
