/*
 * Turns command-line options into a PluginState and replays that state on an opened plug-in.
 * pluginStateFrom() checks only what the text alone can show; limits that depend on the plug-in
 * wait for applyPluginState(), which compares them with the AEffect just before the call
 * concerned. An error there leaves the earlier steps applied.
 */
#include "plugin_state.h"

#include "file_io.h"
#include "host_error.h"

PluginState pluginStateFrom(const ParsedArguments& arguments) {
    PluginState state;
    if (arguments.has("--bank-chunk") && arguments.has("--preset-chunk"))
        throw HostError("--bank-chunk and --preset-chunk exclude each other");
    // chunkKind doubles as the flag that a chunk was requested; chunkPath has a meaning only when
    // it is set.
    if (auto path = arguments.value("--bank-chunk")) {
        state.chunkKind = ChunkKind::Bank;
        state.chunkPath = *path;
    }
    if (auto path = arguments.value("--preset-chunk")) {
        state.chunkKind = ChunkKind::Preset;
        state.chunkPath = *path;
    }
    if (auto program = arguments.value("--program"))
        state.program = static_cast<int32_t>(parseInteger(*program, "--program", 0, INT32_MAX));
    for (const std::string& text : arguments.values("--set"))
        state.assignments.push_back(parseAssignment(text, "--set"));
    return state;
}

void applyPluginState(PluginHost& host, const PluginState& state) {
    if (state.chunkKind) {
        const std::vector<unsigned char> chunk = readBinaryFile(state.chunkPath, kMaxChunkFileBytes, "chunk file");
        host.setChunk(*state.chunkKind, chunk);
    }
    if (state.program) {
        // Valid programs run from 0 to numPrograms - 1, so with 16 programs 15 passes and 16 is
        // rejected. Negative numbers were already refused when the option was parsed.
        if (*state.program >= host.effect().numPrograms)
            throw HostError("--program " + std::to_string(*state.program) + ": plug-in has " +
                            std::to_string(host.effect().numPrograms) + " programs");
        host.dispatch(vst::EffectOp::SetProgram, 0, *state.program);
    }
    for (const ParameterAssignment& assignment : state.assignments) {
        if (assignment.index >= host.effect().numParams)
            throw HostError("--set " + std::to_string(assignment.index) + ": plug-in has " +
                            std::to_string(host.effect().numParams) + " parameters");
        host.setParameter(assignment.index, assignment.value);
    }
}

const char* chunkKindName(ChunkKind kind) {
    return kind == ChunkKind::Preset ? "preset" : "bank";
}

ChunkKind parseChunkKind(const std::string& text) {
    if (text == "bank") return ChunkKind::Bank;
    if (text == "preset") return ChunkKind::Preset;
    throw HostError("chunk kind must be 'bank' or 'preset', got '" + text + "'");
}
