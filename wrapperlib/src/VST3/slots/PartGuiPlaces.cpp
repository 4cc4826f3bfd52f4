// The places of the main GUI that a part's components move into, and their way back.

#include "VST3/slots/PartGuiPlaces.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "widgets/buttons/Button.h"
#include "widgets/tooltips/MessageManager.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <string>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
std::string PlaceName(const char* before, uint32_t slot, const char* after)
{
    return before + std::to_string(slot) + after;
}

SmartComponent* FindNamed(const JucedUIBuilder* builder, const std::string& name)
{
    return builder != nullptr ? builder->GetShared().FindComponent(name) : nullptr;
}

/// Takes the child `name` out of `parent`'s child table and out of its component tree.
std::unique_ptr<SmartComponent> TakeChild(SmartComponent* parent, const std::string& name)
{
    if (parent == nullptr)
        return nullptr;
    std::unique_ptr<SmartComponent> child(parent->TakeChildComponent(name));
    if (child != nullptr)
        parent->removeChildComponent(child.get());
    return child;
}

/// The parent of a named component gives it up.
std::unique_ptr<SmartComponent> TakeFromParent(SmartComponent* component, const std::string& name)
{
    if (component == nullptr)
        return nullptr;
    return TakeChild(dynamic_cast<SmartComponent*>(component->getParentComponent()), name);
}

/// Right-aligns a toolbar in its place, vertically centred; false (logged) when the place is
/// narrower than the toolbar (the toolbar is placed all the same).
bool AlignToolbar(SmartComponent& place, std::unique_ptr<SmartComponent> toolbar, const char* what)
{
    bool fits = true;
    if (place.getWidth() < toolbar->getWidth())
    {
        KLOG("gui", kLogError, "Error when loading specific ", what, " - w:", toolbar->getWidth(), " must be < ",
             place.getWidth());
        fits = false;
    }
    int content = 0;
    for (juce::Component* child : toolbar->getChildren())
        content = std::max(content, child->getRight());
    const int height = toolbar->getHeight();
    const int y = (place.getHeight() - height) / 2;
    toolbar->setBounds(place.getWidth() - content - height / 4, y >= 1 ? y : 0, content, height);
    PartGuiPlaces::PutIn(place, std::move(toolbar));
    return fits;
}

juce::Colour BuilderColour(JucedUIBuilder& builder, const std::string& name)
{
    auto& colours = builder.GetShared().mColourConstants;
    const auto it = colours.find(name);
    if (it != colours.end())
        return it->second;
    colours[name] = juce::Colour(0u);
    return juce::Colour(0u);
}
} // namespace

SmartComponent* PartGuiPlaces::PutIn(SmartComponent& parent, std::unique_ptr<SmartComponent> child)
{
    SmartComponent* raw = child.get();
    raw->setVisible(true);
    parent.AddChildComponent(child.release());
    parent.addAndMakeVisible(raw);
    return raw;
}

