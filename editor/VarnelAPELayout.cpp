// The layout reader: the operations of VarnelAPE that turn the layout
// document into the editor's widgets.

#include "VarnelAPE.h"

#include "EditorSettings.h"
#include "LayoutAttributes.h"
#include "MenuText.h"
#include "VarnelAudioProcessor.h"
#include "layout/LayoutDocument.h"
#include "parameters/ParameterTables.h"
#include "skin/SkinImages.h"
#include "storage/XmlReader.h"
#include "text/AttributeValueText.h"

#include <cstdio>

namespace
{

namespace attr = LayoutAttributes;

// Stands for a panel without a picture, which readPanel sizes from the layout's Width and Height
// instead.
const skin::Picture* const noPicture = nullptr;

// Tags in any letter case; JUCE's own test would also accept them, but
// asserts in debug builds that they match exactly.
bool isTag (const juce::XmlElement& e, const char* tag) { return e.getTagName().equalsIgnoreCase (tag); }

// The readers test a binding with these before they touch a descriptor table. A widget that fails
// both is unbound, and most readers then drop it.
bool isParameter (int index) { return index >= 0 && index < tulvo::kNumParameterDescriptors; }
bool isAttribute (int index) { return index >= 0 && index < tulvo::kNumAttributes; }

// What the reader tells about an element it drops; the only output the
// editor ever writes.
void reportUnassigned (const char* kind, const juce::String& name)
{
    // Flushing makes the line appear at once even when the output goes to a pipe or a file, where
    // it would otherwise sit in a buffer.
    std::printf ("Unassigned %s: %s\n", kind, name.toRawUTF8());
    std::fflush (stdout);
}

// A picture's logical size is its standard picture's at every scale, also for
// pictures without a double-size twin, which halving the fetched one's size
// would shrink.
juce::Rectangle<int> logicalBounds (const skin::Picture& picture, int x, int y)
{
    const auto standard = skin::fetchSkinImage (picture, false);
    return { x, y, standard.getWidth(), standard.getHeight() };
}

// A null on picture means the name is not in the table; a null selection means the button cannot
// be selected to bring up a panel.
struct ButtonPictures
{
    const skin::Picture* on = nullptr;
    const skin::Picture* selection = nullptr;
};

ButtonPictures buttonPictures (const juce::String& name)
{
    struct Entry
    {
        const char* name;
        const skin::Picture* on;
        const skin::Picture* selection;
    };
    // The six rows with a selection picture are the six buttons that buttonSelected sorts into
    // effects and filters, so a change here needs one there. Several rows share a picture, such as
    // the three LFO fade-ins.
    static const Entry entries[] = {
        { "Enable Filter", &skin::enableFilterOn, &skin::smallSelection },
        { "Enable Filter 2", &skin::enableFilter2On, &skin::smallSelection },
        { "Enable Limiter", &skin::enableLimiterOn, &skin::largeSelection },
        { "Enable Chorus", &skin::enableChorusOn, &skin::largeSelection },
        { "Enable Delay", &skin::enableDelayOn, &skin::largeSelection },
        { "Enable Distortion", &skin::enableDistortionOn, &skin::largeSelection },
        { "Enable Pitch Range Link", &skin::pitchRangeLinkOn, nullptr },
        { "Random Phase", &skin::randomPhaseOn, nullptr },
        { "Unison Mode", &skin::unisonModeOn, nullptr },
        { "Filter After Amp", &skin::filterAfterAmpOn, nullptr },
        { "Filter After Amp 2", &skin::filterAfterAmpOn, nullptr },
        { "Delay Sync", &skin::delaySyncOn, nullptr },
        { "Delay Cross", &skin::delayCrossOn, nullptr },
        { "Modulation 1-4", &skin::modulation14On, nullptr },
        { "Modulation 5-8", &skin::modulation58On, nullptr },
        { "W3 Keytrack", &skin::w3KeytrackOn, nullptr },
        { "A Enabled", &skin::arpEnabledOn, nullptr },
        { "A Enabled 2", &skin::arpEnabledOn, nullptr },
        { "MIDI Solo", &skin::midiSoloOn, nullptr },
        { "A Edit V", &skin::arpEditVOn, nullptr },
        { "A Edit 1", &skin::arpEdit1On, nullptr },
        { "A Edit 2", &skin::arpEdit2On, nullptr },
        { "Limit Release Shape", &skin::limitReleaseShapeOn, nullptr },
        { "Filter Alt", &skin::filterAltOn, nullptr },
        { "Filter Alt 2", &skin::filterAltOn, nullptr },
        { "F LFO Fade-in", &skin::lfoFadeInOn, nullptr },
        { "F2 LFO Fade-in", &skin::lfoFadeInOn, nullptr },
        { "M LFO Fade-in", &skin::lfoFadeInOn, nullptr },
        { "A Lock", &skin::arpLockOn, nullptr },
        { "ShowTuning", &skin::showTuningOn, nullptr },
    };
    // Names are compared exactly, letter case included; one that is not listed gives two nulls,
    // which readButton takes as having no picture.
    for (const auto& entry : entries)
        if (name == entry.name)
            return { entry.on, entry.selection };
    return {};
}

// The click areas over the background: no picture, sized by the layout.
bool isClickArea (const juce::String& name)
{
    // Each of these names has its branch in buttonClicked. A name added here without one gives an
    // area that swallows clicks and does nothing.
    for (const char* area : { "Edit", "A Edit", "A Switch 1", "A Switch 2", "Randomizer Wave Previous",
                              "Randomizer Wave Next", "Randomizer Tone Previous", "Randomizer Tone Next" })
        if (name == area)
            return true;
    return false;
}

// Role buttons without a binding that start switched on.
bool startsOn (const juce::String& name) { return name == "Modulation 1-4" || name == "A Edit V"; }

// Both tables are searched under the same name. Knobs, sliders and lists test the parameter first,
// so it would win if a name were found in both.
template <typename Widget>
void bindByName (Widget& widget, const juce::String& name)
{
    widget.parameterIndex = tulvo::findParameterIndex (name.toRawUTF8());
    widget.attributeIndex = tulvo::findAttributeIndex (name.toRawUTF8());
}

} // namespace

