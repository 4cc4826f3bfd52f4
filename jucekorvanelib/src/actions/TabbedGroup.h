#pragma once
// A set of toggle buttons that switch between pages, like the tabs of a tab bar.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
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
    /// an index outside the connections throws CException and changes nothing.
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

} // namespace Korvane::JuceKorvaneLib
