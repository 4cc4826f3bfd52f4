#include "GUI/JucedViewComp.h"

#include "GUI/FocusOutline.h"
#include "GUI/JucedBaseView.h"
#include "GUI/JucedUIBuilder.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <CLog.h>

#include <algorithm>
#include <climits>

namespace Korvane::WrapperLib
{
using namespace JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr int kNksScreenMargin = 13;
constexpr int kNksMinimumHeight = 500;

/// Runs a slot's body; a failing slot is logged and never unwinds into the signal that called it.
template <typename Fn>
void Guarded(const char* slot, Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        KLOG("gui", kLogError, "Slot ", slot, " of the GUI root failed: ", e.what());
    }
    catch (...)
    {
        KLOG("gui", kLogError, "Slot ", slot, " of the GUI root failed with an unknown exception");
    }
}
} // namespace

JucedViewComp::JucedViewComp() : ViewComp(kComponentName)
{
    setName(kComponentName);
    setWantsKeyboardFocus(true);
    RegisterSignalsAndSlots();
}

JucedViewComp::~JucedViewComp()
{
    mFocusOutline.reset();
}

void JucedViewComp::RegisterSignalsAndSlots()
{
    RegisterSignal("CurrentGuiVariation", e_void_string, &CurrentGuiVariation);
    RegisterSignal("CurrentGuiBuildInvalid", e_void_void, &CurrentGuiBuildInvalid);
    RegisterSignal("CurrentSlotEdited", e_void_int, &CurrentSlotEdited);
    RegisterSignal("SlotLoaded", e_void_void, &SlotLoaded);
    RegisterSignal("KeyPressedEchap", e_void_void, &KeyPressedEchap);
    RegisterSignal("SetAudioSettingsEnabled", e_void_int, &SetAudioSettingsEnabled);
    RegisterSignal("GuiLoaded", e_void_void, &GuiLoaded);
    RegisterSignal("CanOptimizeSize", e_void_int, &CanOptimizeSize);
    RegisterSignal("BaseViewLoaded", e_void_void, &BaseViewLoaded);
    RegisterSignal("UpOrDownArrowKeyPressed", e_void_int, &UpOrDownArrowKeyPressed);
    RegisterSignal("LeftOrRightArrowKeyPressed", e_void_int, &LeftOrRightArrowKeyPressed);

    RegisterSlot<void()>("OpenAudioSettings", e_void_void, [this] { Guarded("OpenAudioSettings", [this] { OpenAudioSettings(); }); });
    RegisterSlot<void()>("OpenAbout", e_void_void, [this] { Guarded("OpenAbout", [this] { OpenAbout(); }); });
    RegisterSlot<void()>("OptimizeSize", e_void_void, [this] {
        Guarded("OptimizeSize", [this] {
            mSizeRefresh = true;
            RefreshSize();
        });
    });
    RegisterSlot<void()>("Automap", e_void_void, [this] {
        Guarded("Automap", [this] {
            if (mAutomap)
                mAutomap();
        });
    });
    RegisterSlot<void()>("FocusSearchBar", e_void_void, [this] { Guarded("FocusSearchBar", [this] { FocusSearchBar(); }); });
    RegisterSlot<void()>("ZoomIn", e_void_void, [this] { Guarded("ZoomIn", [this] { Zoom(true); }); });
    RegisterSlot<void()>("ZoomOut", e_void_void, [this] { Guarded("ZoomOut", [this] { Zoom(false); }); });
}

void JucedViewComp::OpenAudioSettings()
{
    if (mBaseView != nullptr)
        mBaseView->Notify(StandaloneHostNotifier::kOpenAudioSettings, nullptr, 0);
}

void JucedViewComp::OpenAbout()
{
    if (mBaseView != nullptr)
        mBaseView->OpenAboutBox();
}

void JucedViewComp::FocusSearchBar()
{
    if (mBaseView != nullptr)
        mBaseView->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
}

void JucedViewComp::Zoom(bool in)
{
    if (mBaseView == nullptr)
        return;
    if (auto* builder = mBaseView->GetBuilder())
    {
        if (in)
            builder->SetNextResolution();
        else
            builder->SetPreviousResolution();
    }
}

void JucedViewComp::SetBaseView(JucedBaseView* view)
{
    mBaseView = view;
    ViewComp::SetBaseView(view);
    if (view != nullptr)
    {
        if (mFocusOutline == nullptr)
            mFocusOutline = std::make_unique<FocusOutline>(*this);
        BaseViewLoaded();
    }
    else
        mFocusOutline.reset();
}

void JucedViewComp::ShowLoadErrorAlert()
{
    KLOG("gui", kLogError, "The editor shows the error screen of a GUI that could not be built");
}

void JucedViewComp::SetInstrumentSplash(const std::string& instrumentName)
{
    CurrentGuiVariation(instrumentName.empty() ? std::string() : "images/instrument_splash/" + instrumentName + ".jpg");
}

