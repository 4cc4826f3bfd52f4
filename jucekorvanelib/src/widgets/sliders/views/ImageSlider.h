#pragma once
// The views drawn from image strips: one frame per value, and a row of digit frames.

#include "widgets/sliders/ISlider.h"

namespace Korvane::MappingTools
{
class TablePotardMapping;
}

namespace Korvane::JuceKorvaneLib
{

/// The "imageslider" view: frame 1..N of the strip "image" for the visual value (bent by an
/// optional "image-mapping-table"), the strip "hover-image" while hovered.
class ImageSlider : public ISlider
{
public:
    ImageSlider(const std::string& title, const ISliderAttribute& settings,
                DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);
    ~ImageSlider() override;

    std::string GetViewMapName() const override { return "imageslider"; }
    /// Throws CException for a missing or unresolvable strip and a bad mapping table.
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    /// The frame count a strip's name gives: the number after its last '_' ("knob_64.png": 64),
    /// 0 when there is none.
    static int FrameCountFromName(const std::string& reference);
    /// The marker of a visual value, frame 1..M of "marker-image" in the marker rectangle.
    void PaintSpan(juce::Graphics& g, uint32_t opacity, uint32_t overlay, uint32_t, float value) override;
    void PaintOverlayA(float, float) override;
    /// Sizes an unsized component to frame 1 of the strip (or the named image).
    void FitSizeToImage(const std::string& name) override;
    /// The marker rectangle at the current scale.
    juce::Rectangle<int> MarkerBounds() const;
    /// The frame (1..N) of a visual value.
    int FrameOf(float visualValue) const;
    int GetCurrentImage() const { return mCurrentImage; }
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    int mNbImages = 1;
    int mNbMarkerImages = 0;
    juce::Rectangle<int> mMarker;

protected:
    void PaintView(juce::Graphics& g) override;
    void ViewUpdateFromModel(uint32_t paramId) override;
    /// Pixels whose alpha is below 64 do not take the mouse.
    bool ViewHitTest(int x, int y) override;
    const AttributesMap& GetViewAttributesMap() const override;
    /// The image, then tints: the assignment overlay, the hover colour, "fg-color", the disable colour.
    void DrawImageLayers(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Colour overlay);
    juce::Colour OverlayColour();
    /// A frame of a registered strip; an invalid image for a missing strip or frame.
    juce::Image StripFrame(const std::string& key, int frame) const;
    /// Registers a strip under a key; throws "<what> <reference> for slider <name>" on failure.
    void RegisterStrip(const std::string& key, const std::string& reference, const std::string& what);

    int mCurrentImage = 0;
    bool mHasHoverImage = false;
    bool mIsHovered = false;
    std::unique_ptr<MappingTools::TablePotardMapping> mImageMapping;
};

/// The "imagetextslider" view: the value as a row of digit frames of the strip "image"
/// (frames 1-10 the digits, 11 minus, 12 blank, 13 the decimal point).
class ImageTextSlider : public ImageSlider
{
public:
    ImageTextSlider(const std::string& title, const ISliderAttribute& settings,
                    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds);

    std::string GetViewMapName() const override { return "imageslider"; }
    void SetSpecificAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;

    /// The frames of a read-out and where its point goes (-1: no point).
    struct Digits
    {
        std::vector<int> frames;
        int pointPosition = -1;
    };
    /// Formats a number (or, for a list parameter, its item text) into nb-digits frames.
    Digits FormatNumber(double value) const;
    Digits FormatItemText(const std::string& text) const;
    /// The frame of one character: '0'..'9' give 1..10, '-' the minus frame, '.' the point
    /// frame, anything else the blank frame.
    int FrameOfCharacter(char c) const;
    Digits CurrentDigits();

    float mDigitHeightRatio = 1.0f;
    float mHorizontalSpacing = 0.85f;
    bool mSignedDigits = true;
    bool mZeroWithMinusSign = true;
    int mFloatPrecision = 0;
    int mNbDigits = 3;
    int mMinusFrame = 11;
    int mBlankFrame = 12;
    int mPointFrame = 13;

protected:
    void PaintView(juce::Graphics& g) override;
    void ViewUpdateFromModel(uint32_t paramId) override;

private:
    Digits FramesOf(const std::string& text, bool zero, bool pointShown, int pointPosition) const;
};

} // namespace Korvane::JuceKorvaneLib
