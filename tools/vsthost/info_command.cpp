/*
 * Loads one plug-in and prints what it says about itself as lines of text. Fields read straight
 * from the AEffect are mixed with answers fetched through the dispatcher, followed by the
 * capabilities, parameters and programs. The plug-in is loaded with a default PluginSetup, and
 * text it returns goes through printable() before it is printed.
 */
#include "commands.h"

#include "command_line.h"
#include "plugin_host.h"
#include "text_format.h"

#include <algorithm>

namespace {

struct FlagName {
    int32_t bit;
    const char* name;
};

// The order here is the order of the names in the output, whatever the bit positions.
constexpr FlagName kFlagNames[] = {
    {vst::EffectFlags::HasEditor, "hasEditor"},         {vst::EffectFlags::CanReplacing, "canReplacing"},
    {vst::EffectFlags::ProgramChunks, "programChunks"}, {vst::EffectFlags::IsSynth, "isSynth"},
    {vst::EffectFlags::NoSoundInStop, "noSoundInStop"}, {vst::EffectFlags::CanDoubleReplacing, "canDoubleReplacing"},
};

// These strings are sent to the plug-in as they stand, so a change in spelling asks a different
// question.
constexpr const char* kPluginCapabilities[] = {
    "sendVstEvents",         "sendVstMidiEvent",   "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "conformsToWindowRules", "openCloseAnyThread", "offline",          "midiProgramNames",    "bypass",
};

// Bits without a name here are still shown, so nothing a plug-in sets goes unseen.
std::string flagNames(int32_t flags) {
    // Each name found is appended with a leading space and its bit cleared, so the second loop
    // sees only bits without a name. HasEditor, IsSynth and an unnamed bit 20 give " hasEditor
    // isSynth bit20"; zero gives an empty string.
    std::string text;
    // Unsigned, so that bit 31 can be tested and shifted without sign extension.
    auto remaining = static_cast<uint32_t>(flags);
    for (const FlagName& flag : kFlagNames) {
        if ((remaining & static_cast<uint32_t>(flag.bit)) == 0) continue;
        text += std::string(" ") + flag.name;
        remaining &= ~static_cast<uint32_t>(flag.bit);
    }
    for (int bit = 0; bit < 32; ++bit)
        if ((remaining >> bit) & 1u) text += " bit" + std::to_string(bit);
    return text;
}

void printField(const std::string& key, const std::string& value) {
    printLine(key + ": " + value);
}

}  // namespace

int runInfoCommand(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = parseArguments(arguments, {});
    requirePositionalCount(parsed, 1, "vsthost info <plugin.so>");

    // Has to outlive the reference taken below, as all the later queries go through it.
    PluginHost host(parsed.positional[0], PluginSetup{});
    const vst::AEffect& effect = host.effect();

    printField("magic", hex32(effect.magic));
    printField("numPrograms", std::to_string(effect.numPrograms));
    printField("numParams", std::to_string(effect.numParams));
    printField("numInputs", std::to_string(effect.numInputs));
    printField("numOutputs", std::to_string(effect.numOutputs));
    printField("flags", hexCompact(effect.flags));
    // Not printField(): flagNames() already brings the space after the colon.
    printLine("flagNames:" + flagNames(effect.flags));
    printField("uniqueID", fourCharCode(effect.uniqueID) + " (" + hex32(effect.uniqueID) + ")");
    printField("version", hexCompact(effect.version));
    printField("vstVersion", std::to_string(host.dispatch(vst::EffectOp::GetVstVersion)));
    printField("category", std::to_string(host.dispatch(vst::EffectOp::GetPlugCategory)));
    printField("effectName", printable(host.dispatchForText(vst::EffectOp::GetEffectName)));
    printField("vendor", printable(host.dispatchForText(vst::EffectOp::GetVendorString)));
    printField("product", printable(host.dispatchForText(vst::EffectOp::GetProductString)));
    // The dispatcher returns a pointer-sized integer; only its low 32 bits are shown.
    printField("vendorVersion", hexCompact(static_cast<int32_t>(host.dispatch(vst::EffectOp::GetVendorVersion))));
    printField("initialDelay", std::to_string(effect.initialDelay));
    printField("tailSize", std::to_string(host.dispatch(vst::EffectOp::GetTailSize)));

    for (const char* capability : kPluginCapabilities)
        printLine(std::string("canDo ") + capability + ": " + std::to_string(host.canDo(capability)));

    // A plug-in reporting zero or a negative count gets no lines. Each parameter takes three text
    // queries and one value read, all with the same index.
    for (int32_t i = 0; i < std::max(effect.numParams, 0); ++i) {
        printLine("param " + std::to_string(i) +
                  ": name=" + printable(host.dispatchForText(vst::EffectOp::GetParamName, i)) +
                  " display=" + printable(host.dispatchForText(vst::EffectOp::GetParamDisplay, i)) +
                  " label=" + printable(host.dispatchForText(vst::EffectOp::GetParamLabel, i)) +
                  " value=" + formatFloat9(host.getParameter(i)));
    }
    for (int32_t i = 0; i < std::max(effect.numPrograms, 0); ++i)
        printLine("program " + std::to_string(i) + ": " +
                  printable(host.dispatchForText(vst::EffectOp::GetProgramNameIndexed, i)));
    return 0;
}
