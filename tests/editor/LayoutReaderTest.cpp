/*
 * Checks how an XML layout document becomes the editor's widgets: merging of styles, matching of
 * names, binding to parameters and attributes, geometry, nesting and stacking. Most tests pass a
 * small document to build(), which rebuilds an already opened editor and keeps what the build
 * printed, and then look the widgets up by name. Values meant to show in the widgets are set in
 * the processor before the build, since it is the build that copies them. The last tests open the
 * editor with the document it ships with and compare counts, values, references and order, also
 * after a rebuild at another size.
 */
#include "editor/support/EditorFixture.h"

#include "LayoutAttributes.h"
#include "parameters/ParameterTables.h"
#include "skin/SkinImages.h"
#include "text/AttributeValueText.h"

#include <map>

namespace
{

// An editor whose widgets come from a small document written in the test.
class LayoutReader : public EditorFixture
{
protected:
    // Replaces the editor's widgets by those of the document and keeps the text printed meanwhile
    // in output. Widget pointers from an earlier call must not be used afterwards.
    VarnelAPE& build (const juce::String& document)
    {
        // The editor is opened at the first call and not in SetUp, so a test can still change
        // settings or restart the processor first. Opening it builds the shipped document, which
        // prints a line of its own, so this has to happen before the capture starts.
        if (editor == nullptr)
            editor = openEditor();
        const auto root = juce::parseXML (document);
        // An expectation and not an assertion, because a fatal assertion can only return from a
        // void function. The test below keeps a malformed document from being dereferenced.
        EXPECT_NE (root, nullptr) << document;
        if (root != nullptr)
        {
            testing::internal::CaptureStdout();
            editor->buildLayout (*root);
            output = testing::internal::GetCapturedStdout();
        }
        return *editor;
    }

    // Returns the first widget with exactly this name, or null. The array keeps ownership.
    template <typename Widget>
    static Widget* named (const juce::OwnedArray<Widget>& widgets, const juce::String& name)
    {
        for (auto* widget : widgets)
            if (widget->getName() == name)
                return widget;
        return nullptr;
    }

    // These lookups read the arrays of the open editor, so build() or openEditor() has to come
    // first.
    VarnelKnob* knob (const juce::String& name) { return named (editor->getKnobs(), name); }
    VarnelSlider* slider (const juce::String& name) { return named (editor->getSliders(), name); }
    VarnelDropdown* dropdown (const juce::String& name) { return named (editor->getDropdowns(), name); }
    VarnelToggleButton* button (const juce::String& name) { return named (editor->getToggleButtons(), name); }
    VarnelSelector* selector (const juce::String& name) { return named (editor->getSelectors(), name); }

    // The name must be in the table, because the index found is used directly to read the array.
    static const tulvo::ParameterDescriptor& parameter (const char* name)
    {
        return *tulvo::parameterDescriptors[tulvo::findParameterIndex (name)];
    }
    static const tulvo::AttributeDescriptor& attribute (const char* name)
    {
        return *tulvo::attributeDescriptors[tulvo::findAttributeIndex (name)];
    }