//==============================================================================
// A fresh tree at every build: the reader writes style attributes into it.
std::unique_ptr<juce::XmlElement> VarnelAPE::parseLayoutDocument()
{
    return Xml::readDocument (layout::documentData(), layout::documentSize());
}

// The arrays own the widgets, and a JUCE component takes itself out of its parent when it is
// deleted. The panels and patches are members of the editor and survive. The groups map holds bare
// pointers to widgets and is not cleared here, so a caller must not use its old entries
// afterwards.
void VarnelAPE::deleteWidgets()
{
    knobs.clear();
    sliders.clear();
    dropdowns.clear();
    toggleButtons.clear();
    selectors.clear();
    arpSteps.reset();
    // Every reference goes back to null, since each pointed to a widget just deleted. The handlers
    // cope with null references until the next build fills them.
    references = {};
}

// Calls itself through readPanel for whatever stands inside a panel. Document order matters: a
// style serves only the elements after it, and among siblings a later widget lies above an earlier
// one.
void VarnelAPE::readLayoutElements (juce::XmlElement& element, juce::Component& parent)
{
    const bool dark = EditorSettings::readDarkTheme (settings());

    for (auto* e : element.getChildIterator())
    {
        if (isTag (*e, "Style"))
        {
            // A style without a name could never be looked up, so it is skipped. A named one is
            // stored before applyStyles touches it, so it holds only its own attributes and
            // inherits none; it then matches no tag below and builds nothing.
            if (attr::text (*e, "Name").isEmpty())
                continue;
            readStyle (*e);
        }

        // This must come before the readers, which look only at the element's own attributes. The
        // children of a panel get their styles when the nested call reaches them.
        applyStyles (*e);

        // Tags are matched in any letter case, and an element of an unknown tag is passed over
        // without a report.
        if (isTag (*e, "Panel"))
            readPanel (*e, parent, dark);
        else if (isTag (*e, "Patch"))
            readPatch (*e, parent);
        else if (isTag (*e, "ArpeggiatorSteps"))
            readArpeggiatorSteps (*e, parent);
        else if (isTag (*e, "Knob") || isTag (*e, "Wheel"))
            readKnob (*e, parent);
        else if (isTag (*e, "Slider"))
            readSlider (*e, parent);
        else if (isTag (*e, "Dropdown"))
            readDropdown (*e, parent);
        else if (isTag (*e, "Button"))
            readButton (*e, parent);
        else if (isTag (*e, "Selector"))
            readSelector (*e, parent);
    }
}

void VarnelAPE::addToGroup (const juce::String& name, juce::Component* widget)
{
    // Most widgets name no group; without the test they would gather in one with an empty name. A
    // group comes into being with its first member and keeps bare pointers, while the widget
    // arrays remain the owners.
    if (name.isNotEmpty())
        groups[name].add (widget);
}

//==============================================================================
// Styles

