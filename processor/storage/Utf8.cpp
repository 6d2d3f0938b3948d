/*
 * Decodes raw bytes one sequence at a time to decide whether they are well-formed UTF-8, and
 * spells out bytes that may not be as plain ASCII for messages.
 */
#include "storage/Utf8.h"

namespace Utf8
{

bool isValid (const char* bytes, size_t size) noexcept
{
    const auto* text = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = text[i];
        if (lead == 0)
            return false;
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

        // i is below size here, so the subtraction cannot wrap. E2 82 at the very end has extra 2
        // and only 2 bytes left, lead included, so it is refused before the loop reads past the
        // end.
        if (size - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // The minimum catches overlong forms: C0 80 has a valid bit pattern but decodes to 0,
        // below 0x80.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}

std::string describe (const char* bytes, size_t size)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);
        // A backslash is escaped too, so a literal \x41 in the input cannot be mistaken for an
        // escaped byte.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += static_cast<char> (byte);
        else
        {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 0x0f];
        }
    }
    return text;
}

} // namespace Utf8
