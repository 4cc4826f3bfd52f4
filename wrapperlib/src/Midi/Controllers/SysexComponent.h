#pragma once
// The tree of SysEx components that stands for a controller keyboard's user interface: each
// component stands for something on the keyboard (a screen, a text line, a screen button, a list),
// knows whether it is shown, builds the SysEx that shows it anew and sends it up the tree to the
// keyboard browser, which sends it out. Hardware events travel down the tree to the first visible
// component that takes them. Message thread.

#include "Midi/Controllers/Clavix3/CX3Format.h"

#include <DeclarativeUI/SignalTypes.h>
#include <DeclarativeUI/Signals.h>
#include <DeclarativeUI/Slots.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::WrapperLib
{
class KeyboardClock;
class KeyboardTimer;
class SysexShared;

/// A hardware event handed down the tree. The kind decides which fields mean something.
struct SysexEvent
{
    enum Kind : int32_t
    {
        kScreenButton = 1, ///< mButton, mPressed
        kEncoderTurn = 2,  ///< mSteps, mFraction
        kValidate = 3,     ///< mPressed
        kBack = 4,         ///< mPressed
        kParameter = 5,    ///< mNotKnobTakeover, mName, mValueText, mValue
        kSplitPoint = 6,   ///< mNote, mOn
        kPartShift = 7     ///< mPart, mValueText, mTransposition
    };
    int32_t mKind = 0;
    uint32_t mButton = 0;
    uint8_t mPressed = 0;
    int32_t mSteps = 0;
    float mFraction = 0.0f;
    uint8_t mNotKnobTakeover = 0;
    /// Texts valid only during the dispatch.
    const std::string* mName = nullptr;
    const std::string* mValueText = nullptr;
    uint8_t mValue = 0;
    uint8_t mNote = 0;
    uint8_t mOn = 0;
    int32_t mPart = 0;
    uint8_t mTransposition = 0;

    static SysexEvent ScreenButton(uint32_t button, bool pressed);
    static SysexEvent EncoderTurn(int32_t steps, float fraction);
    static SysexEvent Validate(bool pressed);
    static SysexEvent Back(bool pressed);
    const std::string& NameText() const;
    const std::string& ValueText() const;
};

/// A node of the tree.
class SysexComponent : public JuceKorvaneLib::DeclarativeUI::Signals, public JuceKorvaneLib::DeclarativeUI::Slots
{
public:
    /// Milliseconds of the display throttle: one immediate and one deferred display per period.
    static constexpr int32_t kThrottleMs = 66;

    explicit SysexComponent(std::string_view name);
    ~SysexComponent() override;
    SysexComponent(const SysexComponent&) = delete;
    SysexComponent& operator=(const SysexComponent&) = delete;

    /// Called once the whole description is built; nothing here.
    virtual void InitAfterBuild(SysexShared& shared);
    /// The children exist: from now on the component displays and takes events.
    virtual void OnChildrenBuilt();
    /// Builds and sends the component's SysEx; nothing here.
    virtual void DisplayImpl();
    /// Whether a recursive display goes on into the children.
    virtual bool ShouldDisplayChildren() const { return true; }
    /// True when the component consumed the event.
    virtual bool HandleEvent(const SysexEvent& event);
    /// Hands the bytes to the parent; the root drops them.
    virtual void SendSysex(const SysexBytes& bytes);

    /// Asks the component (and, recursive, its subtree) to show itself anew.
    void Display(bool recursive);
    /// Tells the subtree its effective visibility and displays it.
    void UpdateVisibility();
    /// Offers the event to the component, then to its children in order (first consumer wins).
    bool DispatchEvent(const SysexEvent& event);
    /// Appends an owned child; answers it.
    SysexComponent& AddChild(std::unique_ptr<SysexComponent> child);

    const std::string& GetName() const { return mName; }
    const std::string& GetText() const { return mText; }
    void SetText(const std::string& text) { mText = text; }
    bool HasColour() const { return mHasColour; }
    uint32_t GetColour() const { return mColour; }
    void SetColour(uint32_t argb, bool given)
    {
        mColour = argb;
        mHasColour = given;
    }
    bool GetVisibleFlag() const { return mVisible; }
    /// Sets the visible flag; a change updates the visibility.
    void SetVisibleFlag(bool visible);
    /// The flag of the component and of every ancestor.
    bool IsEffectivelyVisible() const;
    bool IsBuilt() const { return mBuilt; }
    SysexComponent* GetParent() const { return mParent; }
    const std::vector<std::unique_ptr<SysexComponent>>& GetChildren() const { return mChildren; }
    /// The clock of the display throttle (the system clock until one is given); the builder gives
    /// every component the output manager's.
    void SetClock(KeyboardClock& clock);
    KeyboardClock& GetClock() const { return *mClock; }
    bool IsThrottleRunning() const;

protected:
    /// A component in on-request mode displays only after RequestDisplay.
    void SetOnRequestMode(bool on) { mOnRequest = on; }
    void RequestDisplay() { mDisplayRequested = true; }

private:
    void ThrottleExpired();
    void StopThrottle();

    std::string mName;
    std::string mText;
    uint32_t mColour = 0;
    bool mHasColour = false;
    bool mVisible = true;
    bool mBuilt = false;
    bool mDisplayRequested = false;
    SysexComponent* mParent = nullptr;
    std::vector<std::unique_ptr<SysexComponent>> mChildren;
    bool mDisplayPending = false;
    bool mOnRequest = false;
    KeyboardClock* mClock;
    std::unique_ptr<KeyboardTimer> mThrottle;

protected:
    JuceKorvaneLib::DeclarativeUI::VoidSignal mShownSignal;
    JuceKorvaneLib::DeclarativeUI::VoidSignal mHiddenSignal;
    JuceKorvaneLib::DeclarativeUI::IntSignal mVisibilityChangedSignal;
};

/// The base of the actions of a description (the tab groups): signals, slots and a title.
class ISysexAction : public JuceKorvaneLib::DeclarativeUI::Signals, public JuceKorvaneLib::DeclarativeUI::Slots
{
public:
    explicit ISysexAction(std::string_view title) : mTitle(title) {}
    ~ISysexAction() override { ReleaseLifeToken(); }
    virtual void InitAfterBuild(SysexShared& shared) { (void)shared; }
    const std::string& GetTitle() const { return mTitle; }

private:
    std::string mTitle;
};
} // namespace Korvane::WrapperLib