void VarnelAPE::readStyle (const juce::XmlElement& e)
{
    juce::StringPairArray pairs;  // keys without regard to case: a repeated key replaces
    // The name is the key of the style, not one of its settings. Left in, it would become the name
    // of any element that has none.
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (e.getAttributeName (i) != "Name")
            pairs.set (e.getAttributeName (i), e.getAttributeValue (i));

    // A second style of the same name replaces the first entirely, for the elements that follow
    // it; the two are not merged.
    styles[attr::text (e, "Name")] = pairs;
}

// Own attributes first, then the style named like the tag, then the one the
// Style attribute names; each fills only what is still missing.
void VarnelAPE::applyStyles (juce::XmlElement& e) const
{
    // An attribute already present is never overwritten. With Width 40 on the element, Width 50
    // and Height 20 in the tag's style, and Height 30 and Y 5 in the named one, the element ends
    // up with Width 40, Height 20 and Y 5.
    auto fillFrom = [&e] (const juce::StringPairArray& pairs) {
        for (int i = 0; i < pairs.size(); ++i)
        {
            const auto key = pairs.getAllKeys()[i];
            if (! attr::has (e, key))
                e.setAttribute (key, pairs.getAllValues()[i]);
        }
    };

    // The map compares its keys with regard to case, unlike isTag: a style named Knob reaches tags
    // spelled Knob and no other spelling.
    if (const auto byTag = styles.find (e.getTagName()); byTag != styles.end())
        fillFrom (byTag->second);

    // This is looked up after the tag's style has been filled in, so that style may itself supply
    // the Style attribute. A style that has not been read yet is silently left out.
    if (const auto* styleName = attr::find (e, "Style"))
        if (const auto named = styles.find (*styleName); named != styles.end())
            fillFrom (named->second);
}

//==============================================================================
// Panels and patches

void VarnelAPE::readPanel (juce::XmlElement& e, juce::Component& parent, bool dark)
{
    struct Panel
    {
        const char* name;
        juce::ImageComponent* component;
        const skin::Picture* picture;
    };
    // Ties each layout name to a member component and its picture. Only the arpeggiator and tuning
    // panels have a picture for each theme; the two filter panels have none.
    const Panel panels[] = {
        { "arpeggiator", &arpeggiatorPanel, dark ? &skin::arpeggiatorPanelDark : &skin::arpeggiatorPanelLight },
        { "chorus", &chorusPanel, &skin::chorusPanel },
        { "limiter", &limiterPanel, &skin::limiterPanel },
        { "distortion", &distortionPanel, &skin::distortionPanel },
        { "filter1", &filter1Panel, noPicture },
        { "filter2", &filter2Panel, noPicture },
        { "tuning", &tuningPanel, dark ? &skin::tuningPanelDark : &skin::tuningPanelLight },
    };

    const auto name = attr::text (e, "Name");
    const auto* panel = std::find_if (std::begin (panels), std::end (panels),
                                      [&] (const Panel& p) { return name == p.name; });
    // An unknown panel is dropped together with everything inside it, since its children are read
    // only at the end of this method.
    if (panel == std::end (panels))
        return;

    auto& component = *panel->component;
    // A panel inside itself, at any depth, would become its own ancestor.
    if (&component == &parent || component.isParentOf (&parent))
        return;
    // The panel is a member and outlives a rebuild, so children of an earlier reading may still be
    // attached. This detaches them without deleting them.
    component.removeAllChildren();

    const int x = attr::integer (e, "X"), y = attr::integer (e, "Y");
    // With a picture, the panel takes its size from the picture and the layout's Width and Height
    // are ignored.
    if (panel->picture != nullptr)
    {
        component.setImage (skin::fetchSkinImage (*panel->picture, hiRes));
        component.setBounds (logicalBounds (*panel->picture, x, y));
    }
    else
    {
        component.setBounds (x, y, attr::integer (e, "Width"), attr::integer (e, "Height"));
    }

    // Matches the "Enable Filter" button, which readButton marks as selected from the start. Other
    // panels keep the visibility they had, and a new JUCE component starts out hidden.
    if (&component == &filter1Panel)
        component.setVisible (true);
    // addChildComponent leaves the visible flag alone; addAndMakeVisible would open every panel at
    // once.
    parent.addChildComponent (component);

    // The panel becomes the parent, so the positions of its children count from its own top left
    // corner.
    readLayoutElements (e, component);
}

