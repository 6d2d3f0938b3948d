#pragma once

namespace tulvo
{

// The engine's time map: a value 1..127 runs exponentially from lo to hi
// milliseconds, 0 means none.
float expMap (int value, float lo, float hi) noexcept;

// Control ticks of `ms` milliseconds at an internal rate, times a speed
// factor, truncated. Saturates instead of overflowing for very long times.
int millisecondsToTicks (float ms, float sampleRate, float speed = 1.0f) noexcept;

// The six stage shapes: lin, quad, exp, cnvx, cnvy, rc.
float envelopeShape (float x, int shape) noexcept;

// One ADSR envelope, advanced once per control tick. Its linear level runs
// 0..1; a shape per stage bends it into the value the voice uses.
struct Envelope
{
    enum State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    int state = idle;
    float level = 0.0f;
    float attackRate = 1.0f;    // level per tick; 0 = no attack stage
    float decayRate = 0.0f;     // 0 = no decay stage
    float sustainLevel = 1.0f;
    float releaseRate = 1.0f;   // 0 = no release stage
    int stateAtRelease = idle;
    float levelAtRelease = 0.0f;

    void start() noexcept;
    void tick() noexcept;
    void beginRelease() noexcept;

    // Setters for a new rate or sustain level: a stage whose rate becomes 0
    // while it runs ends at once.
    void setAttackRate (float rate) noexcept;
    void setDecayRate (float rate) noexcept;
    void setReleaseRate (float rate) noexcept;
    void setSustainLevel (float newLevel) noexcept;

    // The shaped value with the set's attack, decay and release shapes.
    float output (const int* shapes) const noexcept;

private:
    void leaveAttack() noexcept;
};

} // namespace tulvo
