#pragma once
// Features that tie a slider to further parameters: a copy at release, a pressed flag, a sum
// kept between three parameters and a second parameter edited with a modifier.

#include "widgets/sliders/ISlider.h"

#include <limits>

namespace Korvane::JuceKorvaneLib
{

/// Copies the dragged value to the parameter titled "secondary" at each release (a double click
/// copies the default).
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;

    int mNotifiedParamIdx = -1;
};

/// Holds the parameter titled "mouse-down-param" at 1 while the button is down on the slider.
class WithMouseDownParam : public SliderFeature
{
public:
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;

    int mMouseDownParamIdx = -1;
};

/// Keeps result = base + offset between the parameters titled "sum-base", "sum-offset" and
/// "sum-result" (the slider's first parameter without that title): an offset change moves the
/// result, a base or result change moves the offset. Only changes of a value count: refreshes
/// that bring no new value (opening the editor) and changes while the parameters are reloaded
/// (a preset load) write nothing.
class WithParamSum : public SliderFeature
{
public:
    enum OffsetType : int32_t
    {
        kPositive = 0,
        kNegative = 1,
        kBipolar = 2
    };
    using SumOffsetType = OffsetType;

    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    float GetBaseValue();
    float GetResultValue();
    float GetOffsetContribution();
    void SetResultValue(float sum);
    void SetOffsetValue(float difference);

    int mBaseParamIdx = -1;
    int mOffsetParamIdx = -1;
    int mResultParamIdx = 0;
    SumOffsetType mSumOffsetType = kBipolar;
    bool mSumMappedValues = false;
    bool mFollowResult = true;
    float mLastOffset = std::numeric_limits<float>::min();
    float mLastResult = std::numeric_limits<float>::min();

private:
    /// The displayed value of an entry (through its own mapping), or its visual value.
    float ValueOf(int index, bool mapped);
    float ToVisualThroughMapping(int index, float shown);
    /// Whether the entry's visual value differs from the one last seen (and records it).
    bool Changed(int index);

    bool mWritingResult = false;
    bool mWritingOffset = false;
    float mSeen[3] {-1.0f, -1.0f, -1.0f};
};

/// Edits the parameter titled "secondary" while a press is made with shift, ctrl or the right
/// button; "show-both-params" draws it permanently, and it has a tooltip entry of its own.
class WithSecondaryParam : public SliderFeature
{
public:
    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    float GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    juce::Colour mSecondaryColour {0xffffffff};
    bool mShowBothParams = false;
    bool mHideSecondaryTooltip = false;
    int mSecondaryIdx = 0;
    bool mSecondaryActive = false;
    float mSecondaryValue = -1.0f;
};

} // namespace Korvane::JuceKorvaneLib
