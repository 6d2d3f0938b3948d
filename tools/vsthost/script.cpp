/*
 * Turns the arguments of a script into a list of commands before any of them runs. The first word
 * of an argument picks a row of the command table, and that row decides how the rest is split and
 * how many arguments the command needs. A command with too few words takes the arguments after it,
 * whole, until the count is met. An unknown word or a wrong count throws HostError, so the caller
 * gets either the complete script or nothing.
 */
#include "script.h"

#include "host_error.h"

#include <cctype>
#include <cstdint>

namespace {

struct CommandDefinition {
    const char* word;
    ScriptOp op;
    // Does not count the command word. parseScript refuses any other number, whether lower or
    // higher.
    size_t argumentCount;
    bool lastTakesRest;  // free text that may contain spaces
};

constexpr CommandDefinition kCommands[] = {
    {"getparam", ScriptOp::GetParam, 1, false},
    {"setparam", ScriptOp::SetParam, 2, false},
    {"text", ScriptOp::Text, 1, false},
    {"name", ScriptOp::Name, 1, false},
    {"program", ScriptOp::Program, 1, false},
    {"getprogram", ScriptOp::GetProgram, 0, false},
    {"progname", ScriptOp::ProgName, 0, false},
    {"rename", ScriptOp::Rename, 1, true},
    {"prognameat", ScriptOp::ProgNameAt, 1, false},
    {"savechunk", ScriptOp::SaveChunk, 2, false},
    {"loadchunk", ScriptOp::LoadChunk, 2, false},
    {"canautomate", ScriptOp::CanAutomate, 1, false},
    {"cando", ScriptOp::CanDo, 1, true},
    {"note", ScriptOp::Note, 3, false},
    {"noteat", ScriptOp::NoteAt, 4, false},
    {"process", ScriptOp::Process, 1, false},
    {"automations", ScriptOp::Automations, 0, false},
    {"midiout", ScriptOp::MidiOut, 0, false},
};

bool isSpace(char c) {
    // The cast is needed because std::isspace is undefined for negative values, which a plain char
    // holding a non-ASCII byte may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Splits into words, but stops after maxWords: the last word then holds the
// rest of the text, inner spaces included.
std::vector<std::string> splitWords(const std::string& text, size_t maxWords) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) break;
        size_t end = i;
        if (words.size() + 1 == maxWords) {
            // text[i] is not a space here, so the trimming stops there at the latest and the word
            // cannot end up empty.
            end = text.size();
            while (isSpace(text[end - 1])) --end;
        } else {
            while (end < text.size() && !isSpace(text[end])) ++end;
        }
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

const CommandDefinition* findCommand(const std::string& word) {
    for (const CommandDefinition& definition : kCommands)
        if (word == definition.word) return &definition;
    return nullptr;
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::vector<std::string>& arguments) {
    std::vector<ScriptCommand> script;
    for (size_t next = 0; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        // A limit of one would return the whole argument as the command word, so two is the least
        // that isolates it.
        const std::vector<std::string> head = splitWords(argument, 2);
        if (head.empty()) throw HostError("empty script command");
        const std::string& word = head.front();
        const CommandDefinition* definition = findCommand(word);
        if (definition == nullptr) throw HostError("unknown script command '" + word + "'");

        // "rename My Patch" gets a limit of 1 + 1 = 2 and splits into "rename" and "My Patch".
        // SIZE_MAX is a limit never reached, so other commands are split at each run of spaces.
        const size_t wordLimit = definition->lastTakesRest ? definition->argumentCount + 1 : SIZE_MAX;
        std::vector<std::string> words = splitWords(argument, wordLimit);
        ScriptCommand command{definition->op, std::vector<std::string>(words.begin() + 1, words.end()), argument};
        // Later arguments are taken unsplit, so a shell-quoted "Two Words" stays one name. They
        // are not looked up as commands either.
        while (command.arguments.size() < definition->argumentCount && next < arguments.size()) {
            command.arguments.push_back(arguments[next]);
            command.text += " " + arguments[next++];
        }
        // Too many words in one argument end here, as in "getparam 0 1", and so does a script that
        // runs out of arguments.
        if (command.arguments.size() != definition->argumentCount)
            throw HostError("script command '" + command.text + "' takes " + std::to_string(definition->argumentCount) +
                            " argument(s)");
        script.push_back(std::move(command));
    }
    return script;
}