void VarnelAPE::readPatch (const juce::XmlElement& e, juce::Component& parent)
{
    const auto name = attr::text (e, "Name");
    // The three patches are members, so a reading only gives them their picture and place. Any
    // other name leaves without a trace.
    juce::ImageComponent* component = nullptr;
    const skin::Picture* picture = nullptr;
    if (name == "Osc2Noise") { component = &osc2NoisePatch; picture = &skin::osc2NoisePatch; }
    else if (name == "Osc3Noise") { component = &osc3NoisePatch; picture = &skin::osc3NoisePatch; }
    else if (name == "Super7") { component = &super7Patch; picture = &skin::super7Patch; }
    else return;

    component->setImage (skin::fetchSkinImage (*picture, hiRes));
    component->setBounds (logicalBounds (*picture, attr::integer (e, "X"), attr::integer (e, "Y")));
    // Added without being made visible: whether a patch shows is for updateVisibility to decide
    // from the program's values.
    parent.addChildComponent (component);
}

//==============================================================================
// The step editor

void VarnelAPE::readArpeggiatorSteps (const juce::XmlElement& e, juce::Component& parent)
{
    // There is one step editor at most. A second element of this kind would move the existing one
    // to its own place instead of building another.
    if (arpSteps == nullptr)
        arpSteps = std::make_unique<ArpSteps>();
    arpSteps->addListener (this);

    // Only the first parameter of each run is looked up by name; step i lies i places further on.
    // stepsChanged writes the steps back with the same four starts and the same lane order, so
    // both must change together.
    const int velocity = tulvo::findParameterIndex ("A V00");
    const int modulation1 = tulvo::findParameterIndex ("A M1 00");
    const int modulation2 = tulvo::findParameterIndex ("A M2 00");
    const int glide = tulvo::findParameterIndex ("A Glide 00");

    bool changed = false;
    // The comparison has to come before the assignment, or no difference would ever be seen. The
    // parameters are generic because the lanes hold integers and the glides hold flags.
    auto set = [&changed] (auto& slot, auto value) {
        changed = changed || slot != value;
        slot = value;
    };
    for (int i = 0; i < ArpSteps::stepCount; ++i)
    {
        const auto step = (std::size_t) i;
        set (arpSteps->rows[0][step], processor.getParameterInt (velocity + i));
        set (arpSteps->rows[1][step], processor.getParameterInt (modulation1 + i));
        set (arpSteps->rows[2][step], processor.getParameterInt (modulation2 + i));
        set (arpSteps->glide[step], processor.getParameterInt (glide + i) != 0);
    }
    // Writing the values straight into the editor's arrays draws nothing by itself, so a repaint
    // is asked for, and only when some step differs.
    if (changed)
        arpSteps->repaint();

    arpSteps->setBounds (attr::integer (e, "X"), attr::integer (e, "Y"), attr::integer (e, "Width"),
                         attr::integer (e, "Height"));
    parent.addAndMakeVisible (*arpSteps);
}

//==============================================================================
// Knobs and wheels

void VarnelAPE::readKnob (const juce::XmlElement& e, juce::Component& parent)
{
    const auto name = attr::text (e, "Name");
    const bool wheel = isTag (e, "Wheel");
    // The unique_ptr owns the knob until it is filed at the end, so the early return for an
    // unassigned name also deletes it.
    auto knob = std::make_unique<VarnelKnob> (name, attr::boolean (e, "Bipolar"), wheel,
                                              attr::text (e, "Tooltip"), hiRes);
    knob->knobWidth = attr::integer (e, "KnobWidth");
    knob->knobHeight = attr::integer (e, "KnobHeight");
    bindByName (*knob, name);

    if (isParameter (knob->parameterIndex))
    {
        const auto& d = *tulvo::parameterDescriptors[knob->parameterIndex];
        // The range must be set before the value, because a JUCE slider confines a value to the
        // range it has at that moment. No listener is attached yet and the value is set silently,
        // so loading the panel writes nothing back to the processor.
        knob->setRange (d.minValue, d.maxValue, 1);
        knob->setValue (processor.getParameterInt (knob->parameterIndex), juce::dontSendNotification);
        const auto text = processor.getParameterText (knob->parameterIndex);
        if (text != knob->valueText)
        {
            knob->valueText = text;
            knob->repaint();
        }
    }
    else if (isAttribute (knob->attributeIndex))
    {
        const auto& d = *tulvo::attributeDescriptors[knob->attributeIndex];
        knob->setRange (d.minValue, d.maxValue, 1);
        knob->setValue (processor.getAttribute (knob->attributeIndex), juce::dontSendNotification);
    }
    else if (name == "Pitch Bend")
    {
        // These are the limits that sliderValueChanged applies before it adds 8192, with 0 as the
        // centre. The position comes from no parameter, so the wheel starts at rest.
        knob->setRange (-8192, 8191, 1);
        knob->setValue (0, juce::dontSendNotification);
        knob->springBack = true;
    }
    else if (name == "Modulation")
    {
        // The same limits as in sliderValueChanged, which passes the value on without an offset.
        knob->setRange (0, 127, 1);
        knob->setValue (0, juce::dontSendNotification);
    }

    // Only a kept knob is remembered, so that no reference outlives its widget.
    if (! isParameter (knob->parameterIndex) && ! isAttribute (knob->attributeIndex) && ! wheel)
    {
        // A wheel is kept whatever its name, since it needs no binding; a knob without one would
        // have nothing to edit.
        reportUnassigned ("knob", name);
        return;
    }
    references.remember (*knob);

    const int x = attr::integer (e, "X"), y = attr::integer (e, "Y");
    // A wheel takes its size from the layout. A knob is always 58 by 62 and starts 8 to the left
    // of its X, so X 100 makes it cover 92 to 150.
    if (wheel)
        knob->setBounds (x, y, attr::integer (e, "Width"), attr::integer (e, "Height"));
    else
        knob->setBounds (x - 8, y, 58, 62);
    parent.addAndMakeVisible (*knob);
    knob->addListener (this);
    // Ownership passes to the array, while the parent and the reference hold bare pointers. The
    // widget itself does not move, so they stay valid until deleteWidgets.
    knobs.add (knob.release());
}

