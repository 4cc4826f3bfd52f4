#pragma once
// The scrollable and zoomable container: one attached child shown in a viewport, zoom by drag or
// buttons, fixed headers, automatic scrolling while a child is dragged near an edge.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <rapidxml.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class ZoomableHeader;
namespace DeclarativeUI
{
class SShared;
}

/// The viewport of the zoomable container: tells its listeners every change of the visible area,
/// and can confine each scrollbar to a band of its edge (beside the fixed headers).
class KorvaneViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnVisibleAreaChanged(const juce::Rectangle<int>& area) = 0;
    };

    explicit KorvaneViewport(const juce::String& name) : juce::Viewport(name) {}
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;
    void resized() override;

    std::optional<int> mVerticalBandStart, mVerticalBandLength;
    std::optional<int> mHorizontalBandStart, mHorizontalBandLength;

private:
    void ApplyBands();
    std::set<IListener*> mListeners;
};

/// "zoomablecomponent": the child named by "attached_comp" is shown in a viewport that fills the
/// container. The user scrolls it, zooms it by dragging (Command-drag, Ctrl on Linux, with
/// "button-combos"; Shift for the height) or with the "h_zoom_in"/"h_zoom_out" buttons; the
/// container can keep it as wide as itself ("stretch-width"), follow its size
/// ("adapt-to-children-height"/"-width"), scroll while a child is dragged near an edge
/// ("ChildDraggedY") and emits "IsScrolling" 1 at every move of the view and 0 once it has been
/// still for 500 ms. Message thread only.
class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public KorvaneViewport::IListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr int kStillTimer = 0;
    static constexpr int kAutoScrollTimer = 1;
    static constexpr int kStillMs = 500;

    ZoomableComponent(const std::string& name, const std::string& attachedName, const std::string& controllerName,
                      bool zooming, bool stretchWidth, bool buttonCombos, bool useKeyboard);
    ~ZoomableComponent() override;

    static std::unique_ptr<ZoomableComponent> Create(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static void Register();
    void SetAttributes(const Node& node, DeclarativeUI::SShared& shared, const Node* style);

    void AdaptToAttachedComponent();
    void AutoScrollOnDrag(int y);
    virtual void ScrollAttachedBy(int axis, int delta);
    virtual void AutoScroll(int x, int y, int borderThickness, int maximumSpeed);
    void AddHeader(ZoomableHeader* header) { mHeaders.push_back(header); }
    /// Positions along each axis: attached position ÷ (attached size − viewport size); 0 when the
    /// attached component is not larger than the viewport.
    static float ScrollProportion(int attachedPosition, int attachedSize, int viewportSize);

    KorvaneViewport& GetViewport() { return *mViewport; }
    DeclarativeUI::SmartComponent* GetAttached() const { return mAttached; }
    bool IsScrolling() const { return mIsScrolling; }
    juce::Point<float> GetScrollProportion() const { return mScrollProportion; }
    int GetAutoScrollValue() const { return mAutoScrollValue; }

    int mAutoScrollMode = 1;
    bool mScrollXOnDrag = true;
    bool mForceScrollToEnd = false;
    bool mAdaptToChildrenHeight = false;
    int mMaxHeight = 0;
    bool mAdaptToChildrenWidth = false;
    int mMaxWidth = 0;
    double mUnscaledScrollbarWidth = 5.0;
    juce::Point<int> mDefaultScroll;

    // KorvaneViewport::IListener
    void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override;
    // ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    // juce::MultiTimer
    void timerCallback(int timerId) override;

    // SmartComponent and juce::Component
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override;
    void PropagateLayout() override;
    void RenderOpenGL(juce::Point<int> offset) override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void SetShown(bool shown) override;
    void setVisible(bool visible) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void RecomputeScrollProportion();
    void StretchWidth();
    void ScrollToFarEnd(double widthFactor, double heightFactor);
    bool IsCommandDown(const juce::ModifierKeys& mods) const { return mods.isCommandDown(); }

    std::unique_ptr<KorvaneViewport> mViewport;
    std::string mAttachedName;
    std::string mControllerName;
    bool mZooming;
    bool mZoomDragActive = false;
    bool mStretchWidth;
    juce::Point<float> mMouseDownScreen;
    juce::Point<int> mLastDragScreen {-1, -1};
    juce::Point<float> mScrollProportion;
    int mAutoScrollValue = 0;
    Button* mZoomIn = nullptr;
    Button* mZoomOut = nullptr;
    bool mButtonCombos;
    bool mUseKeyboard;
    double mTargetAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
    bool mIsScrolling = false;
    DeclarativeUI::SmartComponent* mAttached = nullptr;
    juce::Component* mController = nullptr;
    DeclarativeUI::IntSignal mIsScrollingSignal;
    std::vector<ZoomableHeader*> mHeaders;
};

/// "zoomableheader": a band of a zoomable container fixed to one edge of its viewport
/// ("fixed-edge": top, bottom, left, right) that follows the scroll along that edge.
class ZoomableHeader : public DeclarativeUI::SmartComponent, public KorvaneViewport::IListener
{
public:
    explicit ZoomableHeader(const std::string& name) : SmartComponent(name) {}
    static std::unique_ptr<ZoomableHeader> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded() override;
    void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override;
    int GetFixedEdge() const { return mFixedEdge; }

    juce::Point<int> mLayoutPosition;
    int mFixedEdge = 0;
    ZoomableComponent* mContainer = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