    std::unique_ptr<VarnelAPE> editor;
    // What the latest build printed. Elements that bind to nothing are reported there, so an empty
    // text means that nothing was reported.
    std::string output;
};

//==============================================================================
// Styles

struct StyleCase
{
    // Printed when a row fails, since the rows share one test body.
    const char* what;
    const char* document;
    const char* tooltip;  // of the knob "Cutoff"
};

class StyleMerging : public LayoutReader, public testing::WithParamInterface<StyleCase> {};

// The tooltip of a single knob stands for any attribute here. Each row gives competing values in
// several places, and the text that ends up on the knob tells which place won.
TEST_P (StyleMerging, FillsOnlyMissingAttributesOwnThenByTagThenByStyleAttribute)
{
    build (GetParam().document);
    auto* cutoff = knob ("Cutoff");
    ASSERT_NE (cutoff, nullptr) << GetParam().what;
    EXPECT_EQ (cutoff->getTooltip(), GetParam().tooltip) << GetParam().what;
}

// An attribute is taken from the element itself, then from the style named after its tag, then
// from the style its Style attribute names. In the third row the named style is written first, yet
// the result is "tag", so the order of the styles in the document does not decide. A style has to
// be read before the element that uses it. Attribute names ignore case, but style names do not, so
// 'knob' does not serve a Knob element and Style='s' does not find 'S'.
INSTANTIATE_TEST_SUITE_P (Cases, StyleMerging, testing::Values (
    StyleCase { "own attribute first",
                "<GUI><Style Name='Knob' Tooltip='tag'/><Style Name='S' Tooltip='named'/>"
                "<Knob Name='Cutoff' Style='S' Tooltip='own'/></GUI>", "own" },
    StyleCase { "own attribute in another case",
                "<GUI><Style Name='Knob' tooltip='tag'/><Knob Name='Cutoff' TOOLTIP='own'/></GUI>", "own" },
    StyleCase { "the tag's style before the named one",
                "<GUI><Style Name='S' Tooltip='named'/><Style Name='Knob' Tooltip='tag'/>"
                "<Knob Name='Cutoff' Style='S'/></GUI>", "tag" },
    StyleCase { "the named style fills what the tag's leaves",
                "<GUI><Style Name='Knob' KnobWidth='42'/><Style Name='S' Tooltip='named'/>"
                "<Knob Name='Cutoff' Style='S'/></GUI>", "named" },
    StyleCase { "a later style does not reach back",
                "<GUI><Knob Name='Cutoff' Style='S'/><Style Name='S' Tooltip='named'/>"
                "<Style Name='Knob' Tooltip='tag'/></GUI>", "" },
    StyleCase { "the tag's style matches the tag exactly",
                "<GUI><Style Name='knob' Tooltip='tag'/><Knob Name='Cutoff'/></GUI>", "" },
    StyleCase { "the Style value matches exactly",
                "<GUI><Style Name='S' Tooltip='named'/><Knob Name='Cutoff' Style='s'/></GUI>", "" },
    StyleCase { "a style of the same name replaces the first entirely",
                "<GUI><Style Name='S' Tooltip='first'/><Style Name='S' KnobWidth='1'/>"
                "<Knob Name='Cutoff' Style='S'/></GUI>", "" },
    StyleCase { "a repeated key in a style: the last value",
                "<GUI><Style Name='S' Tooltip='first' TOOLTIP='second'/><Knob Name='Cutoff' Style='S'/></GUI>",
                "second" },
    StyleCase { "a style without a name is skipped",
                "<GUI><Style Name='' Tooltip='x'/><Style Tooltip='y'/><Knob Name='Cutoff' Style=''/></GUI>", "" },
    StyleCase { "a style inside a panel serves the rest of the document",
                "<GUI><Panel Name='filter1' Width='10' Height='10'><Style Name='S' Tooltip='panel'/></Panel>"
                "<Knob Name='Cutoff' Style='S'/></GUI>", "panel" }));

// The Name attribute identifies the style and is not kept among its pairs, while a key that only
// begins with it, such as Name2, is.
TEST_F (LayoutReader, KeepsStylesWithoutTheirNameAndClearsThemAtTheNextBuild)
{
    auto& built = build ("<GUI><Style Name='ModSlider' Width='83' Bipolar='True' Name2='x'/></GUI>");
    ASSERT_EQ (built.getStyles().count ("ModSlider"), 1u);
    // A reference into the editor's style table. It is used only before the next build, which
    // empties that table.
    const auto& pairs = built.getStyles().at ("ModSlider");
    EXPECT_EQ (pairs.getAllKeys(), juce::StringArray ({ "Width", "Bipolar", "Name2" }));
    EXPECT_EQ (pairs["width"], "83");  // keys without regard to case

    build ("<GUI/>");
    EXPECT_TRUE (built.getStyles().empty());
}

//==============================================================================
// Names and attributes

TEST_F (LayoutReader, TagsAndAttributeNamesInAnyCaseNamesExactly)
{
    // The second knob differs from the first only in the case of its name. It is dropped, which
    // shows that names are matched exactly although tags and attribute names are not.
    build ("<GUI><kNoB nAmE='Cutoff' x='61' Y='51' TOoltip='t' BIPOLAR='yes'/>"
           "<KNOB Name='cutoff' X='1' Y='1'/>"
           "<SLIDER NAME='Portamento' x='5' y='6' WIDTH='83' handleheight='19'/></GUI>");

    ASSERT_EQ (editor->getKnobs().size(), 1);
    auto* cutoff = editor->getKnobs()[0];
    EXPECT_EQ (cutoff->getName(), "Cutoff");
    // A knob is placed 8 to the left of its X and has a fixed size: X 61 gives a left edge of 53,
    // with 58 by 62.
    EXPECT_EQ (cutoff->getBounds(), juce::Rectangle<int> (53, 51, 58, 62));
    EXPECT_EQ (cutoff->getTooltip(), "t");
    EXPECT_TRUE (cutoff->bipolar);
    EXPECT_EQ (cutoff->parameterIndex, tulvo::findParameterIndex ("Cutoff"));

    ASSERT_NE (slider ("Portamento"), nullptr);
    // No Height is given, so the slider takes its height from the handle, 19.
    EXPECT_EQ (slider ("Portamento")->getBounds(), juce::Rectangle<int> (5, 6, 83, 19));

    EXPECT_EQ (output, "Unassigned knob: cutoff\n");
}

// An element and the exact text its build should print, which is empty for elements that are
// skipped silently.
struct UnassignedCase
{
    const char* element;
    const char* output;
};

class Unassigned : public LayoutReader, public testing::WithParamInterface<UnassignedCase> {};

TEST_P (Unassigned, ElementsThatBindToNothingAreReportedAndDropped)
{
    build (juce::String ("<GUI>") + GetParam().element + "</GUI>");
    EXPECT_EQ (output, GetParam().output);
    EXPECT_TRUE (editor->getKnobs().isEmpty());
    EXPECT_TRUE (editor->getSliders().isEmpty());
    EXPECT_TRUE (editor->getDropdowns().isEmpty());
    EXPECT_TRUE (editor->getToggleButtons().isEmpty());
    // Nothing dropped is left on the content or among the references.
    EXPECT_EQ (editor->getContent().getNumChildComponents(), 2);  // the two labels come after
    // Several rows put a valid "Level" knob inside an element that is dropped, so finding a
    // reference to it would mean that the children had been built after all.
    EXPECT_EQ (editor->getReferences().find ("Level"), nullptr);
}

// The names miss by little: "Levels" has one letter too many, "Tuning c" the wrong case and
// "Waveform" no number. "Pitch Bend" is accepted as a Wheel but not as a Knob. A dropped knob
// prints one line for itself and none for the knob inside it.
INSTANTIATE_TEST_SUITE_P (Kinds, Unassigned, testing::Values (
    UnassignedCase { "<Knob Name='Levels'/>", "Unassigned knob: Levels\n" },
    UnassignedCase { "<Knob Name='Pitch Bend'/>", "Unassigned knob: Pitch Bend\n" },
    UnassignedCase { "<Knob/>", "Unassigned knob: \n" },
    UnassignedCase { "<Slider Name='Tuning c'/>", "Unassigned slider: Tuning c\n" },
    UnassignedCase { "<Dropdown Name='Waveform'/>", "Unassigned dropdown: Waveform\n" },
    // Bound, but with no picture and no click-area role: a binding does not keep it.
    UnassignedCase { "<Button Name='Polyphony' Width='10' Height='10'/>", "Unassigned button: Polyphony\n" },
    UnassignedCase { "<Button Name='LockTuning' X='380' Y='666'/>", "Unassigned button: LockTuning\n" },
    UnassignedCase { "<Knob Name='Unknown'><Knob Name='Level'/></Knob>", "Unassigned knob: Unknown\n" },
    // Unknown tags, panels and patches are skipped with their children, silently.
    UnassignedCase { "<Group><Knob Name='Level'/></Group>", "" },
    UnassignedCase { "<Panel Name='Filter1'><Knob Name='Level'/></Panel>", "" },
    UnassignedCase { "<Patch Name='super7'/>", "" }));

// A panel named inside itself is skipped with its children, so no component
// becomes its own ancestor.
TEST_F (LayoutReader, APanelInsideItselfIsSkipped)
{
    // filter2 is built inside filter1. The inner filter1 would contain its own parent and the
    // inner filter2 itself, so both are skipped together with Drive and Phase.
    build ("<GUI><Panel Name='filter1' Width='10' Height='10'><Knob Name='Level'/>"
           "<Panel Name='filter2' Width='10' Height='10'><Knob Name='Cutoff'/>"
           "<Panel Name='filter1'><Knob Name='Drive'/></Panel>"
           "<Panel Name='filter2'><Knob Name='Phase'/></Panel></Panel></Panel></GUI>");

    const juce::Component* filter1 = nullptr;
    const juce::Component* filter2 = nullptr;
    // Both panels are looked up among the patches and panels by their exact names. The assertions
    // below keep a missing one from being dereferenced.
    for (const auto* c : editor->getPatchesAndPanels())
    {
        if (c->getName() == "filter1") filter1 = c;
        if (c->getName() == "filter2") filter2 = c;
    }
    ASSERT_NE (filter1, nullptr);
    ASSERT_NE (filter2, nullptr);
    EXPECT_EQ (filter1->getParentComponent(), &editor->getContent());
    EXPECT_EQ (filter2->getParentComponent(), filter1);
    EXPECT_EQ (knob ("Level")->getParentComponent(), filter1);
    EXPECT_EQ (knob ("Cutoff")->getParentComponent(), filter2);
    EXPECT_EQ (knob ("Drive"), nullptr);
    EXPECT_EQ (knob ("Phase"), nullptr);
    EXPECT_EQ (editor->getTopLevelComponent(), editor.get());
}

TEST (LayoutAttributes, ReadIntegersAsJuceDoesButNeverBeyondTheLimit)
{
    const int limit = LayoutAttributes::limit;
    // Leading spaces and a sign are accepted, and reading stops at the first character that is not
    // a digit: " -7x" gives -7 and "4.9" gives 4. Text without digits gives 0. Values too large
    // are held at the limit with their sign, so 2147483648, one more than a 32-bit int can hold,
    // does not wrap to a negative number.
    const std::pair<const char*, int> cases[] = {
        { "12", 12 }, { " -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "4.9", 4 },
        { "99999999999999999999", limit }, { "-99999999999999999999", -limit }, { "2147483648", limit },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (LayoutAttributes::parseInteger (text), expected) << text;
}

TEST (LayoutAttributes, ReadBooleansByTheirFirstCharacter)
{
    // After leading spaces only the first character counts, and 1, t and y mean true in either
    // case. "on" is therefore false, and so is "-1", whose first character is the sign.
    const std::pair<const char*, bool> cases[] = {
        { "True", true }, { " yes", true }, { "1", true }, { "t", true }, { "Y", true },
        { "False", false }, { "0", false }, { "", false }, { "on", false }, { "-1", false },
    };
    for (const auto& [text, expected] : cases)
    {
        juce::XmlElement e ("Slider");
        e.setAttribute ("visible", text);
        // The default passed in is the opposite of the expected result, so a reader that fell back
        // on it would fail. The attribute is written in lower case and asked for with a capital,
        // which tests the lookup as well.
        EXPECT_EQ (LayoutAttributes::boolean (e, "Visible", ! expected), expected) << text;
    }
    // Only a missing attribute gives the default. An empty one, as in the table above, is false.
    juce::XmlElement none ("Slider");
    EXPECT_TRUE (LayoutAttributes::boolean (none, "Visible", true));
}

// Positions far outside the int range leave the arithmetic on them defined.
TEST_F (LayoutReader, PositionsBeyondTheIntRangeAreKeptInBounds)
{
    build ("<GUI><Knob Name='Level' X='-99999999999' Y='99999999999'/></GUI>");
    ASSERT_NE (knob ("Level"), nullptr);
    // X is held at the limit first and then moved left by the knob's usual 8, so the limit has to
    // lie far enough inside the int range for that step. Y has no such offset.
    EXPECT_EQ (knob ("Level")->getX(), -LayoutAttributes::limit - 8);
    EXPECT_EQ (knob ("Level")->getY(), LayoutAttributes::limit);
}

//==============================================================================
// Every kind of widget, bound and filled from the processor

TEST_F (LayoutReader, KnobsTakeRangeValueAndTextFromTheirParameterOrAttribute)
{
    // Both values are set before the build, because the knobs are filled from the processor while
    // they are created.
    processor->setParameterInt (tulvo::findParameterIndex ("Cutoff"), 77);
    processor->setAttribute (tulvo::findAttributeIndex ("Unison Spread (cents)"), 13);
    build ("<GUI><Knob Name='Cutoff'/><Knob Name='Unison Spread (cents)'/>"
           "<Wheel Name='Pitch Bend' X='174' Y='584' Width='20' Height='74'/>"
           "<Wheel Name='Modulation' X='117' Y='584' Width='20' Height='74'/>"
           "<Wheel Name='Mystery' Width='20' Height='74'/></GUI>");

    auto* cutoff = knob ("Cutoff");
    ASSERT_NE (cutoff, nullptr);
    const auto& c = parameter ("Cutoff");
    EXPECT_EQ (cutoff->getMinimum(), c.minValue);
    EXPECT_EQ (cutoff->getMaximum(), c.maxValue);
    EXPECT_EQ (cutoff->getInterval(), 1.0);
    EXPECT_EQ (cutoff->getValue(), 77.0);
    EXPECT_EQ (cutoff->valueText, processor->getParameterText (tulvo::findParameterIndex ("Cutoff")));
    EXPECT_TRUE (cutoff->valueText.isNotEmpty());
    // A widget is bound to a parameter or to an attribute, and the index of the other kind stays
    // -1. The next knob shows the reverse.
    EXPECT_EQ (cutoff->attributeIndex, -1);

    auto* spread = knob ("Unison Spread (cents)");
    ASSERT_NE (spread, nullptr);
    const auto& s = attribute ("Unison Spread (cents)");
    EXPECT_EQ (spread->parameterIndex, -1);
    EXPECT_EQ (spread->attributeIndex, tulvo::findAttributeIndex ("Unison Spread (cents)"));
    EXPECT_EQ (spread->getMinimum(), s.minValue);
    EXPECT_EQ (spread->getMaximum(), s.maxValue);
    EXPECT_EQ (spread->getValue(), 13.0);
    // Knobs on an attribute get no value text, unlike knobs on a parameter.
    EXPECT_TRUE (spread->valueText.isEmpty());

    auto* bend = knob ("Pitch Bend");
    ASSERT_NE (bend, nullptr);
    EXPECT_TRUE (bend->isWheel);
    EXPECT_TRUE (bend->springBack);
    // The bend wheel covers a signed 14-bit range around its centre 0 and springs back, while the
    // modulation wheel runs up to 127 and stays where it is left.
    EXPECT_EQ (bend->getMinimum(), -8192.0);
    EXPECT_EQ (bend->getMaximum(), 8191.0);
    EXPECT_EQ (bend->getValue(), 0.0);
    // A wheel keeps the position and size of the document. The shift by 8 and the fixed size apply
    // to ordinary knobs.
    EXPECT_EQ (bend->getBounds(), juce::Rectangle<int> (174, 584, 20, 74));

    auto* modulation = knob ("Modulation");
    ASSERT_NE (modulation, nullptr);
    EXPECT_FALSE (modulation->springBack);
    EXPECT_EQ (modulation->getMaximum(), 127.0);
    EXPECT_EQ (modulation->getValue(), 0.0);

    // A wheel is kept whatever its name.
    EXPECT_NE (knob ("Mystery"), nullptr);
    // Neither the wheels nor the two bound knobs are reported, not even the wheel with an unknown
    // name.
    EXPECT_EQ (output, "");

    for (auto* k : editor->getKnobs())
        EXPECT_EQ (k->getParentComponent(), &editor->getContent()) << k->getName();
}

TEST_F (LayoutReader, SlidersTakeRangeValueLabelHandleAndVisibility)
{
    const int portamento = tulvo::findParameterIndex ("Portamento");
    const int leakage = tulvo::findAttributeIndex ("Oscillator Leakage");
    processor->setParameterInt (portamento, 40);
    processor->setAttribute (leakage, 3);
    // The handle comes from the style of the tag, so it reaches both sliders without being
    // repeated in their elements.
    build ("<GUI><Style Name='Slider' HandleX='2' HandleY='1' HandleWidth='8' HandleHeight='19'/>"
           "<Slider Name='Portamento' X='388' Y='612' Width='83' Label='True'/>"
           "<Slider Name='Oscillator Leakage' X='166' Y='156' Width='83' Visible='False' Group='G'/></GUI>");

    auto* p = slider ("Portamento");
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->parameterIndex, portamento);
    EXPECT_EQ (p->getMinimum(), parameter ("Portamento").minValue);
    EXPECT_EQ (p->getMaximum(), parameter ("Portamento").maxValue);
    EXPECT_EQ (p->getValue(), 40.0);
    // The label text comes from the parameter, while the Label attribute only decides whether it
    // is shown.
    EXPECT_EQ (p->labelText, processor->getParameterText (portamento));
    EXPECT_TRUE (p->showLabel);
    EXPECT_EQ (p->handleX, 2);
    EXPECT_EQ (p->handleY, 1);
    EXPECT_EQ (p->handleWidth, 8);
    EXPECT_EQ (p->handleHeight, 19);
    // The height 19 is the handle's, as the element gives none.
    EXPECT_EQ (p->getBounds(), juce::Rectangle<int> (388, 612, 83, 19));
    EXPECT_TRUE (p->isVisible());
    EXPECT_FALSE (p->isVertical());

    auto* l = slider ("Oscillator Leakage");
    ASSERT_NE (l, nullptr);
    EXPECT_EQ (l->attributeIndex, leakage);
    EXPECT_EQ (l->getValue(), 3.0);
    EXPECT_EQ (l->labelText, getAttributeValueText (leakage, 3));
    // A hidden slider is still built, bound and filled, and still joins its group, so that it is
    // ready when the group is shown.
    EXPECT_FALSE (l->isVisible());
    ASSERT_EQ (editor->getGroups().count ("G"), 1u);
    // The group holds pointers to widgets that the editor's arrays own.
    EXPECT_EQ (editor->getGroups().at ("G"), juce::Array<juce::Component*> ({ l }));
}

// A slider element together with the bounds and the direction expected once the styles have been
// merged in.
struct SliderShape
{
    const char* element;
    juce::Rectangle<int> bounds;
    bool vertical;
};

class SliderGeometry : public LayoutReader, public testing::WithParamInterface<SliderShape> {};

TEST_P (SliderGeometry, FollowsItsStyle)
{
    // The first style applies to every slider by its tag. The second applies only where a Style
    // attribute names it, and it is the one that asks for a vertical slider.
    build (juce::String ("<GUI><Style Name='Slider' HandleX='2' HandleY='1' HandleWidth='8' HandleHeight='19'/>"
                         "<Style Name='TunSlider' HandleX='2' HandleY='1' HandleWidth='8' HandleHeight='19' "
                         "Height='51' Vertical='True' Label='True' Bipolar='True'/>")
           + GetParam().element + "</GUI>");
    ASSERT_EQ (editor->getSliders().size(), 1);
    auto* s = editor->getSliders()[0];
    EXPECT_EQ (s->getBounds(), GetParam().bounds);
    EXPECT_EQ (s->isVertical(), GetParam().vertical);
}

// A horizontal slider takes its width from Width and its height from the handle, giving 83 by 19.
// A vertical one takes its width from the handle and its height from Height, giving 8 by 51. In
// the fourth row 'true' overrides the style's 'True', so the slider turns horizontal and the
// style's Height of 51 is ignored. In the last row a leading space is enough to spoil the word,
// and without a Width the slider is 0 wide.
INSTANTIATE_TEST_SUITE_P (Styles, SliderGeometry, testing::Values (
    SliderShape { "<Slider Name='Oscillator Drift' X='166' Y='178' Width='83'/>", { 166, 178, 83, 19 }, false },
    SliderShape { "<Slider Name='Tuning C' Style='TunSlider' X='14' Y='18'/>", { 14, 18, 8, 51 }, true },
    SliderShape { "<Slider Name='Global Finetune' Style='TunSlider' X='314' Y='18'/>", { 314, 18, 8, 51 }, true },
    // Only the exact word makes it vertical.
    SliderShape { "<Slider Name='Tuning C' Style='TunSlider' X='14' Y='18' Vertical='true' Width='20'/>",
                  { 14, 18, 20, 19 }, false },
    SliderShape { "<Slider Name='Tuning C' X='1' Y='2' Height='51' Vertical=' True'/>", { 1, 2, 0, 19 }, false }));

TEST_F (LayoutReader, DropdownsListEveryValueTextAndSelectTheDefault)
{
    build ("<GUI><Dropdown Name='Filter Type' X='116' Y='34' Width='52' Height='13' Order='7 0 8 | 1'/>"
           "<Dropdown Name='Polyphony' Width='36' Height='13'/>"
           "<Dropdown Name='Transpose' Grouping='12' GroupingOffset='8' Width='36' Height='13' ToolTip='t'/></GUI>");

    const int filterType = tulvo::findParameterIndex ("Filter Type");
    auto* f = dropdown ("Filter Type");
    ASSERT_NE (f, nullptr);
    const auto& d = parameter ("Filter Type");
    EXPECT_EQ (f->parameterIndex, filterType);
    EXPECT_EQ (f->attributeIndex, -1);
    // One item for each value from the minimum to the maximum, both included.
    ASSERT_EQ (f->items.size(), d.maxValue - d.minValue + 1);
    // Value v sits at index v - minValue, and the texts are put in upper case.
    for (int v = d.minValue; v <= d.maxValue; ++v)
        EXPECT_EQ (f->items[v - d.minValue], processor->getParameterValueText (filterType, v).toUpperCase());
    // The selection made here is the default of the parameter, again counted from its minimum.
    EXPECT_EQ (f->selectedIndex, d.defaultValue - d.minValue);
    // The bar in the Order text becomes a separator entry. Order only arranges the menu: it names
    // four items here, while the list itself keeps all of them.
    EXPECT_EQ (f->order, (std::vector<int> { 7, 0, 8, VarnelDropdown::separatorEntry, 1 }));
    EXPECT_EQ (f->getBounds(), juce::Rectangle<int> (116, 34, 52, 13));

    const int polyphonyIndex = tulvo::findAttributeIndex ("Polyphony");
    auto* p = dropdown ("Polyphony");
    ASSERT_NE (p, nullptr);
    const auto& a = attribute ("Polyphony");
    EXPECT_EQ (p->attributeIndex, polyphonyIndex);
    ASSERT_EQ (p->items.size(), a.maxValue - a.minValue + 1);
    EXPECT_EQ (p->items[0], getAttributeValueText (polyphonyIndex, a.minValue).toUpperCase());
    EXPECT_EQ (p->selectedIndex, a.defaultValue - a.minValue);
    EXPECT_EQ (p->getText(), p->items[p->selectedIndex]);
    // Its own font, the standard picture whatever the scale.
    EXPECT_TRUE (p->textButton.alternateFont.isValid());
    EXPECT_EQ (p->textButton.alternateFont.getWidth(), 570);

    auto* t = dropdown ("Transpose");
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->grouping, 12);
    EXPECT_EQ (t->groupingOffset, 8);
    EXPECT_EQ (t->textButton.getTooltip(), "t");
    // Grouping is stored as a number and adds no entries to the order, so the two sizes match.
    EXPECT_EQ ((int) t->order.size(), t->items.size());  // natural order without an Order text
}

TEST_F (LayoutReader, WaveformListsEndWithEveryWaveBankMember)
{
    // Each bank is a folder of member files. They are written before the restart so that the new
    // processor finds them, and no editor is open yet that the restart could disturb.
    const auto waves = home.dataFolder().getChildFile ("Waves");
    for (const auto& [bank, members] : { std::pair<const char*, juce::StringArray> { "A.mvk", { "k1.wav", "k2.wav", "k3.wav" } },
                                         std::pair<const char*, juce::StringArray> { "B.mvk", { "p1.wav", "s.sf2" } } })
        for (const auto& member : members)
        {
            const auto file = waves.getChildFile (bank).getChildFile (member);
            ASSERT_TRUE (file.create());
        }
    restartProcessor();

    build ("<GUI><Dropdown Name='Waveform 1' Order='0 1 2 3 4 5'/><Dropdown Name='Waveform 2'/></GUI>");
    auto* w = dropdown ("Waveform 1");
    ASSERT_NE (w, nullptr);
    // Seven items of the list's own, 0 to 6, and then the five members of the two banks.
    ASSERT_EQ (w->items.size(), 12);
    EXPECT_EQ (juce::StringArray (w->items.begin() + 7, 5),
               juce::StringArray ({ "A.MVK/K1.WAV", "A.MVK/K2.WAV", "A.MVK/K3.WAV", "B.MVK/P1.WAV", "B.MVK/S.SF2" }));
    // Each member's item is its wave id; the list's own item 6 is left out.
    for (int i = 7; i < 12; ++i)
        EXPECT_EQ (processor->waveIdToPath[i].toUpperCase(), w->items[i]);
    // The Order text names items 0 to 5. The members follow after a separator, although the text
    // does not mention them.
    EXPECT_EQ (w->order, (std::vector<int> { 0, 1, 2, 3, 4, 5, VarnelDropdown::separatorEntry, 7, 8, 9, 10, 11 }));

    // Without an Order text the members join the natural order once.
    auto* natural = dropdown ("Waveform 2");
    ASSERT_NE (natural, nullptr);
    // Items 0 to 6, one separator and then 7 to 11. Without care the members could appear twice,
    // once as ordinary items and once in their own section.
    EXPECT_EQ (natural->order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, VarnelDropdown::separatorEntry,
                                                   7, 8, 9, 10, 11 }));
}

