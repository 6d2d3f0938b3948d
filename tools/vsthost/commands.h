// The sub-commands of vsthost. Each takes the arguments after its own name,
// prints its results to stdout, throws HostError on failure, and returns the
// process exit code.
#pragma once

#include <string>
#include <vector>

int runInfoCommand(const std::vector<std::string>& arguments);
int runRenderCommand(const std::vector<std::string>& arguments);
int runSaveChunkCommand(const std::vector<std::string>& arguments);
int runScriptCommand(const std::vector<std::string>& arguments);
// Opens the plug-in's editor in an X11 window of its own (Linux only).
int runEditorCommand(const std::vector<std::string>& arguments);
