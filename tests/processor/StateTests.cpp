#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock saveState (OrvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Raw bytes, so that tests can plant malformed UTF-8.
juce::MemoryBlock blockWithText (const std::string& xml, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) xml.size() + lengthAdjust);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (SavedState, FreshInstanceWritesTheFrameworkLayoutExactly)
{
    OrvaneProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) length);
    // The tree state creates its entries in the order of its ID table, which is alphabetical.
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Orvane>"
                                  "<PARAM id=\"bias\" value=\"35.0\"/><PARAM id=\"dehiss\" value=\"50.0\"/>"
                                  "<PARAM id=\"drive\" value=\"3.0\"/><PARAM id=\"input\" value=\"0.0\"/>"
                                  "<PARAM id=\"limiter\" value=\"1.0\"/><PARAM id=\"mix\" value=\"100.0\"/>"
                                  "<PARAM id=\"mode\" value=\"0.0\"/><PARAM id=\"orv\" value=\"0.0\"/>"
                                  "<PARAM id=\"orvauto\" value=\"1.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
                                  "<PARAM id=\"revive\" value=\"50.0\"/><PARAM id=\"truepeak\" value=\"1.0\"/>"
                                  "<PARAM id=\"warmth\" value=\"50.0\"/></Orvane>";
    EXPECT_EQ (text, expected);
}

TEST (SavedState, RoundTripsIntoAnotherInstance)
{
    OrvaneProcessor source;
    harness::setParameter (source, "drive", 7.25f);
    harness::setParameter (source, "mode", 3.0f);
    harness::setParameter (source, "orv", 1.0f);
    harness::setParameter (source, "output", -4.5f);
    const auto block = saveState (source);

    OrvaneProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    for (const auto* id : ParameterIds::all)
        EXPECT_FLOAT_EQ (harness::getParameter (target.apvts, id), harness::getParameter (source.apvts, id)) << id;
    EXPECT_EQ (saveState (target), block) << "re-saving gives the same bytes";
}

TEST (SavedState, MissingChildKeepsTheCurrentValueAndForeignRootIsAccepted)
{
    OrvaneProcessor processor;
    harness::setParameter (processor, "limiter", 0.0f);
    const auto block = blockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SomethingElse>"
                                      "<PARAM id=\"drive\" value=\"9.0\"/><PARAM id=\"mix\"/></SomethingElse>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "drive"), 9.0f);
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "limiter"), 0.0f) << "no child: unchanged";
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "mix"), 100.0f) << "child without value: default";
}

// Every state saved before True Peak existed lacks its entry; such a state must sound as it did,
// so it restores True Peak off, unlike any other missing entry. A state that has the entry wins.
TEST (SavedState, StateFromBeforeTruePeakRestoresItOffAndNewStatesKeepIt)
{
    const std::string before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Orvane>"
                               "<PARAM id=\"bias\" value=\"35.0\"/><PARAM id=\"dehiss\" value=\"50.0\"/>"
                               "<PARAM id=\"drive\" value=\"3.0\"/><PARAM id=\"input\" value=\"0.0\"/>"
                               "<PARAM id=\"limiter\" value=\"1.0\"/><PARAM id=\"mix\" value=\"100.0\"/>"
                               "<PARAM id=\"mode\" value=\"0.0\"/><PARAM id=\"orv\" value=\"0.0\"/>"
                               "<PARAM id=\"orvauto\" value=\"1.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
                               "<PARAM id=\"revive\" value=\"50.0\"/><PARAM id=\"warmth\" value=\"50.0\"/></Orvane>";

    OrvaneProcessor fresh;
    EXPECT_FLOAT_EQ (harness::getParameter (fresh.apvts, "truepeak"), 1.0f) << "a new instance limits true peaks";

    const auto old = blockWithText (before);
    fresh.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (fresh.apvts, "truepeak"), 0.0f) << "an old state sounds as it did";

    const auto resaved = saveState (fresh);
    OrvaneProcessor other;
    other.setStateInformation (resaved.getData(), (int) resaved.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (other.apvts, "truepeak"), 0.0f) << "its re-save keeps it off";
    EXPECT_EQ (saveState (other), resaved);

    harness::setParameter (other, "truepeak", 1.0f);
    const auto withEntry = saveState (other);
    fresh.setStateInformation (withEntry.getData(), (int) withEntry.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (fresh.apvts, "truepeak"), 1.0f);
}

