#pragma once

// Second-order filters of the master section. Both classes take their
// coefficients in the added form
//     y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + c1 y[n-1] + c2 y[n-2]
// (c1 = -a1, c2 = -a2), so the recurrence only adds. What the coefficients
// are belongs to the owner of a filter.

#include <emmintrin.h>

namespace tulvo
{

class CXObject
{
public:
    virtual ~CXObject() = default;
    virtual int getClassCode() const noexcept { return 0; }

protected:
    CXObject() = default;
    CXObject (const CXObject&) = default;
    CXObject& operator= (const CXObject&) = default;
};

class CXBiquadFilter : public CXObject
{
protected:
    CXBiquadFilter() = default;
};

// Four single-precision lanes, of which process() uses two as a stereo
// filter: lane 0 filters the left channel, lane 1 the right. The object is
// over-aligned, so plain delete hands it back to the aligned free.
class alignas (32) CBiquadSSE final : public CXBiquadFilter
{
public:
    static constexpr int kLanes = 4;

    // A filter with every coefficient and every state zero, which outputs
    // silence; null when there is no memory for it.
    static CBiquadSSE* create() noexcept;

    ~CBiquadSSE() override = default;
    CBiquadSSE (const CBiquadSSE&) = delete;
    CBiquadSSE& operator= (const CBiquadSSE&) = delete;

    int getClassCode() const noexcept override { return 8; }

    // Writes one lane's coefficients and keeps the state, so a coefficient
    // change does not click. A lane outside 0..3 is ignored.
    void setCoefficients (unsigned lane, float c1, float c2, float b0, float b1, float b2) noexcept;

    // Filters `count` interleaved stereo frames in place. The state carries
    // over, so a signal cut into blocks of any length gives the same output
    // bit for bit as in one block.
    void process (float* frames, int count) noexcept;

    // Zeroes the state of every lane; the coefficients stay.
    void clear() noexcept;

private:
    CBiquadSSE() noexcept;

    __m128 x1, x2, y1, y2;
    __m128 c1, c2, b0, b1, b2;
};

// A double-precision stereo filter of two cascaded sections per channel, for
// a steep low-pass. The second stage filters the first stage's output of the
// previous frame, so a frame's two stages do not wait on each other; the
// cascade carries one frame of delay more than a plain one.
//
// The numerator of every section is taken as symmetric: b0 weighs both x[n]
// and x[n-2] and b2 is never read, so owners store b2 = b0.
class CBiquadFPU
{
public:
    struct Section
    {
        double c1 = 0.0, c2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    enum SectionIndex
    {
        leftFirst,
        rightFirst,
        leftSecond,
        rightSecond,
        kNumSections
    };

    CBiquadFPU() noexcept = default;
    virtual ~CBiquadFPU() = default;
    CBiquadFPU (const CBiquadFPU&) = delete;
    CBiquadFPU& operator= (const CBiquadFPU&) = delete;

    virtual int getClassCode() const noexcept { return 8; }

    // Filters `count` interleaved stereo frames in place; the state carries
    // over from call to call.
    void process (float* frames, int count) noexcept;

    // Owned by whoever holds the filter: it writes the coefficients and
    // clears the state here directly.
    Section sections[kNumSections];
};

} // namespace tulvo
