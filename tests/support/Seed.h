#pragma once

#include <cstdint>

// The seed for randomised tests: ORVANE_TEST_SEED when set, otherwise a fresh one. Tests print
// it, so a failure can be replayed exactly.
std::int64_t testSeed();