//==============================================================================
// Sliders

void VarnelAPE::readSlider (const juce::XmlElement& e, juce::Component& parent)
{
    const auto name = attr::text (e, "Name");
    // Only the exact word: "true" in any other case gives a horizontal slider.
    const bool vertical = attr::text (e, "Vertical") == "True";
    auto slider = std::make_unique<VarnelSlider> (name, attr::boolean (e, "Bipolar"), attr::boolean (e, "Label"),
                                                  attr::text (e, "Tooltip"), vertical, hiRes);
    bindByName (*slider, name);

    // As with knobs, the range comes before the value and the listener last. The label is set here
    // as well, because a silent change does not run sliderValueChanged.
    if (isParameter (slider->parameterIndex))
    {
        const auto& d = *tulvo::parameterDescriptors[slider->parameterIndex];
        slider->setRange (d.minValue, d.maxValue, 1);
        slider->setValue (processor.getParameterInt (slider->parameterIndex), juce::dontSendNotification);
        slider->setLabelText (processor.getParameterText (slider->parameterIndex));
    }
    else if (isAttribute (slider->attributeIndex))
    {
        const auto& d = *tulvo::attributeDescriptors[slider->attributeIndex];
        const int value = processor.getAttribute (slider->attributeIndex);
        slider->setRange (d.minValue, d.maxValue, 1);
        slider->setValue (value, juce::dontSendNotification);
        slider->setLabelText (getAttributeValueText (slider->attributeIndex, value));
    }
    else
    {
        // Nothing points to the slider yet, neither a parent, a reference nor a group, so it can
        // simply be deleted on return.
        reportUnassigned ("slider", name);
        return;
    }

    // These must be set before the bounds, which use two of them: a vertical slider is as wide as
    // its handle and a horizontal one as high. With HandleWidth 20 and Height 100, a vertical
    // slider measures 20 by 100.
    slider->handleX = attr::integer (e, "HandleX");
    slider->handleY = attr::integer (e, "HandleY");
    slider->handleWidth = attr::integer (e, "HandleWidth");
    slider->handleHeight = attr::integer (e, "HandleHeight");

    const int x = attr::integer (e, "X"), y = attr::integer (e, "Y");
    if (vertical)
        slider->setBounds (x, y, slider->handleWidth, attr::integer (e, "Height"));
    else
        slider->setBounds (x, y, attr::integer (e, "Width"), slider->handleHeight);

    parent.addAndMakeVisible (*slider);
    // Hiding has to follow addAndMakeVisible, which turns the flag on. A missing attribute counts
    // as visible; a slider hidden here can still be shown later through its group.
    if (! attr::boolean (e, "Visible", true))
        slider->setVisible (false);
    slider->addListener (this);
    references.remember (*slider);
    addToGroup (attr::text (e, "Group"), slider.get());
    sliders.add (slider.release());
}

//==============================================================================
// Drop-down lists

