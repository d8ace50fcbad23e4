#pragma once

#include <array>

// One master target: everything that differs between the six modes of the "mode" parameter.
struct ModeSpec
{
    const char* label;
    float highPassHz;
    float lowShelfDb;
    float presenceHz;
    float presenceDb;
    float presenceQ;
    float airDb;
    float glueThresholdDb;
    float glueRatio;
    float makeupDb;
    float ceilingDb;
    bool monoBass;
    float targetLufs;
};

// Row order is the choice order of "mode".
inline constexpr std::array<ModeSpec, 6> kModes { {
    { "CD", 20.0f, 0.0f, 3000.0f, 0.0f, 1.0f, 0.0f, -10.0f, 1.3f, 3.0f, -0.3f, false, -10.5f },
    { "INSTAGRAM", 70.0f, -2.0f, 2500.0f, 2.5f, 0.8f, 1.5f, -12.0f, 1.5f, 4.5f, -1.0f, true, -9.5f },
    { "RADIO", 45.0f, 1.0f, 1800.0f, 2.0f, 0.9f, -1.0f, -12.0f, 2.0f, 4.0f, -1.0f, true, -10.5f },
    { "VINYL", 30.0f, 2.0f, 800.0f, 0.5f, 1.0f, -3.0f, -10.0f, 1.3f, 1.5f, -0.5f, true, -13.0f },
    { "CLUB", 25.0f, 3.0f, 4500.0f, 1.0f, 1.0f, 1.0f, -11.0f, 1.5f, 5.0f, -0.3f, true, -9.0f },
    { "STREAMING", 25.0f, 0.0f, 3000.0f, 0.0f, 1.0f, 0.5f, -10.0f, 1.3f, 0.0f, -1.0f, false, -14.0f },
} };
