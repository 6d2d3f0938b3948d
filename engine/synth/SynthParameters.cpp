// How integer parameter values reach the engine and its voices.

#include "synth/Synth.h"

namespace tulvo
{

namespace
{
// Fills in what the three kinds of binding have in common; the caller then sets the one setter
// that gives the binding its kind.
std::unique_ptr<ParamBinding> makeBinding (int index, TextFunction text)
{
    auto binding = std::make_unique<ParamBinding>();
    binding->index = index;
    binding->textFunction = text;
    return binding;
}

bool isBindableIndex (int index) noexcept
{
    return index >= 0 && index < kNumParameters;
}
} // namespace

// A second bind on the same index replaces and destroys the first. The list grows just far enough
// for the index, so skipped entries are null and readers have to test for that.
void Synth::bindVoiceParameter (int index, VoiceSetter setter, TextFunction text)
{
    if (! isBindableIndex (index))
        return;

    if ((int) globals.bindings.size() <= index)
        globals.bindings.resize ((std::size_t) index + 1);

    auto binding = makeBinding (index, text);
    binding->voiceSetter = setter;
    globals.bindings[(std::size_t) index] = std::move (binding);
}

void Synth::bindSynthParameter (int index, SynthSetter setter, TextFunction text)
{
    if (! isBindableIndex (index))
        return;

    if ((int) globals.bindings.size() <= index)
        globals.bindings.resize ((std::size_t) index + 1);

    auto binding = makeBinding (index, text);
    binding->synthSetter = setter;
    globals.bindings[(std::size_t) index] = std::move (binding);
}

void Synth::bindParameterRange (int first, int count, RangedSetter setter, TextFunction text)
{
    // Both ends are checked before anything is bound, so a range that runs past the last parameter
    // is refused whole instead of being bound in part.
    if (count <= 0 || ! isBindableIndex (first) || ! isBindableIndex (first + count - 1))
        return;

    if ((int) globals.bindings.size() < first + count)
        globals.bindings.resize ((std::size_t) (first + count));

    for (int index = first; index < first + count; ++index)
    {
        auto binding = makeBinding (index, text);
        binding->rangedSetter = setter;
        globals.bindings[(std::size_t) index] = std::move (binding);
    }
}

// Voice::runDueTicks calls the ticks in the order they were added here, so one that needs
// another's results must be added after it.
void Synth::addVoiceTick (void (*function) (Voice&))
{
    auto tick = std::make_unique<VoiceTick>();
    tick->function = function;
    tick->period = kTickPeriod;
    globals.voiceTicks.push_back (std::move (tick));
}

void Synth::setParameter (int index, int value)
{
    if (index < 0 || index >= (int) globals.bindings.size())
        return;

    ParamBinding* binding = globals.bindings[(std::size_t) index].get();
    if (binding == nullptr)
        return;

    // Must come before the voices are served: they are given binding->value as this call leaves
    // it, not the raw argument.
    binding->set (*this, value);

    // Bindings made with a synth or ranged setter end here, as they carry no voiceSetter.
    if (binding->voiceSetter == nullptr || ! binding->hasValue())
        return;

    // Every voice in use hears it, released and fading ones included.
    for (int slot = 0; slot < kNumVoices; ++slot)
        if (isSlotActive (slot))
            binding->voiceSetter (voices[slot], binding->value);
}

// An index out of range or without a binding gives an empty text.
std::string Synth::getParameterText (int index, int value) const
{
    if (index < 0 || index >= (int) globals.bindings.size())
        return {};

    const ParamBinding* binding = globals.bindings[(std::size_t) index].get();
    return binding != nullptr ? binding->getText (*this, value) : std::string();
}

} // namespace tulvo
