#pragma once

#include <cstdint>

// The seed for randomised tests: ORVANE_TEST_SEED when set, otherwise a fixed one, so that every
// run and every machine draws the same values. Tests print it; set the variable to try others.
std::int64_t testSeed();
