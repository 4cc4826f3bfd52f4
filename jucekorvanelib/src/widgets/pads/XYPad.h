#pragma once
// The X/Y pad: a pin that the user moves to set two parameters at once, with an optional lock
// parameter that keeps the pin shown after the release.

#include "DeclarativeUI/IViewControlledWithParamList.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/DragGesture.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// "xypad": X runs from the left (0) to the right (1), Y from the bottom (0) to the top (1); the
/// pointer is the pin's centre. The pin is the child "<name> Pin" (any look), its optional hover
/// overlay "<name> Pin Hover" inside it. A press and its drag are one host gesture on X and Y;
/// written values lie within 0 … 1, and an axis the pin fills is left alone. An absent lock
/// parameter reads as 0. Message thread only.
class XYPad : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Place : std::size_t
    {
        kX = 0,
        kY = 1,
        kLock = 2
    };

    /// Throws CException with fewer than two parameters, without X or Y, and on a bad attribute.
    static std::unique_ptr<XYPad> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                         DeclarativeUI::SShared& shared);
    XYPad(const std::string& name, DeclarativeUI::ParamAttributesWithExpectedNames attributes);
    ~XYPad() override;

    /// The values a pointer at (x, y) in the pad gives; false on an axis the pin fills.
    virtual void PixelsToValues(int x, int y, float& outX, float& outY) const;
    void UpdatePinFromParameters();
    void SetHovered(bool hovered);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    juce::Point<int> GetPopupPosition() const override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void SetForceLock(bool on) { mForceLock = on; }
    void SetJumpToMouse(bool on) { mJumpToMouse = on; }
    bool IsForceLock() const { return mForceLock; }
    bool IsHovered() const { return mHovered; }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }
    float GetXValue() const { return mXValue; }
    float GetYValue() const { return mYValue; }
    DeclarativeUI::SmartComponent* GetPin() const { return mPin; }

private:
    bool HoverTest(juce::Point<int> at) const;
    float LockValue();
    void WriteFromPointer(juce::Point<int> at);
    void ForceLockSlot(int value);
    void OpenOrClosePinSlot(int value);

    bool mJumpToMouse = true;
    DeclarativeUI::SmartComponent* mPin = nullptr;
    DeclarativeUI::SmartComponent* mHoverOverlay = nullptr;
    float mXValue = 0.0f;
    float mYValue = 0.0f;
    bool mForceLock = true;
    bool mPressedOnPin = false;
    bool mHovered = false;
    DragGesture mGesture;
};

/// Enters "xypad" in the component factory.
void RegisterXYPad();

} // namespace Korvane::JuceKorvaneLib
