#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// Wraps a callback that arrives later (a menu's result, a dialog's button, a
// posted message) so that it does nothing once its component is gone: the
// host may close the editor while a menu is open.
template <typename ComponentType, typename Function>
auto safeCallback (ComponentType& component, Function function)
{
    return [safe = juce::Component::SafePointer<ComponentType> (&component),
            function = std::move (function)] (auto&&... arguments) mutable {
        if (auto* alive = safe.getComponent())
            function (*alive, std::forward<decltype (arguments)> (arguments)...);
    };
}
