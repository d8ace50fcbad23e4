#include "JsonText.h"

#include <charconv>

namespace render
{
namespace
{
void write (juce::String& out, const juce::var& value, int indent)
{
    const auto newline = "\n" + juce::String::repeatedString (" ", indent + 2);
    const auto closing = "\n" + juce::String::repeatedString (" ", indent);

    if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out << "{";
        for (int i = 0; i < properties.size(); ++i)
        {
            out << (i > 0 ? "," : "") << newline << juce::JSON::toString (properties.getName (i).toString()) << ": ";
            write (out, properties.getValueAt (i), indent + 2);
        }
        out << (properties.isEmpty() ? "" : closing) << "}";
    }
    else if (auto* array = value.getArray())
    {
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            out << (i > 0 ? "," : "") << newline;
            write (out, array->getReference (i), indent + 2);
        }
        out << (array->isEmpty() ? "" : closing) << "]";
    }
    else if (value.isDouble())
    {
        const auto d = static_cast<double> (value);
        char text[32];
        const auto end = std::to_chars (text, text + sizeof (text), d).ptr;
        out << (std::isfinite (d) ? juce::String (text, (size_t) (end - text)) : juce::String ("null"));
    }
    else
        out << juce::JSON::toString (value, true);
}
} // namespace

juce::String toJsonText (const juce::var& value)
{
    juce::String out;
    write (out, value, 0);
    return out;
}
} // namespace render