TEST (SavedState, ManyEntriesAndMarkupInValuesAreStillRead)
{
    // Flat documents of any length pass the nesting guard: self-closing elements do not nest,
    // nor do brackets inside attribute values or comments.
    std::string xml = "<Orvane><!-- <a><a><a> --><Note text=\"<<<<<<<<<<<<<<<<<<<<\"/>";
    for (int i = 0; i < 40; ++i)
        xml += "<Extra n=\"" + std::to_string (i) + "\"/>";
    xml += "<PARAM id=\"warmth\" value=\"12.5\"/></Orvane>";

    OrvaneProcessor processor;
    const auto block = blockWithText (xml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "warmth"), 12.5f);

    // What it then saves restores elsewhere to the same values.
    const auto saved = saveState (processor);
    OrvaneProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (other.apvts, "warmth"), 12.5f);
}

// Found by fuzzing: repeated entries and repeated attributes once left the tree saying one value
// while the parameter held another, so the next save lost the setting.
TEST (SavedState, RepeatedEntriesAndAttributesSaveWhatTheParametersHold)
{
    OrvaneProcessor processor;
    const auto block = blockWithText ("<Orvane><PARAM id=\"bias\" value=\"35.0\"d=\"orv\" value=\"0.0\"/>"
                                      "<PARAM id=\"drive\" value=\"2.0\"/><PARAM id=\"drive\" value=\"6.5\"/>"
                                      "<Other id=\"mix\" value=\"1.0\"/></Orvane>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "drive"), 6.5f) << "the last entry wins";
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "mix"), 100.0f) << "not a PARAM entry";

    const auto saved = saveState (processor);
    OrvaneProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto* id : ParameterIds::all)
        EXPECT_EQ (harness::getParameter (other.apvts, id), harness::getParameter (processor.apvts, id)) << id;
    EXPECT_EQ (saveState (other), saved);
}

TEST (SavedState, StoredLengthBeyondTheBlockIsCutToTheBytesPresent)
{
    OrvaneProcessor processor;
    const auto block = blockWithText ("<Orvane><PARAM id=\"bias\" value=\"12.0\"/></Orvane>", 0x21324356, 5000);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (harness::getParameter (processor.apvts, "bias"), 12.0f);
}

struct BadBlock
{
    const char* name;
    juce::MemoryBlock bytes;
    friend std::ostream& operator<< (std::ostream& os, const BadBlock& b) { return os << b.name; }
};

std::vector<BadBlock> badBlocks()
{
    const std::string valid = "<Orvane><PARAM id=\"drive\" value=\"9.0\"/></Orvane>";
    std::vector<BadBlock> cases;
    cases.push_back ({ "WrongMagic", blockWithText (valid, 0x21324357) });
    cases.push_back ({ "EightBytes", juce::MemoryBlock (blockWithText (valid).getData(), 8) });
    cases.push_back ({ "ZeroLength", blockWithText (valid, 0x21324356, -(int) valid.size()) });
    cases.push_back ({ "NegativeLength", blockWithText (valid, 0x21324356, -1000) });
    cases.push_back ({ "Truncated", juce::MemoryBlock (blockWithText (valid).getData(), 30) });
    cases.push_back ({ "NotXml", blockWithText ("this is not xml at all") });
    // The stored length claims the whole text; the block ends after the first byte of "é".
    cases.push_back (
        { "CutInsideACharacter",
          juce::MemoryBlock (blockWithText ("<Orvane><PARAM id=\"drive\" value=\"1\"/>\xc3\xa9</Orvane>").getData(),
                             8 + 38) });
    cases.push_back ({ "InvalidUtf8", blockWithText ("<Orvane><PARAM id=\"drive\" value=\"9\xff\"/></Orvane>") });
    cases.push_back ({ "NotANumber", blockWithText ("<Orvane><PARAM id=\"drive\" value=\"nan\"/></Orvane>") });
    cases.push_back ({ "Infinite", blockWithText ("<Orvane><PARAM id=\"drive\" value=\"1e999\"/></Orvane>") });
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    cases.push_back ({ "DeeplyNested", blockWithText (deep) });
    std::string disguised; // self-closing markers hidden in attribute values must not hide depth
    for (int i = 0; i < 20000; ++i)
        disguised += "<a x=\"/>/>/>\">";
    cases.push_back ({ "DeeplyNestedBehindQuotes", blockWithText (disguised) });
    juce::MemoryBlock noise (4096);
    juce::Random (99).fillBitsRandomly (noise.getData(), noise.getSize());
    cases.push_back ({ "RandomBytes", noise });
    return cases;
}

class SavedStateRejects : public ::testing::TestWithParam<BadBlock>
{
};

TEST_P (SavedStateRejects, BadDataChangesNothing)
{
    OrvaneProcessor processor;
    harness::setParameter (processor, "drive", 4.0f);
    const auto before = saveState (processor);
    processor.setStateInformation (GetParam().bytes.getData(), (int) GetParam().bytes.getSize());
    EXPECT_EQ (saveState (processor), before);
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (processor), before);
}

INSTANTIATE_TEST_SUITE_P (Blocks, SavedStateRejects, ::testing::ValuesIn (badBlocks()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
