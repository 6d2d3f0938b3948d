#include "storage/XmlReader.h"

#include "storage/Utf8.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Xml
{

namespace
{

// The range covers the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
bool isWhiteSpace (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The characters JUCE took for names, and every non-ASCII one (the text is
// valid UTF-8, so a multi-byte character is never cut).
bool isNameByte (char c) noexcept
{
    const auto byte = static_cast<unsigned char> (c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || byte == '_' || byte == '-' || byte == ':' || byte == '.' || byte >= 0x80;
}

char foldAscii (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

// Only A to Z are folded; the bytes of non-ASCII characters must match exactly.
bool equalIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii (a[i]) != foldAscii (b[i]))
            return false;
    return true;
}

// The caller must have ruled out surrogates and values above 0x10ffff. For example 0x20ac takes
// the three-byte branch and becomes E2 82 AC.
void appendUtf8 (std::string& out, unsigned int c)
{
    if (c < 0x80)
        out += static_cast<char> (c);
    else if (c < 0x800)
    {
        out += static_cast<char> (0xc0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xe0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
    else
    {
        out += static_cast<char> (0xf0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
}

// The cast cannot overflow: readDocument caps the input at the largest int, and decoding a
// reference never yields more bytes than its source had.
juce::String toString (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

using Node = std::unique_ptr<juce::XmlElement>;

// One element whose end tag has not been read yet. Its children wait here and
// join it when it closes: JUCE appends a child by walking the whole list, but
// prepends one in constant time.
struct OpenElement
{
    Node element;
    std::string_view name;
    std::vector<Node> children;
};

class Reader
{
public:
    Reader (const char* document, size_t size) : at (document), end (document + size) {}

    Node read()
    {
        // A document of nothing but white space and comments passes the skip and is caught by the
        // end test.
        if (! skipMarkupOutsideRoot (true) || at == end)
            return nullptr;

        auto root = readRoot();
        if (root == nullptr || ! skipMarkupOutsideRoot (false))
            return nullptr;
        return root;
    }

private:
    const char* at;
    const char* const end;

    std::vector<OpenElement> open;
    // Every tag and attribute name of the document, made once: making a
    // juce::Identifier, or an element from a text, looks the name up in
    // JUCE's process-wide pool behind one lock, which every instance
    // reading at the same time would queue on for each element.
    std::unordered_map<std::string_view, juce::Identifier> names;
    int nodes = 0;

    // The text run being gathered inside the innermost open element, and the
    // value of the attribute being read (kept, so that no element needs a
    // buffer of its own).
    std::string text;
    std::string value;
    // True once the run holds something other than white space; a run that never does is dropped
    // by endTextRun.
    bool textHasContent = false;

    //--------------------------------------------------------------------------
    bool startsWith (std::string_view prefix) const noexcept
    {
        return static_cast<size_t> (end - at) >= prefix.size() && std::string_view (at, prefix.size()) == prefix;
    }

    // Moves past the first occurrence of the terminator; false when it never comes.
    bool skipPast (std::string_view terminator) noexcept
    {
        // The position stays put when the terminator is missing; every caller then gives up on the
        // document.
        const std::string_view rest (at, static_cast<size_t> (end - at));
        const auto found = rest.find (terminator);
        if (found == std::string_view::npos)
            return false;
        at += found + terminator.size();
        return true;
    }

    void skipWhiteSpace() noexcept
    {
        while (at < end && isWhiteSpace (*at))
            ++at;
    }

    std::string_view readName() noexcept
    {
        const char* start = at;
        while (at < end && isNameByte (*at))
            ++at;
        return { start, static_cast<size_t> (at - start) };
    }

    // Counts before it tests, so node number kMaxNodes is still accepted and the next one is
    // refused.
    bool countNode() noexcept
    {
        return ++nodes <= kMaxNodes;
    }

    // The name as written; null when the document has too many of them.
    const juce::Identifier* registerName (std::string_view name)
    {
        const auto known = names.find (name);
        if (known != names.end())
            return &known->second;
        if (static_cast<int> (names.size()) >= kMaxDistinctNames)
            return nullptr;
        return &names.emplace (name, juce::Identifier (toString (name))).first->second;
    }

    //--------------------------------------------------------------------------
    // Before the root: white space, comments and processing instructions (the
    // XML declaration among them). After it: the same and loose text, which
    // JUCE never looked at. Anything else, a document type declaration above
    // all, refuses the document.
    bool skipMarkupOutsideRoot (bool beforeRoot)
    {
        while (at < end)
        {
            if (*at != '<')
            {
                if (beforeRoot && ! isWhiteSpace (*at))
                    return false;
                ++at;
                continue;
            }

            if (startsWith ("<!--"))
            {
                // The opener is stepped over before the search, so its own dashes cannot serve as
                // the terminator: "<!-->" does not close itself.
                at += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                at += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
                return beforeRoot && at + 1 < end && isNameByte (at[1]);
        }
        return true;
    }

    //--------------------------------------------------------------------------
    // "&" at the read position; its meaning is appended to out.
    bool readEntity (std::string& out)
    {
        ++at;
        if (at < end && *at == '#')
        {
            ++at;
            const bool hex = at < end && (*at == 'x' || *at == 'X');
            if (hex)
                ++at;

            unsigned int code = 0;
            int digits = 0;
            for (; at < end && *at != ';'; ++at, ++digits)
            {
                // The cast through unsigned char keeps bytes from 0x80 up from turning negative
                // and being widened into huge character codes.
                const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*at)));
                if (digit < 0 || (! hex && digit > 9))
                    return false;
                code = code * (hex ? 16u : 10u) + static_cast<unsigned int> (digit);
                // Testing after each digit keeps the sum from wrapping, however many digits
                // follow: the largest value before a test is 0x10ffff * 16 + 15, which fits in 32
                // bits. "&#x41;" goes 4, then 4 * 16 + 1 = 65, the letter A.
                if (code > 0x10ffff)
                    return false;
            }

            if (at == end || digits == 0 || code == 0 || (code >= 0xd800 && code <= 0xdfff))
                return false;
            ++at;
            appendUtf8 (out, code);
            return true;
        }

        // A bare "&" fails here, having no name or no ";" straight after it.
        const auto name = readName();
        if (name.empty() || at == end || *at != ';')
            return false;
        ++at;

        static const struct { std::string_view name; char meaning; } named[] = {
            { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "lt", '<' }, { "gt", '>' },
        };
        for (const auto& entity : named)
        {
            if (equalIgnoringAsciiCase (name, entity.name))
            {
                out += entity.meaning;
                return true;
            }
        }

        // JUCE's parser put an entity it did not know into the text as its
        // bare name; a document without a type declaration can declare none.
        out.append (name.data(), name.size());
        return true;
    }

    //--------------------------------------------------------------------------
    // "<" of a start tag at the read position. The element is opened, or,
    // written as "<a/>", added to its parent at once.
    bool readStartTag()
    {
        ++at;
        const auto name = readName();
        if (name.empty() || static_cast<int> (open.size()) >= kMaxNestingDepth || ! countNode())
            return false;
        const juce::Identifier* tag = registerName (name);
        if (tag == nullptr)
            return false;

        auto element = std::make_unique<juce::XmlElement> (*tag);
        int attributes = 0;

        for (;;)
        {
            skipWhiteSpace();
            if (at == end)
                return false;

            if (*at == '/')
            {
                if (end - at < 2 || at[1] != '>')
                    return false;
                at += 2;
                return adopt (std::move (element));
            }

            if (*at == '>')
            {
                ++at;
                open.push_back ({ std::move (element), name, {} });
                return true;
            }

            const auto attributeName = readName();
            if (attributeName.empty() || ++attributes > kMaxAttributesPerElement || ! countNode())
                return false;
            const juce::Identifier* attribute = registerName (attributeName);
            if (attribute == nullptr)
                return false;

            skipWhiteSpace();
            if (at == end || *at != '=')
                return false;
            ++at;
            skipWhiteSpace();
            if (at == end || (*at != '"' && *at != '\''))
                return false;

            const char quote = *at++;
            value.clear();
            while (at < end && *at != quote)
            {
                if (*at == '&')
                {
                    if (! readEntity (value))
                        return false;
                }
                else
                    value += *at++;
            }
            if (at == end)
                return false;
            ++at;

            // JUCE kept a repeated name twice and every lookup found the first.
            if (! element->hasAttribute (attribute->toString()))
                element->setAttribute (*attribute, toString (value));
        }
    }

    // A finished element joins its parent; the root ends the walk.
    bool adopt (Node element)
    {
        // An empty stack means that no parent is waiting, so this element is the root. readEndTag
        // must therefore pop an element before passing it here, or it would become its own child.
        if (open.empty())
        {
            finished = std::move (element);
            return true;
        }
        open.back().children.push_back (std::move (element));
        return true;
    }

    bool readEndTag()
    {
        at += 2;
        const auto name = readName();
        skipWhiteSpace();
        // The stack test stands before open.back(), which needs an element. The name is compared
        // without regard to ASCII case, so "</Program>" closes "<program>".
        if (at == end || *at != '>' || open.empty() || ! equalIgnoringAsciiCase (name, open.back().name))
            return false;
        ++at;

        // Prepending from last to first restores document order: for children a, b, c the list
        // grows as c, then b c, then a b c. release() hands each child over to the parent element,
        // which then owns it.
        OpenElement closing = std::move (open.back());
        open.pop_back();
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());
        return adopt (std::move (closing.element));
    }

    // Needs an open element to hold the text, which readRoot's loop guarantees.
    bool addTextElement (std::string_view content)
    {
        if (! countNode())
            return false;
        open.back().children.emplace_back (juce::XmlElement::createTextElement (toString (content)));
        return true;
    }

    // Runs before any markup except a comment, so "a<!-- x -->b" gives one text "ab" while
    // "a<?x?>b" gives two. False means only that the node limit was hit; a dropped blank run
    // counts as success.
    bool endTextRun()
    {
        const bool kept = ! textHasContent || addTextElement (text);
        text.clear();
        textHasContent = false;
        return kept;
    }

    bool readCharacter()
    {
        if (*at == '&')
        {
            // Only the bytes the entity added are examined, so a long run is not scanned again for
            // each reference.
            const size_t before = text.size();
            if (! readEntity (text))
                return false;
            for (size_t i = before; i < text.size(); ++i)
                textHasContent = textHasContent || ! isWhiteSpace (text[i]);
            return true;
        }

        char c = *at++;
        // "\r\n" and a lone "\r" both become one "\n". A carriage return written as "&#13;" goes
        // through readEntity above and is kept.
        if (c == '\r')
        {
            c = '\n';
            if (at < end && *at == '\n')
                ++at;
        }
        text += c;
        textHasContent = textHasContent || ! isWhiteSpace (c);
        return true;
    }

    Node readRoot()
    {
        if (! readStartTag())
            return nullptr;

        // The loop ends when the root's end tag empties the stack; input that runs out before that
        // is an incomplete document.
        while (! open.empty())
        {
            if (at == end)
                return nullptr;

            bool ok = true;
            if (*at != '<')
                ok = readCharacter();
            else if (startsWith ("<!--"))
            {
                at += 4;
                ok = skipPast ("-->");  // a comment does not end a text run
            }
            else if (! endTextRun())
                ok = false;
            else if (startsWith ("<![CDATA["))
            {
                at += 9;
                const char* start = at;
                // skipPast leaves the position behind "]]>", hence the 3 taken off the length. The
                // content is added undecoded, with its line ends unchanged, and even when blank or
                // empty.
                ok = skipPast ("]]>") && addTextElement ({ start, static_cast<size_t> (at - 3 - start) });
            }
            else if (startsWith ("<?"))
            {
                at += 2;
                ok = skipPast ("?>");
            }
            else if (startsWith ("</"))
                ok = readEndTag();
            else if (startsWith ("<!"))
                ok = false;  // a declaration inside the document
            else
                ok = readStartTag();

            if (! ok)
                return nullptr;
        }

        // A member is not moved implicitly on return, and a unique_ptr cannot be copied, so the
        // move has to be written out.
        return std::move (finished);
    }

    Node finished;
};

} // namespace

std::unique_ptr<juce::XmlElement> readDocument (const char* text, size_t size)
{
    // The int limit is what makes the narrowing in toString valid, and the encoding check must
    // come before the Reader, which passes slices of these bytes straight to JUCE strings.
    if (text == nullptr || size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! Utf8::isValid (text, size))
        return nullptr;

    return Reader (text, size).read();
}

} // namespace Xml
