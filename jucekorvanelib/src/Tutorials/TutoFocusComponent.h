#pragma once
// The veil of a running tutorial step: dims the panel except the components, zones, open popups
// and tooltips the step shows, outlines those holes, draws a numbered badge on each labelled zone
// and the zone's tooltips while the mouse rests on it. Clicks inside a hole reach the panel.

#include "Tutorials/TutorialAction.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ZoomableComponent;

/// Layout element "tuto_focus_component" ("focus-color", "viewport").
///
/// Threads: message thread only. The veil is painted with the component (over everything the
/// panel paints below it), so no render pass ever reads the lists the message thread changes.
class TutoFocusComponent : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           private juce::AsyncUpdater
{
public:
    using Zone = TutorialAction::Zone;
    using Tooltip = TutorialAction::Tooltip;
    using TooltipMap = TutorialAction::TooltipMap;
    using LineStrip = std::vector<juce::Point<float>>;

    TutoFocusComponent(const std::string& name, DeclarativeUI::SShared& shared);
    ~TutoFocusComponent() override;

    static std::unique_ptr<TutoFocusComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);

    /// The step's zones (with `zoomedRect` and `parentComponent` worked out), tooltips (with
    /// `zoomedRect`) and focused components; recomputes.
    void SetStep(std::vector<Zone> zones, TooltipMap tooltips,
                 const std::vector<DeclarativeUI::SmartComponent*>& focusComponents);
    /// Gathers every popup and window below the root (depth first) and watches them.
    void CollectAndWatchTopLevelComponents(DeclarativeUI::SmartComponent& root);
    static void CollectTopLevelComponents(DeclarativeUI::SmartComponent& root,
                                          std::vector<DeclarativeUI::SmartComponent*>& list);
    /// Closes every watched popup or window that is open.
    void CloseOpenTopLevelComponents();
    /// Recomputes holes, veil and outlines (only while visible).
    void UpdateFocus();

    ZoomableComponent* GetViewport() const;
    const juce::RectangleList<int>& GetHighlightArea() const { return mHighlightArea; }
    const juce::RectangleList<int>& GetDimArea() const { return mDimArea; }
    const std::vector<Zone>& GetZones() const { return mZones; }
    const TooltipMap& GetTooltips() const { return mTooltips; }
    const std::vector<LineStrip>& GetOutlines() const { return mOutlines; }
    bool AreTooltipsShown() const { return mTooltipsShown; }
    const std::string& GetHoveredZoneId() const { return mHoveredZoneId; }
    juce::Colour GetBadgeTextColour() const { return mBadgeTextColour; }

    /// The outer boundary of each group of touching rectangles, clockwise from the bottom-left
    /// corner of the group's leftmost rectangle.
    static juce::Path ToOutlinePath(const juce::RectangleList<int>& area);
    /// The hole of `r` kept 4 pixels inside an overlay of `width` × `height` where it touches the border.
    static juce::Rectangle<int> Inset(const juce::Rectangle<int>& r, int width, int height);
    /// The main viewport an overlay element names in "viewport" (null without the attribute or when
    /// it is no zoomable container, logged), its "IsScrolling" connected to the overlay's
    /// "ViewportScrolled". An unknown name or a failed connection throws.
    static ZoomableComponent* ConnectViewport(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared, DeclarativeUI::SmartComponent& overlay);
    /// Black on light focus colours (brightest channel above 0.9), white otherwise.
    static juce::Colour BadgeTextColourFor(juce::Colour focus);

    juce::Colour mDimColour {0x64000000};
    juce::Colour mFocusColour {0xFFFFFF00};

    // juce::Component
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    bool hitTest(int x, int y) override;
    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateLayout() override;
    // ISmartComponentListener
    bool onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMoved(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

private:
    using SafeComponent = juce::Component::SafePointer<juce::Component>;

    void handleAsyncUpdate() override { UpdateFocus(); }
    int ScrollY() const;
    void PlaceZones(std::vector<Zone>& zones, bool addContentOffset);
    void LayOutTooltips(const Zone& zone);
    void AddHole(const juce::Rectangle<int>& r);
    void WatchFocusComponents(const std::vector<DeclarativeUI::SmartComponent*>& components);

    DeclarativeUI::SShared* mShared;
    juce::Colour mSavedKeyboardColour;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mFocusComponents;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mTopLevelComponents;
    juce::RectangleList<int> mHighlightArea;
    juce::RectangleList<int> mDimArea;
    std::vector<Zone> mZones;
    std::unordered_map<std::string, SafeComponent> mViewportOfComponent;
    TooltipMap mTooltips;
    std::vector<LineStrip> mOutlines;
    float mLastZoom = 1.0f;
    juce::Font mFont;
    juce::Colour mBadgeTextColour;
    std::string mFontName = "Inter-Regular.ttf";
    float mBadgeSize = 40.0f;
    float mTooltipTextHeight = 34.0f;
    bool mTooltipsShown = false;
    bool mPopupOpen = false;
    std::string mHoveredZoneId;
    int mLastScrollY = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mKeyboard;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSidePanel;
    juce::Component::SafePointer<ZoomableComponent> mViewport;
};

} // namespace Korvane::JuceKorvaneLib
