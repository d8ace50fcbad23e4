/*
 * Tests a panel that dims a whole window, shows one release's title, subtitle and notes on a
 * centred card, and offers download, skip and close. Most tests build a LoosePanel, which passes
 * the panel a release, the running version "1.2.0", the editor style and two callbacks that count
 * close and skip requests. They then check the text, the card geometry, key and mouse handling,
 * the painted pixels, and how long or control-laden feed text is wrapped and kept in its row. The
 * DetailsActions tests instead publish a feed through PillFixture and open the panel from a pill,
 * so skipping and downloading run against a real state file and a fake opener found first on PATH.
 * Close requests reach the owner only after a turn of the message loop, so tests pump pending
 * messages before they read counts or the pill's details pointer.
 */
#include "support/PillFixture.h"
#include "update/BrowserLauncher.h"
#include "update/DetailsLayout.h"
#include "update/DetailsPanel.h"
#include "update/DisplayText.h"
#include "update/UpdateFiles.h"

#include <cstdlib>

namespace
{
using hxupdate::DetailsPanel;
using hxupdate::Release;

// Builds a release with a fixed product key, name and https download address; notes are numbered
// from 1 ("Note 1", "Note 2", ...), so numNotes 0 leaves the list empty, and the default date is
// empty.
Release releaseOf (const juce::String& version, bool critical = false, int numNotes = 3, const juce::String& date = {})
{
    Release r;
    r.product = "orvane";
    r.name = "Orvane";
    r.version = version;
    r.url = "https://halvex.audio/downloads/Orvane.dmg";
    r.date = date;
    r.critical = critical;

    for (int i = 1; i <= numNotes; ++i)
        r.notes.add ("Note " + juce::String (i));

    return r;
}

// Looks only at direct children and returns the first button whose text matches exactly, or
// nullptr when none does.
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// A panel on its own, sized like the window it would cover, counting its close requests.
struct LoosePanel
{
    // The callbacks capture this, so a LoosePanel must stay where it was built; a copy's panel
    // would count into the original's counters. The default size is the design size that the
    // geometry cases compare against.
    explicit LoosePanel (const Release& r, int width = 1040, int height = 490)
        : panel (
              r, "1.2.0", updatetest::editorStyle(), [this] { ++closes; }, [this] { ++skips; })
    {
        // Geometry tests read the card and button bounds straight after construction, so the size
        // is set here rather than in each test.
        panel.setBounds (0, 0, width, height);
        // Made visible so that a close can be seen as the panel hiding itself.
        panel.setVisible (true);
    }

