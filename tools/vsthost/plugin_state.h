// The state a render or a chunk save starts from: a restored chunk, a
// selected program and individual parameter values, applied in that order so
// each can refine the one before.
#pragma once

#include "command_line.h"
#include "plugin_host.h"

#include <optional>
#include <string>
#include <vector>

struct PluginState {
    std::optional<ChunkKind> chunkKind;
    std::string chunkPath;
    std::optional<int32_t> program;
    std::vector<ParameterAssignment> assignments;
};

constexpr size_t kMaxChunkFileBytes = 256u * 1024u * 1024u;

// Reads --bank-chunk/--preset-chunk, --program and --set where present.
PluginState pluginStateFrom(const ParsedArguments& arguments);

// Indices are checked against what the plug-in declares, so a typo on the
// command line is an error rather than an out-of-range call.
void applyPluginState(PluginHost& host, const PluginState& state);

const char* chunkKindName(ChunkKind kind);
ChunkKind parseChunkKind(const std::string& text);
