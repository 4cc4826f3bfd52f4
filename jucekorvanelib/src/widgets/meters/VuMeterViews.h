#pragma once
// The drawn and the image level meters.

#include "widgets/meters/IVuMeter.h"

#include <optional>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The "softvumeter" element: a bar split into colour bands at decibel thresholds
/// ("optionalcolor" children), an optional clipping colour ("optionalclippingcolor"), a
/// lightened "backlight" across the bar, a "glow" beside it and a peak cursor.
class SoftVuMeter : public IVuMeter
{
public:
    struct ColourThreshold
    {
        float threshold = 0.0f;
        juce::Colour colour;
        juce::Colour gradientColour;
        bool hasGradient = false;
    };

    /// Throws CException for configuration errors.
    static std::unique_ptr<SoftVuMeter> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                               DeclarativeUI::SShared& shared);
    using IVuMeter::IVuMeter;

    void SetAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) override;
    void PaintContent(juce::Graphics& g) override;
    const AttributesMap& GetAttributesMap() const override;

    /// The colour with each of red, green and blue moved towards 255 by the backlight.
    static juce::Colour Lightened(juce::Colour colour, float backlight);
    /// The peak cursor's rectangle (integer pixels).
    juce::Rectangle<int> GetPeakCursorBounds(float peakPosition) const;
    /// Fills one band between two positions (0..1 from the meter's start).
    void DrawBand(juce::Graphics& g, const ColourThreshold& entry, bool background, float from, float to);

    std::vector<ColourThreshold> mThresholds;
    std::optional<ColourThreshold> mClippingColour;
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mGlowAlpha = 0.2f;
    float mSeparationThickness = 1.0f;

private:
    bool RegisterSlotImpl(const std::string& name) override;
};

/// The "imagevumeter" element: the level as one image revealed in proportion ("image-nb" below
/// 2) or as one frame of a strip per level step; the peak as one image or per-step images.
class ImageVuMeter : public IVuMeter
{
public:
    struct PeakFrame
    {
        juce::Image image;
        float offset = 0.0f;
        float length = 0.0f;
    };

    /// Throws CException for missing images and configuration errors.
    static std::unique_ptr<ImageVuMeter> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);
    using IVuMeter::IVuMeter;

    void SetAttributes(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldPosition, float newPosition) override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;
    void PaintContent(juce::Graphics& g) override;

    /// The step index of a position: max(0, min(N - 1, trunc(N x v))).
    int StepOf(float position) const;

    int32_t mFrameCount = 0;
    int32_t mLevelFrame = 1;
    std::vector<PeakFrame> mPeakFrames;
    int32_t mPeakFrame = -1;
};

} // namespace Korvane::JuceKorvaneLib
