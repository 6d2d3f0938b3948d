#pragma once

#include <vector>

// The constant tables that name every value a sound is made of. A record's
// name is the key by which program files, arpeggio files, state chunks, the
// host's parameter list and the editor's layout find the value.

namespace tulvo
{

constexpr int kNumParameters = 246;            // host-automatable parameters
constexpr int kNumParameterDescriptors = 248;  // plus "Note" and "Velocity", reachable by name only
constexpr int kNumAttributes = 79;             // per-program settings the host never sees
constexpr int kNumArpParameters = 105;

struct ParameterDescriptor
{
    int kind;              // 2 in every record but "Note"; nothing reads it
    const char* name;      // the key everywhere
    const char* longName;  // descriptive name; nothing reads it
    int minValue;          // inclusive
    int maxValue;          // inclusive
    int legacyA;           // carried in every record; nothing reads them
    int legacyB;
    int defaultValue;
};

struct AttributeDescriptor
{
    const char* name;
    int minValue;  // inclusive
    int maxValue;  // inclusive
    int defaultValue;
};

// In index order: 0..245 are the host parameters, 246 "Note" and 247 "Velocity".
extern const ParameterDescriptor* const (&parameterDescriptors)[kNumParameterDescriptors];
extern const AttributeDescriptor* const (&attributeDescriptors)[kNumAttributes];

// The arpeggiator's records (the same records, not copies): "A Enabled" to
// "A V31", then "A M1 00" to "A M2 31". The glide flags are not among them.
extern const ParameterDescriptor* const (&arpParameterDescriptors)[kNumArpParameters];

// Position of a record pointer in parameterDescriptors, -1 when absent.
int parameterIndexOf (const ParameterDescriptor* descriptor) noexcept;

// Exact, case-sensitive look-ups by name; -1 when no record has that name.
int findParameterIndex (const char* name) noexcept;
int findAttributeIndex (const char* name) noexcept;

// The parameter indices of arpParameterDescriptors, in table order. Built once
// per process on first use; safe to call from any thread.
const std::vector<int>& getArpParameterIndices();

} // namespace tulvo
