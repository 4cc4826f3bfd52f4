#pragma once
// The histogram: one vertical bar per parameter (harmonic levels), drawn with the mouse.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/displays/EditGesture.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// "histogram": bar i stands for harmonic i + 1 and writes its parameter. Four tools (draw, line,
/// reset to base, scale; 4 picks one by the modifier keys), restrictions that lock groups of
/// harmonics, harmonic recipes, a grow-in animation. A press is one host gesture over every bar's
/// parameter; written values lie within 0 … 1 and read back as the bar shows them. Painted in
/// software. Message thread only.
class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;

    static void Register();
    /// Throws CException when the bar count differs from the parameter count or "shift" is no number.
    static std::unique_ptr<Histogram> Create(const Node& node, const std::string& name, DeclarativeUI::SShared& shared);

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<uint32_t>& paramIds, int barCount, bool isSigned, float shift, bool feedbackMode);
    ~Histogram() override;

    /// Locks the bars the kind excludes: 1 even harmonics, 2 odd ones, 3 all but the octaves,
    /// 4 all but the octaves of the fifth; any other kind unlocks every bar.
    void SetRestriction(int kind);
    void SetBarValue(int bar, float level);
    void SetTooltipTitle(const std::string& title) { mTooltipTitle = title; }

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    int BarAt(float x) const;
    float LevelAt(float y) const;
    const std::vector<float>& GetValues() const { return mValues; }
    const std::vector<bool>& GetLocks() const { return mLocked; }
    int GetTool() const { return mTool; }
    int GetRestriction() const { return mRestriction; }
    float GetBaseValue() const { return mBase; }
    bool IsAnimating() const { return isTimerRunning(); }
    bool IsGestureOpen() const { return mGesture.IsOpen(); }

private:
    void EditAt(float x, float y, const juce::ModifierKeys& modifiers);
    void UpdateTooltip(float x);
    /// Writes every bar's value as it stands (recipes and reset), inside one gesture.
    void WriteAll();
    void Animate();

    std::vector<uint32_t> mIds;
    int mBarCount;
    bool mSigned;
    float mShift;
    bool mFeedbackMode;
    std::string mTooltipTitle;
    float mBase;
    std::vector<float> mValues;
    std::vector<float> mSnapshot;
    std::vector<bool> mLocked;
    std::vector<float> mTarget;
    int mAnimationStep = 0;
    bool mPressed = false;
    bool mDragged = false;
    int mPressBar = -1;
    int mCurrentBar = -1;
    float mPressLevel = 0.0f;
    float mCurrentLevel = 0.0f;
    float mLastDragY = 0.0f;
    bool mScaling = false;
    int mTool = 0;
    int mRestriction = 0;
    DeclarativeUI::VoidSignal mAnimationTriggered;
    Displays::EditGesture mGesture;
};

} // namespace Korvane::JuceKorvaneLib
