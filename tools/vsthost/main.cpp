// vsthost: a command-line VST 2.4 host for testing plug-ins. See usage().
#include "commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Printed to stdout when help was asked for, and to stderr after a missing or unknown command.
const char* const kUsage =
    "usage:\n"
    "  vsthost info <plugin.so>\n"
    "  vsthost render <plugin.so> <in.mid> <out.wav> [--rate R] [--block N] [--program P]\n"
    "          [--tail SECONDS] [--tempo BPM] [--playing 0|1] [--bank-chunk FILE | --preset-chunk FILE]\n"
    "          [--midi-out FILE] [--set I=V ...]\n"
    "  vsthost save-chunk <plugin.so> <out-file> [--preset] [--program P] [--set I=V ...]\n"
    "  vsthost run <plugin.so> <command>...\n"
    "  vsthost editor <plugin.so> [--seconds S] [--opens N] [--screenshot FILE.png] [--process]\n"
    "          [--no-error-handler] [--rate R] [--block N]\n"
    "  vsthost editor <plugin.so> --instances N [--calls SEED [--trace] [--call-thread]] [--seconds S]\n"
    "          [--process] [--parallel-audio] [--no-error-handler] [--rate R] [--block N] [--ready FILE]\n"
    "      commands: getparam I | setparam I V | text I | name I | program P | getprogram | progname |\n"
    "                rename TEXT | prognameat P | savechunk bank|preset FILE | loadchunk bank|preset FILE |\n"
    "                canautomate I | cando TEXT | note ON|OFF NOTE VEL | process N | automations | midiout\n";

}  // namespace

// The exit status is 0 for help, 1 for a missing or unknown command or an exception, and otherwise
// whatever the command returns.
int main(int argc, char** argv) {
    // Leaves out the program's own name: "vsthost info a.so" gives {"info", "a.so"}, and rest
    // below is {"a.so"}.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    // Refers into arguments, which is const and lives until main returns.
    const std::string& command = arguments.front();
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Catching here makes sure the stack is unwound, so the destructors of a failed command run
    // before the process exits.
    try {
        if (command == "info") return runInfoCommand(rest);
        if (command == "render") return runRenderCommand(rest);
        if (command == "save-chunk") return runSaveChunkCommand(rest);
        if (command == "run") return runScriptCommand(rest);
        if (command == "editor") return runEditorCommand(rest);
        std::fprintf(stderr, "vsthost: unknown command '%s'\n%s", command.c_str(), kUsage);
        return 1;
    } catch (const std::exception& error) {
        // Redirected output is buffered, so without the flush the error could appear ahead of
        // results printed before it.
        std::fflush(stdout);
        std::fprintf(stderr, "vsthost: error: %s\n", error.what());
        return 1;
    } catch (...) {
        // A plug-in's own exception escaping through the C interface.
        std::fflush(stdout);
        std::fputs("vsthost: error: unknown exception from the plug-in\n", stderr);
        return 1;
    }
}
