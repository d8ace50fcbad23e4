#include "SlidingMinimum.h"

#include <algorithm>
#include <limits>

void SlidingMinimum::prepare (int maximumLength)
{
    values.assign ((size_t) std::max (1, maximumLength), 0.0f);
    suffix.assign ((size_t) std::max (1, maximumLength) + 1, 0.0f);
    cursor.values = values.data();
    cursor.suffix = suffix.data();
}

void SlidingMinimum::reset (int length, float initial) noexcept
{
    cursor.length = std::clamp (length, 1, (int) values.size());
    std::fill (values.begin(), values.end(), initial);
    std::fill (suffix.begin(), suffix.end(), initial);
    suffix[(size_t) cursor.length] = std::numeric_limits<float>::infinity();
    cursor.running = initial;
    cursor.position = 0;
}

void SlidingMinimum::completeBlock (const float* values, float* suffix, int length) noexcept
{
    float minimum = std::numeric_limits<float>::infinity();
    for (int i = length - 1; i >= 0; --i)
    {
        minimum = values[i] < minimum ? values[i] : minimum;
        suffix[i] = minimum;
    }
}
