#pragma once
// The base of the GUI's popups: hidden in the layout until opened, then on top of its siblings
// with a panel behind it that blocks (and optionally darkens) the rest of its parent.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// A popup inside the editor window. While open, a transparent panel covers its parent: a click
/// on it closes the popup when kCloseOnClick is set, Escape closes it with kCloseOnEscape, the
/// panel is darkened with kDarkenParent, and kCentreInParent centres the popup in its parent.
/// Closing gives the keyboard focus back to the component that had it. Message thread only.
class ATopLevelComponent : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::ReferencePositionHandler
{
public:
    enum Flag : uint8_t
    {
        kCloseOnClick = 1,
        kCloseOnEscape = 2,
        kDarkenParent = 8,
        kCentreInParent = 16
    };
    static constexpr uint32_t kDefaultDarkeningColour = 0x80000000;

    ATopLevelComponent(const std::string& name, uint8_t flags);
    ~ATopLevelComponent() override;

    uint8_t GetFlags() const { return mFlags; }
    juce::Colour GetDarkeningColour() const { return mDarkeningColour; }
    /// The panel that covers the parent while the popup is open (a child of the parent).
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }
    /// Places the popup: centred in its parent with kCentreInParent, else where it is.
    void UpdatePosition();

    // SmartComponent
    /// Binds the popup to its parent and puts the hidden panel there. Throws CException when the
    /// parent is not a SmartComponent.
    void UpdateAfterChildrenLoading() override;
    /// Lays out again; an open popup is opened again (panel and placement follow the parent).
    void UpdateLayout() override;
    /// Shows the panel and the popup in front of the parent's other children and focuses it.
    void Open() override;
    /// Hides both and gives the focus back.
    void Close() override;

    // juce::Component
    bool keyPressed(const juce::KeyPress& key) override;

    // ISmartComponentListener
    /// A click on the panel closes the popup when kCloseOnClick is set.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    uint8_t mFlags;
    juce::Colour mDarkeningColour {kDefaultDarkeningColour};
    DeclarativeUI::SmartComponent mTransparentPanel;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    juce::Component::SafePointer<juce::Component> mPreviouslyFocused;
};
} // namespace Korvane::JuceKorvaneLib
