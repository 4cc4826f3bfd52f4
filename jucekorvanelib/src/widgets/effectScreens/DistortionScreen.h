#pragma once
// The distortion screen: the S-shaped transfer curve of a drive, over four panels that leave a
// cross-shaped gap through the middle.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// "distortion-screen": tanh(d u) for the input u from −1 (left) to +1 (right), +1 at the top; the
/// drive d follows the one parameter through an 11-step table. Display only. Message thread.
class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// Throws CException when the node names no parameter.
    static std::unique_ptr<DistortionScreen> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                    DeclarativeUI::SShared& shared);
    DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~DistortionScreen() override;

    /// The drive of a normalised value: 1 below 0, 6 from 1 up (and for not-a-number), the table
    /// interpolated between.
    static float DriveOf(float value);
    /// The curve over a W × H screen with margin m (empty when W ≤ 0).
    static juce::Path BuildCurve(int width, int height, float margin, float drive);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;

    float GetMargin() const { return mMargin; }
    float GetDriveValue() const { return mDriveValue; }

private:
    uint32_t mParamId;
    float mMargin = 3.0f;
    float mDriveValue = 0.0f;
};

/// Enters the effect pictures in the component factory.
void RegisterEffectScreenWidgets();

} // namespace Korvane::JuceKorvaneLib
