#pragma once
// The playback region of a sample drawn and edited over its waveform: sample start and end,
// loop start and end, and optionally a tune line and a playback cursor, each bound to a
// parameter found by its name.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"

#include <rapidxml.hpp>

#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "samplemarker". A drag is one host gesture on each marker parameter it may write, ended on
/// every path (release, the widget's end). The drawing reads a snapshot of the positions and
/// handles taken under a small lock. A zoom window or a width of zero moves nothing.
class SampleMarker : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Marker
    {
        kSampleStart = 0,
        kSampleEnd = 1,
        kLoopStart = 2,
        kLoopEnd = 3,
        kNone = 4
    };
    enum Role
    {
        kRoleSampleStart,
        kRoleSampleEnd,
        kRoleLoopStart,
        kRoleLoopEnd,
        kRoleLoopActive,
        kRoleTunePosition,
        kRoleFeedback,
        kRoleCount
    };
    using Triangle = std::array<juce::Point<float>, 3>;

    SampleMarker(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids);
    ~SampleMarker() override;

    /// Throws CException for a node without parameters, or with both minimum loop widths.
    static std::unique_ptr<SampleMarker> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                DeclarativeUI::SShared& shared);

    void ApplyMarkerValue(uint32_t paramId, bool forced, float value);
    void RebuildHandles();
    void RebuildHandle(int marker);
    float PixelOf(float position) const;
    float GetPosition(int marker) const { return mPositions[static_cast<std::size_t>(marker)]; }
    int GetHovered() const { return mHovered; }
    float GetMinimumGap() const { return mMinimumGap; }
    const Triangle& GetHandle(int marker) const { return mHandles[static_cast<std::size_t>(marker)]; }
    /// Sets the minimum gap from a sample length in frames ("SampleLength") or with a rate
    /// ("SampleLengthAndSR").
    void SetSampleLength(int frames);
    void SetSampleLengthAndRate(double frames, double rate);
    void SetZoom(double length, double start);
    /// Ends the drag gesture (the parameters' edits), if one is open.
    void EndGesture();

    std::array<int, kRoleCount> mRoles;
    int mMinLoopFrames = 0;
    float mMinLoopMs = 1.0f;
    float mHeightRatio = 0.15f;
    juce::Colour mSampleMarkerColour {juce::Colours::white}, mLoopMarkerColour {juce::Colours::white};
    juce::Colour mHoverColour {0x00FFFFFFu}, mLoopFillColour {0x00FFFFFFu};
    bool mFillOutside = true, mHideLoopWhenInactive = false, mPreserveLoopSize = false, mWithBottomLine = false;
    bool mConstraintsOff = false, mUpdateLock = false, mLoopActive = false, mLoopResetPending = false;
    int mLoopShape = 0;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    /// The toolkit content, then the markers through juce::Graphics while no OpenGL context is
    /// attached.
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

private:
    /// The drawing itself, on the OpenGL render thread (context current, state saved).
    /// The outside fill, the loop, the markers and their handles, the bottom line, the tune and
    /// playback positions (projection set by the caller: y down).
    void DrawMarkers(ScreenPainter& painter);
    struct DrawState
    {
        std::array<float, 4> x {};
        std::array<Triangle, 4> handles {};
        int hovered = kNone;
        bool loopActive = false;
        float tune = 0.5f, playback = 0.0f;
    };
    void Write(int role, float value);
    bool HasRole(int role) const { return mRoles[static_cast<std::size_t>(role)] >= 0; }
    uint32_t RoleId(int role) const;
    void Publish();

    std::array<float, 4> mPositions {0.0f, 1.0f, 0.0f, 1.0f};
    std::array<Triangle, 4> mHandles {};
    int mHovered = kNone;
    float mTune = 0.5f, mPlayback = 0.0f;
    float mMargin = 0.0f, mDrawableWidth = 0.0f;
    float mZoomStart = 0.0f, mZoomLength = 1.0f;
    float mMinimumGap = 0.0f;
    float mLoopSize = 0.0f;
    std::set<uint32_t> mGestureIds;
    mutable std::mutex mDrawLock;
    DrawState mDraw;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mOptimalZoom;
};
} // namespace Korvane::JuceKorvaneLib
