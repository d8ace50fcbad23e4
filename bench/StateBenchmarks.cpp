#include "engine/StateCodec.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// The saved-state reader on hostile blocks of 256 KB to 1 MB of text (the largest it takes), one
// shape per case. Reading is linear when the time per byte stays the same as the size doubles:
// compare the bytes_per_second column across sizes, or the fitted complexity line (O(N)).
namespace
{
std::string repeatToSize (const std::string& head, const std::string& unit, const std::string& tail, size_t bytes)
{
    std::string text = head;
    while (text.size() + unit.size() + tail.size() <= bytes)
        text += unit;
    return text + tail;
}

std::string nesting (size_t bytes, bool closed)
{
    const auto levels = (bytes - 40) / (closed ? 7 : 3);
    std::string text = "<Orvane>";
    for (size_t i = 0; i < levels; ++i)
        text += "<a>";
    if (closed)
        for (size_t i = 0; i < levels; ++i)
            text += "</a>";
    return text + "<PARAM id=\"drive\" value=\"5\"/></Orvane>";
}

using Shape = std::function<std::string (size_t bytes)>;

const std::pair<const char*, Shape> shapes[] = {
    { "Entries",
      [] (size_t n) {
          return repeatToSize ("<?xml version=\"1.0\"?><Orvane>", "<PARAM id=\"drive\" value=\"5.25\"/>", "</Orvane>",
                               n);
      } },
    { "ForeignElements",
      [] (size_t n) { return repeatToSize ("<Orvane>", "<Other a=\"1\" b='2'/>", "</Orvane>", n); } },
    { "DeepNesting", [] (size_t n) { return nesting (n, true); } },
    { "DeepNestingUnclosed", [] (size_t n) { return nesting (n, false); } },
    { "LongComment", [] (size_t n) { return repeatToSize ("<Orvane><!--", "- -- -> <a>", "--></Orvane>", n); } },
    { "UnclosedComment", [] (size_t n) { return repeatToSize ("<Orvane><!--", "-- ->", "", n); } },
    { "LongInstruction", [] (size_t n) { return repeatToSize ("<Orvane><?pi ", "? ?? <", "?></Orvane>", n); } },
    { "LongNumber", [] (size_t n)
      { return repeatToSize ("<Orvane><PARAM id=\"drive\" value=\"5.", "1234567890", "\"/></Orvane>", n); } },
    { "ManyAttributes", [] (size_t n) { return repeatToSize ("<Orvane><Other", " a=\"/>/>\"", "/></Orvane>", n); } },
    { "Text", [] (size_t n) { return repeatToSize ("<Orvane>", "text &amp; > ]]>", "</Orvane>", n); } },
    { "CdataSections", [] (size_t n) { return repeatToSize ("<Orvane>", "<![CDATA[<a>]]]]>", "</Orvane>", n); } },
};

juce::MemoryBlock blockOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) StateCodec::magic);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void BM_StateRead (benchmark::State& state, const Shape& shape)
{
    const auto block = blockOf (shape ((size_t) state.range (0)));
    for (auto _ : state)
    {
        auto values = StateCodec::read (block.getData(), (int) block.getSize());
        benchmark::DoNotOptimize (values);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    state.SetComplexityN (state.range (0));
}

const bool registered = []
{
    for (const auto& [name, shape] : shapes)
        benchmark::RegisterBenchmark ((std::string ("BM_StateRead/") + name).c_str(), BM_StateRead, shape)
            ->RangeMultiplier (2)
            ->Range (StateCodec::maximumTextBytes / 4, StateCodec::maximumTextBytes - 64)
            ->Complexity (benchmark::oN)
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
