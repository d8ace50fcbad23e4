#include "dsp/SlidingMinimum.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace
{
// Against the minimum taken by brute force over the last `length` values, the history before
// the first value reading as the initial value; lengths from 1 to beyond a block boundary, and
// a restart with another length part-way.
TEST (SlidingMinimum, IsTheMinimumOfTheLastValuesPushed)
{
    juce::Random random (77);
    SlidingMinimum minimum;
    minimum.prepare (40);

    for (const int length : { 1, 2, 3, 17, 40 })
    {
        minimum.reset (length, 1.0f);
        std::deque<float> recent ((size_t) length, 1.0f);
        for (int i = 0; i < 500; ++i)
        {
            // Long runs of one value too, where a monotonic queue would keep ties.
            const float value = i % 50 < 10 ? 0.5f : random.nextFloat();
            recent.push_back (value);
            recent.pop_front();
            ASSERT_EQ (minimum.cursor.push (value), *std::min_element (recent.begin(), recent.end()))
                << "length " << length << ", value " << i;
        }
    }
}
} // namespace
