/*
 * Remembers a parameter's latest value and passes it to the bound engine setter; a binding with
 * only a voice setter just stores it.
 */
#include "parameters/ParamBinding.h"

namespace tulvo
{

void ParamBinding::set (Synth& synth, int newValue)
{
    value = newValue;

    if (synthSetter != nullptr)
        synthSetter (synth, newValue);
    else if (rangedSetter != nullptr)
        rangedSetter (synth, index, newValue);
}

std::string ParamBinding::getText (const Synth& synth, int v) const
{
    return textFunction != nullptr ? textFunction (synth, v) : std::string();
}

} // namespace tulvo
