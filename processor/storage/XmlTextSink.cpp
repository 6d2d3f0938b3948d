#include "storage/XmlTextSink.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Xml
{

namespace
{
// The characters juce::XmlElement writes as they are in attribute values;
// every other one becomes an entity.
constexpr bool writtenAsIs (juce::uint32 c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    for (const char allowed : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        if (c == static_cast<juce::uint32> (allowed))
            return true;
    return false;
}

struct AsIsTable
{
    bool asIs[128] {};

    constexpr AsIsTable()
    {
        for (juce::uint32 c = 0; c < 128; ++c)
            asIs[c] = writtenAsIs (c);
    }
};

constexpr AsIsTable kAsIs;
} // namespace

TextSink::TextSink (juce::OutputStream& destinationToUse) : destination (destinationToUse)
{
    openTags.reserve (8);
}

TextSink::~TextSink()
{
    flush();
}

void TextSink::flush()
{
    if (used > 0)
        destination.write (buffer.data(), used);
    used = 0;
}

void TextSink::put (const char* bytes, size_t count)
{
    if (count > buffer.size() - used)
    {
        flush();
        if (count > buffer.size())
        {
            destination.write (bytes, count);
            return;
        }
    }
    std::memcpy (buffer.data() + used, bytes, count);
    used += count;
}

void TextSink::putName (const juce::Identifier& name)
{
    // A reference to the pooled text, no count taken; its UTF-8 bytes end at
    // its terminating zero.
    const char* text = name.toString().toRawUTF8();
    put (text, std::strlen (text));
}

void TextSink::putEscaped (const juce::String& text)
{
    // Decoded as JUCE decodes it, so that malformed UTF-8 gives the same
    // characters (a stray byte that decodes to zero ends the value there).
    auto cursor = text.getCharPointer();
    for (;;)
    {
        const auto c = static_cast<juce::uint32> (cursor.getAndAdvance());
        if (c == 0)
            return;

        if (c < 128 && kAsIs.asIs[c])
        {
            put (static_cast<char> (c));
            continue;
        }

        switch (c)
        {
            case '&': put ("&amp;", 5); break;
            case '"': put ("&quot;", 6); break;
            case '>': put ("&gt;", 4); break;
            case '<': put ("&lt;", 4); break;
            default:
            {
                // Newlines too: an attribute value keeps none.
                char number[16];
                const auto end = std::to_chars (number, number + sizeof number, static_cast<int> (c)).ptr;
                put ("&#", 2);
                put (number, static_cast<size_t> (end - number));
                put (';');
                break;
            }
        }
    }
}

void TextSink::open (const juce::Identifier& tag)
{
    if (inStartTag)
        put ('>');
    put ('<');
    putName (tag);
    openTags.push_back (&tag);
    inStartTag = true;
}

void TextSink::attribute (const juce::Identifier& name, const juce::String& value)
{
    jassert (inStartTag);
    put (' ');
    putName (name);
    put ("=\"", 2);
    putEscaped (value);
    put ('"');
}

void TextSink::attribute (const juce::Identifier& name, int value)
{
    jassert (inStartTag);
    char number[16];
    const auto end = std::to_chars (number, number + sizeof number, value).ptr;
    put (' ');
    putName (name);
    put ("=\"", 2);
    put (number, static_cast<size_t> (end - number));
    put ('"');
}

void TextSink::close()
{
    jassert (! openTags.empty());
    if (inStartTag)
    {
        put ("/>", 2);
    }
    else
    {
        put ("</", 2);
        putName (*openTags.back());
        put ('>');
    }
    openTags.pop_back();
    inStartTag = false;
}

} // namespace Xml
