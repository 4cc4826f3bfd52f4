#pragma once
// A set of toggle buttons that switch between pages, like the tabs of a tab bar.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
class UIBuilder;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{
class Button;

/// A non-visual action: each connection joins a toggle button (or none) with the pages it shows.
/// Activating a connection turns its button on and opens its pages, turns every other button off
/// and closes the other pages, then announces the index. A group of exactly one connection is a
/// show/hide switch, optionally with an "off" component shown while the page is hidden. The
/// group points to its buttons and pages; the window owns them. Message thread only.
class TabbedGroup : public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;

    struct TabConnection
    {
        Button* button = nullptr;
        std::vector<SmartComponent*> pages;
    };

    explicit TabbedGroup(const std::string& name);
    ~TabbedGroup() override;

    /// "tabbed_group": a group of that name with the element's attributes read.
    static std::unique_ptr<TabbedGroup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    /// Reads "select-on-mouse-entry", "set-active-on-show", "all-off-idx", "bring-to-front" and
    /// "close-instead-of-open"; the last two exclude each other (CException).
    virtual void InitFromNode(const rapidxml::xml_node<char>& node, const std::string& name,
                              DeclarativeUI::SShared& shared);

    /// Appends a connection (index = number of connections before). A connection after the one
    /// that brought an off component throws CException (the connection stays).
    void AddConnection(Button* button, std::vector<SmartComponent*> pages, SmartComponent* offComponent);
    /// Activates connection `index` (with one connection: shows for index > 0, hides otherwise);
    /// an index outside the connections throws CException and changes nothing. The named slots
    /// log such an index instead (RequestPage).
    virtual void SetActivePage(int index, bool byClick);
    /// The one-connection switch.
    virtual void ShowSingle(bool on);
    /// The reaction to one of the buttons (a click, or the mouse entering it).
    virtual void ActivateFromButton(SmartComponent* component);
    /// Checks the group against its parameter; nothing for a plain group.
    virtual void CheckParameter() {}
    void ShowPage(int index);
    void HidePage(int index);

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

    const std::vector<TabConnection>& GetConnections() const { return mConnections; }
    SmartComponent* GetOffComponent() const { return mOffComponent; }
    /// Whether a page can be made active on show ("set-active-on-show").
    bool IsSetActiveOnShow() const { return mSetActiveOnShow; }
    int GetPreviousIndex() const { return mPreviousIdx; }

protected:
    /// Whether SetActivePage of this class accepts the index (any index with one connection).
    bool IsValidPage(int index) const;
    /// SetActivePage (index, false) for a run-time request (slots): an index the group refuses
    /// is logged and changes nothing.
    void RequestPage(int index);
    /// Open (or, with close-instead-of-open, close) a component by the flag.
    void OpenOrCloseComponent(SmartComponent* component, bool open) const;
    void DetachFromComponents();

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSwitchVisible;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSwitchVisibleByClick;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mChangeFinished;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mChangeFinishedForComponent;
    std::vector<TabConnection> mConnections;
    SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry = false;
    int32_t mAllOffIdx = -1;
    bool mSetActiveOnShow = true;
    bool mBringToFront = false;
    bool mCloseInsteadOfOpen = false;
    int32_t mPreviousIdx = -1;
};

/// A tabbed group bound to one discrete parameter: the parameter's index chooses the page, a
/// click on a tab writes the parameter. The group keeps no index of its own. Message thread only.
class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          uint32_t paramId);
    ~TabbedGroupControlled() override;

    /// "tabbed_group" with a "param" on its first "default" child: the parameter of that child.
    static std::unique_ptr<TabbedGroupControlled> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         DeclarativeUI::SShared& shared);
    /// The parameter of the first "default" child (none when it has no parameter).
    static uint32_t ReadDefaultParameter(const rapidxml::xml_node<char>& node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    /// Also reads "no-change-after-init".
    void InitFromNode(const rapidxml::xml_node<char>& node, const std::string& name,
                      DeclarativeUI::SShared& shared) override;
    /// A request to show the parameter's page again; the arguments are not used.
    void SetActivePage(int index, bool byClick) override;
    /// The plain reaction, then the parameter written from the buttons.
    void ActivateFromButton(SmartComponent* component) override;
    /// Throws CException when the parameter's items do not fit the connections.
    void CheckParameter() override;
    /// Shows the page of the parameter's index (until the window is built with
    /// "no-change-after-init").
    void UpdateViewFromModel(uint32_t paramId) override;
    void onAllGUILoaded() override;

    /// trunc(value × items) within 0 .. items − 1; 0 without items.
    int GetParameterIndex();
    bool IsGuiLoaded() const { return mGuiLoaded; }

protected:
    /// The plain activation of the parameter's page; an index past the tabs is logged.
    void ShowParameterPage();
    /// Writes the value of index `index` to every enabled controller inside one edit.
    void WriteIndex(int index);
    void WriteValue(float value);
    bool FollowsParameter() const { return !(mGuiLoaded && mNoChangeAfterInit); }

    bool mGuiLoaded = false;
    bool mNoChangeAfterInit = false;
};

