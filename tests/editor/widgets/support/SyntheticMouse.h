/*
 * Builds mouse events and wheel details in memory, with named modifier sets for common button and
 * key combinations. JUCE's desktop must be up, because event takes the main mouse source from it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made in code, to hand straight to a widget's handlers.
namespace syntheticMouse
{

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middle { juce::ModifierKeys::middleButtonModifier };
inline const juce::ModifierKeys leftShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys leftCtrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys rightCtrl { juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier };

// Describes a first press that has not moved: the mouse-down point and time equal the event's own,
// the click count is 1 and the drag flag is false. The point is relative to component.
inline juce::MouseEvent event (juce::Component& component, int x, int y, juce::ModifierKeys mods = left)
{
    const juce::Point<float> position ((float) x, (float) y);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

// Only the vertical delta varies; the other fields are written out so that none is left unset.
inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

} // namespace syntheticMouse
