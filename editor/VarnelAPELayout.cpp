// The layout reader: the operations of VarnelAPE that turn the layout
// document into the editor's widgets.

#include "VarnelAPE.h"

#include "EditorSettings.h"
#include "layout/LayoutDocument.h"
#include "skin/SkinImages.h"
#include "storage/XmlReader.h"

// A fresh tree at every build: the reader writes style attributes into it.
std::unique_ptr<juce::XmlElement> VarnelAPE::parseLayoutDocument()
{
    return Xml::readDocument (layout::documentData(), layout::documentSize());
}

void VarnelAPE::readLayoutElements (const juce::XmlElement& element, juce::Component& parent)
{
    const bool dark = EditorSettings::readDarkTheme (settings());

    // A picture's logical size is its standard picture's, also for the few
    // that have no double-size twin (the dark tuning panel among them), which
    // halving the fetched picture's size would shrink.
    auto place = [this] (juce::ImageComponent& component, const skin::Picture& picture, int x, int y) {
        component.setImage (skin::fetchSkinImage (picture, hiRes));
        const auto standard = skin::fetchSkinImage (picture, false);
        component.setBounds (x, y, standard.getWidth(), standard.getHeight());
    };

    struct Placed
    {
        juce::ImageComponent* component;
        const skin::Picture* picture;
    };

    auto panelNamed = [&] (const juce::String& name) -> Placed {
        if (name == "arpeggiator") return { &arpeggiatorPanel, dark ? &skin::arpeggiatorPanelDark : &skin::arpeggiatorPanelLight };
        if (name == "chorus") return { &chorusPanel, &skin::chorusPanel };
        if (name == "limiter") return { &limiterPanel, &skin::limiterPanel };
        if (name == "distortion") return { &distortionPanel, &skin::distortionPanel };
        if (name == "filter1") return { &filter1Panel, nullptr };
        if (name == "filter2") return { &filter2Panel, nullptr };
        if (name == "tuning") return { &tuningPanel, dark ? &skin::tuningPanelDark : &skin::tuningPanelLight };
        return { nullptr, nullptr };
    };

    auto patchNamed = [&] (const juce::String& name) -> Placed {
        if (name == "Osc2Noise") return { &osc2NoisePatch, &skin::osc2NoisePatch };
        if (name == "Osc3Noise") return { &osc3NoisePatch, &skin::osc3NoisePatch };
        if (name == "Super7") return { &super7Patch, &skin::super7Patch };
        return { nullptr, nullptr };
    };

    for (const auto* e : element.getChildIterator())
    {
        const auto name = e->getStringAttribute ("Name");
        const int x = e->getIntAttribute ("X"), y = e->getIntAttribute ("Y");

        if (e->hasTagName ("Panel"))
        {
            const auto panel = panelNamed (name);
            if (panel.component == nullptr)
                continue;

            panel.component->addMouseListener (this, true);
            panel.component->removeAllChildren();
            if (panel.picture != nullptr)
                place (*panel.component, *panel.picture, x, y);
            else
                panel.component->setBounds (x, y, e->getIntAttribute ("Width"), e->getIntAttribute ("Height"));

            if (panel.component == &filter1Panel)
                filter1Panel.setVisible (true);
            parent.addChildComponent (panel.component);
            readLayoutElements (*e, *panel.component);
        }
        else if (e->hasTagName ("Patch"))
        {
            const auto patch = patchNamed (name);
            if (patch.component == nullptr)
                continue;

            place (*patch.component, *patch.picture, x, y);
            parent.addChildComponent (patch.component);
        }
    }
}

void VarnelAPE::addToGroup (const juce::String& name, juce::Component* widget)
{
    if (name.isNotEmpty())
        groups[name].add (widget);
}