// Places the part's toolbars and message manager in the main GUI; false when a toolbar is
// wider than its place.
bool PartGuiPlaces::MoveToolbars(JucedUIBuilder& builder) const
{
    bool fits = true;
    JucedUIBuilder* main = mMain;
    const uint32_t slot = mSlot;
    // The specific toolbar.
    SmartComponent* file = FindNamed(&builder, "toolbarfile");
    std::unique_ptr<SmartComponent> toolbar = TakeFromParent(FindNamed(&builder, "Toolbar_Specific"), "Toolbar_Specific");
    SmartComponent* place = FindNamed(main, PlaceName("Slot ", slot, " Toolbar_Specific"));
    if (place == nullptr || toolbar == nullptr)
    {
        KLOG("gui", kLogError, "Cannot find Toolbar_Specific component on slot ", slot);
        if (toolbar != nullptr) // nowhere to go: back where it came from
            if (SmartComponent* home = FindNamed(&builder, "toolbarfile"))
                PutIn(*home, std::move(toolbar));
    }
    else
    {
        SmartComponent* placed = toolbar.get();
        fits = AlignToolbar(*place, std::move(toolbar), "toolbar");
        try
        {
            const juce::Colour c1 = BuilderColour(builder, "BROWSER_SPEC_COLOR_1");
            const juce::Colour c2 = BuilderColour(builder, "BROWSER_SPEC_COLOR_2");
            for (juce::Component* child : placed->getChildren())
                if (auto* button = dynamic_cast<JuceKorvaneLib::Button*>(child))
                    button->SetTextColour(c2);
            if (auto* close = dynamic_cast<JuceKorvaneLib::Button*>(FindNamed(main, PlaceName("Close Instrument View ", slot, ""))))
            {
                close->SetTextColour(c1);
                close->SetBorderColour(c2);
                close->repaint();
            }
        }
        catch (const CException& e)
        {
            KLOG("gui", kLogError, "Error when loading color on slot ui ", e.what());
        }
        if (file != nullptr)
            file->Close();
    }

    // The bottom toolbar.
    SmartComponent* bottomFile = FindNamed(&builder, "bottomtoolbarfile");
    SmartComponent* bottomPlace = FindNamed(main, PlaceName("Slot ", slot, " Toolbar_bottom_Specific"));
    if (bottomFile != nullptr && FindNamed(&builder, "Toolbar_bottom_BG") != nullptr && bottomPlace != nullptr)
    {
        SmartComponent* bottom = bottomFile->GetChildComponent("Toolbar_bottom_Specific", true);
        if (auto taken = TakeFromParent(bottom, "Toolbar_bottom_Specific"))
            fits = AlignToolbar(*bottomPlace, std::move(taken), "bottom toolbar") && fits;
        bottomFile->Close();
    }

    // The message manager shows in the main GUI's bottom bar. Its owner stays the part's GUI:
    // it leaves the bar by itself when the part's GUI goes.
    SmartComponent* messages = FindNamed(&builder, "Message Manager");
    SmartComponent* bottomBar = FindNamed(main, "Toolbar_bottom_BG");
    if (messages != nullptr && bottomBar != nullptr)
    {
        messages->setVisible(true);
        bottomBar->addAndMakeVisible(messages);
        // Its tooltips show over the whole GUI, with the parameters' descriptions.
        if (auto* manager = dynamic_cast<JuceKorvaneLib::MessageManager*>(messages); manager != nullptr && mRoot != nullptr)
        {
            try
            {
                manager->SetTooltipRoot(*mRoot);
                manager->mShowDescription = 1;
            }
            catch (const CException& e)
            {
                KLOG("gui", kLogError, "The message manager of slot ", slot, " has no place for its tooltips: ",
                     e.what());
                fits = false;
            }
        }
    }
    return fits;
}

void PartGuiPlaces::MoveSettingsPanel(JucedUIBuilder& builder) const
{
    JucedUIBuilder* main = mMain;
    const uint32_t slot = mSlot;
    SmartComponent* content = FindNamed(&builder, "Settings_Content_Fixed");
    SmartComponent* holder = FindNamed(main, PlaceName("Settings Slot ", slot, " Content"));
    if (content == nullptr || holder == nullptr)
        return;
    std::unique_ptr<SmartComponent> panel = TakeChild(content, "settingsPanel");
    if (panel == nullptr)
        return;
    holder->SetHeight(panel->getHeight());
    panel->SetWidth(holder->getWidth());
    panel->setBounds(0, 0, panel->getWidth(), panel->getHeight());
    PutIn(*holder, std::move(panel));
    if (SmartComponent* mainPanel = FindNamed(main, "settingsPanel"))
        mainPanel->UpdateLayout();
    holder->UpdateLayout();
}

void PartGuiPlaces::GiveBack(JucedUIBuilder& builder) const
{
    // Give back what was moved, each only when both sides are there.
    auto giveBack = [](SmartComponent* from, const char* name, SmartComponent* to) {
        if (from == nullptr || to == nullptr)
            return;
        if (auto taken = TakeChild(from, name))
            PutIn(*to, std::move(taken));
    };
    giveBack(FindNamed(mMain, PlaceName("Slot ", mSlot, " Toolbar_Specific")), "Toolbar_Specific",
             FindNamed(&builder, "toolbarfile"));
    giveBack(FindNamed(mMain, PlaceName("Slot ", mSlot, " Toolbar_bottom_Specific")), "Toolbar_bottom_Specific",
             FindNamed(&builder, "bottomtoolbarfile"));
    giveBack(FindNamed(mMain, PlaceName("Settings Slot ", mSlot, " Content")), "settingsPanel",
             FindNamed(&builder, "Settings_Content_Fixed"));
}
} // namespace Korvane::WrapperLib
