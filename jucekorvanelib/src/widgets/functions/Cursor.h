#pragma once
// The cursor ("cursor"): a bar along a straight track at the current step of a discrete
// parameter, with an optional selector child; dragging the bar or the selector moves the
// parameter to the step under the pointer.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// A drag is one host gesture; the step under the pointer is kept within the parameter's steps
/// and nothing moves while the travel has no length. Message thread only.
class Cursor : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public DeclarativeUI::ISmartComponentListener
{
public:
    /// Throws CException for margins on the axis the cursor does not move along.
    static std::unique_ptr<Cursor> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                          DeclarativeUI::SShared& shared);
    static void Register();

    Cursor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Cursor() override;
    void SetAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared);

    /// The step's value under a pointer at `at` (cursor pixels); false when nothing would change.
    bool ValueFromPointer(juce::Point<float> at, float& value) const;
    void SetValueFromPointer(juce::Point<float> at);

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e) override;

    float GetValue() const { return mValue; }
    juce::Rectangle<float> GetBar() const { return mBar; }
    juce::Rectangle<float> GetOverlay() const { return mOverlay; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    void Place();
    float TravelStart() const;
    float TravelEnd() const;
    float Travel() const { return TravelEnd() - TravelStart(); }
    juce::Rectangle<int> ActiveArea() const;
    void Press(const juce::MouseEvent& e);
    void Release(const juce::MouseEvent& e);

    float mValue = 0.0f;
    bool mHorizontal = false;
    float mMarginTop = 0.0f;
    float mMarginBottom = 0.0f;
    float mMarginLeft = 0.0f;
    float mMarginRight = 0.0f;
    float mThickness = 5.0f;
    juce::Colour mCursorColour {0xFF000000u};
    float mCornerSize = 0.0f;
    juce::Colour mOverlayColour {0x00FFFFFFu};
    bool mSelectorHoverOnly = false;
    bool mClampToEdges = false;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSelector;
    juce::Rectangle<float> mBar;
    juce::Rectangle<float> mOverlay;
    DragGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
