// layoutgen: writes the editor's layout document from the skin's geometry
// table (kinds, names, panels, document order, positions and sizes) and the
// table below of everything a position does not say: styles, groups, popup
// orders, flags and tooltips.
//
//   layoutgen OUTPUT_FILE
//
// The document is committed; the build embeds the committed file, and a test
// checks that it still agrees with the geometry table.

#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SkinGeometry.h"

namespace
{
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Popup orders of the drop-down lists. The destination order keeps the
// blank after its last number: the list reader ignores it, and the text is
// the one the lists were always given.
const char* const orderDestination = "0 | 1 2 3 18 | 4 5 6 | 7 8 | 19 | 9 10 11 | 20 21 22 | 12 23 13 24 14 | 15 25 16 17 | 26 27 28 29 ";
const char* const orderSource = "0 | 1 2 3 4 5 6 7 8 | 9 10 11 12 | 13 14 15 16 17 18 | 19 21 20 22 | 23 24";
const char* const orderWave = "0 1 2 3 4 5";
const char* const orderCombine = "0 | 6 1 2 3 4 5 17 18 19 15 25 27 | 12 7 8 9 10 11 20 21 22 16 26 28 | 13 14 24 23";
const char* const orderCombine2 = "0 | 6 1 2 3 4 5 17 18 19 15 25 27 | 14 24 23";
const char* const orderLfo = "0 1 2 | 3 4 5 | 6 7 8 | 9 10 11";
const char* const orderAttack = "5 3 4 0 1 2";
const char* const orderMode = "0 1 2 | 3 4 5";
const char* const orderFilter = "7 0 8 1 2 3 4 5 6 13 | 9 10 11 12";

struct Style
{
    const char* before; // the element the style is written in front of
    const char* name;
    Attributes attributes;
};

const std::vector<Style> styles = {
    { "Waveform 1", "Slider", { { "HandleX", "2" }, { "HandleY", "1" }, { "HandleWidth", "8" }, { "HandleHeight", "19" } } },
    { "Waveform 1", "Knob", { { "KnobWidth", "42" }, { "KnobHeight", "42" } } },
    { "M1 Dst", "ModDst", { { "Width", "80" }, { "Height", "13" }, { "Order", orderDestination }, { "Tooltip", "Modulation destination." } } },
    { "M1 Dst", "ModSrc1", { { "Width", "80" }, { "Height", "13" }, { "Order", orderSource },
                             { "Tooltip", "Modulation source 1. The value is multiplied together with the value of modulation source 2 and amount." } } },
    { "M1 Dst", "ModSrc2", { { "Width", "80" }, { "Height", "13" }, { "Order", orderSource },
                             { "ToolTip", "Modulation source 2. The value is multiplied together with the value of modulation source 1 and amount." } } },
    { "M1 Dst", "ModSlider", { { "Width", "83" }, { "Bipolar", "True" }, { "Label", "True" },
                               { "Tooltip", "Modulation amount. The value is multiplied together with the values of the modulation sources." } } },
    { "tuning", "TunSlider", { { "HandleX", "2" }, { "HandleY", "1" }, { "HandleWidth", "8" }, { "HandleHeight", "19" },
                               { "Height", "51" }, { "Vertical", "True" }, { "Label", "True" }, { "Bipolar", "True" } } },
};

Attributes tip (const char* text) { return { { "Tooltip", text } }; }
Attributes bipolarTip (const char* text) { return { { "Bipolar", "True" }, { "Tooltip", text } }; }
Attributes orderTip (const char* order, const char* text) { return { { "Order", order }, { "Tooltip", text } }; }

// What each element carries besides its place, in the order written.
std::map<std::string, Attributes> elementAttributes()
{
    std::map<std::string, Attributes> a = {
        { "A Enabled", tip ("Enable arpeggiator.") },
        { "A Switch 1", tip ("Switch to arpeggiator view.") },
        { "A Enabled 2", tip ("Enable arpeggiator.") },
        { "A Switch 2", tip ("Switch to main view.") },
        { "A Mode", tip ("Arpeggiator mode. See the manual for details.") },
        { "A Octaves", tip ("Number of octaves to use.") },
        { "A Trigger", tip ("Arpeggiator trigger.") },
        { "A Clock", tip ("Arpeggiator note as a fraction of a whole note.") },
        { "A Vel Mix", tip ("Arpeggiator step velocity : key velocity mix.") },
        { "A Length", tip ("Arpeggiator note length scaling.") },
        { "A Swing", bipolarTip ("Arpeggiator swing.") },
        { "A Steps", tip ("Number of arpeggiator steps.") },
        { "A Lock", tip ("Lock arpeggiator state on preset switch.") },
        { "A Edit V", tip ("Show arpeggiator step velocities.") },
        { "A Edit 1", tip ("Show modulation source 1 values.") },
        { "A Edit 2", tip ("Show modulation source 2 values.") },
        { "Waveform 1", orderTip (orderWave, "Oscillator 1 waveform.") },
        { "Waveform 2", orderTip (orderWave, "Oscillator 2 waveform.") },
        { "Waveform 3", orderTip (orderWave, "Oscillator 3 waveform.") },
        { "Combine", orderTip (orderCombine, "Oscillator 1/2 combine mode.") },
        { "Combine 2", orderTip (orderCombine2, "Oscillator (1/2)/3 combine mode.") },
        { "VibMode", orderTip (orderLfo, "Vibrato trigger/sync mode. The last 9 are host tempo synchronized modes.") },
        { "Attack Shape", orderTip (orderAttack, "Volume envelope attack shape.") },
        { "Decay Shape", tip ("Volume envelope decay shape.") },
        { "Release Shape", tip ("Volume envelope release shape.") },
        { "Unison Voices", tip ("Number of unison voices. Super 7 is a special unison mode that affects only non-wave oscillators.") },
        { "M LFO Mode", orderTip (orderLfo, "Modulation LFO trigger/sync mode. The last 9 are host tempo synchronized modes.") },
        { "M LFO Waveform", tip ("Modulation LFO waveform.") },
        { "M Attack Shape", orderTip (orderAttack, "Modulation envelope attack shape.") },
        { "M Decay Shape", tip ("Modulation envelope decay shape.") },
        { "M Release Shape", tip ("Modulation envelope release shape.") },
        { "Pitch Wheel Range Up", tip ("Pitch wheel range up.") },
        { "Pitch Wheel Range Down", tip ("Pitch wheel range down.") },
        { "Mode", orderTip (orderMode, "Performance mode. See the manual for details.") },
        { "Polyphony", tip ("Number of simultaneous voices. More voices require more CPU time.") },
        { "Velocity Curve", tip ("MIDI velocity to amplitude conversion function.") },
        { "Transpose", { { "Grouping", "12" }, { "GroupingOffset", "8" }, { "Tooltip", "MIDI input transpose in semitones." } } },
        { "Modulation", tip ("MIDI Modulation Wheel") },
        { "Pitch Bend", tip ("MIDI Pitch Wheel") },
        { "Phase", tip ("Oscillator 1 and 2 phase difference or detuning for 'dt' combine modes.") },
        { "Semitones", bipolarTip ("Oscillator 2 semitones or noise color when the noise waveform is selected.") },
        { "Finetune", bipolarTip ("Oscillator 2 finetune or noise decay time when the noise waveform is selected.") },
        { "Level", tip ("Oscillator 2 level.") },
        { "W3 Semitones", bipolarTip ("Oscillator 3 semitones.") },
        { "W3 Finetune", bipolarTip ("Oscillator 3 finetune.") },
        { "W3 Level", tip ("Oscillator 3 level.") },
        { "VibDepth", tip ("Vibrato depth.") },
        { "VibDelay", tip ("Vibrato initial delay time.") },
        { "VibFreq", tip ("Vibrato frequency.") },
        { "Attack", tip ("Volume envelope attack time.") },
        { "Decay", tip ("Volume envelope decay time.") },
        { "Sustain", tip ("Volume envelope sustain level.") },
        { "Release", tip ("Volume envelope release time.") },
        { "Unison Spread (cents)", tip ("Unison pitch spread.") },
        { "M LFO Delay", tip ("Modulation LFO initial delay time.") },
        { "M LFO Freq", tip ("Modulation LFO frequency.") },
        { "M LFO Fade-in", tip ("Modulation LFO fade-in.") },
        { "M LFO Decay", tip ("Modulation LFO decay time.") },
        { "M LFO Smooth", tip ("Modulation LFO output smoothing.") },
        { "M Attack", tip ("Modulation envelope attack time.") },
        { "M Decay", tip ("Modulation envelope decay time.") },
        { "M Sustain", tip ("Modulation envelope sustain level.") },
        { "M Release", tip ("Modulation envelope release time.") },
        { "Master", tip ("Master volume.") },
        { "MIDI Solo", tip ("Enable MIDI output solo mode. Audio output is disabled.") },
        { "Randomizer Wave Previous", tip ("Undo randomize oscillator waveforms.") },
        { "Randomizer Wave Next", tip ("Randomize oscillator waveforms or redo previous action.") },
        { "Randomizer Tone Previous", tip ("Undo randomize tone (timbre).") },
        { "Randomizer Tone Next", tip ("Randomize tone (timbre) or redo previous action.") },
        { "W3 Keytrack", tip ("Enable oscillator 3 keyboard tracking.") },
        { "Unison Mode", tip ("Unison octave mode.") },
        { "Random Phase", tip ("Randomize initial phases of oscillators.") },
        { "Modulation 1-4", tip ("Show modulators 1-4.") },
        { "Modulation 5-8", tip ("Show modulators 5-8.") },
        { "Enable Pitch Range Link", tip ("Link pitch bend up and down controls.") },
        { "Enable Distortion", tip ("Enable distortion.") },
        { "Enable Chorus", tip ("Enable chorus.") },
        { "Enable Delay", tip ("Enable delay.") },
        { "Enable Limiter", tip ("Enable limiter. Attenuation amount is shown inside the button.") },
        { "Oscillator Leakage", tip ("Oscillator signal leakage.") },
        { "Oscillator Drift", tip ("Oscillator frequency drift.") },
        { "Portamento Mode", tip ("Portamento mode.") },
        { "Portamento", { { "Label", "True" }, { "Tooltip", "Portamento time." } } },
        { "Unison Panning Spread", tip ("Unison panning spread.") },
        { "Delay Cross", tip ("Enable stereo cross delay.") },
        { "Delay Sync", tip ("Synchronize delay times with host tempo.") },
        { "Delay Mix", tip ("Delay output level.") },
        { "Delay Left", tip ("Left channel delay time.") },
        { "Delay Right", tip ("Right channel delay time.") },
        { "Delay Feedback", tip ("Delay feedback.") },
        { "Distortion Mix", tip ("Distortion output level.") },
        { "Distortion Amount", tip ("Distortion amount.") },
        { "Distortion Tone", bipolarTip ("Distortion tone.") },
        { "Distortion Type", tip ("Distortion type.") },
        { "Chorus Mix", tip ("Chorus output level.") },
        { "Chorus Frequency", tip ("Chorus frequency.") },
        { "Chorus Depth", tip ("Chorus depth.") },
        { "Limit Release", tip ("Release time.") },
        { "Limit Look Ahead", { { "TOoltip", "Compromise amount between slow attack rates that produce smooth-sounding gain changes and fast attack rates capable of catching transients." } } },
        { "Limit Release Shape", tip ("Release shape.") },
        { "Filter Type", orderTip (orderFilter, "Filter type. LP = lowpass, BP = bandpass, HP = highpass. BS24 is a special filter type.") },
        { "Shape", tip ("Filter feedback loop shaper type.") },
        { "Cutoff", tip ("Filter cutoff frequency.") },
        { "Resonance", tip ("Filter resonance. Values of 64 and higher cause self-oscillation when drive is 0.0dB.") },
        { "Drive", bipolarTip ("Filter drive.") },
        { "Kbd. Track", tip ("Filter cutoff frequency keyboard tracking.") },
        { "Filter After Amp", tip ("Filter before or after volume envelope.") },
        { "Filter Alt", tip ("Enable alternative filter.") },
        { "F LFO Mode", orderTip (orderLfo, "Filter LFO trigger/sync mode. The last 9 are host tempo synchronized modes.") },
        { "F LFO Waveform", tip ("Filter LFO waveform.") },
        { "F LFO Depth", bipolarTip ("Filter LFO -> cutoff frequency amount.") },
        { "F LFO Fade-in", tip ("Filter LFO fade-in.") },
        { "F LFO Delay", tip ("Filter LFO initial delay time.") },
        { "F LFO Freq", tip ("Filter LFO frequency.") },
        { "F LFO Smooth", tip ("Filter LFO output smoothing.") },
        { "F Attack Shape", orderTip (orderAttack, "Filter envelope attack shape.") },
        { "F Decay Shape", tip ("Filter envelope decay shape.") },
        { "F Release Shape", tip ("Filter envelope release shape.") },
        { "Filter Attack", tip ("Filter envelope attack time.") },
        { "Filter Decay", tip ("Filter envelope decay time.") },
        { "Filter Sustain", tip ("Filter envelope sustain level.") },
        { "Filter Release", tip ("Filter envelope release time.") },
        { "Filter EnvMod", bipolarTip ("Filter envelope -> cutoff frequency amount.") },
        { "Enable Filter", tip ("Enable filter 1.") },
        { "Enable Filter 2", tip ("Enable filter 2.") },
        { "Global Finetune", { { "Style", "TunSlider" }, { "Tooltip", "Global finetune in cents." } } },
        { "ShowTuning", tip ("Show/hide tuning panel.") },
        { "LockTuning", tip ("Lock/unlock tuning.") },
    };

    for (int slot = 1; slot <= 8; ++slot)
    {
        const std::string m = "M" + std::to_string (slot);
        const bool second = slot > 4;
        Attributes common { { "Group", second ? "Mod2" : "Mod1" } };
        if (second)
            common.push_back ({ "Visible", "False" });
        auto with = [&] (const char* style) {
            Attributes r { { "Style", style } };
            r.insert (r.end(), common.begin(), common.end());
            return r;
        };
        a[m + " Dst"] = with ("ModDst");
        a[m + " Src 1"] = with ("ModSrc1");
        a[m + " Src 2"] = with ("ModSrc2");
        a[m + " Amount"] = with ("ModSlider");
    }

    for (const char* note : { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" })
        a[std::string ("Tuning ") + note] = { { "Style", "TunSlider" } };

    // The second filter's controls say what the first filter's say.
    std::vector<const skin::LayoutElement*> first, second;
    for (const auto& e : skin::layoutElements)
    {
        if (e.parent == skin::Parent::Filter1)
            first.push_back (&e);
        if (e.parent == skin::Parent::Filter2)
            second.push_back (&e);
    }
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i)
        a[second[i]->name] = a[first[i]->name];

    return a;
}

const char* tagOf (skin::ElementKind kind)
{
    switch (kind)
    {
        case skin::ElementKind::Panel: return "Panel";
        case skin::ElementKind::Knob: return "Knob";
        case skin::ElementKind::Wheel: return "Wheel";
        case skin::ElementKind::Slider: return "Slider";
        case skin::ElementKind::Dropdown: return "Dropdown";
        case skin::ElementKind::Button: return "Button";
        case skin::ElementKind::Selector: return "Selector";
        case skin::ElementKind::Patch: return "Patch";
        case skin::ElementKind::ArpeggiatorSteps: return "ArpeggiatorSteps";
    }
    return "";
}

std::string escaped (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string lower (std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return text;
}

bool has (const Attributes& attributes, const std::string& name)
{
    for (const auto& [key, value] : attributes)
        if (lower (key) == lower (name))
            return true;
    return false;
}

const Attributes* styleNamed (const std::string& name, const std::vector<const Style*>& defined)
{
    for (const auto* s : defined)
        if (s->name == name)
            return &s->attributes;
    return nullptr;
}

void writeAttributes (std::ostream& out, const Attributes& attributes)
{
    for (const auto& [key, value] : attributes)
        out << ' ' << key << "=\"" << escaped (value) << '"';
}

std::string document()
{
    const auto extras = elementAttributes();
    std::vector<const Style*> defined;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Made by tools/layoutgen from editor/skin/SkinGeometry.h; do not edit. -->\n"
           "<GUI>\n";

    bool inPanel = false;
    auto closePanel = [&] {
        if (inPanel)
            out << "  </Panel>\n";
        inPanel = false;
    };

    for (const auto& e : skin::layoutElements)
    {
        if (e.parent == skin::Parent::Main)
            closePanel();
        const char* indent = inPanel ? "    " : "  ";

        for (const auto& s : styles)
        {
            if (std::strcmp (s.before, e.name) != 0)
                continue;
            out << indent << "<Style Name=\"" << s.name << '"';
            writeAttributes (out, s.attributes);
            out << "/>\n";
            defined.push_back (&s);
        }

        const auto found = extras.find (e.name);
        const Attributes own = found != extras.end() ? found->second : Attributes {};

        // Width and Height are written unless a style the element takes
        // already gives them, so that a style stays the one place of a size.
        const Attributes* byTag = styleNamed (tagOf (e.kind), defined);
        const Attributes* byName = nullptr;
        for (const auto& [key, value] : own)
            if (key == "Style")
                byName = styleNamed (value, defined);
        auto fromStyle = [&] (const char* name) {
            return (byTag != nullptr && has (*byTag, name)) || (byName != nullptr && has (*byName, name));
        };

        Attributes geometry { { "Name", e.name }, { "X", std::to_string (e.x) }, { "Y", std::to_string (e.y) } };
        if (e.width > 0 && ! fromStyle ("Width"))
            geometry.push_back ({ "Width", std::to_string (e.width) });
        if (e.height > 0 && ! fromStyle ("Height"))
            geometry.push_back ({ "Height", std::to_string (e.height) });

        out << indent << '<' << tagOf (e.kind);
        writeAttributes (out, geometry);
        writeAttributes (out, own);

        if (e.kind == skin::ElementKind::Panel)
        {
            out << ">\n";
            inPanel = true;
        }
        else
        {
            out << "/>\n";
        }
    }
    closePanel();
    out << "</GUI>\n";
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: layoutgen OUTPUT_FILE\n";
        return 2;
    }
    std::ofstream file (argv[1], std::ios::binary);
    file << document();
    if (! file)
    {
        std::cerr << "layoutgen: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