TEST_F (LayoutReader, SelectorsListBanksProgramsAndArpeggios)
{
    // The names are changed before the build, because the selectors copy their items while they
    // are created.
    processor->programs[0].name = "First";
    processor->programs[127].name = "Last";
    processor->arpeggios[5].name = "Arp";
    build ("<GUI><Selector Name='Program' X='380' Y='219' Width='210' Height='13'/>"
           "<Selector Name='Bank' Width='210' Height='13'/><Selector Name='A Preset'/>"
           "<Selector Name='Other'/></GUI>");

    auto* program = selector ("Program");
    ASSERT_NE (program, nullptr);
    ASSERT_EQ (program->dropdown.items.size(), 128);
    // The number is the index plus one, written with three digits, so program 127 is listed as
    // 128.
    EXPECT_EQ (program->dropdown.items[0], "001. First");
    EXPECT_EQ (program->dropdown.items[127], "128. Last");
    EXPECT_EQ (program->dropdown.selectedIndex, processor->getCurrentProgram());
    EXPECT_EQ (program->getText(), "001. First");
    EXPECT_TRUE (program->dropdown.wheelEnabled);
    EXPECT_EQ (program->getBounds(), juce::Rectangle<int> (380, 219, 210, 13));

    // No banks in a fresh home: nothing to list or select, and no wheel.
    auto* bank = selector ("Bank");
    ASSERT_NE (bank, nullptr);
    ASSERT_TRUE (processor->banks.isEmpty());
    EXPECT_TRUE (bank->dropdown.items.isEmpty());
    EXPECT_EQ (bank->dropdown.selectedIndex, -1);
    // The wheel is enabled only for the selectors that have something to step through. With no
    // banks found, this one has nothing.
    EXPECT_FALSE (bank->dropdown.wheelEnabled);

    auto* arpeggio = selector ("A Preset");
    ASSERT_NE (arpeggio, nullptr);
    EXPECT_EQ (arpeggio->dropdown.items[5], "006. Arp");
    EXPECT_TRUE (arpeggio->dropdown.wheelEnabled);

    // Never reported; an unknown name has no items.
    ASSERT_NE (selector ("Other"), nullptr);
    // A selector with an unknown name is kept but empty, unlike a knob or a slider, which would be
    // dropped and reported.
    EXPECT_TRUE (selector ("Other")->dropdown.items.isEmpty());
    EXPECT_EQ (output, "");
}

