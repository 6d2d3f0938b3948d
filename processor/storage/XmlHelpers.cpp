/*
 * Looks up tags and attributes in a parsed tree, and moves documents between that tree and bytes,
 * files or single-line text. parseFile loads the bytes and hands them to parseUtf8, which finds
 * where the text ends and passes it to readDocument. Failures along that path come back as null,
 * with no reason attached.
 */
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
    // The list is walked from its head for every index: the reader's bound on
    // attributes per element keeps this small.
    for (int i = 0, count = element.getNumAttributes(); i < count; ++i)
        if (element.getAttributeName (i).equalsIgnoreCase (name))
            return element.getAttributeValue (i);
    return std::nullopt;
}

juce::String attributeOr (const juce::XmlElement& element, juce::StringRef name, const juce::String& fallback)
{
    return findAttribute (element, name).value_or (fallback);
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return nullptr;

    // readDocument refuses a zero byte, so the text is cut here first: a buffer of 100 bytes with
    // a zero at offset 40 is parsed as 40 bytes.
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size));
    const size_t length = zero != nullptr ? static_cast<size_t> (zero - bytes) : size;

    if (length > static_cast<size_t> (kMaxFileBytes))
        return nullptr;

    return readDocument (bytes, length);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return nullptr;

    juce::MemoryBlock data;
    // The size is checked again on what was really loaded, since the file may have grown after the
    // first check, which only avoids loading a huge one.
    if (! file.loadFileAsData (data) || static_cast<juce::int64> (data.getSize()) > kMaxFileBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t size = data.getSize();

    // The mark has to go before parsing: the reader accepts nothing but white space and markup
    // ahead of the root, so EF BB BF would refuse the document. Text given straight to parseUtf8
    // gets no such help.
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
