#pragma once
// The time ruler: a horizontal time scale, wider than the view that shows it, zoomed by dragging
// vertically in its band and scrolled by dragging horizontally.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "timeruler": a strip of width visible width × zoom whose x position (0 or below) is the
/// scroll offset; the top band of "ruler_height" pixels at the reference size carries ticks and
/// time labels, the rest is left to its children. Every change of view is published as
/// "ZoomChanged" (visible fraction, start fraction); "NewZoom" follows the same pair. Message
/// thread only.
class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr int kDefaultMaximumZoom = 256;

    TimeRuler(const std::string& name, float maximumTime, int rulerHeight, float defaultZoom);
    ~TimeRuler() override;

    /// Throws CException on a missing "max_time" or "ruler_height" and on exclusive attributes.
    static std::unique_ptr<TimeRuler> Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static void Register();

    /// Zooms to `zoom` (the default zoom when ≤ 0), clamped to [1, maximum zoom], and shows the
    /// start of the scale; emits "ZoomChanged".
    void SetZoom(float zoom);
    void EmitZoomChanged();

    // The view as the actions that scroll it see it.
    /// The unzoomed width of the view (the width the layout gave the ruler).
    int GetVisibleWidth() const { return mBaseWidth; }
    /// The pixel that the last press (or the scale's start) has moved to in the parent; every
    /// scroll of the ruler adds its distance.
    int GetScrollOffset() const { return mAnchorPixel; }
    void AddToScrollOffset(int pixels) { mAnchorPixel += pixels; }

    float GetZoom() const { return mZoom; }
    int GetMaximumZoom() const { return mMaximumZoom; }
    float GetMaximumTime() const { return mMaximumTime; }
    float GetMinimumInterval() const { return mMinimumInterval; }
    float GetDefaultZoom() const { return mDefaultZoom; }
    const std::vector<float>& GetZoomLevels() const { return mZoomLevels; }
    /// The height of the band of ticks and labels.
    int GetBandHeight() const;
    bool IsPressed() const { return mPressed; }
    bool LastDragZoomed() const { return mLastDragZoomed; }
    /// "max-zoom-factor": the maximum zoom; the minimum interval is forgotten.
    void SetMaximumZoom(int maximumZoom);
    /// "min-time-interval": the maximum zoom follows from the maximum time when it is above 0.
    void SetMinimumInterval(float interval);
    void SetZoomLevels(std::vector<float> levels) { mZoomLevels = std::move(levels); }
    void SetMaximumTime(double maximumTime);

    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    bool mDisplayMouse = true;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    /// Width base × zoom and the position about the anchor, set under the layout guard.
    void ApplyZoomAboutAnchor();
    void NewZoom(double visibleFraction, double startFraction);
    /// The pointer as the drags measure it: screen x and the ruler's own y; with display mouse
    /// off, both relative to the display that holds it and limited to it (false when none does).
    bool PointerPosition(const juce::MouseEvent& event, juce::Point<int>& position) const;
    int MaximumZoomFor(float maximumTime) const;

    float mMaximumTime;
    float mRulerRatio = 0.0f;
    int mRulerHeight;
    int mBaseWidth = 0;
    float mZoom = 1.0f;
    float mAnchorFraction = 0.0f;
    int mAnchorPixel = 0;
    int mLastX = 0, mLastY = 0;
    bool mZooming = false;
    int mLastHeight = 0, mLastWidth = 0;
    bool mPressed = false;
    float mDefaultZoom;
    int mMaximumZoom = kDefaultMaximumZoom;
    float mMinimumInterval = -1.0f;
    std::vector<float> mZoomLevels;
    bool mLastDragZoomed = false;
    bool mLayoutGuard = false;
    bool mEmitting = false;
    juce::Point<float> mPressPosition;
    DeclarativeUI::VoidSignal mAutoZoomResetSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChangedSignal;
};

/// "syncedtimeruler": a time ruler whose scale counts musical steps, "length" of them at F steps
/// per bar (4 beats a bar), labelled bar, bar.beat or bar.beat.subdivision as the zoomed width
/// gives room. Zoom, scroll, reset, signals and slots are the time ruler's. Message thread only.
class SyncedTimeRuler : public TimeRuler
{
public:
    /// The resolutions a scale can have, in the order of a controlling parameter's items.
    static constexpr std::array<int, 7> kResolutions {32, 24, 16, 12, 8, 6, 4};
    static constexpr int kLevels = 5;

    SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution, int length);

    /// Throws CException on a missing "ruler_height" or "length", a missing or unknown resolution
    /// and a controlling parameter of more than seven items.
    static std::unique_ptr<SyncedTimeRuler> Create(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);
    static void Register();
    static bool IsResolution(int resolution);
    /// The level of step i: 0 bar, 1 beat, 2 to 4 ever finer.
    static int StepLevel(int resolution, long long step);
    /// The label of step i ("3", "3.2", "3.2.4"), empty for steps without one.
    static std::string MakeStepLabel(int resolution, long long step);

    void ComputeLabelLevels();
    void ComputeTickLevels();
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;

    int GetResolution() const { return mResolution; }
    int GetLength() const { return mLength; }
    bool IsLabelLevel(int level) const { return level >= 0 && level < kLevels && mLabelLevels[static_cast<std::size_t>(level)]; }
    bool IsTickLevel(int level) const { return level >= 0 && level < kLevels && mTickLevels[static_cast<std::size_t>(level)]; }

protected:
    void PaintSynced(juce::Graphics& g);
    /// S, bars, beats and the steps of level 3 of the current scale.
    void CountSteps(long long& steps, long long& bars, long long& beats, long long& fine) const;

    int mResolution;
    int mLength;
    std::array<bool, kLevels> mLabelLevels {};
    std::array<bool, kLevels> mTickLevels {};
};

/// A synced ruler whose first parameter switches between the synced scale (discrete index not 0)
/// and the plain time scale.
class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution, int length,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);
    ~SyncableTimeRuler() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintContent(juce::Graphics& g) override;
    bool IsSynced() const { return mSynced; }

private:
    std::vector<uint32_t> mIds;
    bool mSynced = false;
};

/// A synced ruler whose one discrete parameter selects the resolution (items in the order of
/// kResolutions); its length counts steps at resolution 32.
class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncedTimeRulerControlled(const std::string& name, int rulerHeight, float defaultZoom, int length,
                              DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~SyncedTimeRulerControlled() override;
    void UpdateViewFromModel(uint32_t paramId) override;
};

} // namespace Korvane::JuceKorvaneLib
