#pragma once

#include <juce_graphics/juce_graphics.h>

// The rack look's named colours and the faceplate finish. Colours are ARGB, alpha first; all of them
// are fixed at start-up. Entries nothing draws with yet are kept so that widgets and later faceplates
// share one vocabulary.
namespace Hx
{
namespace Palette
{
inline const juce::Colour orange { 0xfff56b0f }; // accent: highlight, focus, fills, "on" buttons
inline const juce::Colour orangeDark { 0xffdb5408 };
inline const juce::Colour ink { 0xff191613 }; // window and editor background
inline const juce::Colour plateDark { 0xff1c1c21 };
inline const juce::Colour plateSlate { 0xff252629 };
inline const juce::Colour plateCream { 0xffe3e0d6 };
inline const juce::Colour plateTan { 0xffe0d1b0 };
inline const juce::Colour cream { 0xffe9e8e6 };
inline const juce::Colour greyMid { 0xff706b63 };
inline const juce::Colour greyLight { 0xffb9b9bd };
inline const juce::Colour labelGrey { 0xff8e8e93 }; // default legend and caption colour
inline const juce::Colour ledOff { 0xff35353b };
inline const juce::Colour ledOn { 0xff34c759 };
inline const juce::Colour ledAmber { 0xffffcc00 };
inline const juce::Colour lampRed { 0xffe53935 };
inline const juce::Colour cyan { 0xff80d9e8 };
inline const juce::Colour mint { 0xff8cd4b8 };
inline const juce::Colour lilac { 0xff9eb8f2 };
inline const juce::Colour gold { 0xfff2c75c };
inline const juce::Colour brownTitle { 0xff4a3b21 };
inline const juce::Colour brandRed { 0xff8f2417 };
inline const juce::Colour walnut { 0xff5a3a1e }; // wood cheeks when the texture is missing
} // namespace Palette

// Knob cap colours.
namespace Cap
{
inline const juce::Colour blue { 0xff2f6db5 };
inline const juce::Colour red { 0xffc7342a };
inline const juce::Colour green { 0xff2e8b57 };
inline const juce::Colour yellow { 0xffe2b41f };
inline const juce::Colour grey { 0xff9c9ea2 };
inline const juce::Colour orange { 0xffe8772a };
inline const juce::Colour cream { 0xffede7d6 };
inline const juce::Colour black { 0xff1a1a1b };
inline const juce::Colour lilac { 0xff8e9be6 };
} // namespace Cap

inline const juce::Colour quellonTitle { 0xffffffff };

// Translucent fill of recessed wells and module plates.
inline const juce::Colour darkRecess { 0x3d000000 };

// How a faceplate is dressed. A RackPanel holds one; widgets copy the finish of their nearest
// RackPanel ancestor (or use a default-constructed one) to pick legend colours and light or dark
// engraving.
struct Finish
{
    juce::Colour plate { 0xff2e3034 };     // top of the panel gradient; decides light or dark engraving
    juce::Colour plateLow { 0xff1d1e21 };  // bottom of the panel gradient
    juce::Colour ear { 0xff141517 };       // rack-ear metal
    juce::Colour earLegend { 0xff8a8d93 }; // rack-ear labels
    juce::Colour altPlate = darkRecess;    // module plates; the background instead of plate when useAlt
    juce::Colour legend { 0xffd4d6da };    // knob titles and scales
    juce::Colour legendDim { 0xff868a91 }; // subtitle, raised-section labels, captions
    juce::Colour titleInk { 0xfff4f4f2 };  // panel title
    juce::Colour accent { 0xffe0452f };    // e.g. the dot on a steel knob's pointer
    float grain = 0.05f;                   // opacity of the grain overlay on the panel
    bool brushed = true;                   // brushed-metal streaks on the panel
    bool wood = false;                     // wooden cheeks instead of rack ears
    bool useAlt = false;                   // recessed sections: widgets use altPlate and altLegend
    juce::Colour altLegend { 0xffd4d6da }; // legend colour on recessed sections
};

// The colour with its alpha byte multiplied by `factor`, rounded to the nearest step and clamped.
// (juce::Colour::withMultipliedAlpha truncates, which drifts by one step on every layer.)
inline juce::Colour withAlphaFactor (juce::Colour colour, float factor) noexcept
{
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

// Perceived brightness (HSP model, sqrt (0.241 r² + 0.691 g² + 0.068 b²), alpha ignored), which
// decides between light and dark detailing on a background.
inline float perceivedBrightness (juce::Colour colour) noexcept
{
    return colour.getPerceivedBrightness();
}
} // namespace Hx
