// The little command language of `vsthost run`. Each command is normally one
// argument ("setparam 0 0.5"), but its words may also arrive as separate
// arguments (setparam 0 0.5), so both quoting styles work from a shell.
#pragma once

#include <string>
#include <vector>

enum class ScriptOp {
    GetParam,
    SetParam,
    Text,
    Name,
    Program,
    GetProgram,
    ProgName,
    Rename,
    ProgNameAt,
    SaveChunk,
    LoadChunk,
    CanAutomate,
    CanDo,
    Note,
    NoteAt,
    Process,
    Automations,
    MidiOut,
};

struct ScriptCommand {
    ScriptOp op;
    std::vector<std::string> arguments;
    std::string text;  // as written, for error messages
};

// Throws HostError naming the first unknown command or one short of
// arguments, so such a script fails before anything runs. The arguments
// themselves are checked when their command runs.
std::vector<ScriptCommand> parseScript(const std::vector<std::string>& arguments);