void VarnelAPE::readDropdown (const juce::XmlElement& e, juce::Component& parent)
{
    const auto name = attr::text (e, "Name");
    auto dropdown = std::make_unique<VarnelDropdown> (name, attr::text (e, "Order"), attr::integer (e, "Grouping"),
                                                      attr::integer (e, "GroupingOffset"),
                                                      attr::text (e, "Tooltip"), hiRes);
    bindByName (*dropdown, name);

    // Wide counters: a range may end at the largest int.
    int minimum = 0, defaultValue = 0;
    // One item is added for each value from the minimum up, so an item's index plus the minimum is
    // the value; dropdownChanged relies on this. With a range from -12 to 12, item 0 stands for
    // -12 and the value 0 is item 12.
    if (isParameter (dropdown->parameterIndex))
    {
        const auto& d = *tulvo::parameterDescriptors[dropdown->parameterIndex];
        for (long long v = d.minValue; v <= d.maxValue; ++v)
            dropdown->addItem (processor.getParameterValueText (dropdown->parameterIndex, (int) v));
        minimum = d.minValue;
        defaultValue = d.defaultValue;
    }
    else if (isAttribute (dropdown->attributeIndex))
    {
        const auto& d = *tulvo::attributeDescriptors[dropdown->attributeIndex];
        for (long long v = d.minValue; v <= d.maxValue; ++v)
            dropdown->addItem (getAttributeValueText (dropdown->attributeIndex, (int) v));
        minimum = d.minValue;
        defaultValue = d.defaultValue;
    }
    else
    {
        reportUnassigned ("dropdown", name);
        return;
    }
    // The list starts at the default, not at the processor's value, and refresh brings it in line.
    // The subtraction is done in 64 bits because the distance between two ints may not fit in one.
    // A default of 2 with a minimum of 1 selects item 1.
    dropdown->setSelectedIndex ((int) ((long long) defaultValue - minimum), true);

    if (name == "Polyphony")
    {
        // The Polyphony font has a single size: the face scales it itself.
        dropdown->textButton.alternateFont = skin::fetchSkinImage (skin::polyphonyFont, false);
    }
    else if (name.startsWith ("Waveform "))
    {
        // Every wave-bank member after the built-in waveforms, so that a
        // member's item index is its wave id.
        dropdown->order.push_back (VarnelDropdown::separatorEntry);
        // setWaveform stores the item's index as the wave id, so the order of these lists and of
        // their members decides which wave a stored id means. If the parameter itself gives items
        // 0 to 6, the first member is item 7.
        for (const auto* members : processor.waveNames)
            for (const auto& path : *members)
            {
                dropdown->addItem (path);
                // The item just added is the last one, so its index is one less than the count:
                // the eighth item enters the order as 7. A list without an order of its own gets
                // no such entry.
                if (dropdown->useOrder)
                    dropdown->order.push_back (dropdown->items.size() - 1);
            }
    }

    dropdown->setBounds (attr::integer (e, "X"), attr::integer (e, "Y"), attr::integer (e, "Width"),
                         attr::integer (e, "Height"));
    parent.addAndMakeVisible (*dropdown);
    if (! attr::boolean (e, "Visible", true))
        dropdown->setVisible (false);
    dropdown->addListener (this);
    references.remember (*dropdown);
    addToGroup (attr::text (e, "Group"), dropdown.get());
    dropdowns.add (dropdown.release());
}

//==============================================================================
// Buttons

