#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace juce
{
// JUCE's own message pump step (its plug-in client declares it the same way).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace widgettest
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middleButton { juce::ModifierKeys::middleButtonModifier };

inline juce::ModifierKeys with (juce::ModifierKeys buttons, int flags)
{
    return buttons.withFlags (flags);
}

// A mouse event on component at a point of its own, as JUCE would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers, int clicks = 1,
                                 juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, clicks, position != downPosition);
}

// Mouse handlers are protected in some JUCE classes; tests call them as a
// Component's, the way JUCE does.
inline void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys m)
{
    c.mouseDown (mouseAt (c, at, m, 1, at));
}
inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys m)
{
    c.mouseDrag (mouseAt (c, to, m, 1, from));
}
inline void release (juce::Component& c, juce::Point<float> from, juce::Point<float> at, juce::ModifierKeys m)
{
    c.mouseUp (mouseAt (c, at, m, 1, from));
}
inline void doubleClick (juce::Component& c, juce::ModifierKeys m)
{
    c.mouseDoubleClick (mouseAt (c, {}, m, 2));
}
inline void wheel (juce::Component& c, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    c.mouseWheelMove (mouseAt (c, {}, {}), details);
}

// JUCE's delta for one notch of a wheel mouse on this platform.
inline float oneNotch()
{
   #if JUCE_WINDOWS
    return 60.0f / 256.0f;
   #else
    return 50.0f / 256.0f;
   #endif
}

// Runs every message already posted (asynchronous change notifications).
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Paints component (and its children) into a transparent image of its size
// or of the given size.
inline juce::Image paintToImage (juce::Component& component, int width = 0, int height = 0)
{
    juce::Image image (juce::Image::ARGB, width > 0 ? width : component.getWidth(),
                       height > 0 ? height : component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// An image of one colour.
inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The smallest rectangle holding every pixel for which test is true, empty
// when there is none.
inline juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x);
                bottom = std::max (bottom, y);
            }

    if (right < 0)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

inline juce::Rectangle<int> boundsOf (const juce::Image& image, juce::Colour colour)
{
    return boundsWhere (image, [colour] (juce::Colour c) { return c == colour; });
}

// The x positions of row y where test holds.
inline std::vector<int> columnsWhere (const juce::Image& image, int y, const std::function<bool (juce::Colour)>& test)
{
    std::vector<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
        if (test (image.getPixelAt (x, y)))
            columns.push_back (x);
    return columns;
}

// Records what a component is asked to repaint, in its own coordinates.
class RepaintSpy : public juce::CachedComponentImage
{
public:
    explicit RepaintSpy (std::vector<juce::Rectangle<int>>& areas) : recorded (areas) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        recorded.push_back ({ 0, 0, -1, -1 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        recorded.push_back (area);
        return true;
    }
    void releaseResources() override {}

private:
    std::vector<juce::Rectangle<int>>& recorded;
};
} // namespace widgettest
