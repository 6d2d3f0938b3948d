/*
 * Loads a plug-in, applies an optional program and parameter values, and writes the resulting bank
 * or preset chunk to a file. The plug-in stays suspended throughout.
 */
#include "commands.h"

#include "command_line.h"
#include "file_io.h"
#include "plugin_host.h"
#include "plugin_state.h"
#include "text_format.h"

int runSaveChunkCommand(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed =
        parseArguments(arguments, {{"--preset", false}, {"--program"}, {"--set", true, true}});
    requirePositionalCount(parsed, 2,
                           "vsthost save-chunk <plugin.so> <out-file> [--preset] [--program P] [--set I=V ...]");
    const PluginState state = pluginStateFrom(parsed);

    // The default setup, 44100 Hz and 512 frames, is enough because no block is rendered here.
    PluginHost host(parsed.positional[0], PluginSetup{});
    applyPluginState(host, state);
    const std::vector<unsigned char> chunk =
        host.getChunk(parsed.has("--preset") ? ChunkKind::Preset : ChunkKind::Bank);
    writeBinaryFile(parsed.positional[1], chunk, "chunk file");
    printLine("bytes: " + std::to_string(chunk.size()));
    return 0;
}
