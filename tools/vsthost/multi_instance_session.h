// Several instances of one plug-in in one process, every editor open in a
// window of its own on the host's thread, one audio thread processing them
// all, and, given a seed, a sequence of host calls on the host's thread
// meanwhile: what a session with two tracks of the same instrument does.
#pragma once

#include "plugin_host.h"

#include <cstdint>
#include <optional>
#include <string>

struct MultiInstanceOptions {
    std::string plugin;
    PluginSetup setup;
    int instances = 2;
    double seconds = 1.0;
    bool process = false;
    // Each instance processed on an audio thread of its own, all at once, as
    // a host with several processing threads does; else one thread takes
    // them in turn.
    bool parallelAudio = false;
    bool installErrorHandler = true;
    std::optional<uint32_t> seed;  // no host calls without one
    bool trace = false;            // one line per host call, before it is made
    // The calls made on a thread of their own rather than the editors', as
    // a host whose editors run on a thread apart from its main window does;
    // editors still open and close on their own thread.
    bool callThread = false;
    std::optional<std::string> ready;
};

int runMultiInstanceSession(const MultiInstanceOptions& options);
