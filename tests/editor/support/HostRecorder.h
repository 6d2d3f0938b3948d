/*
 * Subscribes to a processor for its own lifetime and logs the callbacks, so that a test can
 * compare whole sequences. Begin, set and end share one list, which keeps their relative order;
 * the values sit in a second list, so the n-th value belongs to the n-th set, not to the n-th
 * call.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Stands where the VST wrapper listens to the processor: every parameter
// change, gesture and display update the host would receive, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    enum class Kind { begin, set, end };
    struct Call
    {
        Kind kind;
        int parameter;
        bool operator== (const Call& other) const { return kind == other.kind && parameter == other.parameter; }
    };

    // The processor must outlive the recorder, because the destructor unsubscribes through the
    // stored reference.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        calls.push_back ({ Kind::set, index });
        values.push_back (value);
    }
    // Only counted, so its place among the calls is not known.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        calls.push_back ({ Kind::begin, index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        calls.push_back ({ Kind::end, index });
    }

    juce::AudioProcessor& processor;
    std::vector<Call> calls;
    std::vector<float> values;
    int displayUpdates = 0;
};
