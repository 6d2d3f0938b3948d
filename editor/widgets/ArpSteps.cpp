#include "widgets/ArpSteps.h"

#include "skin/SkinImages.h"

#include <cmath>

namespace
{
// What JUCE reports for one notch of an ordinary wheel. The step editor's
// arithmetic was made for a wheel delta of 0.75 x 120 / 256 per notch; JUCE 7
// reports 0.5 x 120 / 256 on Windows and 50 / 256 under X11, so scaling by
// 256 / 0.75 would take two notches, or an uneven count of them, per step.
#if JUCE_WINDOWS
constexpr double wheelDeltaPerNotch = 0.5 * 120.0 / 256.0;
#else
constexpr double wheelDeltaPerNotch = 50.0 / 256.0;
#endif

// More than any step can move (0 to 127): a larger delta changes nothing more
// and would only make the accumulator loop long.
constexpr double maxWheelUnits = (ArpSteps::maxValue + 1) * ArpSteps::wheelUnitsPerStep;

// Rounds to the nearest integer, halves to the even neighbour; x is finite
// and well inside the int range.
int roundHalfToEven (double x)
{
    double nearest = std::floor (x + 0.5);
    if (nearest - x == 0.5 && std::fmod (nearest, 2.0) != 0.0)
        nearest -= 1.0;
    return (int) nearest;
}

const juce::Colour velocityColour (145, 82, 163);
const juce::Colour velocityGlideColour (221, 154, 241);
const juce::Colour laneColours[ArpSteps::laneCount] = { velocityColour, { 43, 165, 26 }, { 22, 155, 231 } };
const juce::Colour playingColours[ArpSteps::laneCount] = { { 191, 151, 202 }, { 159, 209, 157 }, { 174, 221, 232 } };
const juce::Colour unusedFooterColour (61, 61, 61);
constexpr float faintLaneOpacity = 0.1f;
constexpr float barCornerSize = 2.0f;
constexpr int tieHandleWidth = 5;
} // namespace

ArpSteps::ArpSteps() : footerImage (skin::fetchSkinImage (skin::stepEditorFooter, false)) {}

ArpSteps::~ArpSteps() = default;

void ArpSteps::addListener (Listener* listener) { listeners.add (listener); }

void ArpSteps::removeListener (Listener* listener) { listeners.remove (listener); }

int ArpSteps::stepAt (int x) noexcept
{
    if (x < 1)
        return 0;
    return juce::jmin ((x - 1) / stepWidth, stepCount - 1);
}

int ArpSteps::frontLane() const noexcept { return juce::jlimit (0, laneCount - 1, editRow); }

int ArpSteps::laneLength (int lane) const noexcept { return juce::jlimit (0, stepCount, lengths[(size_t) lane]); }

int ArpSteps::chainHead (int lane, int step) const noexcept
{
    const auto& row = rows[(size_t) lane];
    while (step > 0 && row[(size_t) step] == tie)
        --step;
    return step;
}

bool ArpSteps::isOverTieHandle (int x, int y) const noexcept
{
    if (x < 1)
        return false;

    // Only velocity steps tie: a modulation step's parameter has no room for
    // the tie value, which would come back as a separate full-height step.
    const int lane = frontLane();
    if (lane != velocityLane)
        return false;

    const auto& row = rows[(size_t) lane];
    const int length = laneLength (lane);
    const int step = stepAt (x);
    const int offsetInCell = (x - 1) % stepWidth;
    const int value = row[(size_t) step];

    if (step >= length || value <= 0)
        return false;

    const bool endsChain = step == length - 1 || row[(size_t) step + 1] != tie;
    return endsChain && offsetInCell >= stepWidth - tieHandleWidth && y >= baseline - value;
}

int ArpSteps::wheelUnits (float deltaY) noexcept
{
    const double units = (double) deltaY * (wheelUnitsPerStep / wheelDeltaPerNotch);

    if (std::isnan (units))
        return 0;
    return roundHalfToEven (juce::jlimit (-maxWheelUnits, maxWheelUnits, units));
}

bool ArpSteps::notifyListeners()
{
    return listeners.call (*this, [this] (Listener& listener) { listener.stepsChanged (this); });
}

//==============================================================================
void ArpSteps::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (isOverTieHandle (event.x, event.y) ? juce::MouseCursor::RightEdgeResizeCursor
                                                       : juce::MouseCursor::NormalCursor);
}

// The right button belongs to the editor's arpeggio menu.
void ArpSteps::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    const int step = stepAt (event.x);

    if (event.mods.isCtrlDown())
    {
        glide[(size_t) step] = ! glide[(size_t) step];
        repaint();
        notifyListeners();
        return;
    }

    if (event.y >= footerTop)
    {
        if (step < laneLength (frontLane()))
            toggleStep (step);
        return;
    }

    dragging = true;

    if (isOverTieHandle (event.x, event.y))
    {
        tieEnd = step;
        tieHead = chainHead (frontLane(), step);
    }
    else
    {
        setValueAt (event.x, event.y);
    }
}

void ArpSteps::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! dragging)
        return;

    if (tieHead < 0)
        setValueAt (event.x, event.y);
    else
        dragTieTo (event.x);
}

void ArpSteps::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    dragging = false;
    tieHead = -1;
}

