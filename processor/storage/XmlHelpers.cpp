#include "storage/XmlHelpers.h"

#include <cstring>

namespace Xml
{

bool hasTag (const juce::XmlElement& element, juce::StringRef tag)
{
    return ! element.isTextElement() && element.getTagName().equalsIgnoreCase (tag);
}

std::vector<const juce::XmlElement*> childElements (const juce::XmlElement& parent)
{
    std::vector<const juce::XmlElement*> children;
    for (const auto* child : parent.getChildIterator())
        if (! child->isTextElement())
            children.push_back (child);
    return children;
}

const juce::XmlElement* firstChild (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (const auto* child : parent.getChildIterator())
        if (hasTag (*child, tag))
            return child;
    return nullptr;
}

std::optional<juce::String> findAttribute (const juce::XmlElement& element, juce::StringRef name)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).equalsIgnoreCase (name))
            return element.getAttributeValue (i);
    return std::nullopt;
}

juce::String attributeOr (const juce::XmlElement& element, juce::StringRef name, const juce::String& fallback)
{
    return findAttribute (element, name).value_or (fallback);
}

namespace
{

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8 (const unsigned char* text, size_t size) noexcept
{
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned int codePoint = 0, minimum = 0;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; minimum = 0x10000; }
        else return false;

        if (size - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}

bool startsWith (const char* at, const char* end, const char* prefix) noexcept
{
    const size_t length = std::strlen (prefix);
    return static_cast<size_t> (end - at) >= length && std::memcmp (at, prefix, length) == 0;
}

bool startsWithIgnoringCase (const char* at, const char* end, const char* prefix) noexcept
{
    const size_t length = std::strlen (prefix);
    if (static_cast<size_t> (end - at) < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) at[i])
            != juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) prefix[i]))
            return false;
    return true;
}

// Position just after the first occurrence of the terminator, or null.
const char* skipPast (const char* at, const char* end, const char* terminator) noexcept
{
    const size_t length = std::strlen (terminator);
    for (; static_cast<size_t> (end - at) >= length; ++at)
        if (std::memcmp (at, terminator, length) == 0)
            return at + length;
    return nullptr;
}

// Walks the markup the way the parser will, counting open elements. The
// parser itself accepts a document that simply stops (a truncated chunk would
// pass as a shorter document), so this also insists that every construct is
// closed and every element ended. Only what the parser could accept needs to
// be judged right: anything it rejects fails there anyway.
bool isCompleteShallowAndWithoutDoctype (const char* text, const char* end) noexcept
{
    int depth = 0;
    bool sawElement = false;
    const char* at = text;

    while (at != nullptr && at < end)
    {
        if (*at != '<')
        {
            ++at;
            continue;
        }

        if (startsWith (at, end, "<!--"))
            at = skipPast (at + 4, end, "-->");
        else if (startsWith (at, end, "<![CDATA["))
            at = skipPast (at + 9, end, "]]>");
        else if (startsWithIgnoringCase (at, end, "<!DOCTYPE"))
            return false;
        else if (startsWith (at, end, "<?") || startsWith (at, end, "<!"))
            at = skipPast (at + 2, end, ">");
        else if (startsWith (at, end, "</"))
        {
            if (--depth < 0)
                return false;
            at = skipPast (at + 2, end, ">");
        }
        else
        {
            if (depth == 0 && sawElement)
                return false;  // a second root
            if (++depth > kMaxNestingDepth)
                return false;
            sawElement = true;

            // Up to the tag's end; a ">" inside a quoted value does not end it.
            char quote = 0;
            const char* tagEnd = at + 1;
            for (; tagEnd < end; ++tagEnd)
            {
                if (quote != 0)
                {
                    if (*tagEnd == quote)
                        quote = 0;
                }
                else if (*tagEnd == '"' || *tagEnd == '\'')
                    quote = *tagEnd;
                else if (*tagEnd == '>')
                    break;
            }

            if (tagEnd >= end)
                return false;
            if (tagEnd[-1] == '/')
                --depth;
            at = tagEnd + 1;
        }
    }

    return at != nullptr && sawElement && depth == 0;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return nullptr;

    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size));
    const size_t length = zero != nullptr ? static_cast<size_t> (zero - bytes) : size;

    if (length == 0 || length > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! isValidUtf8 (reinterpret_cast<const unsigned char*> (bytes), length)
        || ! isCompleteShallowAndWithoutDoctype (bytes, bytes + length))
        return nullptr;

    const juce::String text = juce::String::fromUTF8 (bytes, static_cast<int> (length));
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return nullptr;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || static_cast<juce::int64> (data.getSize()) > kMaxFileBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t size = data.getSize();

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    return parseUtf8 (bytes, size);
}

juce::String toSingleLineText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool writeFile (const juce::XmlElement& element, const juce::File& file)
{
    return element.writeTo (file, juce::XmlElement::TextFormat());
}

} // namespace Xml
