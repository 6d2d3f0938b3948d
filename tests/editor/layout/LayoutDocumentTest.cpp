/*
 * Parses the embedded layout document and compares it with tables written out here and with the
 * parameter tables and skin geometry the editor uses. Document::read flattens the XML tree into
 * one list in document order and merges styles into the elements as it goes, so the place of a
 * style decides which elements it reaches. Most tests share that list through document(), which
 * parses once and hands out a const reference, and pick elements by name or walk the list from
 * start to end. Lookup by name returns the first match, so those tests rest on the one that proves
 * the names unique. Values are mostly read after styles are merged, while a few tests look at an
 * element's own attributes or at how their names were spelled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VarnelAPE.h"
#include "layout/LayoutDocument.h"
#include "parameters/ParameterTables.h"
#include "skin/SkinGeometry.h"

namespace
{
using P = skin::Parent;

// One element of the document as the reader will see it: its own attributes
// and those its styles fill in, names compared without regard to case.
struct Element
{
    // The tag keeps its case and is compared as written. The name is empty when the element has no
    // name attribute.
    juce::String tag, name;
    // The panel that encloses the element. A Panel element therefore carries its parent's value,
    // P::Main at the top level, and not the value its own children get.
    P panel = P::Main;
    std::map<juce::String, juce::String> own;    // lower-cased attribute name -> value
    std::map<juce::String, juce::String> merged; // own, then the tag's style, then the named style
    std::map<juce::String, juce::String> spelled; // lower-cased name -> the name as written

    // Lowers the case of the asked name because the keys of merged are stored in lower case. An
    // empty optional means that neither the element nor its styles set the attribute, which a test
    // can tell apart from an attribute written with an empty value.
    std::optional<juce::String> get (const char* attribute) const
    {
        const auto found = merged.find (juce::String (attribute).toLowerCase());
        if (found == merged.end())
            return std::nullopt;
        return found->second;
    }
    // Absent and empty both come out as an empty string here, so a test that must prove absence
    // asks get() instead.
    juce::String text (const char* attribute) const { return get (attribute).value_or (juce::String()); }
    // An absent attribute counts as 0, as does text that does not begin with a number. Comparing
    // with 0 therefore also accepts an element that lacks the attribute.
    int integer (const char* attribute) const { return get (attribute) ? get (attribute)->getIntValue() : 0; }
};

using Attributes = std::vector<std::pair<juce::String, juce::String>>;

// Copies the attributes into strings in the order they were written and with their case kept. The
// copies outlive the XML tree, which is gone once document() has finished its parse.
Attributes attributesOf (const juce::XmlElement& e)
{
    Attributes a;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        a.push_back ({ e.getAttributeName (i), e.getAttributeValue (i) });
    return a;
}

// Since emplace leaves an existing key alone, the order of the calls sets the precedence: whatever
// is filled in first wins. Two names that differ only in case fall on one key, and the first of
// them is kept.
void fill (std::map<juce::String, juce::String>& into, const Attributes& from)
{
    for (const auto& [key, value] : from)
        into.emplace (key.toLowerCase(), value); // keeps what is already there
}

// Translates a panel's name attribute by comparing it with skin::panelName. A name that matches
// none of the seven gives P::Main, so the children of a misspelt panel would show up as lying on
// the main panel and fail the panel checks.
P panelOf (const juce::String& name)
{
    for (P p : { P::Arpeggiator, P::Distortion, P::Chorus, P::Limiter, P::Filter1, P::Filter2, P::Tuning })
        if (name == skin::panelName (p))
            return p;
    return P::Main;
}

// Flattens the document in document order, styles applied as the reader
// applies them: only styles defined earlier reach an element.
struct Document
{
    // A panel comes directly before its children, and the root element itself is not in the list.
    std::vector<Element> elements;
    // Holds the styles met so far, keyed by their exact name. It grows during read(), so its
    // content at a given moment is what the element being read can use.
    std::map<juce::String, Attributes> styles;

    // Walks the children once, from first to last, and calls itself for panels. The styles map is
    // shared between the levels, so a style defined before a panel also reaches the widgets inside
    // it.
    void read (const juce::XmlElement& parent, P panel)
    {
        for (const auto* e : parent.getChildIterator())
        {
            Element element;
            element.tag = e->getTagName();
            element.panel = panel;
            const auto own = attributesOf (*e);
            for (const auto& [key, value] : own)
            {
                // Both maps use the lower-cased name as key, so the spelling found under a key
                // belongs to the value found under the same key.
                element.own.emplace (key.toLowerCase(), value);
                element.spelled.emplace (key.toLowerCase(), key);
            }
            element.name = element.own.count ("name") ? element.own["name"] : juce::String();

            // Styles are recorded for later elements and also go into the element list, where
            // tests can look them up by name like widgets.
            if (element.tag == "Style" && element.name.isNotEmpty())
            {
                Attributes kept;
                // The style's name is left out of what it hands on. Otherwise an element without a
                // name would take over the name of its style in merged.
                for (const auto& [key, value] : own)
                    if (key != "Name")
                        kept.push_back ({ key, value });
                // A second style of the same name would replace the first for the elements after
                // it, while those already read keep what they were given.
                styles[element.name] = kept;
            }

            // The element's own values go in first so that no style can override them. Next comes
            // the style named like the tag, then the one named by the style attribute. A tuning
            // slider thus takes its handle size from "Slider" and its height of 51 from
            // "TunSlider".
            element.merged = element.own;
            if (const auto byTag = styles.find (element.tag); byTag != styles.end())
                fill (element.merged, byTag->second);
            // The style's name is taken from the element's own attributes and not from merged, so
            // a style attribute written inside a style does not lead on to a further style. An
            // unknown style name adds nothing.
            if (element.own.count ("style"))
                if (const auto byName = styles.find (element.own["style"]); byName != styles.end())
                    fill (element.merged, byName->second);

            // The element is stored before the recursion, which puts a panel ahead of its
            // children. The children of anything but a panel are not visited here; the test of the
            // element numbers proves that there are none.
            elements.push_back (element);
            if (element.tag == "Panel")
                read (*e, panelOf (element.name));
        }
    }

    // Searches from the start and returns the first element whose name matches exactly, case
    // included. Styles share this space of names with widgets: "Slider" finds the style, and
    // "tuning" finds the panel. An unknown name throws, which ends the calling test with the name
    // in the message and spares the callers a null check.
    const Element& operator[] (const char* name) const
    {
        for (const auto& e : elements)
            if (e.name == name)
                return e;
        throw std::runtime_error (std::string ("no element ") + name);
    }

    // Gathers across panels, so the result is the order in the whole document and not the order
    // within one panel.
    std::vector<juce::String> namesOf (const char* tag) const
    {
        std::vector<juce::String> names;
        for (const auto& e : elements)
            if (e.tag == tag)
                names.push_back (e.name);
        return names;
    }
};

// The static is filled on the first call and lives until the program ends, so references and
// pointers into its elements stay valid in the tests. If the parse fails, the exception leaves the
// static unset, and the next test that calls this tries again and reports the same error.
const Document& document()
{
    static const Document parsed = [] {
        Document d;
        const auto root = VarnelAPE::parseLayoutDocument();
        if (root == nullptr)
            throw std::runtime_error ("the layout document does not parse");
        d.read (*root, P::Main);
        return d;
    }();
    return parsed;
}

TEST (LayoutDocument, IsOneWellFormedXmlDocumentUnderGui)
{
    // The size is passed along because a string built from the pointer alone would stop at the
    // first null character, and the search for one below could then never find it.
    const std::string text (layout::documentData(), layout::documentSize());
    // With a start position of 0, rfind can match at the very beginning only, so this is a prefix
    // test. A byte order mark or a blank before the declaration would make it fail.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    const auto root = VarnelAPE::parseLayoutDocument();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "GUI");

    // Every parse is a tree of its own, since the reader writes into it.
    const auto second = VarnelAPE::parseLayoutDocument();
    ASSERT_NE (second, nullptr);
    // Both trees are alive at this point, so equal addresses could only mean that one tree was
    // handed out twice.
    EXPECT_NE (root.get(), second.get());
    // The false makes the order of the attributes count as well, so the two trees must match in
    // content and in sequence.
    EXPECT_TRUE (root->isEquivalentTo (second.get(), false));
}

// Comparing whole maps catches a tag that is not in the table as well as a wrong count. The
// numbers add up to 218 elements, 7 of them styles, which leaves 211 for the comparison with the
// skin geometry table.
TEST (LayoutDocument, HoldsEachKindOfElementInItsNumber)
{
    const std::map<juce::String, int> expected { { "Style", 7 }, { "Panel", 7 }, { "Knob", 66 }, { "Wheel", 2 },
                                                 { "Slider", 25 }, { "Dropdown", 65 }, { "Button", 39 },
                                                 { "Selector", 3 }, { "Patch", 3 }, { "ArpeggiatorSteps", 1 } };
    std::map<juce::String, int> counted;
    for (const auto& e : document().elements)
        ++counted[e.tag];
    EXPECT_EQ (counted, expected);

    // Panels hold widgets only; nothing else has children.
    const auto root = VarnelAPE::parseLayoutDocument();
    ASSERT_NE (root, nullptr);
    for (const auto* e : root->getChildIterator())
    {
        // This loop runs only for elements that have children, so the first check says that such
        // an element must be a panel. The other two keep the nesting one level deep: a child has
        // no children and is no panel itself.
        for (const auto* child : e->getChildIterator())
        {
            EXPECT_TRUE (e->getTagName() == "Panel") << e->getStringAttribute ("Name");
            EXPECT_EQ (child->getNumChildElements(), 0) << child->getStringAttribute ("Name");
            EXPECT_NE (child->getTagName(), "Panel");
        }
    }
}

// Lookup by name and the tables keyed by name rest on this. The comparison respects case and
// covers styles too, so a widget may not share its name with a style.
TEST (LayoutDocument, EveryElementHasANameOfItsOwn)
{
    std::set<juce::String> seen;
    for (const auto& e : document().elements)
    {
        EXPECT_TRUE (e.name.isNotEmpty()) << e.tag;
        // The second member of the result is false when the name was already in the set, so the
        // failure names the later of the two elements.
        EXPECT_TRUE (seen.insert (e.name).second) << e.name;
    }
}

// One row of the tooltip table. Besides the text it pins down which tag the element has and on
// which panel it stands, so a control moved to another panel fails even if its text is unchanged.
struct Tooltip
{
    // Compared with the XML tag. Rows with "Style" stand for a text that the modulation slots pick
    // up from the style.
    const char* kind;
    const char* name;
    P panel;
    const char* text;
};

// Every tooltip text, once per element, with the element's kind and panel.
const Tooltip tooltips[] = {
    { "Button", "A Enabled", P::Main, "Enable arpeggiator." },
    { "Button", "A Switch 1", P::Main, "Switch to arpeggiator view." },
    { "Button", "A Switch 2", P::Arpeggiator, "Switch to main view." },
    { "Dropdown", "A Mode", P::Arpeggiator, "Arpeggiator mode. See the manual for details." },
    { "Dropdown", "A Octaves", P::Arpeggiator, "Number of octaves to use." },
    { "Dropdown", "A Trigger", P::Arpeggiator, "Arpeggiator trigger." },
    { "Dropdown", "A Clock", P::Arpeggiator, "Arpeggiator note as a fraction of a whole note." },
    { "Knob", "A Vel Mix", P::Arpeggiator, "Arpeggiator step velocity : key velocity mix." },
    { "Knob", "A Length", P::Arpeggiator, "Arpeggiator note length scaling." },
    { "Knob", "A Swing", P::Arpeggiator, "Arpeggiator swing." },
    { "Knob", "A Steps", P::Arpeggiator, "Number of arpeggiator steps." },
    { "Button", "A Lock", P::Arpeggiator, "Lock arpeggiator state on preset switch." },
    { "Button", "A Edit V", P::Arpeggiator, "Show arpeggiator step velocities." },
    { "Button", "A Edit 1", P::Arpeggiator, "Show modulation source 1 values." },
    { "Button", "A Edit 2", P::Arpeggiator, "Show modulation source 2 values." },
    { "Dropdown", "Waveform 1", P::Main, "Oscillator 1 waveform." },
    { "Dropdown", "Waveform 2", P::Main, "Oscillator 2 waveform." },
    { "Dropdown", "Waveform 3", P::Main, "Oscillator 3 waveform." },
    { "Dropdown", "Combine", P::Main, "Oscillator 1/2 combine mode." },
    { "Dropdown", "Combine 2", P::Main, "Oscillator (1/2)/3 combine mode." },
    { "Dropdown", "VibMode", P::Main, "Vibrato trigger/sync mode. The last 9 are host tempo synchronized modes." },
    { "Dropdown", "Attack Shape", P::Main, "Volume envelope attack shape." },
    { "Dropdown", "Decay Shape", P::Main, "Volume envelope decay shape." },
    { "Dropdown", "Release Shape", P::Main, "Volume envelope release shape." },
    { "Dropdown", "Unison Voices", P::Main, "Number of unison voices. Super 7 is a special unison mode that affects only non-wave oscillators." },
    { "Dropdown", "M LFO Mode", P::Main, "Modulation LFO trigger/sync mode. The last 9 are host tempo synchronized modes." },
    { "Dropdown", "M LFO Waveform", P::Main, "Modulation LFO waveform." },
    { "Dropdown", "M Attack Shape", P::Main, "Modulation envelope attack shape." },
    { "Dropdown", "M Decay Shape", P::Main, "Modulation envelope decay shape." },
    { "Dropdown", "M Release Shape", P::Main, "Modulation envelope release shape." },
    { "Dropdown", "Pitch Wheel Range Up", P::Main, "Pitch wheel range up." },
    { "Dropdown", "Pitch Wheel Range Down", P::Main, "Pitch wheel range down." },
    { "Dropdown", "Mode", P::Main, "Performance mode. See the manual for details." },
    { "Dropdown", "Polyphony", P::Main, "Number of simultaneous voices. More voices require more CPU time." },
    { "Dropdown", "Velocity Curve", P::Main, "MIDI velocity to amplitude conversion function." },
    { "Dropdown", "Transpose", P::Main, "MIDI input transpose in semitones." },
    { "Wheel", "Modulation", P::Main, "MIDI Modulation Wheel" },
    { "Wheel", "Pitch Bend", P::Main, "MIDI Pitch Wheel" },
    { "Knob", "Phase", P::Main, "Oscillator 1 and 2 phase difference or detuning for 'dt' combine modes." },
    { "Knob", "Semitones", P::Main, "Oscillator 2 semitones or noise color when the noise waveform is selected." },
    { "Knob", "Finetune", P::Main, "Oscillator 2 finetune or noise decay time when the noise waveform is selected." },
    { "Knob", "Level", P::Main, "Oscillator 2 level." },
    { "Knob", "W3 Semitones", P::Main, "Oscillator 3 semitones." },
    { "Knob", "W3 Finetune", P::Main, "Oscillator 3 finetune." },
    { "Knob", "W3 Level", P::Main, "Oscillator 3 level." },
    { "Knob", "VibDepth", P::Main, "Vibrato depth." },
    { "Knob", "VibDelay", P::Main, "Vibrato initial delay time." },
    { "Knob", "VibFreq", P::Main, "Vibrato frequency." },
    { "Knob", "Attack", P::Main, "Volume envelope attack time." },
    { "Knob", "Decay", P::Main, "Volume envelope decay time." },
    { "Knob", "Sustain", P::Main, "Volume envelope sustain level." },
    { "Knob", "Release", P::Main, "Volume envelope release time." },
    { "Knob", "Unison Spread (cents)", P::Main, "Unison pitch spread." },
    { "Knob", "M LFO Delay", P::Main, "Modulation LFO initial delay time." },
    { "Knob", "M LFO Freq", P::Main, "Modulation LFO frequency." },
    { "Button", "M LFO Fade-in", P::Main, "Modulation LFO fade-in." },
    { "Knob", "M LFO Decay", P::Main, "Modulation LFO decay time." },
    { "Knob", "M LFO Smooth", P::Main, "Modulation LFO output smoothing." },
    { "Knob", "M Attack", P::Main, "Modulation envelope attack time." },
    { "Knob", "M Decay", P::Main, "Modulation envelope decay time." },
    { "Knob", "M Sustain", P::Main, "Modulation envelope sustain level." },
    { "Knob", "M Release", P::Main, "Modulation envelope release time." },
    { "Knob", "Master", P::Main, "Master volume." },
    { "Button", "MIDI Solo", P::Main, "Enable MIDI output solo mode. Audio output is disabled." },
    { "Button", "Randomizer Wave Previous", P::Main, "Undo randomize oscillator waveforms." },
    { "Button", "Randomizer Wave Next", P::Main, "Randomize oscillator waveforms or redo previous action." },
    { "Button", "Randomizer Tone Previous", P::Main, "Undo randomize tone (timbre)." },
    { "Button", "Randomizer Tone Next", P::Main, "Randomize tone (timbre) or redo previous action." },
    { "Button", "W3 Keytrack", P::Main, "Enable oscillator 3 keyboard tracking." },
    { "Button", "Unison Mode", P::Main, "Unison octave mode." },
    { "Button", "Random Phase", P::Main, "Randomize initial phases of oscillators." },
    { "Button", "Modulation 1-4", P::Main, "Show modulators 1-4." },
    { "Button", "Modulation 5-8", P::Main, "Show modulators 5-8." },
    { "Button", "Enable Pitch Range Link", P::Main, "Link pitch bend up and down controls." },
    { "Button", "Enable Distortion", P::Main, "Enable distortion." },
    { "Button", "Enable Chorus", P::Main, "Enable chorus." },
    { "Button", "Enable Delay", P::Main, "Enable delay." },
    { "Button", "Enable Limiter", P::Main, "Enable limiter. Attenuation amount is shown inside the button." },
    { "Slider", "Oscillator Leakage", P::Main, "Oscillator signal leakage." },
    { "Slider", "Oscillator Drift", P::Main, "Oscillator frequency drift." },
    { "Dropdown", "Portamento Mode", P::Main, "Portamento mode." },
    { "Slider", "Portamento", P::Main, "Portamento time." },
    { "Slider", "Unison Panning Spread", P::Main, "Unison panning spread." },
    { "Style", "ModDst", P::Main, "Modulation destination." },
    { "Style", "ModSrc1", P::Main, "Modulation source 1. The value is multiplied together with the value of modulation source 2 and amount." },
    { "Style", "ModSrc2", P::Main, "Modulation source 2. The value is multiplied together with the value of modulation source 1 and amount." },
    { "Style", "ModSlider", P::Main, "Modulation amount. The value is multiplied together with the values of the modulation sources." },
    { "Button", "Delay Cross", P::Main, "Enable stereo cross delay." },
    { "Button", "Delay Sync", P::Main, "Synchronize delay times with host tempo." },
    { "Knob", "Delay Mix", P::Main, "Delay output level." },
    { "Knob", "Delay Left", P::Main, "Left channel delay time." },
    { "Knob", "Delay Right", P::Main, "Right channel delay time." },
    { "Knob", "Delay Feedback", P::Main, "Delay feedback." },
    { "Knob", "Distortion Mix", P::Distortion, "Distortion output level." },
    { "Knob", "Distortion Amount", P::Distortion, "Distortion amount." },
    { "Knob", "Distortion Tone", P::Distortion, "Distortion tone." },
    { "Dropdown", "Distortion Type", P::Distortion, "Distortion type." },
    { "Knob", "Chorus Mix", P::Chorus, "Chorus output level." },
    { "Knob", "Chorus Frequency", P::Chorus, "Chorus frequency." },
    { "Knob", "Chorus Depth", P::Chorus, "Chorus depth." },
    { "Knob", "Limit Release", P::Limiter, "Release time." },
    { "Knob", "Limit Look Ahead", P::Limiter, "Compromise amount between slow attack rates that produce smooth-sounding gain changes and fast attack rates capable of catching transients." },
    { "Button", "Limit Release Shape", P::Limiter, "Release shape." },
    { "Dropdown", "Filter Type", P::Filter1, "Filter type. LP = lowpass, BP = bandpass, HP = highpass. BS24 is a special filter type." },
    { "Dropdown", "Shape", P::Filter1, "Filter feedback loop shaper type." },
    { "Knob", "Cutoff", P::Filter1, "Filter cutoff frequency." },
    { "Knob", "Resonance", P::Filter1, "Filter resonance. Values of 64 and higher cause self-oscillation when drive is 0.0dB." },
    { "Knob", "Drive", P::Filter1, "Filter drive." },
    { "Knob", "Kbd. Track", P::Filter1, "Filter cutoff frequency keyboard tracking." },
    { "Button", "Filter After Amp", P::Filter1, "Filter before or after volume envelope." },
    { "Button", "Filter Alt", P::Filter1, "Enable alternative filter." },
    { "Dropdown", "F LFO Mode", P::Filter1, "Filter LFO trigger/sync mode. The last 9 are host tempo synchronized modes." },
    { "Dropdown", "F LFO Waveform", P::Filter1, "Filter LFO waveform." },
    { "Knob", "F LFO Depth", P::Filter1, "Filter LFO -> cutoff frequency amount." },
    { "Button", "F LFO Fade-in", P::Filter1, "Filter LFO fade-in." },
    { "Knob", "F LFO Delay", P::Filter1, "Filter LFO initial delay time." },
    { "Knob", "F LFO Freq", P::Filter1, "Filter LFO frequency." },
    { "Knob", "F LFO Smooth", P::Filter1, "Filter LFO output smoothing." },
    { "Dropdown", "F Attack Shape", P::Filter1, "Filter envelope attack shape." },
    { "Dropdown", "F Decay Shape", P::Filter1, "Filter envelope decay shape." },
    { "Dropdown", "F Release Shape", P::Filter1, "Filter envelope release shape." },
    { "Knob", "Filter Attack", P::Filter1, "Filter envelope attack time." },
    { "Knob", "Filter Decay", P::Filter1, "Filter envelope decay time." },
    { "Knob", "Filter Sustain", P::Filter1, "Filter envelope sustain level." },
    { "Knob", "Filter Release", P::Filter1, "Filter envelope release time." },
    { "Knob", "Filter EnvMod", P::Filter1, "Filter envelope -> cutoff frequency amount." },
    { "Button", "Enable Filter", P::Main, "Enable filter 1." },
    { "Button", "Enable Filter 2", P::Main, "Enable filter 2." },
    { "Slider", "Global Finetune", P::Tuning, "Global finetune in cents." },
    { "Button", "ShowTuning", P::Main, "Show/hide tuning panel." },
    { "Button", "LockTuning", P::Main, "Lock/unlock tuning." },
};

// The second filter's controls and their first-filter counterparts.
const std::pair<const char*, const char*> filterTwins[] = {
    { "Filter Type 2", "Filter Type" }, { "Shape 2", "Shape" }, { "Cutoff 2", "Cutoff" },
    { "Resonance 2", "Resonance" }, { "Drive 2", "Drive" }, { "Kbd. Track 2", "Kbd. Track" },
    { "Filter After Amp 2", "Filter After Amp" }, { "Filter Alt 2", "Filter Alt" }, { "F2 LFO Mode", "F LFO Mode" },
    { "F2 LFO Waveform", "F LFO Waveform" }, { "F2 LFO Depth", "F LFO Depth" }, { "F2 LFO Fade-in", "F LFO Fade-in" },
    { "F2 LFO Delay", "F LFO Delay" }, { "F2 LFO Freq", "F LFO Freq" }, { "F2 LFO Smooth", "F LFO Smooth" },
    { "F2 Attack Shape", "F Attack Shape" }, { "F2 Decay Shape", "F Decay Shape" },
    { "F2 Release Shape", "F Release Shape" }, { "Filter Attack 2", "Filter Attack" },
    { "Filter Decay 2", "Filter Decay" }, { "Filter Sustain 2", "Filter Sustain" },
    { "Filter Release 2", "Filter Release" }, { "Filter EnvMod 2", "Filter EnvMod" },
};

// Builds a full map from name to expected text in steps, then compares it with the elements. The
// steps have an order: the second filter, "A Enabled 2" and the modulation slots copy texts that
// the first loop has put in, and at() throws if one is not there.
TEST (LayoutDocument, EveryElementCarriesItsTooltip)
{
    const auto& d = document();
    std::map<juce::String, juce::String> expected;
    for (const auto& t : tooltips)
    {
        const auto& e = d[t.name];
        EXPECT_EQ (e.tag, t.kind) << t.name;
        EXPECT_EQ (e.panel, t.panel) << t.name;
        expected[t.name] = t.text;
    }
    // The pair lists the second filter's control first, so second is bound to the first member of
    // the pair and first to the other one. "Cutoff 2" must therefore have the tag and the tooltip
    // of "Cutoff", but stand on the filter 2 panel.
    for (const auto& [second, first] : filterTwins)
    {
        EXPECT_EQ (d[second].panel, P::Filter2) << second;
        EXPECT_EQ (d[second].tag, d[first].tag) << second;
        expected[second] = expected.at (first);
    }
    expected["A Enabled 2"] = expected.at ("A Enabled");
    // The four controls of a slot share the text of their styles, so "M3 Src 2" is expected to
    // read like "ModSrc2". Since the comparison uses merged attributes, it does not matter whether
    // the text comes from the style or from the element.
    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String m = "M" + juce::String (slot);
        expected[m + " Dst"] = expected.at ("ModDst");
        expected[m + " Src 1"] = expected.at ("ModSrc1");
        expected[m + " Src 2"] = expected.at ("ModSrc2");
        expected[m + " Amount"] = expected.at ("ModSlider");
    }

    // Everything else carries none: panels, patches, selectors, the step
    // editor, A Edit, Edit, the twelve Tuning sliders, the other styles.
    for (const auto& e : d.elements)
    {
        // Checks in the other direction: an element outside the map must show no text. This finds
        // a tooltip added to a control that the tables do not list.
        const auto found = expected.find (e.name);
        EXPECT_EQ (e.text ("Tooltip"), found != expected.end() ? found->second : juce::String()) << e.name;
    }
    // The loop above cannot tell an empty tooltip from an absent one, so for this sample the
    // attribute itself must be absent.
    for (const char* none : { "A Edit", "Edit", "Tuning C", "Tuning B", "A Bars", "Program", "A Preset" })
        EXPECT_FALSE (d[none].get ("Tooltip").has_value()) << none;
}

// Lookups elsewhere lower the case and would hide the spelling, so this one reads the names as
// written. The set must match exactly: the test fails if a spelling disappears from the document
// as well as if a new one turns up.
TEST (LayoutDocument, WritesTheTooltipAttributeInEveryCaseTheReaderMustAccept)
{
    std::set<juce::String> spellings;
    for (const auto& e : document().elements)
        if (e.spelled.count ("tooltip"))
            spellings.insert (e.spelled.at ("tooltip"));
    EXPECT_EQ (spellings, (std::set<juce::String> { "Tooltip", "ToolTip", "TOoltip" }));
}

// The order matters because a style reaches later elements only. The attributes are read from own,
// so what is compared is what the style itself writes.
TEST (LayoutDocument, StylesStandInTheirOrderWithTheirAttributes)
{
    const auto& d = document();
    EXPECT_EQ (d.namesOf ("Style"),
               (std::vector<juce::String> { "Slider", "Knob", "ModDst", "ModSrc1", "ModSrc2", "ModSlider", "TunSlider" }));

    // The keys are in lower case, as they are in own, while the values keep their case.
    const std::map<juce::String, std::map<juce::String, juce::String>> expected {
        { "Slider", { { "handlex", "2" }, { "handley", "1" }, { "handlewidth", "8" }, { "handleheight", "19" } } },
        { "Knob", { { "knobwidth", "42" }, { "knobheight", "42" } } },
        { "TunSlider", { { "handlex", "2" }, { "handley", "1" }, { "handlewidth", "8" }, { "handleheight", "19" },
                         { "height", "51" }, { "vertical", "True" }, { "label", "True" }, { "bipolar", "True" } } },
        { "ModSlider", { { "width", "83" }, { "bipolar", "True" }, { "label", "True" } } },
        { "ModDst", { { "width", "80" }, { "height", "13" } } },
        { "ModSrc1", { { "width", "80" }, { "height", "13" } } },
        { "ModSrc2", { { "width", "80" }, { "height", "13" } } },
    };
    for (const auto& [name, attributes] : expected)
    {
        // A copy, so that the erasures below leave the shared document untouched. Tooltip and
        // order are taken out because other tests check them, and the name because it is the key
        // here; erasing one that is absent does nothing.
        auto own = d[name.toRawUTF8()].own;
        own.erase ("name");
        own.erase ("tooltip");
        own.erase ("order");
        EXPECT_EQ (own, attributes) << name;
    }
    // The dropdown test relies on this equality in its table, which lists the order of "ModSrc1"
    // and uses it for both sources.
    EXPECT_EQ (d["ModSrc1"].text ("Order"), d["ModSrc2"].text ("Order"));
}

// The texts are compared character for character, blanks included. The rows "ModDst" and "ModSrc1"
// name styles, from which the expected texts of the 24 slot dropdowns are taken. A dropdown that
// gets no text from this table must have no order.
const std::pair<const char*, const char*> orders[] = {
    { "ModDst", "0 | 1 2 3 18 | 4 5 6 | 7 8 | 19 | 9 10 11 | 20 21 22 | 12 23 13 24 14 | 15 25 16 17 | 26 27 28 29 " },
    { "ModSrc1", "0 | 1 2 3 4 5 6 7 8 | 9 10 11 12 | 13 14 15 16 17 18 | 19 21 20 22 | 23 24" },
    { "Waveform 1", "0 1 2 3 4 5" },
    { "Waveform 2", "0 1 2 3 4 5" },
    { "Waveform 3", "0 1 2 3 4 5" },
    { "Combine", "0 | 6 1 2 3 4 5 17 18 19 15 25 27 | 12 7 8 9 10 11 20 21 22 16 26 28 | 13 14 24 23" },
    { "Combine 2", "0 | 6 1 2 3 4 5 17 18 19 15 25 27 | 14 24 23" },
    { "VibMode", "0 1 2 | 3 4 5 | 6 7 8 | 9 10 11" },
    { "M LFO Mode", "0 1 2 | 3 4 5 | 6 7 8 | 9 10 11" },
    { "F LFO Mode", "0 1 2 | 3 4 5 | 6 7 8 | 9 10 11" },
    { "F2 LFO Mode", "0 1 2 | 3 4 5 | 6 7 8 | 9 10 11" },
    { "Attack Shape", "5 3 4 0 1 2" },
    { "M Attack Shape", "5 3 4 0 1 2" },
    { "F Attack Shape", "5 3 4 0 1 2" },
    { "F2 Attack Shape", "5 3 4 0 1 2" },
    { "Mode", "0 1 2 | 3 4 5" },
    { "Filter Type", "7 0 8 1 2 3 4 5 6 13 | 9 10 11 12" },
    { "Filter Type 2", "7 0 8 1 2 3 4 5 6 13 | 9 10 11 12" },
};

TEST (LayoutDocument, DropdownsCarryTheirOrderTextsExactly)
{
    const auto& d = document();
    std::map<juce::String, juce::String> expected;
    for (const auto& [name, order] : orders)
        expected[name] = order;
    // Gives the slots their expected orders. Both sources take the text of "ModSrc1", since the
    // table has no row for "ModSrc2".
    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String m = "M" + juce::String (slot);
        expected[m + " Dst"] = expected.at ("ModDst");
        expected[m + " Src 1"] = expected.at ("ModSrc1");
        expected[m + " Src 2"] = expected.at ("ModSrc1");
    }
    for (const auto& e : d.elements)
    {
        // Styles carry orders too, but they are seen here through the dropdowns that use them,
        // after merging.
        if (e.tag != "Dropdown")
            continue;
        const auto found = expected.find (e.name);
        EXPECT_EQ (e.text ("Order"), found != expected.end() ? found->second : juce::String()) << e.name;
        // Transpose is the one dropdown with a grouping, 12 with an offset of 8. For the others 0
        // also covers the attribute being absent.
        EXPECT_EQ (e.integer ("Grouping"), e.name == "Transpose" ? 12 : 0) << e.name;
        EXPECT_EQ (e.integer ("GroupingOffset"), e.name == "Transpose" ? 8 : 0) << e.name;
    }
    // The destination order keeps its trailing blank.
    EXPECT_TRUE (d["M1 Dst"].text ("Order").endsWith ("29 "));
}

// A boolean as the reader reads it: true when the first non-blank character
// is 1, T, t, Y or y.
bool flag (const Element& e, const char* attribute, bool otherwise)
{
    // Uses get() because the fallback applies only when the attribute is absent. A value that is
    // empty or blank has no first character to match and is false, even where the fallback is
    // true.
    const auto value = e.get (attribute);
    if (! value)
        return otherwise;
    // So "True" and " yes" are true, while "0" and "False" are false.
    const auto c = value->trimStart()[0];
    return c == '1' || c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

TEST (LayoutDocument, BipolarLabelVerticalVisibleAndGroupsAsEachWidgetNeedsThem)
{
    // Also the rule for wheels: none is in the set, so a bipolar wheel would fail.
    const std::set<juce::String> bipolarKnobs { "A Swing", "Semitones", "Finetune", "W3 Semitones", "W3 Finetune",
                                                "Distortion Tone", "Drive", "F LFO Depth", "Filter EnvMod",
                                                "Drive 2", "F2 LFO Depth", "Filter EnvMod 2" };
    const auto& d = document();
    for (const auto& e : d.elements)
    {
        // The blank after "Tuning" and the capital letter keep the panel "tuning" out.
        const bool tuning = e.name.startsWith ("Tuning ") || e.name == "Global Finetune";
        const bool amount = e.name.endsWith (" Amount");
        // Takes the second character as a number: "M5 Dst" gives 5, while "M LFO Delay" and "Mode"
        // give 0 because a blank or a letter is no number.
        const int slot = e.name.startsWith ("M") ? e.name.substring (1, 2).getIntValue() : 0;
        // The question mark stands for exactly one character. The last term also lets in the knob
        // "Distortion Amount", which has no effect because modSlot is used for sliders and
        // dropdowns only.
        const bool modSlot = e.name.matchesWildcard ("M? Dst", false) || e.name.matchesWildcard ("M? Src ?", false) || amount;

        if (e.tag == "Knob" || e.tag == "Wheel")
            EXPECT_EQ (flag (e, "Bipolar", false), bipolarKnobs.count (e.name) == 1) << e.name;
        if (e.tag == "Slider")
        {
            // Tuning sliders and modulation amounts are the bipolar ones. Both get this from their
            // named styles, which the last check of this block ties to them. Portamento has a
            // label without being bipolar.
            EXPECT_EQ (flag (e, "Bipolar", false), tuning || amount) << e.name;
            EXPECT_EQ (flag (e, "Label", false), tuning || amount || e.name == "Portamento") << e.name;
            EXPECT_EQ (e.text ("Vertical") == "True", tuning) << e.name;
            EXPECT_EQ (e.text ("Style"), tuning ? "TunSlider" : amount ? "ModSlider" : "") << e.name;
        }
        if (e.tag == "Slider" || e.tag == "Dropdown")
        {
            // Absent means visible here, hence the fallback of true. Slots 5 to 8 must start
            // hidden because they lie on top of slots 1 to 4: "M4 Src 1" is visible in group
            // "Mod1", and "M5 Src 1" is hidden in "Mod2".
            EXPECT_EQ (flag (e, "Visible", true), ! (modSlot && slot > 4)) << e.name;
            EXPECT_EQ (e.text ("Group"), modSlot ? (slot > 4 ? "Mod2" : "Mod1") : "") << e.name;
        }
        // Tells the sources apart by their last character, so "M1 Src 2" must name "ModSrc2".
        if (e.tag == "Dropdown" && modSlot)
            EXPECT_EQ (e.text ("Style"), e.name.endsWith ("Dst") ? "ModDst" : e.name.endsWith ("1") ? "ModSrc1" : "ModSrc2") << e.name;
    }

    // The knobs of the arpeggiator panel stand before the "Knob" style.
    for (const char* knob : { "A Vel Mix", "A Length", "A Swing", "A Steps" })
        EXPECT_FALSE (d[knob].get ("KnobWidth").has_value()) << knob;
    // These two stand after the style and do not get their size from a named style, so they show
    // that the tag's style reaches the main panel and also the widgets within a panel.
    EXPECT_EQ (d["Phase"].integer ("KnobWidth"), 42);
    EXPECT_EQ (d["Cutoff 2"].integer ("KnobHeight"), 42);
}

// Order carries meaning in two ways: it decides which styles reach an element, and it must match
// the order of the skin geometry table. Lists that name the full sequence of a tag are combined
// with a few comparisons between tags.
TEST (LayoutDocument, ElementsStandInTheirDocumentOrder)
{
    const auto& d = document();
    std::vector<juce::String> all;
    for (const auto& e : d.elements)
        all.push_back (e.name);
    // Gives the index in the whole list. A name that is not found gives the size of the list,
    // which is greater than any real index.
    auto at = [&] (const char* name) { return std::find (all.begin(), all.end(), juce::String (name)) - all.begin(); };

    EXPECT_EQ (d.namesOf ("Patch"), (std::vector<juce::String> { "Osc2Noise", "Osc3Noise", "Super7" }));
    // With the order of the three patches checked just above, index 0 for the first and 2 for the
    // last means that they open the document with nothing in between.
    EXPECT_EQ (at ("Osc2Noise"), 0);
    EXPECT_EQ (at ("Super7"), 2);
    EXPECT_EQ (d.namesOf ("Panel"), (std::vector<juce::String> { "arpeggiator", "distortion", "chorus", "limiter",
                                                                 "filter1", "filter2", "tuning" }));
    EXPECT_EQ (d.namesOf ("Selector"), (std::vector<juce::String> { "A Preset", "Program", "Bank" }));
    EXPECT_EQ (d.namesOf ("Wheel"), (std::vector<juce::String> { "Modulation", "Pitch Bend" }));

    // "Slider" and "Knob" after the arpeggiator panel and its children;
    // "TunSlider" before the tuning panel.
    EXPECT_GT (at ("Slider"), at ("A Bars"));
    EXPECT_GT (at ("Slider"), at ("A Steps"));
    // If the style moved below "Phase", that knob would lose its width and height of 42.
    EXPECT_LT (at ("Knob"), at ("Phase"));
    EXPECT_LT (at ("TunSlider"), at ("tuning"));
    // "ModSlider" is the last of the four modulation styles and "M1 Dst" the first control of the
    // slots, so this one comparison places the four styles before the controls that use them.
    EXPECT_LT (at ("ModSlider"), at ("M1 Dst"));

    // Runs across the panels, so the buttons of the arpeggiator and of both filters stand between
    // those of the main panel.
    const std::vector<juce::String> buttons {
        "A Enabled", "A Switch 1", "A Enabled 2", "A Switch 2", "A Edit", "A Lock", "A Edit V", "A Edit 1", "A Edit 2",
        "M LFO Fade-in", "MIDI Solo", "Randomizer Wave Previous", "Randomizer Wave Next", "Randomizer Tone Previous",
        "Randomizer Tone Next", "W3 Keytrack", "Unison Mode", "Random Phase", "Modulation 1-4", "Modulation 5-8", "Edit",
        "Enable Pitch Range Link", "Enable Distortion", "Enable Chorus", "Enable Delay", "Enable Limiter", "Delay Cross",
        "Delay Sync", "Limit Release Shape", "Filter After Amp", "Filter Alt", "F LFO Fade-in", "Filter After Amp 2",
        "Filter Alt 2", "F2 LFO Fade-in", "Enable Filter", "Enable Filter 2", "ShowTuning", "LockTuning"
    };
    EXPECT_EQ (d.namesOf ("Button"), buttons);

    // Built in three parts: the dropdowns up to the modulation slots, the slots, and those from
    // the distortion panel to the second filter.
    std::vector<juce::String> dropdowns {
        "A Mode", "A Octaves", "A Trigger", "A Clock", "Waveform 1", "Waveform 2", "Waveform 3", "Combine",
        "Combine 2", "VibMode", "Attack Shape", "Decay Shape", "Release Shape", "Unison Voices", "M LFO Mode",
        "M LFO Waveform", "M Attack Shape", "M Decay Shape", "M Release Shape", "Pitch Wheel Range Up",
        "Pitch Wheel Range Down", "Mode", "Polyphony", "Velocity Curve", "Transpose", "Portamento Mode"
    };
    // The eight destinations come first as a block. The sources follow slot by slot, so "M1 Src 2"
    // stands before "M2 Src 1".
    for (int slot = 1; slot <= 8; ++slot)
        dropdowns.push_back ("M" + juce::String (slot) + " Dst");
    for (int slot = 1; slot <= 8; ++slot)
        for (const char* source : { " Src 1", " Src 2" })
            dropdowns.push_back ("M" + juce::String (slot) + source);
    for (const char* name : { "Distortion Type", "Filter Type", "Shape", "F LFO Mode", "F LFO Waveform",
                              "F Attack Shape", "F Decay Shape", "F Release Shape", "Filter Type 2", "Shape 2",
                              "F2 LFO Mode", "F2 LFO Waveform", "F2 Attack Shape", "F2 Decay Shape",
                              "F2 Release Shape" })
        dropdowns.push_back (name);
    EXPECT_EQ (d.namesOf ("Dropdown"), dropdowns);

    std::vector<juce::String> sliders { "Oscillator Leakage", "Oscillator Drift", "Portamento", "Unison Panning Spread" };
    // Four sliders, eight amounts, twelve notes and the global finetune make the 25 sliders of the
    // element count.
    for (int slot = 1; slot <= 8; ++slot)
        sliders.push_back ("M" + juce::String (slot) + " Amount");
    for (const char* note : { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" })
        sliders.push_back (juce::String ("Tuning ") + note);
    sliders.push_back ("Global Finetune");
    EXPECT_EQ (d.namesOf ("Slider"), sliders);

    // The modulation slots come after Portamento Mode and the four sliders.
    EXPECT_GT (at ("M1 Dst"), at ("Portamento Mode"));
    EXPECT_GT (at ("M1 Dst"), at ("Unison Panning Spread"));
    // Completes the order of the slots: destinations, then sources, then amounts, with "M8 Src 2"
    // as the last of the sources.
    EXPECT_GT (at ("M1 Amount"), at ("M8 Src 2"));
}

// Where a control's name is found: in the parameter table, in the attribute table, or in neither.
// The last is the expected answer for wheels and for buttons that have another role.
enum class Binding
{
    Parameter,
    Attribute,
    Neither
};

// Looks the name up in both tables, where an index of 0 or more means found. No name may be in
// both. If one is, the failure is recorded, the test goes on, and the parameter is the answer.
Binding bindingOf (const juce::String& name)
{
    const bool parameter = tulvo::findParameterIndex (name.toRawUTF8()) >= 0;
    const bool attribute = tulvo::findAttributeIndex (name.toRawUTF8()) >= 0;
    EXPECT_FALSE (parameter && attribute) << name;
    return parameter ? Binding::Parameter : attribute ? Binding::Attribute : Binding::Neither;
}

TEST (LayoutDocument, EveryKnobSliderAndDropdownNamesAParameterOrAnAttribute)
{
    // The exceptions to the rule that a slider is a parameter. The amounts of the modulation slots
    // are attributes as well and are recognised by their pattern, so they are not listed.
    const std::set<juce::String> attributeSliders { "Oscillator Leakage", "Oscillator Drift", "Unison Panning Spread" };
    const std::set<juce::String> attributeDropdowns { "Attack Shape", "Decay Shape", "Release Shape", "M Attack Shape",
                                                      "M Decay Shape", "M Release Shape", "F Attack Shape",
                                                      "F Decay Shape", "F Release Shape", "F2 Attack Shape",
                                                      "F2 Decay Shape", "F2 Release Shape", "Unison Voices",
                                                      "Pitch Wheel Range Up", "Pitch Wheel Range Down", "Polyphony",
                                                      "Velocity Curve" };
    int attributes = 0, parameters = 0;
    for (const auto& e : document().elements)
    {
        // Here the pattern for amounts asks for an M and one more character in front, so
        // "Distortion Amount" does not match.
        const bool modSlot = e.name.matchesWildcard ("M? Dst", false) || e.name.matchesWildcard ("M? Src ?", false)
                             || e.name.matchesWildcard ("M? Amount", false);
        if (e.tag == "Knob")
            EXPECT_EQ (bindingOf (e.name), e.name == "Unison Spread (cents)" ? Binding::Attribute : Binding::Parameter) << e.name;
        // The conditional covers the whole of the "or" before it: a listed slider or a slot amount
        // must be an attribute, the rest parameters.
        if (e.tag == "Slider")
            EXPECT_EQ (bindingOf (e.name), attributeSliders.count (e.name) || modSlot ? Binding::Attribute : Binding::Parameter) << e.name;
        if (e.tag == "Dropdown")
        {
            // Kept in a variable because the counters below use the same answer that was checked.
            const auto binding = bindingOf (e.name);
            EXPECT_EQ (binding, attributeDropdowns.count (e.name) || modSlot ? Binding::Attribute : Binding::Parameter) << e.name;
            (binding == Binding::Attribute ? attributes : parameters) += 1;
        }
        if (e.tag == "Wheel")
            EXPECT_EQ (bindingOf (e.name), Binding::Neither) << e.name;
    }
    // The 17 dropdowns in the set and the 24 of the modulation slots make 41. The remaining 24 of
    // the 65 dropdowns are parameters.
    EXPECT_EQ (attributes, 41);
    EXPECT_EQ (parameters, 24);
}

TEST (LayoutDocument, ButtonsBindToTheirParameterAttributeOrRole)
{
    // A button in neither set must be found in neither table. With 11 names in each set, that
    // holds for 17 of the 39 buttons, such as "A Switch 1" and "Edit", so adding a table entry
    // under one of their names fails here.
    const std::set<juce::String> parameters { "A Enabled", "M LFO Fade-in", "MIDI Solo", "W3 Keytrack", "Delay Cross",
                                              "Delay Sync", "Limit Release Shape", "Filter Alt", "F LFO Fade-in",
                                              "Filter Alt 2", "F2 LFO Fade-in" };
    const std::set<juce::String> attributes { "Unison Mode", "Random Phase", "Enable Pitch Range Link",
                                              "Enable Distortion", "Enable Chorus", "Enable Delay", "Enable Limiter",
                                              "Filter After Amp", "Filter After Amp 2", "Enable Filter",
                                              "Enable Filter 2" };
    // "A Enabled 2" is a role the reader binds to "A Enabled"; "LockTuning"
    // has no binding and no picture, so the reader drops it.
    for (const auto& e : document().elements)
    {
        if (e.tag != "Button")
            continue;
        const auto expected = parameters.count (e.name) ? Binding::Parameter
                            : attributes.count (e.name) ? Binding::Attribute
                                                        : Binding::Neither;
        EXPECT_EQ (bindingOf (e.name), expected) << e.name;
    }
}

// Gives the XML tag for a kind in the geometry table, as the document spells it. A new kind needs
// a case here: without one it falls through to the empty string, which no element has as its tag.
// Styles have no kind, which is why they are left out of the comparison.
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

// The widgets sit on the controls the pictures were painted for: the
// document and the geometry table agree element for element, in order.
TEST (LayoutDocument, AgreesWithTheSkinGeometryTablePositionForPosition)
{
    // Pointers are enough, since the list lives in the static of document() and does not change.
    // Styles are skipped because they have no place on the skin.
    std::vector<const Element*> widgets;
    for (const auto& e : document().elements)
        if (e.tag != "Style")
            widgets.push_back (&e);
    // Must stop the test on failure, because the loop below uses one index for both lists.
    ASSERT_EQ (widgets.size(), skin::layoutElementCount);

    for (std::size_t i = 0; i < skin::layoutElementCount; ++i)
    {
        const auto& g = skin::layoutElements[i];
        const auto& e = *widgets[i];
        // Adds the name of the table row to each failure in this pass. One element put in or taken
        // out shifts those after it, so the first failing row is the one to look at.
        SCOPED_TRACE (g.name);
        EXPECT_EQ (e.name, g.name);
        EXPECT_EQ (e.tag, tagOf (g.kind));
        EXPECT_EQ (e.panel, g.parent);
        // An attribute that is absent reads as 0, so the table must hold 0 in that place. This
        // applies to the size of the arpeggiator panel, for example, which the document leaves
        // out.
        EXPECT_EQ (e.integer ("X"), g.x);
        EXPECT_EQ (e.integer ("Y"), g.y);

        // Sizes the element reads, from itself or its styles. A slider reads
        // only Width when horizontal and only Height when vertical.
        const bool vertical = e.text ("Vertical") == "True";
        // Things other than sliders read both sizes. A horizontal slider such as "M1 Amount" is
        // compared by its width of 83 and a tuning slider by its height of 51, both supplied by a
        // style; the size that is not read is not compared.
        const bool readsWidth = g.kind != skin::ElementKind::Slider || ! vertical;
        const bool readsHeight = g.kind != skin::ElementKind::Slider || vertical;
        if (readsWidth)
            EXPECT_EQ (e.integer ("Width"), g.width);
        if (readsHeight)
            EXPECT_EQ (e.integer ("Height"), g.height);
        if (g.kind == skin::ElementKind::Slider)
        {
            // The handle size reaches the sliders from the style named after their tag, so this
            // ties the document's 8 by 19 to the constants of the skin.
            EXPECT_EQ (e.integer ("HandleWidth"), skin::geometry::sliderHandleWidth);
            EXPECT_EQ (e.integer ("HandleHeight"), skin::geometry::sliderHandleHeight);
        }
    }
}

// One row of the table below, found in the document by its name. It fixes chosen values by number,
// so a change made to the document and to the geometry table alike is still noticed.
struct Place
{
    const char* name;
    int x, y, width, height; // -1: not a value behaviour rests on
};

// Positions and sizes behaviour rests on.
const Place places[] = {
    { "arpeggiator", 0, 0, -1, -1 }, { "distortion", 643, 598, -1, -1 }, { "chorus", 643, 598, -1, -1 },
    { "limiter", 643, 598, -1, -1 }, { "filter1", 0, 241, 1024, 141 }, { "filter2", 0, 241, 1024, 141 },
    { "tuning", 289, 553, -1, -1 }, { "Osc2Noise", 92, 70, -1, -1 }, { "Osc3Noise", 274, 70, -1, -1 },
    { "Super7", 432, 43, -1, -1 }, { "A Bars", 375, 48, 608, 156 }, { "Modulation", 117, 584, 20, 74 },
    { "Pitch Bend", 174, 584, 20, 74 }, { "Enable Filter", 22, 244, -1, -1 }, { "Enable Filter 2", 61, 244, -1, -1 },
    { "A Enabled", 25, 46, 23, 13 }, { "A Switch 1", 51, 46, 15, 13 }, { "A Enabled 2", 25, 46, 22, 14 },
    { "A Switch 2", 50, 46, 15, 14 }, { "A Edit", -1, -1, 40, 13 }, { "A Lock", -1, -1, 16, 15 },
    { "A Edit V", -1, -1, 16, 15 }, { "A Edit 1", -1, -1, 16, 15 }, { "A Edit 2", -1, -1, 16, 15 },
    { "MIDI Solo", -1, -1, 16, 16 }, { "Randomizer Wave Previous", -1, -1, 12, 12 },
    { "Randomizer Wave Next", -1, -1, 12, 12 }, { "Randomizer Tone Previous", -1, -1, 12, 12 },
    { "Randomizer Tone Next", -1, -1, 12, 12 }, { "Edit", -1, -1, 54, 13 }, { "A Preset", -1, -1, 210, 13 },
    { "Program", -1, -1, 210, 13 }, { "Bank", -1, -1, 210, 13 }, { "Oscillator Leakage", -1, -1, 83, -1 },
    { "Oscillator Drift", -1, -1, 83, -1 }, { "Portamento", -1, -1, 83, -1 }, { "Unison Panning Spread", -1, -1, 87, -1 },
    { "M1 Amount", -1, 446, 83, -1 }, { "M2 Amount", -1, 468, 83, -1 }, { "M3 Amount", -1, 490, 83, -1 },
    { "M4 Amount", -1, 512, 83, -1 }, { "M5 Amount", -1, 446, 83, -1 }, { "M8 Amount", -1, 512, 83, -1 },
    { "Tuning C", -1, -1, -1, 51 }, { "Global Finetune", -1, -1, -1, 51 }, { "M1 Dst", -1, -1, 80, 13 },
    { "M8 Src 2", -1, -1, 80, 13 }, { "Transpose", -1, -1, 36, 13 }, { "Unison Voices", -1, -1, 96, 13 },
    { "Filter Type 2", -1, -1, 52, 13 }, { "Pitch Wheel Range Down", -1, -1, 34, 13 },
};

TEST (LayoutDocument, KeepsThePositionsBehaviourRestsOn)
{
    const auto& d = document();
    for (const auto& p : places)
    {
        const auto& e = d[p.name];
        // Goes through the four values of a row and skips those below 0. A 0 is compared, as for
        // the arpeggiator panel at 0, 0.
        for (const auto& [attribute, value] : { std::pair { "X", p.x }, { "Y", p.y }, { "Width", p.width }, { "Height", p.height } })
            if (value >= 0)
                EXPECT_EQ (e.integer (attribute), value) << p.name << ' ' << attribute;
    }
    // Panels and patches with a picture take its size; so do the buttons with
    // an on-image that carry no size.
    for (const char* sized : { "arpeggiator", "tuning", "chorus", "Super7", "Enable Filter", "ShowTuning" })
    {
        // Asks for absence and not for 0, after styles are merged, so neither the element nor a
        // style may give it a size.
        EXPECT_FALSE (d[sized].get ("Width").has_value()) << sized;
        EXPECT_FALSE (d[sized].get ("Height").has_value()) << sized;
    }

    // Slots 5 to 8 lie exactly on slots 1 to 4, rows 22 pixels apart.
    const int listRows[] = { 449, 471, 493, 515 };
    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String m = "M" + juce::String (slot);
        // The slot among the first four that lies in the same place: 5 gives (5 - 1) % 4 + 1 = 1,
        // and 8 gives 4. Slots 1 to 4 are compared with themselves, which leaves them to the check
        // of the rows.
        const juce::String lower = "M" + juce::String ((slot - 1) % 4 + 1);
        for (const char* part : { " Dst", " Src 1", " Src 2", " Amount" })
        {
            // The joined name exists only until the end of this statement. The reference stays
            // valid because it points into the document and not into that string.
            const auto& e = d[(m + part).toRawUTF8()];
            const auto& twin = d[(lower + part).toRawUTF8()];
            EXPECT_EQ (e.integer ("X"), twin.integer ("X")) << m << part;
            EXPECT_EQ (e.integer ("Y"), twin.integer ("Y")) << m << part;
            // Amounts sit three pixels higher than the dropdowns of their row, 446 against 449 in
            // the first, so they have their own values in the table of places. "M6 Dst" has index
            // (6 - 1) % 4 = 1 and must be at 471.
            if (juce::String (part) != " Amount")
                EXPECT_EQ (e.integer ("Y"), listRows[(slot - 1) % 4]) << m << part;
        }
    }
}
} // namespace
