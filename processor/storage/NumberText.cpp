#include "storage/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace NumberText
{

namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text between leading and trailing blanks, as UTF-8 bytes.
std::string trimmedBytes (juce::StringRef text)
{
    const char* begin = text.text.getAddress();
    const char* end = begin + std::strlen (begin);

    while (begin < end && isBlank (*begin))
        ++begin;
    while (end > begin && isBlank (end[-1]))
        --end;

    return std::string (begin, end);
}
} // namespace

juce::String formatFloat (float value)
{
    // to_chars with a precision is specified as printf with "%.*g" in the "C"
    // locale, which is exactly the text wanted, whatever the process locale.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof buffer, static_cast<double> (value),
                                       std::chars_format::general, 9);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

std::optional<double> parseDouble (juce::StringRef text)
{
    const std::string bytes = trimmedBytes (text);

    // from_chars refuses a leading plus, which other writers may put there;
    // a second sign after it is still refused.
    const size_t start = ! bytes.empty() && bytes[0] == '+' ? 1 : 0;
    if (start == 1 && bytes.size() > 1 && bytes[1] == '-')
        return std::nullopt;
    const char* first = bytes.data() + start;
    const char* last = bytes.data() + bytes.size();

    double value = 0.0;
    const auto result = std::from_chars (first, last, value, std::chars_format::general);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        return std::nullopt;

    return value;
}

std::optional<int> parseInteger (juce::StringRef text)
{
    const std::string bytes = trimmedBytes (text);
    std::size_t position = 0;
    bool negative = false;

    if (position < bytes.size() && (bytes[position] == '-' || bytes[position] == '+'))
        negative = bytes[position++] == '-';

    if (position >= bytes.size())
        return std::nullopt;

    // Accumulated in a wider type and capped, so that no length of digits
    // can overflow.
    constexpr long long cap = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;

    for (; position < bytes.size(); ++position)
    {
        const char c = bytes[position];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = std::min (cap, magnitude * 10 + (c - '0'));
    }

    if (negative)
        return static_cast<int> (std::max (-magnitude, static_cast<long long> (std::numeric_limits<int>::min())));

    return static_cast<int> (std::min (magnitude, static_cast<long long> (std::numeric_limits<int>::max())));
}

} // namespace NumberText
