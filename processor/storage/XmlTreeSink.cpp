/*
 * Builds a juce::XmlElement tree from open, attribute and close calls: a stack holds the
 * unfinished elements, and each joins its parent only when closed.
 */
#include "storage/XmlTreeSink.h"

namespace Xml
{

void TreeSink::open (const juce::Identifier& tag)
{
    openElements.push_back ({ std::make_unique<juce::XmlElement> (tag), {} });
}

void TreeSink::attribute (const juce::Identifier& name, const juce::String& value)
{
    jassert (! openElements.empty() && openElements.back().children.empty());
    openElements.back().element->setAttribute (name, value);
}

void TreeSink::attribute (const juce::Identifier& name, int value)
{
    jassert (! openElements.empty() && openElements.back().children.empty());
    openElements.back().element->setAttribute (name, value);
}

void TreeSink::close()
{
    jassert (! openElements.empty());
    OpenElement closed = std::move (openElements.back());
    openElements.pop_back();

    // Prepending from the back keeps document order: children a, b, c go in as c, b, a.
    for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
        closed.element->prependChildElement (child->release());

    // An empty stack means the root has closed; a second root would replace the first.
    if (openElements.empty())
        document = std::move (closed.element);
    else
        openElements.back().children.push_back (std::move (closed.element));
}

std::unique_ptr<juce::XmlElement> TreeSink::takeDocument()
{
    jassert (openElements.empty());
    // Ownership moves to the caller, so a repeated call gives null.
    return std::move (document);
}

} // namespace Xml
