#pragma once
// A value fed back by the engine drawn over a slider, and the modulation amount of a modulation
// destination drawn and edited on it.

#include "DeclarativeUI/SignalTypes.h"
#include "widgets/modulation/ModulationManagerDest.h"
#include "widgets/sliders/ISlider.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The statistics of a feedback history as the views draw them: lowest, highest, average and the
/// recency (0..1, 1 = newest of a full history) of the lowest and highest value.
using FeedbackHistoryStats = ISlider::RangeRecord;

/// Draws the value of the parameter titled "feedback": a plain value, or the values of a data
/// block (floats or bytes from an offset) collected in a history whose range and average are
/// shown. A parameter titled "assigned" switches the display (and, asked, the slider's own value
/// or the whole slider). Slots "ShowHideFeedback", "HideShowFeedback" (int) and
/// "SetFeedbackColor" (hexadecimal ARGB). Message thread only.
class WithFeedback : public SliderFeature
{
public:
    enum FeedbackDataType : int32_t
    {
        kFloat = 0,
        kByte = 1
    };
    /// "float" or "byte"; anything else throws CException "<context>: feedback-data-type unknown: <text>".
    static FeedbackDataType ParseDataType(const std::string& text, const std::string& context);

    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;

    /// Switches the display on or off (a history is forgotten when it goes off).
    void SwitchFeedback(bool on);
    /// The values of the feedback data block's window (whole block when the window does not fit).
    std::vector<float> ReadWindow() const;
    /// Appends values to the history, keeping at most the history size (the newest ones).
    void AppendToHistory(const std::vector<float>& values);
    FeedbackHistoryStats ComputeStats() const;
    const std::vector<float>& GetHistory() const { return mHistory; }

    bool mFeedbackReverse = false;
    bool mHideMainParam = false;
    uint32_t mSmoothWindow = 0;
    bool mOverModulation = false;
    FeedbackDataType mDataType = kFloat;
    std::size_t mDataOffset = 0;
    std::size_t mDataOffsetInUse = 0;
    std::size_t mDataSize = 0;
    std::size_t mHistorySize = 0;
    juce::Colour mFeedbackColour {0xffff0000};
    bool mHideSliderIfNotAssigned = false;
    bool mFeedbackOn = true;
    bool mDisplaySpan = false;
    int mFeedbackIdx = -1;
    int mAssignedIdx = -1;
    FeedbackHistoryStats mHistoryStats {};
    std::vector<float> mHistory;
    bool mUseAssignParamAsData = false;
    std::size_t mDestIndex = 0;

protected:
    std::string mName;
};

/// The modulation amount of the selected source on this destination drawn around the slider's
/// value while that source modulates it; a plain drag edits the amount (sticky at neutral and
/// where the modulated end meets 0 or 1), a drag with "mod-base-click" the value. Parameters
/// titled "mod-amount" (required) and "mod-activated". Signal "HasModulation"; slots
/// "SetModColor", "SetModHoverColor", "SetAmountUnipolar", "SetAmountBipolar",
/// "SetAmountPolarity", "ShowHideModulation". Message thread only.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    static constexpr float kAmountSensitivity = 0.0026666669f;

    void AddAttributesToMap(AttributesMap& map) const override;
    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    float GetDragSensitivity(const juce::MouseEvent& e, uint32_t paramId) override;
    SliderDragStep ApplyDragDelta(uint32_t paramId, float value, float delta) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    // ModulationManagerDest
    int GetAmountParamIdx() override { return mAmountParamIdx; }
    int GetActivatedParamIdx() override { return mActivatedParamIdx; }
    int GetAssignedParamIdx() override { return mAssignedIdx; }
    void SetDestIndex(int index) override;
    float GetNeutralAmount() override { return 0.5f; }
    void SetModulationAssigned(bool on) override;

    /// The visual value of the slider's current parameter.
    float GetMainValue();
    /// An amount's value text with the opposite sign: a leading "-" removed, or "-" put in front
    /// of a text whose number is above 0 ("12.5 %" -> "-12.5 %", "-3" -> "3", "0" stays).
    static std::string ReverseAmountText(std::string text);
    /// The signed amount as drawn (a hook for other amount scales).
    virtual float TransformAmount(float amount, float) { return amount; }
    /// The drawn amount of a scaled signed amount: TransformAmount at the main value.
    float TransformDisplayedAmount(float amount) { return TransformAmount(amount, GetMainValue()); }
    /// The amount's visual value and the signed amount (2a - 1, negated with "mod-reverse").
    float AmountValue();
    float SignedAmount();
    bool IsActive();
    bool IsAssigned() const { return mModAssigned; }

    juce::Colour mModColor {0xFFE88723};
    juce::Colour mModInactiveColor {0xFFA0A0A0};
    juce::Colour mModNoAmountColor {0xFFA0A0A0};
    juce::Colour mModHoverColor {0x00FFFFFF};
    int mAmountClickMods = 0;
    int mBaseClickMods = ISlider::kShift;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mUseDestIndexAsFeedbackOffset = false;
    float mRangeMultiplier = 1.0f;
    float mDeadZone = 0.075f;
    int mAmountParamIdx = -1;
    int mActivatedParamIdx = -1;
    bool mModAssigned = false;
    bool mBipolarAmount = false;
    bool mAssignAlwaysOn = false;
    float mLastAmount = 0.5f;
    bool mLastActive = false;

private:
    void ApplyDisplayState();
    void RepaintIfShown();
    DeclarativeUI::IntSignal mHasModulationSignal;
};

} // namespace Korvane::JuceKorvaneLib
