// BaseController: the GUIs of the parts. Each part's layout is built by its own UI builder into a
// view placed in "Slot <n> View" of the main GUI; the part's toolbars, message manager and
// settings panel move into places of the main GUI and come back when the part's GUI goes.

#include "VST3/BaseController.h"
#include "VST3/SlotGuiSplash.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "images/KorvaneImageManager.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "Preset/InstrumentNames.h"
#include "Preset/InstrumentTable.h"
#include "DeclarativeUI/AFont.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "graphics/BaseViewOpenGLAdapter.h"
#include "widgets/buttons/Button.h"
#include "widgets/tooltips/MessageManager.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace Korvane::WrapperLib
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kGuiVisibleName = "GUI Visible";
/// How long the splash of a part's instrument shows before its GUI is built.
constexpr int kSplashMs = 100;
/// Instruments whose light build needs nothing of their own GUI.
constexpr std::array<uint32_t, 10> kFixedInstrumentKeys {16, 18, 17, 7, 4, 6, 28, 1, 9, 3};

std::string SlotName(const char* before, uint32_t slot, const char* after)
{
    return before + std::to_string(slot) + after;
}

SmartComponent* Named(const JucedUIBuilder* builder, const std::string& name)
{
    return builder != nullptr ? builder->GetShared().FindComponent(name) : nullptr;
}

/// Takes the child `name` out of `parent`'s child table and out of its component tree.
std::unique_ptr<SmartComponent> TakeOut(SmartComponent* parent, const std::string& name)
{
    if (parent == nullptr)
        return nullptr;
    std::unique_ptr<SmartComponent> child(parent->TakeChildComponent(name));
    if (child != nullptr)
        parent->removeChildComponent(child.get());
    return child;
}

/// The parent of a named component gives it up.
std::unique_ptr<SmartComponent> TakeFromItsParent(SmartComponent* component, const std::string& name)
{
    if (component == nullptr)
        return nullptr;
    return TakeOut(dynamic_cast<SmartComponent*>(component->getParentComponent()), name);
}

/// Makes `child` visible as a child of `parent` (which owns it from now on).
SmartComponent* PutIn(SmartComponent& parent, std::unique_ptr<SmartComponent> child)
{
    SmartComponent* raw = child.get();
    raw->setVisible(true);
    parent.AddChildComponent(child.release());
    parent.addAndMakeVisible(raw);
    return raw;
}

/// Right-aligns a toolbar in its place, vertically centred; false (logged) when the place is
/// narrower than the toolbar (the toolbar is placed all the same).
bool PlaceToolbar(SmartComponent& place, std::unique_ptr<SmartComponent> toolbar, const char* what)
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
    PutIn(place, std::move(toolbar));
    return fits;
}

juce::Colour ColourConstant(JucedUIBuilder& builder, const std::string& name)
{
    auto& colours = builder.GetShared().mColourConstants;
    const auto it = colours.find(name);
    if (it != colours.end())
        return it->second;
    colours[name] = juce::Colour(0u);
    return juce::Colour(0u);
}
} // namespace

