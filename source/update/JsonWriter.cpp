#include "JsonWriter.h"

#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace hxupdate
{
namespace
{
void appendHexEscape (std::string& out, juce::juce_wchar c)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";

    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xf];
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

void appendString (std::string& out, const juce::String& text)
{
    out += '"';

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The framework's parser turns a \uD83D escape into a surrogate code point, which as
                // raw UTF-8 would make the whole file unreadable: such code points stay escaped.
                if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
                    appendHexEscape (out, c > 0x10ffff ? 0xfffd : c);
                else
                    appendUtf8 (out, c);
        }
    }

    out += '"';
}

void appendDouble (std::string& out, double d)
{
    if (! std::isfinite (d))
    {
        out += "null";
        return;
    }

    // Shortest form that reads back exactly; from 1e17 on in exponent form, so the reader never
    // meets more integer digits than it takes.
    char buffer[64];
    const auto result = std::abs (d) < 1.0e17
                            ? std::to_chars (buffer, buffer + sizeof (buffer), d)
                            : std::to_chars (buffer, buffer + sizeof (buffer), d, std::chars_format::scientific);
    out.append (buffer, result.ptr);
}

void appendInteger (std::string& out, juce::int64 v)
{
    constexpr juce::int64 limit = 1'000'000'000'000'000'000; // 10^18: 19 digits

    if (v <= -limit || v >= limit)
    {
        appendDouble (out, (double) v);
        return;
    }

    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), v);
    out.append (buffer, result.ptr);
}

// A container being written: the next member to write and, for an object, its members.
struct Frame
{
    const juce::NamedValueSet* members = nullptr; // an object's, or null for an array
    const juce::Array<juce::var>* elements = nullptr;
    int next = 0;

    int size() const { return members != nullptr ? members->size() : elements->size(); }
};
} // namespace

std::string toCompactJson (const juce::var& value)
{
    std::string out;
    std::vector<Frame> open;

    // Writes a scalar, or opens a container and leaves it on the stack.
    const auto begin = [&] (const juce::var& v)
    {
        if (v.isBool())
            out += static_cast<bool> (v) ? "true" : "false";
        else if (v.isInt() || v.isInt64())
            appendInteger (out, static_cast<juce::int64> (v));
        else if (v.isDouble())
            appendDouble (out, static_cast<double> (v));
        else if (v.isString())
            appendString (out, v.toString());
        else if ((v.isArray() || v.getDynamicObject() != nullptr) && (int) open.size() >= JsonLimits::maxNesting)
            out += "null";
        else if (const auto* array = v.getArray())
        {
            out += '[';
            open.push_back ({ nullptr, array, 0 });
        }
        else if (auto* object = v.getDynamicObject())
        {
            out += '{';
            open.push_back ({ &object->getProperties(), nullptr, 0 });
        }
        else
            out += "null";
    };

    begin (value);

    while (! open.empty())
    {
        auto& frame = open.back();

        if (frame.next >= frame.size())
        {
            out += frame.members != nullptr ? '}' : ']';
            open.pop_back();
            continue;
        }

        const auto index = frame.next++;

        if (index > 0)
            out += ',';

        if (frame.members != nullptr)
        {
            appendString (out, frame.members->getName (index).toString());
            out += ':';
            begin (frame.members->getValueAt (index)); // may grow the stack: `frame` is not used after
        }
        else
        {
            begin (frame.elements->getReference (index));
        }
    }

    return out;
}
} // namespace hxupdate