TEST_F (LayoutReader, TheBankSelectorListsBankFileNamesAndSelectsTheCurrentBank)
{
    const auto banks = home.dataFolder().getChildFile ("Banks");
    // "Second" is created first but has to be listed second, so the expected order is that of the
    // names.
    ASSERT_TRUE (banks.getChildFile ("Second").createDirectory());
    ASSERT_TRUE (banks.getChildFile ("First").createDirectory());
    restartProcessor();
    ASSERT_EQ (processor->banks.size(), 2);
    // Loaded before the build, so that the selection shows the processor's current bank and not
    // simply the first item.
    processor->loadBank (1);

    build ("<GUI><Selector Name='Bank'/></GUI>");
    auto* bank = selector ("Bank");
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->dropdown.items, juce::StringArray ({ "First", "Second" }));
    EXPECT_EQ (bank->dropdown.selectedIndex, 1);
    EXPECT_EQ (bank->getText(), "Second");
}

TEST_F (LayoutReader, StepEditorMirrorsTheArpeggiatorLanes)
{
    const int velocity = tulvo::findParameterIndex ("A V00");
    const int modulation1 = tulvo::findParameterIndex ("A M1 00");
    const int modulation2 = tulvo::findParameterIndex ("A M2 00");
    const int glide = tulvo::findParameterIndex ("A Glide 00");
    // Each lane gets its own pattern, so a lane read from the wrong place would show. Step 4, for
    // example, holds 5, 96, 12 and no glide.
    for (int i = 0; i < 32; ++i)
    {
        processor->setParameterInt (velocity + i, i + 1);
        processor->setParameterInt (modulation1 + i, 100 - i);
        processor->setParameterInt (modulation2 + i, (i * 3) % 128);
        processor->setParameterInt (glide + i, i % 2);
    }
    build ("<GUI><Panel Name='arpeggiator'><ArpeggiatorSteps Name='A Bars' X='375' Y='48' Width='608' "
           "Height='156'/></Panel></GUI>");

    auto* steps = editor->getArpSteps();
    ASSERT_NE (steps, nullptr);
    for (int i = 0; i < 32; ++i)
    {
        const auto s = (std::size_t) i;
        EXPECT_EQ (steps->rows[0][s], processor->getParameterInt (velocity + i)) << i;
        EXPECT_EQ (steps->rows[1][s], processor->getParameterInt (modulation1 + i)) << i;
        EXPECT_EQ (steps->rows[2][s], processor->getParameterInt (modulation2 + i)) << i;
        // The glide lane is held as flags, so the parameter's value is reduced to zero or not
        // zero.
        EXPECT_EQ (steps->glide[s], processor->getParameterInt (glide + i) != 0) << i;
    }
    // Step 31 was given 31 + 1. The fixed number proves that the values arrived at all, since the
    // loop only compares the two sides with each other.
    EXPECT_EQ (steps->rows[0][31], 32);
    EXPECT_EQ (steps->getBounds(), juce::Rectangle<int> (375, 48, 608, 156));
    EXPECT_EQ (steps->getParentComponent()->getName(), "arpeggiator");
}

