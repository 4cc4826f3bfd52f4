#pragma once
// The pin of an X/Y pad: one position that shows and edits two parameters.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{

/// The "xyparameterpin" element. Its first parameter is X (0 at the parent's left), its second Y
/// (1 at the parent's top); the pin's top-left corner moves over the parent's area less the pin's
/// own size. It keeps no position of its own: a drag writes both parameters and the pin lands
/// where their values put it; a change from elsewhere moves it, over "time-ms" when given. A
/// drag is one edit gesture on both parameters, ended on release and when the pin goes. A double
/// click resets both (also on the parent with "reset-from-parent"). Message thread only.
class XYParameterPin : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ISmartComponentListener,
                       private juce::Timer
{
public:
    static constexpr const char* kElement = "xyparameterpin";
    static constexpr int kAnimationPeriodMs = 20;

    /// Throws CException when the node names fewer than two parameters.
    static std::unique_ptr<XYParameterPin> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);
    static void Register();
    XYParameterPin(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids);
    ~XYParameterPin() override;

    /// Puts the pin's top-left corner at a pixel position of the parent (clamped), writes X and Y
    /// and places the pin where they put it.
    void SetPositionFromPixels(int x, int y);
    /// Places the pin from the parameters' values, moving over "time-ms" when `animate`.
    void UpdatePosition(bool animate);
    /// Opens and closes the edit gesture of a drag on both parameters (the pad's drags too).
    void BeginDrag();
    void EndDrag();
    bool IsDragging() const { return mDragging; }

    float GetX() const { return mX; }
    float GetY() const { return mY; }
    int GetAnimationMs() const { return mTimeMs; }
    bool IsAnimating() const { return isTimerRunning(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void parentSizeChanged() override { UpdatePosition(false); }
    void UpdateLayout() override;
    void InitAfterAllGUILoaded() override;
    bool GetShouldSaveBounds() const override { return false; }
    /// Where popups open: the pin's right edge, level with the top of its parent (in the
    /// top-level component's unzoomed coordinates); the pin's own position before its parent is known.
    juce::Point<int> GetPopupPosition() const override;
    void UpdateViewFromModel(uint32_t) override { UpdatePosition(true); }
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& e) override;

    /// The animation's step (also called by the timer).
    void AnimationStep();
    /// The clock the animation follows (the steady clock unless a test steps its own).
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { mClock = std::move(clock); }

private:
    void timerCallback() override { AnimationStep(); }
    DeclarativeUI::SmartComponent* ResolveParent();
    void Reset();

    DeclarativeUI::SmartComponent* mParent = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    int mTimeMs = 0;
    juce::Point<int> mAnimationStart;
    juce::Point<int> mAnimationTarget;
    std::chrono::steady_clock::time_point mAnimationStartTime;
    std::function<std::chrono::steady_clock::time_point()> mClock = &std::chrono::steady_clock::now;
    juce::Point<int> mDragOrigin;
    bool mResetFromParent = false;
    bool mListeningToParent = false;
    bool mPlaced = false;
    bool mDragging = false;
};

} // namespace Korvane::JuceKorvaneLib
