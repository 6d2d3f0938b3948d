#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// The listeners of one widget, in registration order. A null or already
// registered listener is not added. They are told from the last registered to
// the first, and a callback may delete the widget or remove listeners: the walk
// stops with the widget, goes on with the listeners still registered, and
// tells none of them twice.
template <typename ListenerType>
class WidgetListeners
{
public:
    void add (ListenerType* listener)
    {
        if (listener != nullptr && ! contains (listener))
            entries.push_back (listener);
    }

    void remove (ListenerType* listener)
    {
        entries.erase (std::remove (entries.begin(), entries.end(), listener), entries.end());
    }

    bool contains (const ListenerType* listener) const
    {
        return std::find (entries.begin(), entries.end(), listener) != entries.end();
    }

    std::size_t size() const noexcept { return entries.size(); }
    ListenerType* operator[] (std::size_t index) const { return entries[index]; }

    // Calls callback (listener) for each listener registered when the call
    // begins, last first, skipping any that a callback has removed by then;
    // widget is the component that owns this list, watched so that a
    // callback may delete it. Returns false when one did: the caller must
    // then not touch the widget any more.
    template <typename Callback>
    bool call (juce::Component& widget, Callback&& callback)
    {
        const juce::Component::SafePointer<juce::Component> alive (&widget);
        const auto registered = entries;

        for (auto it = registered.rbegin(); it != registered.rend(); ++it)
        {
            if (! contains (*it))
                continue;

            callback (**it);

            if (alive == nullptr)
                return false;
        }
        return true;
    }

private:
    std::vector<ListenerType*> entries;
};
