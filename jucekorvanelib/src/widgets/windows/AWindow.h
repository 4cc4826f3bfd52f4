#pragma once
// A window drawn inside the editor: a popup with a title bar and a close button.

#include "DeclarativeUI/Builder/AWindowAttributes.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
class Button;

/// The "window" element: an ATopLevelComponent (centred by default; the "toplevel" attributes
/// apply) with a title bar ("window-title", "title-height", colours, "title-text-x") that keeps
/// its share of the height after loading, an optional separator under it and a close button at its
/// right end ("show-close-button", "close-button-size"; slot "CloseOrOpenCloseButton": 0 shows it,
/// other values hide it). Message thread only.
class AWindow : public ATopLevelComponent
{
public:
    using AWindowAttributes = JuceKorvaneLib::AWindowAttributes;

    static std::unique_ptr<AWindow> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                           DeclarativeUI::SShared& shared, DeclarativeUI::UIBuilder* builder);
    /// Fills the record from the element and its predefined style. Throws CException without
    /// "window-title" or for a bad value.
    static void ReadWindowAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                     DeclarativeUI::SShared& shared, AWindowAttributes& attributes);
    AWindow(const std::string& name, const AWindowAttributes& attributes);
    ~AWindow() override;

    Button& GetCloseButton() { return *mCloseButton; }
    /// The title bar's height now.
    int GetTitleBarHeight() const;

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

private:
    std::string mTitle;
    int mTitleHeight;
    float mTitleRatio = 0.0f;
    bool mShowCloseButton;
    Button* mCloseButton;
    /// Owns the button until the child table takes it.
    std::unique_ptr<Button> mOwnedCloseButton;
    float mTitleTextX;
    juce::Colour mTitleBgColour, mTitleTextColour, mTitleSeparatorColour;
};
} // namespace Korvane::JuceKorvaneLib
