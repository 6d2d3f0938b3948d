#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Builds the juce::XmlElement tree of what a document describes, through the
// calls Xml::TextSink takes (XmlTextSink.h): for program files, the clipboard
// and every other caller that wants the element itself.

namespace Xml
{
class TreeSink
{
public:
    void open (const juce::Identifier& tag);
    void attribute (const juce::Identifier& name, const juce::String& value);
    void attribute (const juce::Identifier& name, int value);
    void close();

    // The outermost element, once it is closed.
    std::unique_ptr<juce::XmlElement> takeDocument();

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        // Added when the element closes, from the last: JUCE prepends a child
        // at once but walks the whole list to append one.
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> document;
};
} // namespace Xml
