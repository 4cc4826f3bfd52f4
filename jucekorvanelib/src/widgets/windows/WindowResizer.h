#pragma once
// Widgets that make the editor view larger while they are on.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
}

/// The size a resizer adds to the view while it is on, in pixels at scale 1.
struct ResizerAttributes
{
    int32_t widthResize = 0;
    int32_t heightResize = 0;
    /// "width-resize" and "height-resize" of the element, else of its predefined style
    /// (expressions, default 0, no lower bound). Throws CException for an unknown style or a bad
    /// expression.
    static ResizerAttributes Read(const rapidxml::xml_node<char>& node, const DeclarativeUI::SShared& shared);
};

/// Grows the root view of its component's context (the editor's ViewComp) by its amounts, scaled
/// by the context's zoom, while it is on, and shrinks it again when it goes off. The growth is
/// applied once per change of state: repeated reports of the same state resize nothing. Without
/// a view yet, the resize is retried every 50 ms with the state wanted at that time. Message
/// thread only.
class IWindowResizer : public juce::Timer, public ResizerAttributes
{
public:
    static constexpr int kRetryMs = 50;

    ~IWindowResizer() override { stopTimer(); }
    /// Applies the size the resizer's state asks for (start-up and after each change).
    virtual void ResizeWindow() { SyncWindowSize(); }
    /// Whether the view holds this resizer's growth now.
    bool IsGrowthApplied() const { return mApplied; }
    bool IsResizePending() const { return mResizePending; }
    void timerCallback() override;

protected:
    virtual DeclarativeUI::SmartComponent& ResizerComponent() = 0;
    virtual bool IsResizerOn() const = 0;
    /// Grows or shrinks the view until it matches the wanted state.
    void SyncWindowSize();

private:
    bool mResizePending = false;
    bool mApplied = false;
};

/// The "windowresizerbutton": a library button that is a window resizer. At start-up it emits
/// "ToggleStatus" and "ToggleStatusInverted" and grows the view when it is on.
class WindowResizerButton : public Button, public DeclarativeUI::ISmartComponentListener, public IWindowResizer
{
public:
    static std::unique_ptr<WindowResizerButton> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);
    WindowResizerButton(const std::string& name, uint8_t mode, const ResizerAttributes& resize);
    ~WindowResizerButton() override;

    // SmartComponent
    void InitAfterAllGUILoaded() override;

    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

protected:
    DeclarativeUI::SmartComponent& ResizerComponent() override { return *this; }
    bool IsResizerOn() const override { return GetToggleState(); }
};
} // namespace Korvane::JuceKorvaneLib
