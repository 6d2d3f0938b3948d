#include "effects/Distortion.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tulvo
{

namespace
{
constexpr float kToUnitScale = 1.0f / 32768.0f;
constexpr float kToEngineScale = 32768.0f;
constexpr float kPerStep = 0.007874016f;  // 1 / 127
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

constexpr float kHighPassHz = 720.0f;
constexpr float kLowPassHz = 4723.0f;
// Keeps the one-poles from settling into a pure integrator at very high
// internal rates.
constexpr float kMinOnePoleFrequency = 5.6689343e-5f;

constexpr float kToneCornerHz = 723.0f;
// Below an internal rate of about 1.6 kHz the corner would reach the Nyquist
// frequency, where tan() turns the shelf unstable; it stops just short.
constexpr float kMaxToneFrequency = 0.45f;

// The drive is held at +-10.2 and then brought down to +-7, where the curve
// has reached its positive limit of 1 and about -2.6 on the negative side.
constexpr float kAsymInputScale = 0.686306f;
constexpr float kAsymLimit = 10.2f;

constexpr int kLocalScratchFrames = 64;

float clampTo (float value, float low, float high) noexcept
{
    return std::min (std::max (value, low), high);
}

// 0 at 0 and 1 for large positive inputs, but growing on the negative side:
// the uneven curve adds even harmonics.
float asymCurve (float u) noexcept
{
    const float e = std::exp (u);
    const float bend = 1.0f + std::exp (-0.75f * std::sqrt (std::fabs (u)));
    return e * (e - std::exp (-u * bend)) / (e * e + 1.0f);
}

float asymShape (float u) noexcept
{
    return asymCurve (clampTo (u, -kAsymLimit, kAsymLimit) * kAsymInputScale);
}

void scale (float* samples, int count, float factor) noexcept
{
    const __m128 f = _mm_set1_ps (factor);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (samples + i, _mm_mul_ps (_mm_loadu_ps (samples + i), f));
    for (; i < count; ++i)
        samples[i] *= factor;
}

float normalised (int value) noexcept
{
    return (float) std::clamp (value, 0, 127) * kPerStep;
}

float onePoleCoefficient (float hz, int rate) noexcept
{
    return std::exp (-kTwoPi * std::max (hz / (float) rate, kMinOnePoleFrequency));
}
} // namespace

//==============================================================================
Distortion::Distortion()
    : toneFilter (CBiquadSSE::create())
{
    if (toneFilter == nullptr)
        throw std::bad_alloc();
}

void Distortion::setMix (int value) noexcept
{
    mix = normalised (value);
}

void Distortion::setAmount (int value) noexcept
{
    const float a = normalised (value);
    drive = (float) std::pow (10.0, (double) ((a * 48.0f - 6.0f) * 0.05f));
    quantizeLevels = (int) std::pow (2.0f, (1.0f - a) * 10.0f + 1.0f);
    holdIncrement = 1.0f / (a * 256.0f + 1.0f);
}

void Distortion::setTone (int value) noexcept
{
    toneDb = (normalised (value) - 0.5f) * 20.0f;
    toneDirty = true;
}

void Distortion::setType (int value) noexcept
{
    type = std::clamp (value, 0, kNumTypes - 1);
}

void Distortion::reset() noexcept
{
    clearFilterStates();
    heldFrame = StereoFrame {};
    holdPhase = 0.0f;
    quietFrames = 0;
}

void Distortion::clearFilterStates() noexcept
{
    highPassX1 = highPassY1 = lowPassState = StereoFrame {};
    toneFilter->clear();
}

//==============================================================================
void Distortion::updateCoefficients (int rate) noexcept
{
    const bool rateChanged = rate != lastRate;
    if (rateChanged)
    {
        highPassCoefficient = onePoleCoefficient (kHighPassHz, rate);
        lowPassCoefficient = onePoleCoefficient (kLowPassHz, rate);
    }

    if (toneDirty || rateChanged)
    {
        toneDirty = false;
        updateToneFilter (rate);
    }

    lastRate = rate;
}

// A second-order high shelf in the form of Zoelzer's high-frequency boost,
// used for cuts as well: unity at DC, `toneDb` far above the corner.
void Distortion::updateToneFilter (int rate) noexcept
{
    const float f = std::min (kToneCornerHz / (float) rate, kMaxToneFrequency);
    const double k = std::tan (kPi * f);
    const double v = std::pow (10.0f, toneDb * 0.05f);
    const double root2 = std::sqrt (2.0);
    const double root2v = std::sqrt (2.0 * v);
    const double n = 1.0 + root2 * k + k * k;

    const float b0 = (float) ((v + root2v * k + k * k) / n);
    const float b1 = (float) (2.0 * (k * k - v) / n);
    const float b2 = (float) ((v - root2v * k + k * k) / n);
    const float c1 = (float) (-2.0 * (k * k - 1.0) / n);
    const float c2 = (float) (-(1.0 - root2 * k + k * k) / n);

    toneFilter->setCoefficients (0, c1, c2, b0, b1, b2);
    toneFilter->setCoefficients (1, c1, c2, b0, b1, b2);
}

//==============================================================================
void Distortion::process (StereoFrame* buffer, int frames, int rate, StereoFrame* scratch, bool active) noexcept
{
    if (! active && quietFrames >= kQuietFrames)
    {
        clearFilterStates();
        return;
    }

    updateCoefficients (std::max (rate, 1));

    if (frames > 0)
    {
        float* const samples = &buffer[0].left;
        scale (samples, 2 * frames, kToUnitScale);

        if (type == scream)
            runScream (samples, frames, scratch);
        else
            runShaper (samples, frames);

        toneFilter->process (samples, frames);
        scale (samples, 2 * frames, kToEngineScale);
    }

    if (active)
        quietFrames = 0;
    else if (frames > 0)
        quietFrames = frames >= kQuietFrames - quietFrames ? kQuietFrames : quietFrames + frames;
}

//==============================================================================
void Distortion::runScream (float* samples, int frames, StereoFrame* scratch) noexcept
{
    if (scratch != nullptr)
    {
        screamPiece (samples, frames, &scratch[0].left);
        return;
    }

    StereoFrame local[kLocalScratchFrames];
    for (int done = 0; done < frames; done += kLocalScratchFrames)
        screamPiece (samples + 2 * done, std::min (kLocalScratchFrames, frames - done), &local[0].left);
}

// "scream" shapes only what is left after a high-pass, so low notes do not
// turn to mush, adds some of the untreated input back and rounds the top off
// with a low-pass. Its mix is that added amount, not a wet/dry balance.
void Distortion::screamPiece (float* samples, int frames, float* highPassed) noexcept
{
    const int count = 2 * frames;

    float x1[2] = { highPassX1.left, highPassX1.right };
    float y1[2] = { highPassY1.left, highPassY1.right };
    for (int i = 0; i < count; ++i)
    {
        const int c = i & 1;
        const float x = samples[i];
        const float h = x - x1[c] + highPassCoefficient * y1[c];
        x1[c] = x;
        y1[c] = h;
        highPassed[i] = h;
    }
    highPassX1 = StereoFrame { x1[0], x1[1] };
    highPassY1 = StereoFrame { y1[0], y1[1] };

    for (int i = 0; i < count; ++i)
    {
        const float e = clampTo (drive * highPassed[i], -1.0f, 1.0f);
        samples[i] = clampTo (1.5f * e - 0.5f * e * e * e + mix * samples[i], -1.4f, 1.4f);
    }

    const float keep = lowPassCoefficient;
    const float take = 1.0f - lowPassCoefficient;
    float state[2] = { lowPassState.left, lowPassState.right };
    for (int i = 0; i < count; ++i)
    {
        const int c = i & 1;
        state[c] = keep * state[c] + take * samples[i];
        samples[i] = state[c];
    }
    lowPassState = StereoFrame { state[0], state[1] };
}

//==============================================================================
template <typename Shaper>
void Distortion::shapeSamples (float* samples, int frames, Shaper shaper) noexcept
{
    const float wet = mix;
    const float dry = 1.0f - mix;
    for (int i = 0; i < 2 * frames; ++i)
    {
        const float x = samples[i];
        samples[i] = shaper (x) * wet + x * dry;
    }
}

template <typename Shaper>
void Distortion::shapeHeldSamples (float* samples, int frames, Shaper shaper) noexcept
{
    const float wet = mix;
    const float dry = 1.0f - mix;
    for (int n = 0; n < frames; ++n)
    {
        float* const frame = samples + 2 * n;

        // The increment is at most 1, so one step back keeps the phase below 1.
        holdPhase += holdIncrement;
        if (holdPhase >= 1.0f)
        {
            holdPhase -= 1.0f;
            heldFrame = StereoFrame { frame[0], frame[1] };
        }

        const float left = frame[0];
        const float right = frame[1];
        frame[0] = shaper (left, heldFrame.left) * wet + left * dry;
        frame[1] = shaper (right, heldFrame.right) * wet + right * dry;
    }
}

void Distortion::runShaper (float* samples, int frames) noexcept
{
    const float gain = drive;

    switch (type)
    {
        case overdrive:
            shapeSamples (samples, frames, [gain] (float x) {
                // A rational tanh that reaches exactly +-1 at u = +-3 with a
                // flat top, so the clamp adds no corner.
                const float u = clampTo (x * gain, -3.0f, 3.0f);
                return u * (27.0f + u * u) / (27.0f + 9.0f * u * u);
            });
            break;

        case foldback:
            shapeSamples (samples, frames, [gain] (float x) {
                // Above +-1 the wave folds back and forth between -1 and 1.
                const float u = x * gain;
                if (u > 1.0f || u < -1.0f)
                    return std::fabs (std::fabs (std::fmod (u - 1.0f, 4.0f)) - 2.0f) - 1.0f;
                return u;
            });
            break;

        case clip:
            shapeSamples (samples, frames, [gain] (float x) { return clampTo (x * gain, -1.0f, 1.0f); });
            break;

        case asym:
            shapeSamples (samples, frames, [gain] (float x) { return asymShape (x * gain); });
            break;

        case quantize:
        {
            // A stage used before its first amount has no levels yet; one
            // level keeps it silent rather than dividing by zero.
            const float levels = (float) std::max (quantizeLevels, 1);
            shapeSamples (samples, frames, [levels] (float x) { return std::trunc (x * levels) / levels; });
            break;
        }

        case sampleAndHold:
            shapeHeldSamples (samples, frames, [] (float, float held) { return held; });
            break;

        case sampleAndHoldClip:
            shapeHeldSamples (samples, frames, [gain] (float, float held) { return clampTo (held * gain, -1.0f, 1.0f); });
            break;

        case sampleAndHoldAsym:
            // Only the positive half is held: the negative half stays smooth.
            shapeHeldSamples (samples, frames, [gain] (float x, float held) { return asymShape ((x >= 0.0f ? held : x) * gain); });
            break;

        default:
            break;
    }
}

} // namespace tulvo
