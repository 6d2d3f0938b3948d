/*
 * Splits the arguments into options and positionals against a table of definitions, then turns
 * option texts into range-checked numbers. parseArguments does no number parsing: it stores raw
 * strings, which the commands fetch by name and pass to the parse functions. Bad input ends in a
 * HostError, so callers get either a usable value or an exception.
 */
#include "command_line.h"

#include "host_error.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// If a repeatable option was given several times, the last one wins; values() returns them all in
// order.
std::optional<std::string> ParsedArguments::value(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end() || found->second.empty()) return std::nullopt;
    return found->second.back();
}

std::vector<std::string> ParsedArguments::values(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? std::vector<std::string>{} : found->second;
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments,
                               const std::vector<OptionDefinition>& definitions) {
    ParsedArguments parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "--" and single-dash texts such as "-5" count as positional.
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
            parsed.positional.push_back(argument);
            continue;
        }
        // Only the first '=' splits, so "--set-at=1:3=0.5" keeps "1:3=0.5" as its value. Without
        // '=' the position is npos and substr takes the whole argument.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionDefinition* definition = nullptr;
        for (const OptionDefinition& candidate : definitions)
            if (candidate.name == name) definition = &candidate;
        if (definition == nullptr) throw HostError("unknown option " + name);
        if (parsed.has(name) && !definition->repeatable) throw HostError("option " + name + " given more than once");

        if (!definition->takesValue) {
            if (equals != std::string::npos) throw HostError("option " + name + " takes no value");
            // The empty entry makes has() true for a flag.
            parsed.add(name, "");
        } else if (equals != std::string::npos) {
            parsed.add(name, argument.substr(equals + 1));
        } else {
            if (i + 1 >= arguments.size()) throw HostError("option " + name + " needs a value");
            // The next argument is taken as it stands, even if it begins with dashes, and the
            // increment keeps the loop from reading it again.
            parsed.add(name, arguments[++i]);
        }
    }
    return parsed;
}

void requirePositionalCount(const ParsedArguments& parsed, size_t count, const std::string& usage) {
    if (parsed.positional.size() != count) throw HostError("usage: " + usage);
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t min, int64_t max) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, because strtoll then stops at the terminator just as after a
    // good number. Trailing characters, as in "12x", leave end short of it.
    if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE)
        throw HostError(what + ": '" + text + "' is not an integer");
    if (value < min || value > max)
        throw HostError(what + ": " + text + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

double parseNumber(const std::string& text, const std::string& what, double min, double max) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod accepts "nan" and "inf" without a range error. NaN must be refused here, since both
    // comparisons below would be false for it.
    if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        throw HostError(what + ": '" + text + "' is not a number");
    if (value < min || value > max) throw HostError(what + ": " + text + " is out of range");
    return value;
}

float parseAnyFloat(const std::string& text, const std::string& what) {
    char* end = nullptr;
    // Overflow reading as infinity is what the caller wants, so ERANGE is no error here.
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0') throw HostError(what + ": '" + text + "' is not a number");
    return value;
}

ParameterAssignment parseAssignment(const std::string& text, const std::string& what) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) throw HostError(what + ": expected INDEX=VALUE, got '" + text + "'");
    ParameterAssignment assignment;
    // The bounds make the narrowing cast lossless. "3=0.75" gives index 3 and value 0.75.
    assignment.index = static_cast<int32_t>(parseInteger(text.substr(0, equals), what + " index", 0, INT32_MAX));
    assignment.value = static_cast<float>(parseNumber(text.substr(equals + 1), what + " value", 0.0, 1.0));
    return assignment;
}