//==============================================================================
// Buttons

struct ButtonCase
{
    const char* name;
    const char* parameter;  // the binding expected, null for none
    const char* attribute;
    bool on, selected, hasSelection, hasMeter;
    int width, height;      // logical size
};

// Every button is tested at both sizes, so the 15 rows give 30 tests.
class Buttons : public LayoutReader, public testing::WithParamInterface<std::tuple<ButtonCase, int>> {};

// The size of an on-image button is its standard picture's at every scale.
TEST_P (Buttons, BindPictureStateAndLogicalSize)
{
    const auto& [c, percent] = GetParam();
    // The size is read when the editor opens, which happens inside build(), so it has to be stored
    // first.
    settings().setValue ("GUISize", percent);
    // Width and Height are deliberately small. A button with a picture has to ignore them, and
    // only a click area may end up as 5 by 6.
    build (juce::String ("<GUI><Button Name='") + c.name + "' X='10' Y='20' Width='5' Height='6'/></GUI>");

    auto* b = button (c.name);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->parameterIndex, c.parameter != nullptr ? tulvo::findParameterIndex (c.parameter) : -1);
    EXPECT_EQ (b->attributeIndex, c.attribute != nullptr ? tulvo::findAttributeIndex (c.attribute) : -1);
    EXPECT_EQ (b->getToggleState(), c.on);
    EXPECT_EQ (b->selected, c.selected);
    EXPECT_EQ (b->selectionImage.isValid(), c.hasSelection);
    EXPECT_EQ (b->meterImage.isValid(), c.hasMeter);
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (10, 20, c.width, c.height));
    EXPECT_TRUE (b->getClickingTogglesState());
    // Click areas have no picture. For the others the picture grows while the bounds stay logical:
    // at 200 per cent a button 37 wide has an image 74 wide.
    if (b->onImage.isValid())
        EXPECT_EQ (b->onImage.getWidth(), c.width * percent / 100);
    EXPECT_EQ (b->hiRes, percent > 100);
}

