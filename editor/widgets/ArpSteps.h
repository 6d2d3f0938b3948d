#pragma once

#include "widgets/WidgetListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The graphic editor of the arpeggiator's three 32-step lanes (velocity,
// modulation 1, modulation 2) and its 32 glide flags. The lane being edited is
// drawn in front with the other two faintly over it; the user draws values
// with the mouse, switches steps on and off in the footer strip, ties steps
// into longer notes by dragging a bar's right edge, toggles glide with
// Ctrl-click and nudges a value with the wheel.
//
// It holds its own copy of the values: the owner mirrors the parameters into
// rows and glide, and writes them back whenever a listener is told of a
// change. Updates the owner makes never notify.
class ArpSteps : public juce::Component
{
public:
    static constexpr int laneCount = 3;
    static constexpr int stepCount = 32;
    static constexpr int stepWidth = 19;         // 32 x 19 = 608 pixels
    static constexpr int baseline = 128;         // bars stand on this line
    static constexpr int footerTop = 135;
    static constexpr int footerHeight = 20;
    static constexpr int maxValue = 127;
    static constexpr int tie = 128;              // the step continues the note before it
    static constexpr int velocityLane = 0;       // the only lane whose steps tie
    static constexpr int wheelUnitsPerStep = 120;

    struct Listener
    {
        virtual ~Listener() = default;
        // Called after every edit the user makes.
        virtual void stepsChanged (ArpSteps* steps) = 0;
    };

    ArpSteps();
    ~ArpSteps() override;

    // Null and already registered listeners are ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The step under a horizontal position.
    static int stepAt (int x) noexcept;

    // Whether (x, y) is on the right edge of the edit lane's last bar of a tie
    // chain (or of a single bar), where a drag ties the following steps;
    // never in a modulation lane.
    bool isOverTieHandle (int x, int y) const noexcept;

    // A vertical wheel delta as JUCE reports it, in wheel units: one notch of
    // an ordinary mouse wheel is one step of 120 units on every platform.
    static int wheelUnits (float deltaY) noexcept;

    // Lane values: 0 off, 1..127 the value, tie (128) a continuation.
    std::array<std::array<int, stepCount>, laneCount> rows {};
    std::array<bool, stepCount> glide {};
    juce::Image footerImage;     // the standard 609 x 20 picture at every scale
    std::array<int, laneCount> lengths { 16, 16, 16 };   // active steps, 1..32
    int playingStep = -1;        // -1 when none
    int editRow = 0;             // the lane in front

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    // The owner writes editRow and lengths; out-of-range values are kept
    // inside the arrays here rather than trusted.
    int frontLane() const noexcept;
    int laneLength (int lane) const noexcept;
    int chainHead (int lane, int step) const noexcept;

    void drawRow (juce::Graphics& g, int lane, const std::array<int, stepCount>& values, float opacity) const;
    void toggleStep (int step);
    void setValueAt (int x, int y);
    void dragTieTo (int x);
    bool adjustValueAt (int x, int delta);

    // Returns false when a listener deleted this component.
    bool notifyListeners();

    std::array<std::array<int, stepCount>, laneCount> backups {};
    WidgetListeners<Listener> listeners;
    int tieHead = -1;            // first step of the chain being dragged, -1 when none
    int tieEnd = 0;              // its last step during the drag
    int wheelAccumulator = 0;    // wheel units not yet turned into steps
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpSteps)
};
