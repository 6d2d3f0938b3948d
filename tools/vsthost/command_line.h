// Parsing of `--name value` options and of the numbers inside them. Errors
// name the offending option so the user sees what to fix.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct OptionDefinition {
    std::string name;  // with the leading dashes, e.g. "--rate"
    bool takesValue = true;
    bool repeatable = false;
};

class ParsedArguments {
public:
    std::vector<std::string> positional;

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;

    void add(const std::string& name, const std::string& value) { values_[name].push_back(value); }

private:
    std::map<std::string, std::vector<std::string>> values_;
};

// Options may stand anywhere among the positional arguments; "--name=value"
// is accepted too. Unknown options and a non-repeatable option given twice
// are errors.
ParsedArguments parseArguments(const std::vector<std::string>& arguments,
                               const std::vector<OptionDefinition>& definitions);

void requirePositionalCount(const ParsedArguments& parsed, size_t count, const std::string& usage);

int64_t parseInteger(const std::string& text, const std::string& what, int64_t min, int64_t max);
double parseNumber(const std::string& text, const std::string& what, double min, double max);

// Any float a C library can read, "nan" and "inf" included, for handing
// deliberately odd values to a plug-in.
float parseAnyFloat(const std::string& text, const std::string& what);

struct ParameterAssignment {
    int32_t index = 0;
    float value = 0.0f;
};
// "I=V"
ParameterAssignment parseAssignment(const std::string& text, const std::string& what);