void ArpSteps::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelAccumulator += wheelUnits (wheel.deltaY);

    while (wheelAccumulator >= wheelUnitsPerStep)
    {
        wheelAccumulator -= wheelUnitsPerStep;
        if (! adjustValueAt (event.x, +1))
            return;
    }

    while (wheelAccumulator <= -wheelUnitsPerStep)
    {
        wheelAccumulator += wheelUnitsPerStep;
        if (! adjustValueAt (event.x, -1))
            return;
    }
}

//==============================================================================
// A step that is off comes back with the value it had; one whose last value
// was a tie (or nothing) comes back at full height. Switching a step off also
// ends the ties that follow it.
void ArpSteps::toggleStep (int step)
{
    const int lane = frontLane();
    auto& row = rows[(size_t) lane];
    auto& backup = backups[(size_t) lane];

    if (row[(size_t) step] == 0)
    {
        const int last = backup[(size_t) step];
        row[(size_t) step] = (last == 0 || last == tie) ? maxValue : last;
    }
    else
    {
        backup[(size_t) step] = row[(size_t) step];
        row[(size_t) step] = 0;

        const int length = laneLength (lane);
        for (int next = step + 1; next < length && row[(size_t) next] == tie; ++next)
            row[(size_t) next] = 0;
    }

    repaint();
    notifyListeners();
}

// Drawing on a tied step sets the height of the whole note, i.e. of its head;
// drawing at the bottom switches the step off.
void ArpSteps::setValueAt (int x, int y)
{
    const int lane = frontLane();
    const int step = stepAt (x);

    if (step >= laneLength (lane))
        return;

    rows[(size_t) lane][(size_t) chainHead (lane, step)] = maxValue - juce::jlimit (0, maxValue, y);
    repaint();
    notifyListeners();
}

// Steps the drag passes over become ties and keep their values in the
// backups; steps it leaves again get them back. The chain never shrinks past
// its head, nor grows past the lane's last active step.
void ArpSteps::dragTieTo (int x)
{
    const int lane = frontLane();
    auto& row = rows[(size_t) lane];
    auto& backup = backups[(size_t) lane];

    const int reached = x < 1 ? 0 : (x - 1) / stepWidth;
    const int end = juce::jmax (tieHead, juce::jmin (reached, laneLength (lane) - 1));

    for (int step = tieHead + 1; step <= end; ++step)
    {
        if (row[(size_t) step] != tie)
        {
            backup[(size_t) step] = row[(size_t) step];
            row[(size_t) step] = tie;
        }
    }

    for (int step = end + 1; step <= tieEnd; ++step)
        row[(size_t) step] = backup[(size_t) step];

    tieEnd = end;

    if (notifyListeners())
        repaint();
}

bool ArpSteps::adjustValueAt (int x, int delta)
{
    const int lane = frontLane();
    const int step = stepAt (x);

    if (step >= laneLength (lane))
        return true;

    // Wide, since the owner may have written any value.
    auto& value = rows[(size_t) lane][(size_t) chainHead (lane, step)];
    value = (int) juce::jlimit<long long> (0, maxValue, (long long) value + delta);

    if (! notifyListeners())
        return false;

    repaint();
    return true;
}

//==============================================================================
void ArpSteps::paint (juce::Graphics& g)
{
    const int front = frontLane();
    drawRow (g, front, rows[(size_t) front], 1.0f);

    for (int lane = 0; lane < laneCount; ++lane)
        if (lane != front)
            drawRow (g, lane, rows[(size_t) lane], faintLaneOpacity);

    // The footer shows which steps sound: a step that is off lets the
    // background through.
    const auto& row = rows[(size_t) front];
    const int length = laneLength (front);

    for (int step = 0; step < length; ++step)
        if (row[(size_t) step] > 0)
            g.drawImage (footerImage, step * stepWidth, footerTop, stepWidth, footerHeight,
                         step * stepWidth, 0, stepWidth, footerHeight);

    g.setColour (unusedFooterColour);
    for (int step = length; step < stepCount; ++step)
        g.fillRect (step * stepWidth, footerTop, stepWidth, footerHeight);
}

// A tie chain is drawn as one bar as wide as the chain, at its head's height.
void ArpSteps::drawRow (juce::Graphics& g, int lane, const std::array<int, stepCount>& values, float opacity) const
{
    const int length = laneLength (lane);

    for (int head = 0; head < length;)
    {
        int span = 1;
        while (head + span < length && values[(size_t) (head + span)] == tie)
            ++span;

        const int x = head * stepWidth + 1;
        const int width = span * stepWidth - 2;
        // Anything above the baseline's height would only be drawn outside
        // the component.
        const int value = juce::jmin (values[(size_t) head], baseline);

        if (head == playingStep)
            g.setColour (playingColours[lane]);
        else if (lane == 0 && glide[(size_t) head])
            g.setGradientFill (juce::ColourGradient (velocityColour, (float) x, 0.0f,
                                                     velocityGlideColour, (float) ((head + span) * stepWidth + 1), 0.0f,
                                                     false));
        else
            g.setColour (laneColours[lane]);

        g.setOpacity (opacity);

        if (value > 0)
            g.fillRoundedRectangle ((float) x, (float) (baseline - value), (float) width, (float) value, barCornerSize);

        // The front lane's bars stand on square feet; low and faint bars
        // stay round.
        if (opacity == 1.0f && value > 3)
            g.fillRect (x, baseline - 3, width, 3);

        head += span;
    }

    g.setOpacity (1.0f);
}