    // Raised only by the panel's callbacks, which the key and mouse tests show arrive after a
    // message-loop turn, not inside the triggering call.
    int closes = 0, skips = 0;
    DetailsPanel panel;
};

// One case of the panel's text; subtitle holds UTF-8 bytes and is converted with CharPointer_UTF8
// before comparing.
struct TextCase
{
    const char* name;
    const char* date;
    int numNotes;
    const char* subtitle;
    const char* firstNote;
    friend std::ostream& operator<< (std::ostream& os, const TextCase& c) { return os << c.name; }
};

class DetailsText : public ::testing::TestWithParam<TextCase>
{
};

// The title is built from name and version; the subtitle names the running version and, only when
// there is a date, the release date. With no notes the panel supplies one default note, hence jmax
// (1, numNotes): WithoutNotes has 0 notes and expects one note.
TEST_P (DetailsText, NamesTheReleaseAndListsItsNotes)
{
    const auto& c = GetParam();
    LoosePanel loose (releaseOf ("1.3.0", false, c.numNotes, c.date));
    const auto& p = loose.panel;

    EXPECT_EQ (p.getTitle(), "Orvane 1.3.0 is available");
    EXPECT_EQ (p.getSubtitle(), juce::String (juce::CharPointer_UTF8 (c.subtitle)));
    EXPECT_EQ (p.getNotes()[0], c.firstNote);
    EXPECT_EQ (p.getNotes().size(), juce::jmax (1, c.numNotes));
}

INSTANTIATE_TEST_SUITE_P (Details, DetailsText,
                          ::testing::Values (TextCase { "WithDate", "2025-03-01", 2,
                                                        "You have 1.2.0  \xc2\xb7  released 2025-03-01", "Note 1" },
                                             TextCase { "WithoutDate", "", 2, "You have 1.2.0", "Note 1" },
                                             TextCase { "WithoutNotes", "", 0, "You have 1.2.0",
                                                        "Fixes and improvements." }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Window size, note count and critical flag in; expected card size, number of note lines shown and
// download button width out.
struct LayoutCase
{
    const char* name;
    int width, height, numNotes;
    bool critical;
    int cardWidth, cardHeight, visibleNotes, downloadWidth;
    friend std::ostream& operator<< (std::ostream& os, const LayoutCase& c) { return os << c.name; }
};

class DetailsGeometry : public ::testing::TestWithParam<LayoutCase>
{
};

// Beyond the table values, the card must be centred in the window, download must sit 14 px in from
// the card's left edge and, when skip is shown, skip must end 14 px in from its right edge.
TEST_P (DetailsGeometry, SizesTheCardForWindowAndNotes)
{
    const auto& c = GetParam();
    LoosePanel loose (releaseOf ("1.3.0", c.critical, c.numNotes), c.width, c.height);
    auto& p = loose.panel;
    const auto card = p.getCard();

    EXPECT_EQ (card.getWidth(), c.cardWidth);
    EXPECT_EQ (card.getHeight(), c.cardHeight);
    EXPECT_EQ (card.getCentreX(), c.width / 2);
    EXPECT_EQ (card.getCentreY(), c.height / 2);
    EXPECT_EQ (p.getVisibleNotes(), c.visibleNotes);

    auto* download = findButton (p, "DOWNLOAD 1.3.0");
    auto* skip = findButton (p, "SKIP THIS VERSION");
    ASSERT_NE (download, nullptr);
    ASSERT_NE (skip, nullptr);
    EXPECT_EQ (download->getWidth(), c.downloadWidth);
    EXPECT_EQ (download->getX(), card.getX() + 14);
    // A critical release keeps the skip button as a child but hides it.
    EXPECT_EQ (skip->isVisible(), ! c.critical);

    if (! c.critical)
    {
        EXPECT_EQ (skip->getRight(), card.getRight() - 14);
    }
}

// Read across the cases: a 1040x490 window gives a 340x166 card with three notes; nine notes grow
// it to 214 and show six lines, 16 px per extra line. Lower windows cut the lines shown, three at
// 200 px and one at 100 px. A 360 px window still fits the full 340 px card, a 300 px one shrinks
// it to 280 with a 126 px download button, and a critical release gives download the whole 340 -
// 28 = 312 px row.
INSTANTIATE_TEST_SUITE_P (
    Details, DetailsGeometry,
    ::testing::Values (LayoutCase { "DesignSize", 1040, 490, 3, false, 340, 166, 3, 156 },
                       LayoutCase { "NineNotesShowSix", 1040, 490, 9, false, 340, 214, 6, 156 },
                       LayoutCase { "ShortWindowShowsThree", 1040, 200, 9, false, 340, 166, 3, 156 },
                       LayoutCase { "TinyWindowShowsOne", 1040, 100, 9, false, 340, 80, 1, 156 },
                       LayoutCase { "ExactlyWideEnough", 360, 490, 3, false, 340, 166, 3, 156 },
                       LayoutCase { "NarrowWindow", 300, 490, 3, false, 280, 166, 3, 126 },
                       LayoutCase { "CriticalSpansTheRow", 1040, 490, 3, true, 340, 166, 3, 312 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// At 1040x490 the card is ((1040 - 340) / 2, (490 - 166) / 2) = (350, 162). Download starts at 350
// + 14 = 364, skip at 364 + 156 + 8 = 528 and ends at 690 - 14 = 676, and both end at 318, 10 px
// above the card's bottom at 328.
TEST (DetailsGeometry, PlacesEveryPartAtTheDesignSize)
{
    LoosePanel loose (releaseOf ("1.3.0"));
    auto& p = loose.panel;

    EXPECT_EQ (p.getCard(), juce::Rectangle<int> (350, 162, 340, 166));
    // The close button is found by its UTF-8 text; it sits 6 px in from the card's top and right
    // edges.
    EXPECT_EQ (findButton (p, juce::CharPointer_UTF8 ("\xc3\x97"))->getBounds(),
               juce::Rectangle<int> (660, 168, 24, 20));
    EXPECT_EQ (findButton (p, "DOWNLOAD 1.3.0")->getBounds(), juce::Rectangle<int> (364, 292, 156, 26));
    EXPECT_EQ (findButton (p, "SKIP THIS VERSION")->getBounds(), juce::Rectangle<int> (528, 292, 148, 26));
    EXPECT_EQ (findButton (p, juce::CharPointer_UTF8 ("\xc3\x97"))->getTooltip(), "Close");
}

// One key press: key code, modifier flags, and whether the panel is expected to consume it and
// close.
struct KeyCase
{
    const char* name;
    int keyCode;
    int modifiers;
    bool closes;
    friend std::ostream& operator<< (std::ostream& os, const KeyCase& c) { return os << c.name; }
};

class DetailsKeys : public ::testing::TestWithParam<KeyCase>
{
};

// Only Escape with no modifier is consumed; Escape with shift, ctrl or alt, and Return, return
// false and leave the panel visible.
TEST_P (DetailsKeys, OnlyPlainEscapeCloses)
{
    LoosePanel loose (releaseOf ("1.3.0"));
    auto& p = loose.panel;

    // The text character is 0, so only key code and modifiers decide the outcome.
    EXPECT_EQ (p.keyPressed (juce::KeyPress (GetParam().keyCode, GetParam().modifiers, 0)), GetParam().closes);
    EXPECT_EQ (p.isVisible(), ! GetParam().closes);

    // The owner hears of it only on a later turn of the message loop.
    EXPECT_EQ (loose.closes, 0);
    // Runs the messages posted so far; only now may the close callback have fired.
    updatetest::pumpPending();
    EXPECT_EQ (loose.closes, GetParam().closes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (
    Details, DetailsKeys,
    ::testing::Values (KeyCase { "Escape", juce::KeyPress::escapeKey, 0, true },
                       KeyCase { "ShiftEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false },
                       KeyCase { "CtrlEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, false },
                       KeyCase { "AltEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, false },
                       KeyCase { "Return", juce::KeyPress::returnKey, 0, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A press at the card's centre must leave the panel open; a press one pixel above and left of the
// card's top-left corner, on the dimmed area, closes it.
TEST (DetailsMouse, PressOutsideTheCardClosesAndOnItDoesNot)
{
    LoosePanel loose (releaseOf ("1.3.0"));
    auto& p = loose.panel;
    const auto card = p.getCard().toFloat();

    p.mouseDown (mouseEventAt (p, card.getCentre()));
    EXPECT_TRUE (p.isVisible());

    p.mouseDown (mouseEventAt (p, card.getTopLeft() - juce::Point<float> (1.0f, 1.0f)));
    EXPECT_FALSE (p.isVisible());
    updatetest::pumpPending();
    EXPECT_EQ (loose.closes, 1);
}

// Samples single pixels: a corner of the window must hold the dimming colour, a point inside the
// card's right side the card fill, and a point 1 px in from the card's left edge the accent.
TEST (DetailsPaint, DimsTheWindowAndDrawsTheCard)
{
    LoosePanel loose (releaseOf ("1.3.0"));
    auto& p = loose.panel;
    const auto style = updatetest::editorStyle();
    const auto image = updatetest::paintToImage (p);
    const auto card = p.getCard();

    // The same dimming value that the row test below expects everywhere outside the card and its
    // shadow.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0x73000000u);
    EXPECT_EQ (image.getPixelAt (card.getRight() - 6, card.getY() + 40).getARGB(), style.cardFill.getARGB());
    EXPECT_EQ (image.getPixelAt (card.getX() + 1, card.getCentreY()).getARGB(), style.accent.getARGB());

    // Download is filled with the accent, skip only outlined.
    const auto download = findButton (p, "DOWNLOAD 1.3.0")->getBounds();
    // Skip shows the card fill 3 px inside its left edge, so its outline is thinner than 3 px.
    const auto skip = findButton (p, "SKIP THIS VERSION")->getBounds();
    EXPECT_EQ (image.getPixelAt (download.getX() + 3, download.getCentreY()).getARGB(), style.accent.getARGB());
    EXPECT_EQ (image.getPixelAt (skip.getX() + 3, skip.getCentreY()).getARGB(), style.cardFill.getARGB());
}

// Text from the feed that could break out of its row: line breaks and other controls, a word far
// longer than the card. Each case changes one field of a plain release; nothing may be drawn
// outside the row that field belongs in, over the buttons or outside the card.
enum class Field
{
    name,
    version,
    date,
    notes
};

struct HostileCase
{
    const char* name;
    Field field;
    const char* text; // UTF-8; for notes, two notes separated by "|"
    friend std::ostream& operator<< (std::ostream& os, const HostileCase& c) { return os << c.name; }
};

class DetailsHostileText : public ::testing::TestWithParam<HostileCase>
{
};

// Starts from a dated release with two notes, so every row has text, and replaces only the one
// field. Notes are split on "|" with no quote characters, so text without "|" becomes a single
// note.
Release withField (Field field, const juce::String& text)
{
    auto r = releaseOf ("1.3.0", false, 2, "2025-03-01");

    switch (field)
    {
        case Field::name:
            r.name = text;
            break;
        case Field::version:
            r.version = text;
            break;
        case Field::date:
            r.date = text;
            break;
        case Field::notes:
            r.notes = juce::StringArray::fromTokens (text, "|", {});
            break;
    }

    return r;
}

// Paints the panel without its buttons, so that what lies under them shows.
juce::Image paintWithoutButtons (DetailsPanel& panel)
{
    // Every child is hidden, the close button too, and stays hidden afterwards, so button bounds
    // must be read before this is called.
    for (auto* child : panel.getChildren())
        child->setVisible (false);

    return updatetest::paintToImage (panel);
}

// Builds the panel with one hostile field and a twin with plain text and the same card, checks
// that no button label holds a line break or tab, then compares the two paintings pixel by pixel.
TEST_P (DetailsHostileText, StaysInItsRow)
{
    const auto& c = GetParam();
    const auto style = updatetest::editorStyle();
    LoosePanel hostile (withField (c.field, juce::CharPointer_UTF8 (c.text)));

    // The same card with plain text: as many plain note lines as the hostile panel shows.
    const auto lines = hostile.panel.getVisibleNotes();
    // For notes the plain twin gets as many one-line notes as the hostile panel shows lines, so
    // both cards come out the same height, which the next assertion requires.
    LoosePanel plain (c.field == Field::notes ? releaseOf ("1.3.0", false, lines, "2025-03-01")
                                              : withField (c.field, "plain"));
    ASSERT_EQ (plain.panel.getCard(), hostile.panel.getCard());

    // Top of the button row; it is read before the buttons are hidden.
    const auto buttonRow = findButton (hostile.panel, "SKIP THIS VERSION")->getBounds().getY();

    for (auto* child : hostile.panel.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // Button labels carry the version, so the version field's control characters must not
            // reach them.
            EXPECT_FALSE (button->getButtonText().containsAnyOf ("\r\n\t")) << "a button's text on one line";
        }
    }

    const auto card = hostile.panel.getCard();
    // The card plus a shadow margin: 3 px on each side, 1 px above and 6 px below. At the design
    // size (350, 162, 340, 166) this spans x 347 to 693 and y 161 to 334.
    const auto cardWithShadow =
        card.withSizeKeepingCentre (card.getWidth() + 6, card.getHeight() + 2).withBottom (card.getBottom() + 6);
    // Gives the title, subtitle and note row rectangles for this card and this number of visible
    // lines, the same rows the panel draws into.
    const auto text = hxupdate::layoutCardText (card, hostile.panel.getVisibleNotes());
    const auto hostileImage = paintWithoutButtons (hostile.panel);
    const auto plainImage = paintWithoutButtons (plain.panel);

    // Where the field's own text may go; everything else on the card looks as with plain text.
    const auto ownRow = c.field == Field::date    ? text.subtitle
                        : c.field == Field::notes ? text.notes.front().bullet.getUnion (text.notes.back().text)
                                                  : text.title;

    // ASSERT_EQ ends the test at the first wrong pixel, so one broken case reports one pixel, not
    // thousands.
    for (int y = 0; y < hostileImage.getHeight(); ++y)
    {
        for (int x = 0; x < hostileImage.getWidth(); ++x)
        {
            const juce::Point<int> at (x, y);
            const auto pixel = hostileImage.getPixelAt (x, y).getARGB();

            if (! cardWithShadow.contains (at))
            {
                ASSERT_EQ (pixel, 0x73000000u) << "outside the card at " << x << ", " << y;
            }
            else if (card.reduced (4).contains (at) && y >= buttonRow)
            {
                ASSERT_EQ (pixel, style.cardFill.getARGB()) << "over the buttons at " << x << ", " << y;
            }
            else if (! ownRow.contains (at))
            {
                ASSERT_EQ (pixel, plainImage.getPixelAt (x, y).getARGB()) << "outside its row at " << x << ", " << y;
            }
        }
    }
}

// Literals are split after hex escapes because a hex escape takes every hex digit that follows it,
// and "E" is one. The long-word cases are far wider than any card and must be cut, not spill past
// the right edge.
INSTANTIATE_TEST_SUITE_P (
    Details, DetailsHostileText,
    ::testing::Values (
        HostileCase { "NameWithLineBreaks", Field::name, "Orvane\n\nINSTALL\nNOW\r\nPLEASE\nNOW" },
        HostileCase { "NameOfOneLongWord", Field::name,
                      "Orvaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaane" },
        HostileCase { "VersionWithControls", Field::version,
                      "1.3.0\n\x0b\x0c\x1b"
                      "[31m\nFREE\nFREE" },
        HostileCase { "DateWithLineSeparators", Field::date,
                      "2025-03-01\xe2\x80\xa8"
                      "EXTRA\xe2\x80\xa9"
                      "EXTRA\xc2\x85"
                      "EXTRA\nEXTRA" },
        HostileCase {
            "NotesWithLineBreaks", Field::notes,
            "Fixed\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nthings|More\r\n\r\n\r\n\r\nfixes|x\ny\nz\nw" },
        HostileCase { "NoteOfOneLongWord", Field::notes,
                      "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
                      "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
                      "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww|"
                      "Second note" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A note longer than the card is wide goes on over the next lines, under one bullet, and only as
// many lines as the card shows; nothing of it is lost or reordered on the lines shown.
TEST (DetailsNotes, LongNotesWrapUnderOneBullet)
{
    // Long enough to need at least two lines at the card's note width.
    const juce::String longNote = "Metering now follows the host's sample rate changes without a glitch, and the "
                                  "analysis window restarts cleanly when playback jumps";
    // Starts with no notes, then sets five, so the long note is note 1 and six lines are shown.
    auto r = releaseOf ("1.3.0", false, 0);
    r.notes = { "Faster meters", longNote, "Third", "Fourth", "Fifth" };
    LoosePanel loose (r);
    auto& p = loose.panel;
    const auto& lines = p.getNoteLines();

    ASSERT_GE (lines.size(), 4u);
    ASSERT_EQ (p.getVisibleNotes(), 6);
    EXPECT_EQ (lines[0].text, "Faster meters");

    juce::StringArray longLines;
    // Measures with the editor font at 11 px plain, the size the lines are expected to fit at.
    const auto font = updatetest::editorStyle().font.withHeight (11.0f).withStyle (juce::Font::plain);
    const auto card = p.getCard();
    const auto rows = hxupdate::layoutCardText (card, p.getVisibleNotes()).notes;

    for (const auto& line : lines)
    {
        EXPECT_LE (font.getStringWidthFloat (line.text), (float) rows.front().text.getWidth()) << line.text;

        // Each line records which note it came from; joining note 1's lines with single spaces
        // must give back the whole long note, so wrapping breaks only at spaces here and all of it
        // fits within the shown lines.
        if (line.note == 1)
            longLines.add (line.text);
    }

    ASSERT_GE (longLines.size(), 2);
    EXPECT_EQ (longLines.joinIntoString (" "), longNote);

    // A bullet where a note starts, none on the lines that carry one on.
    const auto image = updatetest::paintToImage (p);
    const auto style = updatetest::editorStyle();

    // Row i shows line i, so a bullet is painted in accent exactly where that line starts a note
    // and the row stays card fill where a note carries on.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto centre = rows[i].bullet.getCentre();
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y), lines[i].startsNote ? style.accent : style.cardFill)
            << "line " << i;
    }
}

// One wrapping case: text, width in px, line limit, and the range of line counts it may produce.
struct WrapCase
{
    const char* name;
    const char* text;
    float width;
    int maxLines;
    bool splitsWords; // whether the lines join back without the spaces between them
    int minLines, maxLinesExpected;
    friend std::ostream& operator<< (std::ostream& os, const WrapCase& c) { return os << c.name; }
};

class TextWrapping : public ::testing::TestWithParam<WrapCase>
{
};

// Calls wrapText directly with an 11 px font; every line must fit the width.
TEST_P (TextWrapping, FillsLinesInOrderWithinTheWidth)
{
    const auto& c = GetParam();
    const juce::Font font (11.0f);
    const auto lines = hxupdate::wrapText (c.text, font, c.width, c.maxLines);

    EXPECT_GE (lines.size(), c.minLines);
    EXPECT_LE (lines.size(), c.maxLinesExpected);

    for (const auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), c.width) << line;

    // Nothing lost or reordered: all of it when it fitted, the start of it when cut off.
    const auto joined = lines.joinIntoString (c.splitsWords ? "" : " ");
    // Fewer lines than the limit means the text was not cut, so the joined lines must equal it; at
    // the limit they need only be its start. StopsAtTheLineLimit yields two lines whose join
    // begins the text, and Empty yields no lines, whose join equals the empty text.
    EXPECT_TRUE (lines.size() < c.maxLines ? joined == c.text : juce::String (c.text).startsWith (joined)) << joined;
}

INSTANTIATE_TEST_SUITE_P (
    Details, TextWrapping,
    ::testing::Values (WrapCase { "Empty", "", 100.0f, 6, false, 0, 0 },
                       WrapCase { "FitsOnOneLine", "Faster meters", 300.0f, 6, false, 1, 1 },
                       WrapCase { "BreaksBetweenWords", "one two three four five six seven", 60.0f, 9, false, 2, 8 },
                       WrapCase { "CutsAWordWiderThanALine", "WWWWWWWWWWWWWWWWWWWWWWWW", 60.0f, 9, true, 2, 8 },
                       WrapCase { "StopsAtTheLineLimit", "one two three four five six seven eight", 60.0f, 2, false, 2,
                                  2 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Tests that drive the panel through a pill, with a feed and state file provided by the fixture's
// env.
class DetailsActions : public updatetest::PillFixture
{
};

// The state file holds another product's skip and unrelated keys; skipping must add this product's
// version alongside them and hide the pill. A later 1.3.1 is not covered by the 1.3.0 skip, so the
// pill shows again after reloading.
TEST_F (DetailsActions, SkipRecordsTheVersionKeepsOtherKeysAndHidesThePill)
{
    env->writeText ("state.json", R"({"enabled": true, "skipped": {"otherproduct": "2.0"}, "theme": "dark"})");
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    p.showDetails();
    ASSERT_NE (p.getDetails(), nullptr);

    findButton (*p.getDetails(), "SKIP THIS VERSION")->triggerClick();
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return p.getDetails() == nullptr; }));

    const auto state = env->readJson ("state.json");
    EXPECT_EQ (state["skipped"]["orvane"].toString(), "1.3.0");
    EXPECT_EQ (state["skipped"]["otherproduct"].toString(), "2.0");
    EXPECT_EQ (state["theme"].toString(), "dark");
    EXPECT_TRUE ((bool) state["enabled"]);
    EXPECT_FALSE (p.isVisible());

    publish (updatetest::feed ("1.3.1"));
    reloadAndRefresh();
    EXPECT_TRUE (p.isVisible());
    EXPECT_EQ (p.getText(), "UPDATE 1.3.1");
}

TEST_F (DetailsActions, SkipReplacesAnOversizedStateFile)
{
    // A state file of over 2 MB, all valid JSON. After skipping, it holds only the new skip: every
    // earlier key, "enabled" too, is gone.
    env->writeText ("state.json",
                    "{\"enabled\": true, \"pad\": \"" + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"}");
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    p.showDetails();

    findButton (*p.getDetails(), "SKIP THIS VERSION")->triggerClick();
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return p.getDetails() == nullptr; }));

    EXPECT_EQ (juce::JSON::toString (env->readJson ("state.json"), true),
               juce::JSON::toString (juce::JSON::parse (R"({"skipped": {"orvane": "1.3.0"}})"), true));
}

TEST_F (DetailsActions, CriticalReleaseCannotBeSkipped)
{
    publish (updatetest::feed ("1.3.0", true));
    auto& p = makePill();
    p.showDetails();

    auto* skip = findButton (*p.getDetails(), "SKIP THIS VERSION");
    ASSERT_NE (skip, nullptr);
    EXPECT_FALSE (skip->isVisible());
    // With skip hidden, download spans the card's 340 px less 14 px on each side.
    EXPECT_EQ (findButton (*p.getDetails(), "DOWNLOAD 1.3.0")->getWidth(), 340 - 28);
}

// close() posts its notice; the pill is destroyed before the loop runs, and the posted message
// must then leave the window with no children.
TEST_F (DetailsActions, ClosingThePillWithThePanelOpenIsSafe)
{
    publish (updatetest::feed ("1.3.0"));
    auto& p = makePill();
    p.showDetails();
    p.getDetails()->close();

    pill.reset(); // the posted close now finds the pill gone
    updatetest::pumpPending();
    EXPECT_EQ (window.getNumChildComponents(), 0);
}

// Stands in for the desktop's opener: records the one argument it was given.
class FakeBrowser
{
public:
    // Puts a script named xdg-open in a bin folder placed first on PATH. The script writes its
    // first argument with printf '%s', so the text is not interpreted, to a .part file and then
    // renames it, so the record appears whole at once and waitForOpened never reads half of it.
    explicit FakeBrowser (const juce::File& folder)
        : bin (folder.getChildFile ("bin"))
        , record (folder.getChildFile ("opened.txt"))
        , oldPath (std::getenv ("PATH"))
    {
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.getFullPathName() + ".part\" && mv \"" +
                                    record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        // Overwrites PATH for the whole process; the destructor puts the old value back.
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeBrowser() { setenv ("PATH", oldPath.toRawUTF8(), 1); }

    juce::String waitForOpened() const
    {
        // The wait's result is not checked; if the script never runs, this returns an empty string
        // and the caller's comparison fails.
        updatetest::pumpUntil ([&] { return record.existsAsFile(); });
        return record.loadFileAsString();
    }

    juce::File bin, record;
    juce::String oldPath;
};

// The download path is replaced with an https address full of shell syntax: command substitution,
// backticks and escaped quotes. The opener must receive exactly the address the pill read, and the
// marker file must not exist, which shows no shell ran that text; the panel closes afterwards.
TEST_F (DetailsActions, DownloadHandsTheExactAddressToTheBrowserAndCloses)
{
    FakeBrowser browser (env->folder());
    const auto marker = env->folder().getChildFile ("injected");

    auto hostile = updatetest::feedText ("1.3.0").replace ("/downloads/Orvane.dmg",
                                                           "https://halvex.audio/dl?f=$(touch " +
                                                               marker.getFullPathName() + ")&q=`id`&r=\\\"x\\\"");
    publish (juce::JSON::parse (hostile));
    auto& p = makePill();
    ASSERT_TRUE (p.isVisible());
    // Taken from the pill's release rather than rebuilt here, so it is the address as read from
    // the feed.
    const auto expected = p.getRelease().url;
    p.showDetails();

    findButton (*p.getDetails(), "DOWNLOAD 1.3.0")->triggerClick();

    EXPECT_EQ (browser.waitForOpened(), expected);
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return p.getDetails() == nullptr; }));
}

// Plain http to a public host, a file address, a leading space and the empty string are all
// refused before any opener runs.
TEST (BrowserLauncher, RefusesAddressesOutsideTheRule)
{
    for (auto* url : { "http://example.com/x", "file:///etc/passwd", " https://halvex.audio/x", "" })
        EXPECT_FALSE (hxupdate::openInBrowser (url)) << url;
}
} // namespace