void VarnelAPE::readButton (const juce::XmlElement& e, juce::Component& parent)
{
    // The name decides everything about the button: its pictures, its role, its binding and its
    // starting state.
    const auto name = attr::text (e, "Name");
    const auto pictures = buttonPictures (name);
    const bool clickArea = isClickArea (name);

    // A button without a picture is a click area over the background only in
    // the roles that are one; a binding alone does not keep it.
    if (pictures.on == nullptr && ! clickArea)
    {
        reportUnassigned ("button", name);
        return;
    }

    auto button = std::make_unique<VarnelToggleButton> (
        name, skin::fetchSkinImage (pictures.on != nullptr ? *pictures.on : skin::Picture {}, hiRes),
        pictures.selection != nullptr ? skin::fetchSkinImage (*pictures.selection, hiRes) : juce::Image(),
        attr::text (e, "Tooltip"), hiRes);
    // Only buttons with a selection picture report being selected, and those are the ones
    // buttonSelected knows.
    if (pictures.selection != nullptr)
        button->addSelectedListener (this);

    // bindByName does not serve here, because "A Enabled 2" has to find the parameter of "A
    // Enabled". Both buttons then edit one parameter, while the attribute is still searched under
    // the button's own name.
    button->attributeIndex = tulvo::findAttributeIndex (name.toRawUTF8());
    // A second switch for the arpeggiator inside its own panel.
    button->parameterIndex = tulvo::findParameterIndex (name == "A Enabled 2" ? "A Enabled" : name.toRawUTF8());

    if (name == "Enable Limiter")
        button->meterImage = skin::fetchSkinImage (skin::limiterMeter, hiRes);
    // One button of each family starts out selected, as buttonSelected would leave it: the delay,
    // which has no panel, and the first filter, whose panel readPanel makes visible.
    if (name == "Enable Delay" || name == "Enable Filter")
    {
        button->selected = true;
        button->repaint();
    }

    // The starting state is the descriptor's default rather than the current value, and refresh
    // corrects it. The attribute is tested first, in the same order as in buttonClicked. Role
    // buttons have no descriptor and go by startsOn.
    bool on = false;
    if (isAttribute (button->attributeIndex))
        on = tulvo::attributeDescriptors[button->attributeIndex]->defaultValue != 0;
    else if (isParameter (button->parameterIndex))
        on = tulvo::parameterDescriptors[button->parameterIndex]->defaultValue != 0;
    else
        on = startsOn (name);
    button->setToggleState (on, juce::dontSendNotification);

    const int x = attr::integer (e, "X"), y = attr::integer (e, "Y");
    // A click area has no picture to take a size from, so the layout gives it. In the other branch
    // the picture cannot be null, because a button with neither has already been dropped.
    if (clickArea)
        button->setBounds (x, y, attr::integer (e, "Width"), attr::integer (e, "Height"));
    else
        button->setBounds (logicalBounds (*pictures.on, x, y));

    parent.addAndMakeVisible (*button);
    if (name == "Enable Filter" || name == "Enable Filter 2")
        button->toFront (false);  // above the filter panels
    // Attached after the toggle state is set, so that building the panel does not count as a
    // click.
    button->addListener (this);
    references.remember (*button);
    toggleButtons.add (button.release());
}

//==============================================================================
// Selectors

void VarnelAPE::readSelector (const juce::XmlElement& e, juce::Component& parent)
{
    const auto name = attr::text (e, "Name");
    auto selector = std::make_unique<VarnelSelector> (name, hiRes);

    // A host may restore a chunk on another thread meanwhile, which replaces
    // the names and the bank list under the program lock.
    if (name == "Bank")
    {
        {
            // The lock covers only the copying of the names and is released before the selection
            // is set. The order of the list matters, since selectorChanged hands the item's index
            // to loadBank.
            const juce::ScopedLock programEntry (processor.programLock);
            for (const auto& bank : processor.banks)
                selector->addItem (bank.getFileName());
        }
        selector->dropdown.setSelectedIndex (processor.currentBank, true);
        // Choosing an item in this list loads a whole bank through selectorChanged, so the wheel
        // is switched off for it.
        selector->dropdown.wheelEnabled = false;
    }
    else if (name == "Program")
    {
        // A host may rename a program or restore a bank on a thread of its
        // own while the editor opens.
        {
            const juce::ScopedLock programEntry (processor.programLock);
            for (int i = 0; i < (int) processor.programs.size(); ++i)
                selector->addItem (MenuText::numberedName (i, processor.programs[(std::size_t) i].name));
        }
        // Item i is program i, which is why the current program's number serves as the index.
        // Passing true keeps the change silent.
        selector->dropdown.setSelectedIndex (processor.getCurrentProgram(), true);
    }
    else if (name == "A Preset")
    {
        {
            // The same as for programs: the item's index is the preset's number, and
            // selectorChanged passes it to selectArpeggio as it is.
            const juce::ScopedLock programEntry (processor.programLock);
            for (int i = 0; i < (int) processor.arpeggios.size(); ++i)
                selector->addItem (MenuText::numberedName (i, processor.arpeggios[(std::size_t) i].name));
        }
        selector->dropdown.setSelectedIndex (processor.currentArpeggio, true);
    }

    // A selector of any other name is kept too, but stays empty; no reference is filled for it, so
    // selectorChanged ignores it.
    selector->setBounds (attr::integer (e, "X"), attr::integer (e, "Y"), attr::integer (e, "Width"),
                         attr::integer (e, "Height"));
    parent.addAndMakeVisible (*selector);
    selector->addListener (this);
    references.remember (*selector);
    selectors.add (selector.release());
}

//==============================================================================
// References by name

