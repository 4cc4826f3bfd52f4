#pragma once
// The fader handle of a slider, and the handle with a random spread drawn around it.

#include "widgets/sliders/ISlider.h"

#include <string>

namespace Korvane::JuceKorvaneLib
{

/// A handle that travels along the slider at the painted parameter's value, drawn from images
/// ("fader-image", "-hover", "-disabled") or as a shape (rectangle, circle, moustache box) with
/// colours, border, corners, padding, glow or inner shadow, drop shadow, text and arrow icons.
/// A press beside the handle makes the value jump to the mouse ("jump-to-mouse"); with
/// "enable-hit-test" only the handle takes clicks. Slots "SetFaderColor", "SetFaderHoverColor",
/// "SetFaderBorderColor", "SetFaderHoverBorderColor" (hexadecimal ARGB) and "SetFaderImage",
/// "SetFaderImageHover", "SetFaderImageDisabled". Message thread only.
class WithFader : public SliderFeature
{
public:
    enum SShape : int32_t
    {
        kRectangle = 0,
        kCircle = 1,
        kMoustacheBox = 2
    };
    /// "rectangle", "circle" or "moustache-box"; anything else throws CException
    /// "<context>: Fader shape <text> doesn't exist.".
    static SShape ParseShape(const std::string& text, const std::string& context);

    WithFader();

    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void PaintContent(juce::Graphics& g) override;
    bool HitTest(int x, int y) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    float GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId) override;
    juce::Point<int> GetPopupPosition() const override;

    /// The handle's rectangle for a length in design pixels (scaled with the slider's height).
    juce::Rectangle<float> HandleBounds(float designLength) const;
    /// The handle's length now (hover factor while hovered or dragged), in design pixels.
    float CurrentLength() const;
    void PaintImage(juce::Graphics& g, const juce::Image& image, bool overlayStep, juce::Rectangle<float> r);
    void PaintArrows(juce::Graphics& g, juce::Rectangle<float> r);

    SShape mShape = kRectangle;
    float mFaderSize = 0.0f;
    float mHoverSizeRatio = 1.0f;
    float mMoustacheBoxExternalSize = 0.0f;
    juce::Colour mFaderColour {0x00000000};
    juce::Colour mFaderHoverColour {0x00000000};
    juce::Colour mBorderColour {0x00000000};
    juce::Colour mHoverBorderColour {0x00000000};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mInnerShadowRadius = 0.0f;
    float mCornersSize = 0.0f;
    int32_t mPaddingWidth = 0;
    int32_t mPaddingHeight = 0;
    juce::Colour mShadowColour {0xff000000};
    float mShadowSize = 0.0f;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    float mBorderThickness = 0.0f;
    float mHoverBorderThickness = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
    bool mWithStaticText = false;
    bool mEnableHitTest = false;
    float mHitBoxExpand = 0.0f;
    ISliderAttribute::DragReleasePos mSavedDragReleasePos = ISliderAttribute::kReleaseAtClick;
    bool mForceDragReleasePos = false;
    bool mShowArrows = false;
    bool mShowArrowsHoverOnly = false;
    juce::Font mArrowsFont;
    float mArrowsFontSize = 15.0f;
    juce::Colour mArrowsIconColour {0xffffffff};
    std::string mArrowNextIcon;
    std::string mArrowPrevIcon;
    float mArrowsSpacing = 0.0f;
    bool mTooltipTracking = false;

private:
    /// Registers an image slot's file under a name, with the checks of the set-up.
    void SetImageChecked(const std::string& imageName, const std::string& file, const std::string& name,
                         const std::string& mainImage);
    void PaintShape(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, bool hoverLook, bool disabled);
};

/// The fader handle with the band of values a random offset may reach around the value and a
/// line where the current random draw puts it. Parameters titled "rand-amount", "deviation"
/// (0..1 read as -1..1) and "rand-lock" (hides the display above 0.5); nothing is drawn without
/// "rand-color".
class WithFaderRandom : public WithFader
{
public:
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    /// The visual value where the random line sits for the value v.
    float RandomPosition(float v) const;

    int mRandAmountParamIdx = -1;
    int mDeviationParamIdx = -1;
    int mRandLockParamIdx = -1;
    float mRandAmount = 0.0f;
    float mDeviation = 0.0f;
    bool mRandLocked = false;
    bool mTriangleRandom = false;
    bool mShowRandomBackground = true;
    juce::Colour mRandColour {0x00000000};
};

} // namespace Korvane::JuceKorvaneLib
