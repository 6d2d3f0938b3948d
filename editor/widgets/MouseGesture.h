#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the mouse is doing with one widget. Only a gesture begun with the left
// button is the widget's own: the right button opens the editor's context
// menus, while JUCE's sliders and buttons would react to any button. It also
// knows whether the user is holding the widget, so that the editor's refresh
// leaves alone a widget being dragged, and only that one: a pointer merely
// resting over a widget must not stop it following the processor.
class MouseGesture
{
public:
    static bool isLeftClick (const juce::MouseEvent& e) noexcept
    {
        return e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown() && ! e.mods.isMiddleButtonDown();
    }

    // Returns true when this press begins a gesture the widget handles.
    bool begin (const juce::MouseEvent& e) noexcept
    {
        held = isLeftClick (e);
        return held;
    }

    // True while a gesture begun by begin() is under way.
    bool isHeld() const noexcept { return held; }

    // Ends the gesture; returns whether it was one the widget handled.
    bool end() noexcept
    {
        const bool was = held;
        held = false;
        return was;
    }

private:
    bool held = false;
};

// A JUCE component whose press, drag and release reach it only for gestures
// begun with the left button.
template <typename Base>
class LeftButtonOnly : public Base
{
public:
    using Base::Base;

protected:
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (gesture.begin (e))
            Base::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (gesture.isHeld())
            Base::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (gesture.end())
            Base::mouseUp (e);
    }

    MouseGesture gesture;
};
