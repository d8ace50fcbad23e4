#include "update/JsonText.h"

#include <benchmark/benchmark.h>

// Reading an update file on the message thread: what the editor's first open costs with the largest
// file the reader takes, and with a hostile one of many keys, next to the framework's own parser
// reading the same text (the peer that the reader's checks stand in front of).
namespace
{
// One object holding `objects` objects of `keysEach` distinct keys each.
std::string manyKeys (int objects, int keysEach)
{
    std::string text = "{";
    int key = 0;

    for (int o = 0; o < objects; ++o)
    {
        text += (o > 0 ? ",\"o" : "\"o") + std::to_string (o) + "\":{";

        for (int k = 0; k < keysEach; ++k, ++key)
            text += (k > 0 ? ",\"k" : "\"k") + std::to_string (key) + "\":" + std::to_string (k);

        text += "}";
    }

    return text + "}";
}

void readWithOurs (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (hxupdate::parseJson (text.data(), text.size()));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

void readWithFramework (benchmark::State& state, const std::string& text)
{
    const auto asText = juce::String::fromUTF8 (text.data(), (int) text.size());

    for (auto _ : state)
    {
        juce::var result;
        benchmark::DoNotOptimize (juce::JSON::parse (asText, result));
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

// 4,990 keys: as many as the reader takes.
const std::string largestAccepted = manyKeys (5, 998);

// 20,000 keys in one object: refused by the reader's checks before any parsing.
const std::string hostile = manyKeys (1, 20000);

void BM_ReadLargestUpdateFile (benchmark::State& state)
{
    readWithOurs (state, largestAccepted);
}

void BM_ReadLargestUpdateFile_Framework (benchmark::State& state)
{
    readWithFramework (state, largestAccepted);
}

void BM_ReadHostileUpdateFile (benchmark::State& state)
{
    readWithOurs (state, hostile);
}

void BM_ReadHostileUpdateFile_Framework (benchmark::State& state)
{
    readWithFramework (state, hostile);
}
} // namespace

BENCHMARK (BM_ReadLargestUpdateFile)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadLargestUpdateFile_Framework)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadHostileUpdateFile)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadHostileUpdateFile_Framework)->Unit (benchmark::kMillisecond)->Iterations (3);