// Selection pictures belong to the enable buttons, and of the rows here only the limiter also has
// a meter. "A Enabled 2" is bound to the parameter "A Enabled", so its binding does not follow
// from its own name. The page, edit and panel buttons have a picture but no binding.
INSTANTIATE_TEST_SUITE_P (Table, Buttons, testing::Combine (testing::Values (
    ButtonCase { "Enable Filter", nullptr, "Enable Filter", true, true, true, false, 37, 18 },
    ButtonCase { "Enable Filter 2", nullptr, "Enable Filter 2", false, false, true, false, 37, 18 },
    ButtonCase { "Enable Limiter", nullptr, "Enable Limiter", true, false, true, true, 84, 18 },
    ButtonCase { "Enable Delay", nullptr, "Enable Delay", false, true, true, false, 84, 18 },
    ButtonCase { "W3 Keytrack", "W3 Keytrack", nullptr, true, false, false, false, 33, 14 },
    ButtonCase { "A Enabled 2", "A Enabled", nullptr, false, false, false, false, 22, 14 },
    ButtonCase { "MIDI Solo", "MIDI Solo", nullptr, false, false, false, false, 16, 16 },
    ButtonCase { "F2 LFO Fade-in", "F2 LFO Fade-in", nullptr, false, false, false, false, 14, 18 },
    ButtonCase { "Modulation 1-4", nullptr, nullptr, true, false, false, false, 40, 14 },
    ButtonCase { "Modulation 5-8", nullptr, nullptr, false, false, false, false, 40, 14 },
    ButtonCase { "A Edit V", nullptr, nullptr, true, false, false, false, 16, 15 },
    ButtonCase { "A Lock", nullptr, nullptr, false, false, false, false, 16, 15 },
    ButtonCase { "ShowTuning", nullptr, nullptr, false, false, false, false, 24, 14 },
    // Click areas take the layout's size.
    ButtonCase { "Edit", nullptr, nullptr, false, false, false, false, 5, 6 },
    ButtonCase { "Randomizer Tone Next", nullptr, nullptr, false, false, false, false, 5, 6 }),
    testing::Values (100, 200)));