/// The base component that a resizable group sizes to the page on show, plus margins.
class ResizableTabbedGroupBase
{
public:
    virtual ~ResizableTabbedGroupBase() = default;
    /// The component to size; a width or height ≤ 0 takes the component's current one as margin.
    /// The group then follows the component's deletion.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width, int height) = 0;
    /// "base-component" (a component of the build, none when unknown), "base-w", "base-h" and
    /// "resize-flags" (arithmetic expressions over the layout constants, truncated).
    void InitFromNode(const rapidxml::xml_node<char>& node, DeclarativeUI::UIBuilder& builder);

    DeclarativeUI::SmartComponent* GetBaseComponent() const { return mBaseComponent.getComponent(); }

protected:
    /// Sizes the base to the current page: width by bit 0 of the flags, height by bit 1.
    void SizeBase();
    /// The visible page of the group: its off component when shown, else the first visible
    /// first page in connection order.
    static DeclarativeUI::SmartComponent* VisiblePage(const TabbedGroup& group);
    /// The page of index `index` as the plain resizable group chooses it.
    static DeclarativeUI::SmartComponent* PageOfIndex(const TabbedGroup& group, int index);
    void SetBase(TabbedGroup& group, DeclarativeUI::SmartComponent* component, int width, int height);

    /// A base named by the layout is not listened to: it may go before the group.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBaseComponent;
    int32_t mBaseWidth = 0;
    int32_t mBaseHeight = 0;
    int32_t mResizeFlags = 2;
    DeclarativeUI::SmartComponent* mCurrentPage = nullptr;
};

/// A tabbed group that sizes a base component to the page on show. One page per connection.
class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    explicit ResizableTabbedGroup(const std::string& name);
    ~ResizableTabbedGroup() override;

    /// "resizable_tabbed_group" without a parameter; the builder then reads the base attributes.
    static std::unique_ptr<ResizableTabbedGroup> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    void SetActivePage(int index, bool byClick) override;
    void ShowSingle(bool on) override;
    void onSmartComponentResized(SmartComponent* component) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    /// Throws CException when a connection has more than one page.
    void onAllGUILoaded() override;
    void SetBaseComponent(SmartComponent* component, int width, int height) override;
};

/// The parameter-driven group with the same resizing.
class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    ResizableTabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   uint32_t paramId);
    ~ResizableTabbedGroupControlled() override;

    static std::unique_ptr<ResizableTabbedGroupControlled> Create(const rapidxml::xml_node<char>& node,
                                                                  const std::string& name,
                                                                  DeclarativeUI::SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentResized(SmartComponent* component) override;
    void onSmartComponentDeleted(SmartComponent* component) override;
    void SetBaseComponent(SmartComponent* component, int width, int height) override;
};

/// The parameter-driven group whose change of page slides the leaving page out and the arriving
/// one in (horizontally or vertically, eased, motion-blurred when the pages are blurable). One
/// page per connection. The animation runs on the message thread's timer.
class SlidingTabbedGroupControlled : public TabbedGroupControlled, private juce::Timer
{
public:
    static constexpr int kFrameIntervalMs = 50;

    SlidingTabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 uint32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    static std::unique_ptr<SlidingTabbedGroupControlled> Create(const rapidxml::xml_node<char>& node,
                                                                const std::string& name,
                                                                DeclarativeUI::SShared& shared);

    /// Also "circular-order", "horizontal-sliding", "time-ms" and "easing" (node, then its
    /// predefined style).
    void InitFromNode(const rapidxml::xml_node<char>& node, const std::string& name,
                      DeclarativeUI::SShared& shared) override;
    /// Starts (or redirects) a slide toward the parameter's page; the arguments are not used.
    void SetActivePage(int index, bool byClick) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    /// Throws CException when a connection has more than one page.
    void onAllGUILoaded() override;

    /// One animation step (the timer's callback; tests drive it directly).
    void Step();
    bool IsSliding() const { return isTimerRunning(); }
    int GetCurrentIndex() const { return mCurrentIdx; }
    int GetTargetIndex() const { return mTargetIdx; }
    int GetStepCount() const { return mNbSteps; }
    bool IsSlidingBackward() const { return mSlideBackward; }

private:
    void timerCallback() override { Step(); }
    SmartComponent* PageOf(int index) const;
    void ClearMotionBlur(SmartComponent* page) const;

    int32_t mTimeMs = 0;
    int32_t mNbSteps = 1;
    int32_t mEasing = 0;
    int32_t mCurrentIdx = 0;
    int32_t mTargetIdx = 0;
    int32_t mStep = 0;
    float mLastProgress = 0.0f;
    bool mSlideBackward = true;
    bool mInitialised = false;
    bool mCircularOrder = false;
    bool mHorizontalSliding = false;
};

} // namespace Korvane::JuceKorvaneLib
