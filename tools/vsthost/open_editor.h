// An editor opened into a host window: closed when the holder goes, so an
// error never leaves an editor open after its parent window is gone.
#pragma once

#include "host_error.h"
#include "plugin_host.h"

class OpenEditor {
public:
    explicit OpenEditor(PluginHost& host) : host_(host) {}
    ~OpenEditor() { close(); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    void open(void* window) {
        if (host_.dispatch(vst::EffectOp::EditOpen, 0, 0, window) == 0)
            throw HostError("plug-in refused to open its editor");
        open_ = true;
    }

    void close() {
        if (open_) host_.dispatch(vst::EffectOp::EditClose);
        open_ = false;
    }

    bool isOpen() const { return open_; }

private:
    PluginHost& host_;
    bool open_ = false;
};
