#pragma once
// The base of the GUI's popups: hidden in the layout until opened, then on top of its siblings
// with a panel behind it that blocks (and optionally darkens) the rest of its parent.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
}

/// A popup inside the editor window. While open, a transparent panel covers its parent: a click
/// on it closes the popup when kCloseOnClick is set, Escape (without modifier keys) closes it with
/// kCloseOnEscape, the panel is darkened with kDarkenParent, and kCentreInParent centres the popup
/// in its parent unless a reference component places it. Closing gives the keyboard focus back to
/// the component that had it, or to the first component of its navigation layers. Every key press
/// stops at the popup. A kModeless popup (a notice) has no such panel and leaves the focus where
/// it is: the editor stays usable around it, and other popups open in front of it. Message
/// thread only.
class ATopLevelComponent : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::ReferencePositionHandler
{
public:
    enum Flag : uint8_t
    {
        kCloseOnClick = 1,
        kCloseOnEscape = 2,
        kModeless = 4,
        kDarkenParent = 8,
        kCentreInParent = 16
    };
    static constexpr uint32_t kDefaultDarkeningColour = 0x80000000;

    /// The front open popup in `within` and its children (the one opened last: opening puts a
    /// popup in front of its siblings), only those that are not modeless when `modalOnly`; null
    /// when none shows.
    static ATopLevelComponent* FindFront(juce::Component* within, bool modalOnly);

    /// The "toplevel" element: centred by default, then its attributes (ReadAttributes).
    static std::unique_ptr<ATopLevelComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared,
                                                      DeclarativeUI::UIBuilder* builder);

    ATopLevelComponent(const std::string& name, uint8_t flags);
    ~ATopLevelComponent() override;

    /// Reads "close-on-click", "close-on-escape", "modeless", "darkening-parent", "center-on-opening",
    /// "darkening-color" (only with darkening on) and "rf-container-ref" with the reference
    /// placement attributes, on the element and then its predefined style; absent ones keep the
    /// class's defaults. Needs the builder for the reference placement (null: not read).
    void ReadAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                        DeclarativeUI::UIBuilder* builder);

    uint8_t GetFlags() const { return mFlags; }
    void SetFlag(Flag flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    juce::Colour GetDarkeningColour() const { return mDarkeningColour; }
    /// The panel that covers the parent while the popup is open (a child of the parent).
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }
    /// Places the popup next to its reference component, or centred in its parent with
    /// kCentreInParent, else leaves it where it is.
    void UpdatePosition();
    /// A placement from code; it lasts until the popup closes (then the layout's is back).
    void SetReferencePosition(const DeclarativeUI::ReferencePosition& position) { mReferencePosition = position; }
    const DeclarativeUI::ReferencePosition& GetReferencePosition() const { return mReferencePosition; }

    // SmartComponent
    /// Registers "OpenFinished" (no arguments), emitted at the end of every Open.
    bool RegisterSignalImpl(const std::string& name) override;
    /// Binds the popup to its parent and puts the hidden panel there. Throws CException when the
    /// parent is not a SmartComponent.
    void UpdateAfterChildrenLoading() override;
    /// Finds the reference component of the layout's placement (throws when it is missing).
    void InitAfterAllGUILoaded() override;
    /// Lays out again; an open popup is opened again (panel and placement follow the parent).
    void UpdateLayout() override;
    /// Shows the panel and the popup in front of the parent's other children and focuses it.
    void Open() override;
    /// Hides both and gives the focus back.
    void Close() override;
    /// The window's focus came back after the popup took the keyboard (ReturnKeyboard): the
    /// component inside the popup that got it last takes it again, else the popup.
    void TakeKeyboardBack();

    // juce::Component
    bool keyPressed(const juce::KeyPress& key) override;
    /// The three note which of the popup's components took the keyboard: the toolkit tells the
    /// popup when the keyboard leaves it for one of them and when it enters or leaves them, not
    /// when it moves between two of them (then the first stays noted).
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    // ISmartComponentListener
    /// A click on the panel closes the popup when kCloseOnClick is set.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    /// The parent's size changed: placed again.
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

private:
    void NoteInnerFocus();

    uint8_t mFlags;
    juce::Colour mDarkeningColour {kDefaultDarkeningColour};
    DeclarativeUI::SmartComponent mTransparentPanel;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    juce::Component::SafePointer<juce::Component> mPreviouslyFocused;
    juce::Component::SafePointer<juce::Component> mInnerFocused;
    DeclarativeUI::ReferencePosition mDefaultReferencePosition;
    std::unique_ptr<DeclarativeUI::VoidSignal> mOpenFinished;
};
} // namespace Korvane::JuceKorvaneLib