//==============================================================================
// The shipped document

TEST_F (LayoutReader, TheShippedDocumentReportsOnlyLockTuning)
{
    // The capture surrounds openEditor() itself, because build() starts its own capture only after
    // the editor is open.
    testing::internal::CaptureStdout();
    const auto built = openEditor();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Unassigned button: LockTuning\n");

    // And again at a rebuild.
    testing::internal::CaptureStdout();
    // Going to double size builds the document again, so the same single line is printed a second
    // time.
    built->setGUISize (2.0f);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Unassigned button: LockTuning\n");
}

class ShippedDocument : public LayoutReader, public testing::WithParamInterface<int> {};

TEST_P (ShippedDocument, BuildsEveryWidget)
{
    settings().setValue ("GUISize", GetParam());
    // Values away from the defaults, so that the build shows where they come from.
    for (int i = 0; i < tulvo::kNumParameters; ++i)
        processor->setParameterInt (i, tulvo::parameterDescriptors[i]->maxValue);
    // Done before the editor opens. Values at their maximum differ from a widget that was left at
    // zero or never filled.
    for (int i = 0; i < tulvo::kNumAttributes; ++i)
        processor->setAttribute (i, tulvo::attributeDescriptors[i]->maxValue);
    editor = openEditor();

    // These counts belong to the shipped document. Adding or removing a widget there changes them,
    // and two of them are repeated in the rebuild test at the end.
    EXPECT_EQ (editor->getKnobs().size(), 68);
    EXPECT_EQ (editor->getSliders().size(), 25);
    EXPECT_EQ (editor->getDropdowns().size(), 65);
    EXPECT_EQ (editor->getToggleButtons().size(), 38);
    EXPECT_EQ (editor->getSelectors().size(), 3);
    ASSERT_NE (editor->getArpSteps(), nullptr);
    EXPECT_EQ (button ("LockTuning"), nullptr);

    int wheels = 0;
    for (auto* k : editor->getKnobs())
    {
        wheels += k->isWheel ? 1 : 0;
        if (! k->isWheel)
            EXPECT_EQ (k->getWidth(), 58) << k->getName();
        // Anything else would be a knob that moves nothing. Only a wheel may do without a binding,
        // since it is not tied to a parameter or an attribute.
        EXPECT_TRUE (k->parameterIndex >= 0 || k->attributeIndex >= 0 || k->isWheel) << k->getName();
    }
    EXPECT_EQ (wheels, 2);
    for (auto* s : editor->getSliders())
        EXPECT_TRUE (s->parameterIndex >= 0 || s->attributeIndex >= 0) << s->getName();

    // Every value is the current program's.
    for (auto* k : editor->getKnobs())
    {
        if (k->parameterIndex >= 0)
        {
            EXPECT_EQ ((int) k->getValue(), processor->getParameterInt (k->parameterIndex)) << k->getName();
            EXPECT_EQ (k->valueText, processor->getParameterText (k->parameterIndex)) << k->getName();
        }
        else if (k->attributeIndex >= 0)
            EXPECT_EQ ((int) k->getValue(), processor->getAttribute (k->attributeIndex)) << k->getName();
    }
    for (auto* s : editor->getSliders())
    {
        // The sliders were found above to have one binding or the other, so the else branch can
        // take the attribute index.
        if (s->parameterIndex >= 0)
        {
            EXPECT_EQ ((int) s->getValue(), processor->getParameterInt (s->parameterIndex)) << s->getName();
            EXPECT_EQ (s->labelText, processor->getParameterText (s->parameterIndex)) << s->getName();
        }
        else
        {
            const int value = processor->getAttribute (s->attributeIndex);
            EXPECT_EQ ((int) s->getValue(), value) << s->getName();
            EXPECT_EQ (s->labelText, getAttributeValueText (s->attributeIndex, value)) << s->getName();
        }
    }

    // The editor hears every list and selector.
    for (auto* d : editor->getDropdowns())
        EXPECT_TRUE (d->listeners.contains (editor.get())) << d->getName();
    for (auto* s : editor->getSelectors())
        EXPECT_TRUE (s->listeners.contains (editor.get())) << s->getName();
    int dropdownAttributes = 0;
    for (auto* d : editor->getDropdowns())
    {
        EXPECT_TRUE (d->parameterIndex >= 0 || d->attributeIndex >= 0) << d->getName();
        EXPECT_FALSE (d->items.isEmpty()) << d->getName();
        EXPECT_GE (d->selectedIndex, 0) << d->getName();
        dropdownAttributes += d->attributeIndex >= 0 ? 1 : 0;
    }
    // With 65 dropdowns in all, 24 are left that are bound to a parameter.
    EXPECT_EQ (dropdownAttributes, 41);

    // The two modulation groups: four slots of two sources, a destination and an amount each.
    ASSERT_EQ (editor->getGroups().size(), 2u);
    // Four slots of four widgets give 16. The first group is shown and the second hidden, which
    // matches "Modulation 1-4" being the button that is on.
    EXPECT_EQ (editor->getGroups().at ("Mod1").size(), 16);
    EXPECT_EQ (editor->getGroups().at ("Mod2").size(), 16);
    for (auto* w : editor->getGroups().at ("Mod1"))
        EXPECT_TRUE (w->isVisible()) << w->getName();
    for (auto* w : editor->getGroups().at ("Mod2"))
        EXPECT_FALSE (w->isVisible()) << w->getName();

    // Every reference is filled, and with the widget of its name.
    for (const char* name : { "Cutoff", "Resonance", "Drive", "Phase", "VibFreq", "F LFO Freq", "M LFO Freq",
                              "Filter EnvMod", "F LFO Depth", "VibDepth", "Level", "W3 Level",
                              "Unison Spread (cents)", "A Steps", "Cutoff 2", "Resonance 2", "Drive 2",
                              "Unison Panning Spread", "Modulation 1-4", "Modulation 5-8", "Enable Limiter", "Edit",
                              "A Edit", "Unison Mode", "A Switch 1", "A Switch 2", "A Edit V", "A Edit 1", "A Edit 2",
                              "Enable Delay", "Enable Chorus", "Enable Distortion", "Enable Filter",
                              "Enable Filter 2", "ShowTuning", "Pitch Wheel Range Up", "Pitch Wheel Range Down",
                              "Polyphony", "Program", "Bank", "A Preset" })
    {
        // Looked up by name and then compared by name, so that a reference filled with the wrong
        // widget fails as well as an empty one.
        const auto* found = editor->getReferences().find (name);
        ASSERT_NE (found, nullptr) << name;
        EXPECT_EQ (found->getName(), name);
    }

    // At build time these buttons are on, and these two selected.
    for (auto* b : editor->getToggleButtons())
    {
        const auto name = b->getName();
        // Every parameter and attribute was set to its maximum above, and still only these five
        // buttons are on. The state after a build is therefore a fixed one and is not read from
        // the processor.
        const bool on = name == "Enable Filter" || name == "Enable Limiter" || name == "W3 Keytrack"
                        || name == "Modulation 1-4" || name == "A Edit V";
        EXPECT_EQ (b->getToggleState(), on) << name;
        EXPECT_EQ (b->selected, name == "Enable Delay" || name == "Enable Filter") << name;
    }

    // "A Enabled 2" switches the same parameter as "A Enabled".
    ASSERT_NE (button ("A Enabled 2"), nullptr);
    EXPECT_EQ (button ("A Enabled 2")->parameterIndex, tulvo::findParameterIndex ("A Enabled"));
    EXPECT_EQ (button ("A Enabled")->parameterIndex, tulvo::findParameterIndex ("A Enabled"));
}