namespace
{
// Pairs a layout name with the References field it fills. One table serves both remember and find,
// so a new reference needs a field and a row here; without the row the field stays null.
template <typename Widget>
struct Reference
{
    const char* name;
    Widget* VarnelAPE::References::*member;
};

using R = VarnelAPE::References;

// The names must equal the layout's exactly, since a mismatch is not reported anywhere: the field
// stays null and whatever depends on it does nothing.
const Reference<VarnelKnob> knobReferences[] = {
    { "Cutoff", &R::cutoff }, { "Resonance", &R::resonance }, { "Drive", &R::drive }, { "Phase", &R::phase },
    { "VibFreq", &R::vibFreq }, { "F LFO Freq", &R::fLfoFreq }, { "M LFO Freq", &R::mLfoFreq },
    { "Filter EnvMod", &R::filterEnvMod }, { "F LFO Depth", &R::fLfoDepth }, { "VibDepth", &R::vibDepth },
    { "Level", &R::level }, { "W3 Level", &R::w3Level }, { "Unison Spread (cents)", &R::unisonSpread },
    { "A Steps", &R::aSteps }, { "Cutoff 2", &R::cutoff2 }, { "Resonance 2", &R::resonance2 },
    { "Drive 2", &R::drive2 },
};
const Reference<VarnelSlider> sliderReferences[] = { { "Unison Panning Spread", &R::unisonPanningSpread } };
// buttonClicked and buttonSelected recognise most roles by comparing against these pointers, so a
// missing row disables the button's branch even though the button is built and drawn.
const Reference<VarnelToggleButton> buttonReferences[] = {
    { "Modulation 1-4", &R::modulation14 }, { "Modulation 5-8", &R::modulation58 },
    { "Enable Limiter", &R::enableLimiter }, { "Edit", &R::edit }, { "A Edit", &R::aEdit },
    { "Unison Mode", &R::unisonMode }, { "A Switch 1", &R::aSwitch1 }, { "A Switch 2", &R::aSwitch2 },
    { "A Edit V", &R::aEditV }, { "A Edit 1", &R::aEdit1 }, { "A Edit 2", &R::aEdit2 },
    { "Enable Delay", &R::enableDelay }, { "Enable Chorus", &R::enableChorus },
    { "Enable Distortion", &R::enableDistortion }, { "Enable Filter", &R::enableFilter },
    { "Enable Filter 2", &R::enableFilter2 }, { "ShowTuning", &R::showTuning },
};
const Reference<VarnelDropdown> dropdownReferences[] = {
    { "Pitch Wheel Range Up", &R::pitchWheelRangeUp }, { "Pitch Wheel Range Down", &R::pitchWheelRangeDown },
    { "Polyphony", &R::polyphony },
};
const Reference<VarnelSelector> selectorReferences[] = {
    { "Program", &R::program }, { "Bank", &R::bank }, { "A Preset", &R::aPreset },
};

template <typename Widget, std::size_t n>
void rememberIn (R& references, const Reference<Widget> (&table)[n], Widget& widget)
{
    // If the layout holds two widgets of one name, the later one takes the reference. A widget
    // whose name is not in the table changes nothing.
    for (const auto& entry : table)
        if (widget.getName() == entry.name)
            references.*entry.member = &widget;
}

template <typename Widget, std::size_t n>
juce::Component* findIn (const R& references, const Reference<Widget> (&table)[n], const juce::String& name)
{
    // A null result has two meanings: the name has a row but the layout built no such widget, or
    // the table does not know the name.
    for (const auto& entry : table)
        if (name == entry.name)
            return references.*entry.member;
    return nullptr;
}
} // namespace

// The widget's type picks the table, so a slider named like a knob's row does not fill the knob's
// reference.
void VarnelAPE::References::remember (VarnelKnob& w) { rememberIn (*this, knobReferences, w); }
void VarnelAPE::References::remember (VarnelSlider& w) { rememberIn (*this, sliderReferences, w); }
void VarnelAPE::References::remember (VarnelToggleButton& w) { rememberIn (*this, buttonReferences, w); }
void VarnelAPE::References::remember (VarnelDropdown& w) { rememberIn (*this, dropdownReferences, w); }
void VarnelAPE::References::remember (VarnelSelector& w) { rememberIn (*this, selectorReferences, w); }

juce::Component* VarnelAPE::References::find (const juce::String& name) const
{
    // All five tables are searched before the loop starts, and the first widget found wins. No
    // name stands in two tables, so the order does not affect the result.
    for (auto* found : { findIn (*this, knobReferences, name), findIn (*this, sliderReferences, name),
                         findIn (*this, buttonReferences, name), findIn (*this, dropdownReferences, name),
                         findIn (*this, selectorReferences, name) })
        if (found != nullptr)
            return found;
    return nullptr;
}
