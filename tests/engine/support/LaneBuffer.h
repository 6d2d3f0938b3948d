#pragma once

// A group signal buffer for kernel tests: frames x 4 floats, lane k of frame
// n at index 4n + k, 16-byte aligned like the engine's own.

#include <vector>

namespace testing_support
{

class LaneBuffer
{
public:
    static constexpr int kLanes = 4;

    explicit LaneBuffer (int frames) : storage ((std::size_t) frames) {}
    float* data() { return storage.data()->lane; }
    float& at (int n, int k) { return storage[(std::size_t) n].lane[k]; }
    int frames() const { return (int) storage.size(); }

private:
    struct alignas (16) Frame
    {
        float lane[kLanes] {};
    };
    std::vector<Frame> storage;
};

} // namespace testing_support
