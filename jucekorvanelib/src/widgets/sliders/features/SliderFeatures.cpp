// The library's slider features by the names the composition table lists, and the colour text of
// the features' colour slots.

#include "widgets/sliders/features/DragFeatures.h"
#include "widgets/sliders/features/LookFeatures.h"
#include "widgets/sliders/features/ParamFeatures.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"
#include "widgets/sliders/features/WithFader.h"
#include "widgets/sliders/features/WithFeedback.h"
#include "widgets/sliders/features/WithHighlightedRegion.h"
#include "widgets/sliders/features/WithMagnetism.h"
#include "widgets/sliders/features/WithSwitch.h"

#include <cctype>

namespace Korvane::JuceKorvaneLib::SliderFeatureSupport
{

namespace
{
template <typename F>
std::unique_ptr<SliderFeature> MakeSliderFeature()
{
    return std::make_unique<F>();
}
} // namespace

void RegisterLibraryFeatures(const std::function<void(const std::string&, std::function<std::unique_ptr<SliderFeature>()>)>& add)
{
    add("WithFader", &MakeSliderFeature<WithFader>);
    add("WithFaderRandom", &MakeSliderFeature<WithFaderRandom>);
    add("WithMagnetism", &MakeSliderFeature<WithMagnetism>);
    add("WithFeedback", &MakeSliderFeature<WithFeedback>);
    add("WithModulationDisplay", &MakeSliderFeature<WithModulationDisplay>);
    add("WithDiscretization", &MakeSliderFeature<WithDiscretization>);
    add("WithMappedSensitivity", &MakeSliderFeature<WithMappedSensitivity>);
    add("WithParamConstrainer", &MakeSliderFeature<WithParamConstrainer>);
    add("WithCustomResetValue", &MakeSliderFeature<WithCustomResetValue>);
    add("WithHighlightedRegion", &MakeSliderFeature<WithHighlightedRegion>);
    add("WithNotifyOnMouseUp", &MakeSliderFeature<WithNotifyOnMouseUp>);
    add("WithMouseDownParam", &MakeSliderFeature<WithMouseDownParam>);
    add("WithParamSum", &MakeSliderFeature<WithParamSum>);
    add("WithSecondaryParam", &MakeSliderFeature<WithSecondaryParam>);
    add("WithGhost", &MakeSliderFeature<WithGhost>);
    add("WithHideOnDefaultValue", &MakeSliderFeature<WithHideOnDefaultValue>);
    add("WithVaryingColor", &MakeSliderFeature<WithVaryingColor>);
    add("WithSwitch", &MakeSliderFeature<WithSwitch>);
}

bool ParseSlotColour(const ISlider& slider, const std::string& text, juce::Colour& colour)
{
    // Text that is no hexadecimal colour is refused: the colour in use stays.
    const auto first = text.find_first_not_of(" \t");
    const std::size_t start = text.compare(first == std::string::npos ? 0 : first, 2, "0x") == 0 ? first + 2 : first;
    if (first == std::string::npos || start >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[start])))
    {
        KLOG("gui", kLogError, "slider ", slider.GetComponentName(), ": '", text, "' is no colour");
        return false;
    }
    colour = DeclarativeUI::SmartComponent::ParseColourText(text);
    return true;
}

} // namespace Korvane::JuceKorvaneLib::SliderFeatureSupport
