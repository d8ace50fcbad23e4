#pragma once

#include <juce_core/juce_core.h>

// A file of this checkout, e.g. sourceFile ("tests/fuzz/corpus/state/fresh"): inputs that the
// fuzzers and the tests share.
juce::File sourceFile (const juce::String& pathInCheckout);
