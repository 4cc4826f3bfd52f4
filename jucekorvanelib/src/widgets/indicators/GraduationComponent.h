#pragma once
// A scale beside a control: marks at regular value steps with their values as text.

#include "DeclarativeUI/SmartComponent.h"

#include <math/mapping/PotardMappingHolder.h>

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// The "graduation": marks every "graduation-step" of the values of a mapping (a parameter's,
/// "param", or one described by "mapping-type", "mapping-min", "mapping-max"), from the first to
/// the last value along "style" ("bottom-to-top", "top-to-bottom", "left-to-right",
/// "right-to-left"); marks closer than "min-distance" pixels to the previous one are left out, and
/// both end values are always shown. Sizes scale with the component from its size at loading.
/// Message thread only.
class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum Style
    {
        kBottomToTop,
        kTopToBottom,
        kLeftToRight,
        kRightToLeft
    };
    /// Marks looked at per layout at most: a step tiny beside its range cannot stall the GUI.
    static constexpr int kMaxSteps = 10000;

    /// Throws CException for a mapping described beside "param", an unknown style, a step that is
    /// not above 0 and the errors of the expressions and mapping names.
    static std::unique_ptr<GraduationComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       DeclarativeUI::SShared& shared);
    explicit GraduationComponent(const std::string& name);

    /// (position along the axis, shown value) of each mark, rebuilt by ComputeGraduations.
    const std::vector<std::pair<float, float>>& GetGraduations() const { return mGraduations; }
    void ComputeGraduations();

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;

    int mPadding = 0;
    MappingTools::PotardMappingHolder mMapping;
    float mGraduationStep = 0.1f;
    int mStyle = kBottomToTop;
    float mFactor = 1.0f;
    int mMinDistance = 15;
    bool mDrawText = true;
    float mLineWidth = 8.0f;
    float mLineDistance = 4.0f;

private:
    bool IsVertical() const { return mStyle == kBottomToTop || mStyle == kTopToBottom; }
    float Scale() const;

    int mReferenceHeight = 0;
    int mReferenceWidth = 0;
    std::vector<std::pair<float, float>> mGraduations;
};
} // namespace Korvane::JuceKorvaneLib
