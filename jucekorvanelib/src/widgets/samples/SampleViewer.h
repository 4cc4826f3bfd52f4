#pragma once
// The waveform of one slot of a multi-sample memory drawn as a filled outline with OpenGL, over
// a zoomable part of the sample.

#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ScreenPainter.h"
#include "widgets/samples/MultiSampleMemory.h"

#include <rapidxml.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// "sampleviewer". The outlines are computed on the message thread from a snapshot of the slot's
/// sample whenever the sample, the zoom or the size changes, and handed to the OpenGL render
/// thread under a small lock; what the drawing announces ("ZoomChanged") and asks for (a repaint)
/// is posted back to the message thread. Zoom windows are kept within the sample.
class SampleViewer : public DeclarativeUI::SmartComponent, public MultiSampleMemory::Listener
{
public:
    SampleViewer(const std::string& name, MultiSampleMemory* memory, uint64_t listenSlot);
    ~SampleViewer() override;

    static std::unique_ptr<SampleViewer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                MultiSampleMemory* memory, DeclarativeUI::SShared& shared);

    void SampleChanged(uint64_t slot) override;
    void MemoryDeleted() override {}
    void GetMargins(int& horizontal, float& vertical, int width, int height) const;
    /// Rebuilds the outlines now (message thread).
    void RebuildOutlines();
    /// The outlines handed to the drawing (x, y pairs; upper edge left to right, lower edge back).
    std::vector<std::vector<float>> GetOutlines() const;
    void SetZoom(double width, double start);
    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    /// The colour of a "SetCurveColor" text (hexadecimal ARGB; 0x00FFFFFF when it is none).
    static uint32_t ParseCurveColour(const std::string& text);

    uint32_t mCurveColour = 0xFFFFFFFFu;

    void mouseDown(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext(juce::Point<int> offset) override;
    void UpdateLayout() override;

private:
    /// The drawing itself, on the OpenGL render thread (context current, state saved).
    /// The waveform's outlines filled in the draw colour (projection set by the caller: y up).
    void DrawOutlines(ScreenPainter& painter);
    void Emit(double width, double start);

    float mVerticalMargin = 0.0f;
    float mDrawableWidth = 0.0f;
    float mDrawableHeight = 0.0f;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    mutable std::mutex mDrawLock;
    std::vector<std::vector<float>> mOutlines;
    uint32_t mDrawColour = 0xFFFFFFFFu;
    bool mZoomChangedPending = true;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
    DeclarativeUI::DoubleSignal mLengthChanged;
    DeclarativeUI::IntSignal mSampleLength;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mSampleLengthAndSR;
    DeclarativeUI::VoidSignal mClickOnEmptyWaveform;
};
} // namespace Korvane::JuceKorvaneLib
