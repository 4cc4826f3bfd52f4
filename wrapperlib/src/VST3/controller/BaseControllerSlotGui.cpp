// BaseController: the GUIs of the parts. Each part's layout is built by its own UI builder into a
// view placed in "Slot <n> View" of the main GUI; the part's toolbars, message manager and
// settings panel move into places of the main GUI and come back when the part's GUI goes.

#include "VST3/controller/BaseController.h"
#include "VST3/slots/PartGuiPlaces.h"
#include "VST3/slots/SlotGuiSplash.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "images/KorvaneImageManager.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "DeclarativeUI/AFont.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "graphics/BaseViewOpenGLAdapter.h"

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
                if (root == nullptr || root.getComponent() != mGui.mViewComp.get() || mLifecycle.IsTerminating())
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
            const PartGuiPlaces places(slot, mGui.mSlotUIBuilders[0].get(), mGui.mViewComp.get());
            if (!light)
                result = places.MoveToolbars(builder) && result;
            places.MoveSettingsPanel(builder);
        }
        else
            KLOG("gui", kLogError, "The GUI of ", name, " did not build: ", builder.GetLastError());
        PartGuiPlaces::PutIn(*holder, std::move(view));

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
            PartGuiPlaces::PutIn(*holder, std::move(view));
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
    if (builder != nullptr)
    {
        PartGuiPlaces(slot, mGui.mSlotUIBuilders[0].get(), &root).GiveBack(*builder);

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
    if (reset && !mLifecycle.IsTerminating())
        if (auto id = GetReservedParamId(slot, kGuiVisibleName); id && FindParamInterface(*id) != nullptr)
            SetParamValue(kOriginController, *id, 0.0f);
    return previous;
}
} // namespace Korvane::WrapperLib
