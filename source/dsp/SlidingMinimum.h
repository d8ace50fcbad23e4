#pragma once

#include <cstddef>
#include <vector>

// The minimum of the last `length` values pushed, in constant time per value and without
// branches that depend on the data (the van Herk / Gil-Werman scheme): the values arrive in
// blocks of `length`; the window is the current block so far (a running minimum) and the tail of
// the previous one (its suffix minima, computed once when that block completed). Before the
// first values the history reads as `initial`.
class SlidingMinimum
{
public:
    // The working state. A loop takes a copy, so that its scalars stay in registers, and stores it
    // back when done.
    struct Cursor
    {
        float* values = nullptr;
        float* suffix = nullptr; // length + 1 entries; the last stays at +infinity
        float running = 0.0f;
        int length = 1;
        int position = 0;

        inline float push (float value) noexcept
        {
            values[position] = value;
            running = position == 0 ? value : (value < running ? value : running);
            const float older = suffix[position + 1];
            const float minimum = older < running ? older : running;
            if (++position == length)
            {
                completeBlock (values, suffix, length);
                position = 0;
            }
            return minimum;
        }
    };

    void prepare (int maximumLength);
    void reset (int length, float initial) noexcept;

    Cursor cursor;

private:
    static void completeBlock (const float* values, float* suffix, int length) noexcept;

    std::vector<float> values, suffix;
};