INSTANTIATE_TEST_SUITE_P (Sizes, ShippedDocument, testing::Values (100, 200));

TEST_F (LayoutReader, TheShippedDocumentStacksItsWidgets)
{
    editor = openEditor();
    auto& content = editor->getContent();
    const juce::Component* arpeggiator = nullptr;
    // Finds the arpeggiator panel by its name, to serve below as the reference point for the
    // stacking order.
    for (const auto* component : editor->getPatchesAndPanels())
        if (component->getName() == "arpeggiator")
            arpeggiator = component;
    ASSERT_NE (arpeggiator, nullptr);

    // The arpeggiator panel lies over every widget; the two filter switches
    // over the filter panels; the labels over everything.
    const int arpeggiatorAt = content.getIndexOfChildComponent (arpeggiator);
    for (auto* b : { button ("Enable Filter"), button ("Enable Filter 2") })
    {
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getParentComponent(), &content);
        // An index has meaning only among children of the same parent, which is why the button's
        // parent is checked just before.
        for (const auto* component : editor->getPatchesAndPanels())
            if (component->getName().startsWith ("filter"))
                EXPECT_GT (content.getIndexOfChildComponent (b), content.getIndexOfChildComponent (component));
    }
    // Knobs inside a panel have another parent and no index in the content, so they are left out.
    for (auto* k : editor->getKnobs())
        if (k->getParentComponent() == &content)
            EXPECT_LT (content.getIndexOfChildComponent (k), arpeggiatorAt) << k->getName();
    // The last child is the frontmost one, so the status label has to be at the end.
    EXPECT_EQ (content.getIndexOfChildComponent (&editor->getStatusLabel()), content.getNumChildComponents() - 1);

    // Panel membership.
    EXPECT_EQ (knob ("A Steps")->getParentComponent(), arpeggiator);
    EXPECT_EQ (knob ("Cutoff 2")->getParentComponent()->getName(), "filter2");
    EXPECT_EQ (slider ("Tuning C")->getParentComponent()->getName(), "tuning");
    EXPECT_EQ (dropdown ("Distortion Type")->getParentComponent()->getName(), "distortion");
}

// Sizes across 100 per cent rebuild every widget: no reference may point at
// one of the old ones.
TEST_F (LayoutReader, ARebuildRenewsEveryWidgetAndReference)
{
    editor = openEditor();
    // A safe pointer becomes null when its component is deleted, so it can tell later whether the
    // old knob is really gone. A plain pointer could not be tested after the rebuild.
    const juce::Component::SafePointer<juce::Component> oldCutoff (editor->getReferences().find ("Cutoff"));
    ASSERT_NE (oldCutoff.getComponent(), nullptr);

    // The rebuild prints its usual line. It is captured only to keep it out of the test's own
    // output.
    testing::internal::CaptureStdout();
    editor->setGUISize (1.5f);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ (oldCutoff.getComponent(), nullptr);
    // The references hand out plain components, so the cast also proves that the entry is a knob.
    auto* cutoff = dynamic_cast<VarnelKnob*> (editor->getReferences().find ("Cutoff"));
    ASSERT_NE (cutoff, nullptr);
    EXPECT_TRUE (cutoff->hiRes);
    // The new reference has to be one of the knobs the editor owns now, not merely some knob with
    // the right name.
    EXPECT_TRUE (editor->getKnobs().contains (cutoff));
    // The same counts as after the first build, so the old widgets were replaced and not added to.
    EXPECT_EQ (editor->getKnobs().size(), 68);
    EXPECT_EQ (editor->getToggleButtons().size(), 38);
}

} // namespace