int JucedViewComp::GetSpaceBelowOnScreen() const
{
    const int minimum = static_cast<int>(GetZoomFactor() * static_cast<float>(kMinimumScreenSpace));
    const bool nks = IsNksHost();
    if (mBaseView != nullptr && mBaseView->isVisible())
    {
        const auto topLeft = localPointToGlobal(juce::Point<int>());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft);
        if (display == nullptr)
            return INT_MAX;
        int space = display->userArea.getBottom() - mBaseView->getScreenY();
        if (nks)
            return std::max(space - kNksScreenMargin, 0);
        return std::max(space, minimum);
    }
    const int base = SmartComponent::GetSpaceBelowOnScreen();
    if (base == INT_MAX)
        return base;
    return std::max(base - 22, minimum);
}

bool JucedViewComp::IsNksHost() const
{
    const auto* builder = mBaseView != nullptr ? dynamic_cast<const JucedUIBuilder*>(mBaseView->GetBuilder()) : nullptr;
    return builder != nullptr && builder->IsNksHost();
}

void JucedViewComp::RefreshSizeOnTick()
{
    Guarded("RefreshSize", [this] { RefreshSize(); });
}

float JucedViewComp::DisplayScaleNow() const
{
    if (mBaseView == nullptr)
        return mDisplayScale;
    const auto topLeft = localPointToGlobal(juce::Point<int>());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft);
    return display != nullptr ? static_cast<float>(display->scale) : mDisplayScale;
}

int JucedViewComp::HeightLimitNow() const
{
    const int requested = mRequestedHeight > 0 ? mRequestedHeight : getHeight();
    return std::min(requested, GetSpaceBelowOnScreen());
}

bool JucedViewComp::SizeRefreshDue() const
{
    if (mSizeRefresh || mRepaintOnRefresh || IsNksHost())
        return true;
    if (DisplayScaleNow() != mDisplayScale)
        return true;
    return (HeightLimitNow() > getHeight()) != mOptimisable;
}

void JucedViewComp::RefreshSize()
{
    // A display with another scale lays the GUI out again.
    if (const float scale = DisplayScaleNow(); scale != mDisplayScale)
    {
        mDisplayScale = scale;
        mBaseView->PropagateLayout();
    }
    // Under an NKS host the height follows the screen space below the editor, never below 500.
    if (IsNksHost())
    {
        const int space = std::max(GetSpaceBelowOnScreen(), kNksMinimumHeight);
        const int requested = mRequestedHeight > 0 ? mRequestedHeight : getHeight();
        const int height = std::min(requested, space);
        if (height != getHeight())
        {
            mLimiting = true;
            SetHeight(height);
            mLimiting = false;
        }
        if (mHeightLimit != space)
        {
            mHeightLimit = space;
            repaint();
        }
    }
    const int limit = HeightLimitNow();
    const bool optimisable = limit > getHeight();
    if (optimisable != mOptimisable)
    {
        mOptimisable = optimisable;
        CanOptimizeSize(optimisable ? 1 : 0);
    }
    if (mSizeRefresh)
    {
        mSizeRefresh = false;
        mLimiting = true;
        setBounds(getX(), getY(), getWidth(), std::max(limit, 0));
        mLimiting = false;
    }
    if (mRepaintOnRefresh)
        repaint();
}

bool JucedViewComp::keyPressed(const juce::KeyPress& key)
{
    // Slots of the layout run from the arrow signals: no exception reaches the toolkit.
    bool handled = true;
    Guarded("keyPressed", [&] { handled = DispatchKey(key); });
    return handled;
}

bool JucedViewComp::DispatchKey(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        UpOrDownArrowKeyPressed(code == juce::KeyPress::upKey ? 1 : 0);
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        LeftOrRightArrowKeyPressed(code == juce::KeyPress::rightKey ? 1 : 0);
        return true;
    }
    return ViewComp::keyPressed(key);
}

void JucedViewComp::AttachToParentContext()
{
    mDisplayScale = 0.0f;
    ViewComp::AttachToParentContext();
}

void JucedViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    mLimiting = true;
    ViewComp::SetSize(width, height);
    mLimiting = false;
    // A size chosen for the root (a resolution, a resizer) is the window's: the host is asked
    // for it at once, also while the builder holds back the pushes of the layout passes.
    ResizeEditorView();
}

void JucedViewComp::UpdateLayout()
{
    ViewComp::UpdateLayout();
    // Any size the layout gives the root is the height it asks for; only the screen limit is not.
    if (!mLimiting)
        mRequestedHeight = getHeight();
    if (!IsResizing() && !mResizing)
        ResizeEditorView();
}

void JucedViewComp::ResizeEditorView()
{
    if (mBaseView == nullptr)
        return;
    mResizing = true;
    mBaseView->ResizeToContent(getWidth(), getHeight());
    mResizing = false;
}
} // namespace Korvane::WrapperLib
