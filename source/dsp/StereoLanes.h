#pragma once

// A stereo frame in one SIMD register. Filters that keep per-channel state run both channels
// with one instruction stream; every lane sees exactly the scalar arithmetic.
//
// StereoLanes: four floats, lane 0 left, lane 1 right, lanes 2 and 3 unused.
// StereoPair: two doubles, left and right, for recursive filters that need double precision.
using StereoLanes = float __attribute__ ((vector_size (16)));
using StereoPair = double __attribute__ ((vector_size (16)));

inline StereoLanes splat (float value) noexcept
{
    return StereoLanes { value, value, value, value };
}
inline StereoPair splatPair (double value) noexcept
{
    return StereoPair { value, value };
}

inline StereoLanes loadFrame (float left, float right) noexcept
{
    return StereoLanes { left, right, 0.0f, 0.0f };
}

// Interleaved buffers hold frames as consecutive (left, right) float pairs.
inline StereoLanes loadPair (const float* pair) noexcept
{
    return StereoLanes { pair[0], pair[1], 0.0f, 0.0f };
}

inline void storePair (float* pair, StereoLanes frame) noexcept
{
    pair[0] = frame[0];
    pair[1] = frame[1];
}