// After a preset changed a part: rebuilds the part's GUI when its instrument changed and
// tells the GUI root ("CurrentSlotEdited", "SlotLoaded", "CurrentGuiBuildInvalid" on failure).
void BaseController::BuildSlotGui(uint32_t slot)
{
    if (slot < 1 || slot >= kSlotCount || mGui.mViewComp == nullptr)
        return;
    const uint32_t instrument = mSlots[slot].mInstrumentId;
    if (instrument == 0)
        return;
    juce::Component::SafePointer<JucedViewComp> root(mGui.mViewComp.get());
    // What the GUI is told once the part is built (or found built already).
    const auto told = [](JucedViewComp& view, bool ok) {
        view.SlotLoaded();
        view.CurrentGuiVariation(std::string());
        if (!ok)
            view.CurrentGuiBuildInvalid();
    };
    bool ok = true;
    try
    {
        const std::string name = GetInstrumentName(instrument);
        const bool changed = mGui.mSlotGuiNames[slot] != name;
        root->CurrentSlotEdited(static_cast<int>(slot));
        if (mPresetManager == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        mPresetManager->GetPresetBrowserController(); // throws without one
        if (changed)
        {
            UnloadSlotGui(slot, true);
            root->SetInstrumentSplash(JuceKorvaneLib::GetInstrumentBaseName(instrument));
            // The part is built once the splash has shown for its time; the message loop goes
            // on meanwhile, and the root may go or be replaced.
            if (mGui.mSlotGuiSplash == nullptr)
                mGui.mSlotGuiSplash = std::make_unique<SlotGuiSplash>();
            mGui.mSlotGuiSplash->Show(slot, kSplashMs, [this, slot, name, root, told] {
                if (root == nullptr || root.getComponent() != mGui.mViewComp.get() || mTerminating)
                {
                    KLOG("gui", kLogWarning, "The GUI of slot ", slot, " went while its splash showed");
                    return;
                }
                bool built = true;
                try
                {
                    if (LoadSlotGui(slot, name, false, false))
                        mGui.mSlotGuiNames[slot] = name;
                    else
                    {
                        KLOG("gui", kLogError, "Building gui failed for ", name);
                        UnloadSlotGui(slot, true);
                        built = false;
                    }
                }
                catch (const std::exception& e)
                {
                    // A timer callback: nothing may escape into the toolkit.
                    KLOG("gui", kLogError, "The GUI of slot ", slot, " could not be built: ", e.what());
                    built = false;
                }
                if (root != nullptr)
                    told(*root, built);
            });
            return;
        }
    }
    catch (const std::exception& e)
    {
        // Called from the preset side: nothing may escape into it.
        KLOG("gui", kLogError, "The GUI of slot ", slot, " could not be built: ", e.what());
        ok = false;
    }
    if (root == nullptr)
        return;
    told(*root, ok);
}

// Builds the GUI of instrument `name` for the part from `name` + "_gui.xml"; `light` builds
// with the side panel only, `check` turns on the letter-case check of resource paths.
// Moves the part's toolbars, message manager and settings panel into the main GUI's places.
// False when nothing was built (a previous part GUI then stays when the main GUI has no
// place for it).
bool BaseController::LoadSlotGui(uint32_t slot, const std::string& name, bool light, bool check)
{
    if (slot < 1 || slot >= kSlotCount)
        return false;
    const uint32_t id = JuceKorvaneLib::GetInstrumentIdByName(name);
    if (light && std::find(kFixedInstrumentKeys.begin(), kFixedInstrumentKeys.end(), id) != kFixedInstrumentKeys.end())
        return true;
    if (mPresetManager != nullptr)
        mPresetManager->RecordUsage("GUI", "Open Instrument", {name});
    mGui.mSlotGuiReloading[slot] = true;
    bool result = false;
    std::string path;
    Resources& resources = *Resources::GetInstance();
    if (mGui.mViewComp != nullptr && resources.FindFile(name + "_gui.xml", path, true, false))
    {
        const std::string resourcesFolder = resources.GetResourcesFolder();
        try
        {
            result = BuildSlotGuiInPlace(slot, name, path, light, check);
        }
        catch (const std::exception& e)
        {
            KLOG("gui", kLogError, "The GUI of ", name, " could not be built: ", e.what());
            result = false;
        }
        resources.AddNewResourcesPath(resourcesFolder);
    }
    mGui.mSlotGuiReloading[slot] = false;
    return result;
}

// The build path of LoadSlotGui: the part's builder, its build and the moves.
bool BaseController::BuildSlotGuiInPlace(uint32_t slot, const std::string& name, const std::string& path, bool light,
                                         bool check)
{
    JucedViewComp& root = *mGui.mViewComp;
    SmartComponent* holder = root.GetChildComponent(SlotName("Slot ", slot, " View"), true);
    if (holder == nullptr)
    {
        KLOG("gui", kLogError, "The GUI file does not contain any instrument View");
        return false;
    }
    // The previous part GUI goes, with its moved components given back, before its builder.
    UnloadSlotGui(slot, false);
    holder->RemoveAllChildComponents();
    auto view = std::make_unique<JuceKorvaneLib::BaseViewOpenGLAdapter>(SlotName("Slot ", slot, " View Comp"));
    view->setSize(holder->getWidth(), holder->getHeight());
    JuceKorvaneLib::DeclarativeUI::KorvaneContext* context = holder->GetContext();
    view->SetContext(context);
    // The part's layout is built at scale 1; the context's zoom comes back whatever happens.
    const float scale = context != nullptr ? context->mZoomFactor : 1.0f;
    if (context != nullptr)
        context->mZoomFactor = 1.0f;
    struct RestoreScale
    {
        JuceKorvaneLib::DeclarativeUI::KorvaneContext* mContext;
        float mScale;
        ~RestoreScale()
        {
            if (mContext != nullptr)
                mContext->mZoomFactor = mScale;
        }
    } restoreScale {context, scale};
    JucedUIBuilder* main = mGui.mSlotUIBuilders[0].get();
    const std::string resolution = main != nullptr ? main->GetShared().mCurrentResolution : std::string();

    mGui.mSlotUIBuilders[slot].reset();
    mGui.mSlotUIBuilders[slot] = CreatePartUIBuilder(slot, view.get());
    bool result = false;
    try
    {
        JucedUIBuilder& builder = *mGui.mSlotUIBuilders[slot];
        builder.SetViewComponent(&root);
        builder.SetStandalone(mHostKind == "Standalone Korvane");
        builder.GetShared().mResourcesFolder = GetParentFolder(path);
        builder.SetSamplesManager(GetSlotSamplesManager(slot));
        builder.SetGuiMode(JucedUIBuilder::kStrictParameterNames);

        // The preset player's layout leaves room for its bottom bar.
        if (name == JuceKorvaneLib::GetInstrumentName(JuceKorvaneLib::kPresetPlayerInstrumentId, true))
            builder.GetShared().mNumericConstants["TESSERINE_BOTTOM_PADDING"] = 30.0;

        bool built = false;
        {
            // The letter case of the part's image and font paths is checked only when asked, and
            // the check is off again after the build, whatever happens.
            JucedUIBuilder::ResourceCaseCheck caseCheck(check);
            if (light)
            {
                std::string sidePanel;
                if (Resources::GetInstance()->FindFile("BuildSidePanel_gui.xml", sidePanel, true, false))
                    built = builder.BuildUI(path, name, sidePanel) != 0;
            }
            else
                built = builder.BuildUI(path, name) != 0;
        }
        if (context != nullptr)
            context->mZoomFactor = scale;

        if (built)
        {
            if (!resolution.empty())
            {
                for (const auto& entry : builder.GetShared().mResolutions)
                    if (entry.name == resolution)
                    {
                        builder.SetResolution(resolution);
                        break;
                    }
            }
            holder->setSize(view->getWidth(), view->getHeight());
            view->setBounds(0, 0, holder->getWidth(), holder->getHeight());
            result = true;
            if (!light)
                result = MoveSlotToolbars(slot, builder) && result;
            MoveSlotSettingsPanel(slot, builder);
        }
        else
            KLOG("gui", kLogError, "The GUI of ", name, " did not build: ", builder.GetLastError());
        PutIn(*holder, std::move(view));

        RefreshSlotParams(slot, kOriginController);
        if (context != nullptr)
            context->UpdateRenderImage();
        holder->PropagateLayout();
    }
    catch (...)
    {
        // Nothing of the part may outlive its components half-placed: the view takes its place,
        // so that the usual unloading gives back what moved, cuts the root's connections into
        // the part and deletes the builder before its components.
        if (view != nullptr)
            PutIn(*holder, std::move(view));
        UnloadSlotGui(slot, false);
        throw;
    }
    if (!light)
    {
        mGui.mGuiVisible[slot].store(1);
        if (auto id = GetReservedParamId(slot, kGuiVisibleName); id && FindParamInterface(*id) != nullptr)
            SetParamValue(kOriginController, *id, 1.0f);
    }
    return result;
}

// Places the part's toolbars and message manager in the main GUI; false when a toolbar is
// wider than its place.
bool BaseController::MoveSlotToolbars(uint32_t slot, JucedUIBuilder& builder)
{
    bool fits = true;
    JucedUIBuilder* main = mGui.mSlotUIBuilders[0].get();
    // The specific toolbar.
    SmartComponent* file = Named(&builder, "toolbarfile");
    std::unique_ptr<SmartComponent> toolbar = TakeFromItsParent(Named(&builder, "Toolbar_Specific"), "Toolbar_Specific");
    SmartComponent* place = Named(main, SlotName("Slot ", slot, " Toolbar_Specific"));
    if (place == nullptr || toolbar == nullptr)
    {
        KLOG("gui", kLogError, "Cannot find Toolbar_Specific component on slot ", slot);
        if (toolbar != nullptr) // nowhere to go: back where it came from
            if (SmartComponent* home = Named(&builder, "toolbarfile"))
                PutIn(*home, std::move(toolbar));
    }
    else
    {
        SmartComponent* placed = toolbar.get();
        fits = PlaceToolbar(*place, std::move(toolbar), "toolbar");
        try
        {
            const juce::Colour c1 = ColourConstant(builder, "BROWSER_SPEC_COLOR_1");
            const juce::Colour c2 = ColourConstant(builder, "BROWSER_SPEC_COLOR_2");
            for (juce::Component* child : placed->getChildren())
                if (auto* button = dynamic_cast<JuceKorvaneLib::Button*>(child))
                    button->SetTextColour(c2);
            if (auto* close = dynamic_cast<JuceKorvaneLib::Button*>(Named(main, SlotName("Close Instrument View ", slot, ""))))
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
    SmartComponent* bottomFile = Named(&builder, "bottomtoolbarfile");
    SmartComponent* bottomPlace = Named(main, SlotName("Slot ", slot, " Toolbar_bottom_Specific"));
    if (bottomFile != nullptr && Named(&builder, "Toolbar_bottom_BG") != nullptr && bottomPlace != nullptr)
    {
        SmartComponent* bottom = bottomFile->GetChildComponent("Toolbar_bottom_Specific", true);
        if (auto taken = TakeFromItsParent(bottom, "Toolbar_bottom_Specific"))
            fits = PlaceToolbar(*bottomPlace, std::move(taken), "bottom toolbar") && fits;
        bottomFile->Close();
    }

    // The message manager shows in the main GUI's bottom bar. Its owner stays the part's GUI:
    // it leaves the bar by itself when the part's GUI goes.
    SmartComponent* messages = Named(&builder, "Message Manager");
    SmartComponent* bottomBar = Named(main, "Toolbar_bottom_BG");
    if (messages != nullptr && bottomBar != nullptr)
    {
        messages->setVisible(true);
        bottomBar->addAndMakeVisible(messages);
        // Its tooltips show over the whole GUI, with the parameters' descriptions.
        if (auto* manager = dynamic_cast<JuceKorvaneLib::MessageManager*>(messages); manager != nullptr && mGui.mViewComp)
        {
            try
            {
                manager->SetTooltipRoot(*mGui.mViewComp);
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

void BaseController::MoveSlotSettingsPanel(uint32_t slot, JucedUIBuilder& builder)
{
    JucedUIBuilder* main = mGui.mSlotUIBuilders[0].get();
    SmartComponent* content = Named(&builder, "Settings_Content_Fixed");
    SmartComponent* holder = Named(main, SlotName("Settings Slot ", slot, " Content"));
    if (content == nullptr || holder == nullptr)
        return;
    std::unique_ptr<SmartComponent> panel = TakeOut(content, "settingsPanel");
    if (panel == nullptr)
        return;
    holder->SetHeight(panel->getHeight());
    panel->SetWidth(holder->getWidth());
    panel->setBounds(0, 0, panel->getWidth(), panel->getHeight());
    PutIn(*holder, std::move(panel));
    if (SmartComponent* mainPanel = Named(main, "settingsPanel"))
        mainPanel->UpdateLayout();
    holder->UpdateLayout();
}

// Gives the moved components back, deletes the part's builder and empties its place;
// `reset` also clears the slot's "GUI Visible". Answers the previous GUI-visible flag.
bool BaseController::UnloadSlotGui(uint32_t slot, bool reset)
{
    if (slot >= kSlotCount)
        return false;
    mGui.mSlotGuiNames[slot].clear();
    if (mGui.mViewComp == nullptr)
        return mGui.mGuiVisible[slot].load() != 0;
    JucedViewComp& root = *mGui.mViewComp;
    JucedUIBuilder* builder = slot != 0 ? mGui.mSlotUIBuilders[slot].get() : nullptr;
    JucedUIBuilder* main = mGui.mSlotUIBuilders[0].get();
    if (builder != nullptr)
    {
        // Give back what was moved, each only when both sides are there.
        auto giveBack = [&](SmartComponent* from, const char* name, SmartComponent* to) {
            if (from == nullptr || to == nullptr)
                return;
            if (auto taken = TakeOut(from, name))
                PutIn(*to, std::move(taken));
        };
        giveBack(Named(main, SlotName("Slot ", slot, " Toolbar_Specific")), "Toolbar_Specific",
                 Named(builder, "toolbarfile"));
        giveBack(Named(main, SlotName("Slot ", slot, " Toolbar_bottom_Specific")), "Toolbar_bottom_Specific",
                 Named(builder, "bottomtoolbarfile"));
        giveBack(Named(main, SlotName("Settings Slot ", slot, " Content")), "settingsPanel",
                 Named(builder, "Settings_Content_Fixed"));

        // The root's signals must not call into the part's components or actions once they go.
        std::set<const JuceKorvaneLib::DeclarativeUI::Slots*> targets;
        for (const auto& [name, component] : builder->GetShared().mComponents)
            if (component != &root)
                targets.insert(component);
        for (const auto& [name, action] : builder->GetShared().mActions)
            if (auto* slots = dynamic_cast<const JuceKorvaneLib::DeclarativeUI::Slots*>(action.get()))
                targets.insert(slots);
        auto& connections = root.GetConnections();
        for (auto it = connections.begin(); it != connections.end();)
        {
            if (it->first.signalOwner == &root && targets.count(it->first.slotOwner) != 0)
            {
                it->second.disconnect();
                it = connections.erase(it);
            }
            else
                ++it;
        }
    }
    if (slot != 0)
    {
        if (SmartComponent* view = root.GetChildComponent(SlotName("Slot ", slot, " View"), true))
        {
            // The part's components free their OpenGL resources with the root's context current.
            juce::OpenGLContext* gl = root.GetOpenGLContext();
            if (gl != nullptr && gl->isAttached())
            {
                if (juce::OpenGLContext::getCurrentContext() == gl)
                    view->OpenGLContextClosing();
                else
                    gl->executeOnGLThread([view](juce::OpenGLContext&) { view->OpenGLContextClosing(); }, true);
            }
            mGui.mSlotUIBuilders[slot].reset();
            view->RemoveAllChildComponents();
            view->removeAllChildren();
        }
        mGui.mSlotUIBuilders[slot].reset();
    }
    JuceKorvaneLib::KorvaneImageManager::GetInstance()->ClearCache();
    const bool previous = mGui.mGuiVisible[slot].exchange(0) != 0;
    if (reset && !mTerminating)
        if (auto id = GetReservedParamId(slot, kGuiVisibleName); id && FindParamInterface(*id) != nullptr)
            SetParamValue(kOriginController, *id, 0.0f);
    return previous;
}
} // namespace Korvane::WrapperLib
