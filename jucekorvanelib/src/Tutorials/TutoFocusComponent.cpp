#include "Tutorials/TutoFocusComponent.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "widgets/lists/ZoomableComponent.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kOutlineWidth = 3.0f;
constexpr float kCornerRadius = 5.0f;
constexpr float kBadgeCorner = 4.0f;
constexpr int kBorderInset = 4;

bool Touches(const juce::Rectangle<int>& r, const juce::Rectangle<int>& k)
{
    return r.getX() <= k.getRight() && k.getX() <= r.getRight() && r.getY() <= k.getBottom() &&
           k.getY() <= r.getBottom();
}

/// The outer boundary of one group of rectangles as a closed polygon, clockwise on screen.
std::vector<juce::Point<int>> TraceGroupOutline(const std::vector<juce::Rectangle<int>>& group)
{
    std::vector<int> xs, ys;
    for (const auto& r : group)
    {
        xs.insert(xs.end(), {r.getX(), r.getRight()});
        ys.insert(ys.end(), {r.getY(), r.getBottom()});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const int nx = static_cast<int>(xs.size()) - 1;
    const int ny = static_cast<int>(ys.size()) - 1;
    if (nx <= 0 || ny <= 0)
        return {};
    std::vector<char> covered(static_cast<std::size_t>(nx * ny), 0);
    auto cell = [&](int i, int j) -> bool {
        return i >= 0 && j >= 0 && i < nx && j < ny && covered[static_cast<std::size_t>(j * nx + i)] != 0;
    };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const juce::Rectangle<int> c(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)],
                                         xs[static_cast<std::size_t>(i + 1)] - xs[static_cast<std::size_t>(i)],
                                         ys[static_cast<std::size_t>(j + 1)] - ys[static_cast<std::size_t>(j)]);
            for (const auto& r : group)
                if (r.contains(c))
                {
                    covered[static_cast<std::size_t>(j * nx + i)] = 1;
                    break;
                }
        }
    // Directed boundary edges with the inside on their right (screen y downwards).
    std::multimap<std::pair<int, int>, std::pair<int, int>> edges;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            if (!cell(i, j))
                continue;
            const int x0 = xs[static_cast<std::size_t>(i)], x1 = xs[static_cast<std::size_t>(i + 1)];
            const int y0 = ys[static_cast<std::size_t>(j)], y1 = ys[static_cast<std::size_t>(j + 1)];
            if (!cell(i - 1, j))
                edges.insert({{x0, y1}, {x0, y0}});
            if (!cell(i, j - 1))
                edges.insert({{x0, y0}, {x1, y0}});
            if (!cell(i + 1, j))
                edges.insert({{x1, y0}, {x1, y1}});
            if (!cell(i, j + 1))
                edges.insert({{x1, y1}, {x0, y1}});
        }
    // Start at the bottom-left corner of the leftmost rectangle (the first with the smallest x).
    const auto leftmost = std::min_element(group.begin(), group.end(),
                                           [](const auto& a, const auto& b) { return a.getX() < b.getX(); });
    std::pair<int, int> start {leftmost->getX(), leftmost->getBottom()};
    if (edges.find(start) == edges.end())
        start = edges.begin()->first;
    std::vector<juce::Point<int>> points {{start.first, start.second}};
    std::pair<int, int> at = start;
    const std::size_t edgeCount = edges.size();
    for (std::size_t guard = 0; guard <= edgeCount; ++guard)
    {
        const auto found = edges.find(at);
        if (found == edges.end())
            break;
        at = found->second;
        edges.erase(found);
        if (at == start)
            break;
        points.emplace_back(at.first, at.second);
    }
    // Drop the points in the middle of straight runs.
    std::vector<juce::Point<int>> corners;
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const auto& a = points[(k + n - 1) % n];
        const auto& b = points[k];
        const auto& c = points[(k + 1) % n];
        if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y))
            continue;
        corners.push_back(b);
    }
    if (!corners.empty() && corners.front() != points.front())
    {
        // Keep the start point first when it is a corner.
        const auto s = std::find(corners.begin(), corners.end(), points.front());
        if (s != corners.end())
            std::rotate(corners.begin(), s, corners.end());
    }
    return corners;
}
} // namespace

TutoFocusComponent::TutoFocusComponent(const std::string& name, SShared& shared)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mShared(&shared)
{
    setInterceptsMouseClicks(true, false);
}

TutoFocusComponent::~TutoFocusComponent()
{
    cancelPendingUpdate();
    for (auto& c : mFocusComponents)
        if (c != nullptr)
            c->RemoveListener(this);
    for (auto& c : mTopLevelComponents)
        if (c != nullptr)
            c->RemoveListener(this);
}

std::unique_ptr<TutoFocusComponent> TutoFocusComponent::Create(const rapidxml::xml_node<char>& node,
                                                               const std::string& name, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    auto overlay = std::make_unique<TutoFocusComponent>(name, shared);
    if (const auto* colour = XMLUtils::FindAttributeWithFallback("focus-color", &node, style))
        overlay->mFocusColour = AColour::GetColourFromAttribute(colour, shared);
    overlay->RegisterSlot<void(int)>("ViewportScrolled", e_void_int, [o = overlay.get()](int) { o->UpdateFocus(); });
    overlay->mViewport = ConnectViewport(node, name, shared, *overlay);
    return overlay;
}

ZoomableComponent* TutoFocusComponent::ConnectViewport(const rapidxml::xml_node<char>& node, const std::string& name,
                                                       SShared& shared, SmartComponent& overlay)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* viewport = XMLUtils::FindAttributeWithFallback("viewport", &node, style);
    if (viewport == nullptr)
        return nullptr;
    const std::string viewportName(viewport->value(), viewport->value_size());
    SmartComponent* component = shared.FindComponent(viewportName);
    if (component == nullptr)
        KORVANE_THROW(name + ": viewport comp " + viewportName + " not found.");
    auto* zoomable = dynamic_cast<ZoomableComponent*>(component);
    if (zoomable == nullptr)
        KLOG("common", kLogWarning, "The main viewport of this plugin is not a zoomable component.");
    else if (!SignalConnector(*component, overlay).CheckConnection("IsScrolling", "ViewportScrolled"))
        KORVANE_THROW(name + ": can't connect to signal IsScrolling of zoomable " + viewportName);
    return zoomable;
}

ZoomableComponent* TutoFocusComponent::GetViewport() const { return mViewport.getComponent(); }

void TutoFocusComponent::UpdateAfterChildrenLoading()
{
    if (SmartComponent* side = mShared->FindComponent("SidePanel Tabs Container"))
    {
        mSidePanel = side;
        side->AddListener(this);
    }
    if (SmartComponent* keyboard = mShared->FindComponent("Keyboard"))
    {
        mKeyboard = keyboard;
        mSavedKeyboardColour = keyboard->mBackgroundColour;
    }
    try
    {
        mFont = AFont::GetInstance()->GetFont(mFontName);
    }
    catch (const std::exception& e)
    {
        // The badges and tooltips keep the toolkit's font.
        KLOG("gui", kLogError, "TutoFocusComponent [UpdateAfterChildrenLoading] ", e.what());
    }
    mBadgeTextColour = BadgeTextColourFor(mFocusColour);
}

juce::Colour TutoFocusComponent::BadgeTextColourFor(juce::Colour focus)
{
    const int brightest = std::max({focus.getRed(), focus.getGreen(), focus.getBlue()});
    return brightest / 255.0f > 0.9f ? juce::Colours::black : juce::Colours::white;
}

void TutoFocusComponent::CollectTopLevelComponents(SmartComponent& root, std::vector<SmartComponent*>& list)
{
    for (const auto& entry : root.GetChildEntries())
    {
        SmartComponent* child = entry.child.get();
        if (child == nullptr)
            continue;
        if (dynamic_cast<ATopLevelComponent*>(child) != nullptr)
            list.push_back(child);
        CollectTopLevelComponents(*child, list);
    }
}

void TutoFocusComponent::CollectAndWatchTopLevelComponents(SmartComponent& root)
{
    std::vector<SmartComponent*> list;
    CollectTopLevelComponents(root, list);
    for (SmartComponent* component : list)
    {
        mTopLevelComponents.emplace_back(component);
        component->AddListener(this);
    }
}

void TutoFocusComponent::CloseOpenTopLevelComponents()
{
    for (auto& component : mTopLevelComponents)
        if (component != nullptr && component->isVisible())
            component->Close();
}

void TutoFocusComponent::WatchFocusComponents(const std::vector<SmartComponent*>& components)
{
    for (auto& c : mFocusComponents)
        if (c != nullptr)
            c->RemoveListener(this);
    mFocusComponents.clear();
    for (SmartComponent* c : components)
    {
        mFocusComponents.emplace_back(c);
        c->AddListener(this);
    }
}

void TutoFocusComponent::SetStep(std::vector<Zone> zones, TooltipMap tooltips,
                                 const std::vector<SmartComponent*>& focusComponents)
{
    mZones = std::move(zones);
    mLastScrollY = 0;
    UpdateFocus();
    mTooltips = std::move(tooltips);
    mTooltipsShown = false;
    mHoveredZoneId.clear();
    WatchFocusComponents(focusComponents);
    UpdateFocus();
    repaint();
}

int TutoFocusComponent::ScrollY() const
{
    if (mViewport == nullptr || mViewport->GetAttached() == nullptr)
        return 0;
    return mViewport->GetViewport().getViewArea().getY();
}

juce::Rectangle<int> TutoFocusComponent::Inset(const juce::Rectangle<int>& r, int width, int height)
{
    const int dx = r.getX() < kBorderInset + 1 ? kBorderInset - r.getX() : 0;
    const int dy = r.getY() < kBorderInset + 1 ? kBorderInset - r.getY() : 0;
    int w = r.getWidth() - dx;
    int h = r.getHeight() - dy;
    if (r.getX() + r.getWidth() - dx >= width - kBorderInset)
        w -= kBorderInset;
    if (r.getY() + r.getHeight() - dy >= height - kBorderInset)
        h -= kBorderInset;
    return {r.getX() + dx, r.getY() + dy, std::max(0, w), std::max(0, h)};
}

void TutoFocusComponent::AddHole(const juce::Rectangle<int>& r)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    const auto inset = Inset(r, getWidth(), getHeight());
    if (!inset.isEmpty())
        mHighlightArea.add(inset);
}

void TutoFocusComponent::PlaceZones(std::vector<Zone>& zones, bool addContentOffset)
{
    const float zoom = GetZoomFactor();
    auto* overlayParent = getParentComponent();
    for (Zone& zone : zones)
    {
        juce::Component* parent = zone.parentComponent.getComponent();
        if (zone.parent.empty() || parent == nullptr || overlayParent == nullptr)
            continue;
        juce::Rectangle<int>& placed = zone.placedRect;
        int limitY = 0;
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent); zoomable && zoomable->GetAttached())
        {
            // Zones inside the scrolled content: follow the content and stay within the view.
            SmartComponent* content = zoomable->GetAttached();
            const int d = content->getBoundsInParent().getY();
            if (addContentOffset)
                placed.setY(placed.getY() + d);
            const auto viewTop = getLocalPoint(zoomable, juce::Point<int>(0, 0));
            if (placed.getY() < viewTop.y)
            {
                placed.setHeight(placed.getHeight() - (viewTop.y - placed.getY()));
                placed.setY(viewTop.y);
            }
            limitY = viewTop.y + zoomable->getHeight();
        }
        else
        {
            const auto top = getLocalPoint(parent, juce::Point<int>(0, 0));
            placed.setY(top.y + juce::roundToInt(zoom * static_cast<float>(zone.offsetY)));
            limitY = top.y + parent->getHeight();
        }
        if (placed.getBottom() > limitY)
            placed.setHeight(std::max(0, limitY - placed.getY()));

        const auto tips = mTooltips.find(zone.id);
        if (zone.id.empty() || tips == mTooltips.end())
            continue;
        const int half = static_cast<int>(mBadgeSize * 0.5f);
        for (Tooltip& tooltip : tips->second)
        {
            tooltip.parent = zone.parent;
            int y = 0;
            if (tooltip.noCoords)
            {
                y = placed.getY() - (tooltip.zoomedRect.getHeight() + half);
                if (y < 0)
                    y = placed.getY() + half + placed.getHeight();
            }
            else
            {
                const int v = juce::roundToInt(zoom * static_cast<float>(zone.rect.getY() - tooltip.rect.getY()));
                y = v >= 0 ? placed.getY() - v
                           : placed.getY() + placed.getHeight() - zone.zoomedRect.getHeight() - v;
            }
            tooltip.zoomedRect.setY(y);
        }
    }
}

void TutoFocusComponent::UpdateFocus()
{
    if (!isVisible())
        return;
    const float zoom = GetZoomFactor();
    mBadgeSize = 40.0f * zoom;
    mTooltipTextHeight = 34.0f * zoom;
    mHighlightArea.clear();

    // The focused components, placed like zones of their viewport.
    std::vector<Zone> temporary;
    for (auto& component : mFocusComponents)
    {
        if (component == nullptr || !component->isVisible())
            continue;
        Zone zone;
        const auto bounds = getLocalArea(component, component->getLocalBounds());
        zone.rect = zone.zoomedRect = zone.placedRect = bounds;
        ZoomableComponent* viewport = nullptr;
        const auto cached = mViewportOfComponent.find(component->GetComponentName());
        if (cached != mViewportOfComponent.end() && cached->second != nullptr)
            viewport = dynamic_cast<ZoomableComponent*>(cached->second.getComponent());
        else
            for (auto* p = component->getParentComponent(); p != nullptr && viewport == nullptr;
                 p = p->getParentComponent())
                if (p == mViewport.getComponent())
                {
                    viewport = mViewport.getComponent();
                    mViewportOfComponent[component->GetComponentName()] = viewport;
                }
        if (viewport != nullptr)
        {
            zone.parent = viewport->GetComponentName();
            zone.parentComponent = viewport;
        }
        temporary.push_back(std::move(zone));
    }
    PlaceZones(temporary, false);
    for (const Zone& zone : temporary)
        AddHole(zone.placedRect);

    mPopupOpen = false;
    for (auto& component : mTopLevelComponents)
        if (component != nullptr && component->isVisible())
        {
            AddHole(getLocalArea(component, component->getLocalBounds()));
            mTooltipsShown = true;
            mPopupOpen = true;
        }

    for (Zone& zone : mZones)
        zone.placedRect = zone.zoomedRect;
    PlaceZones(mZones, true);
    const int scrollY = ScrollY();
    for (Zone& zone : mZones)
        if (zone.parent.empty())
        {
            zone.zoomedRect.setY(zone.zoomedRect.getY() + mLastScrollY - scrollY);
            zone.placedRect = zone.zoomedRect;
        }
    for (auto& [id, list] : mTooltips)
        for (Tooltip& tooltip : list)
            if (tooltip.parent.empty())
                tooltip.zoomedRect.setY(tooltip.zoomedRect.getY() + mLastScrollY - scrollY);
    for (const Zone& zone : mZones)
        AddHole(zone.parent.empty() ? zone.zoomedRect : zone.placedRect);
    mHighlightArea.consolidate();

    mOutlines.clear();
    const juce::Path outline = ToOutlinePath(mHighlightArea).createPathWithRoundedCorners(kCornerRadius);
    OpenGLGraphicalUtility::PathToLineStrips(outline, mOutlines);

    if (mSidePanel != nullptr)
        mHighlightArea.add(getLocalArea(mSidePanel, mSidePanel->getLocalBounds()));

    mDimArea.clear();
    if (getWidth() >= 1 && getHeight() >= 1)
        mDimArea.add(getLocalBounds());
    for (const auto& hole : mHighlightArea)
    {
        if (mDimArea.isEmpty())
            break;
        mDimArea.subtract(hole);
    }
    if (mTooltipsShown)
        if (const auto tips = mTooltips.find(mHoveredZoneId); tips != mTooltips.end())
            for (const Tooltip& tooltip : tips->second)
                mDimArea.subtract(tooltip.zoomedRect);
    mLastScrollY = scrollY;
    repaint();
}

juce::Path TutoFocusComponent::ToOutlinePath(const juce::RectangleList<int>& area)
{
    std::vector<std::vector<juce::Rectangle<int>>> groups;
    for (const auto& r : area)
    {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return std::any_of(g.begin(), g.end(), [&](const auto& k) { return Touches(r, k); });
        });
        if (group == groups.end())
            groups.push_back({r});
        else
            group->push_back(r);
    }
    juce::Path path;
    for (const auto& group : groups)
    {
        const auto corners = TraceGroupOutline(group);
        if (corners.size() < 3)
            continue;
        path.startNewSubPath(corners.front().toFloat());
        for (std::size_t i = 1; i < corners.size(); ++i)
            path.lineTo(corners[i].toFloat());
        path.closeSubPath();
    }
    return path;
}

void TutoFocusComponent::LayOutTooltips(const Zone& zone)
{
    const auto tips = mTooltips.find(zone.id);
    if (tips == mTooltips.end())
        return;
    const juce::Font font = mFont.withHeight(mTooltipTextHeight);
    const int half = static_cast<int>(mBadgeSize * 0.5f);
    for (Tooltip& tooltip : tips->second)
    {
        juce::GlyphArrangement glyphs;
        const float x = static_cast<float>(tooltip.noCoords ? zone.zoomedRect.getX() : tooltip.zoomedRect.getX());
        const float width =
            static_cast<float>(tooltip.noCoords ? zone.zoomedRect.getWidth() : tooltip.zoomedRect.getWidth());
        glyphs.addJustifiedText(font, tooltip.text, x, 0.0f, std::max(1.0f, width),
                                juce::Justification::horizontallyCentred, 0.0f);
        const int height = static_cast<int>(std::ceil(glyphs.getBoundingBox(0, -1, true).getHeight()));
        if (tooltip.noCoords)
        {
            int y = zone.placedRect.getY() - (height + half);
            if (y < 0)
                y = zone.placedRect.getY() + half + zone.placedRect.getHeight();
            tooltip.zoomedRect = {zone.zoomedRect.getX(), y, zone.zoomedRect.getWidth(), height};
        }
        else
            tooltip.zoomedRect.setHeight(height);
    }
}

bool TutoFocusComponent::hitTest(int x, int y)
{
    const std::string previous = mHoveredZoneId;
    std::string hovered = previous;
    bool hit = false;
    for (const Zone& zone : mZones)
    {
        if (mTooltips.count(zone.id) == 0 || !zone.placedRect.contains(x, y))
            continue;
        hit = true;
        if (mPopupOpen && zone.id != previous)
            continue;
        hovered = zone.id;
        LayOutTooltips(zone);
    }
    if (hit)
    {
        if (!mTooltipsShown || hovered != previous)
        {
            mTooltipsShown = true;
            mHoveredZoneId = hovered;
            UpdateFocus();
            repaint();
        }
    }
    else if (mTooltipsShown)
    {
        mTooltipsShown = false;
        UpdateFocus();
        repaint();
    }
    if (mHighlightArea.containsPoint(x, y))
        return false;
    if (mViewport != nullptr)
    {
        auto& bar = mViewport->GetViewport().getVerticalScrollBar();
        if (bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(x, y))
            return false;
    }
    return true;
}

void TutoFocusComponent::PaintContent(juce::Graphics& g)
{
    {
        g.setColour(mDimColour);
        for (const auto& r : mDimArea)
            g.fillRect(r);
        g.setColour(mFocusColour);
        for (const LineStrip& strip : mOutlines)
        {
            juce::Path p;
            for (std::size_t i = 0; i < strip.size(); ++i)
                i == 0 ? p.startNewSubPath(strip[i]) : p.lineTo(strip[i]);
            g.strokePath(p, juce::PathStrokeType(kOutlineWidth));
        }
    }
    const int badge = static_cast<int>(mBadgeSize);
    for (const Zone& zone : mZones)
    {
        if (zone.id.empty() || (mPopupOpen && zone.id != mHoveredZoneId) || zone.placedRect.getHeight() <= badge)
            continue;
        const juce::Rectangle<float> square(static_cast<float>(zone.placedRect.getX() - 3),
                                            static_cast<float>(zone.placedRect.getY() - 3), mBadgeSize, mBadgeSize);
        g.setColour(mFocusColour);
        g.fillRoundedRectangle(square, kBadgeCorner);
        g.setColour(mBadgeTextColour);
        g.setFont(mFont.withHeight(mBadgeSize));
        g.drawFittedText(zone.id, square.toNearestInt(), juce::Justification::centred, 1);
    }
    if (!mTooltipsShown)
        return;
    const auto tips = mTooltips.find(mHoveredZoneId);
    if (tips == mTooltips.end())
        return;
    for (const Tooltip& tooltip : tips->second)
    {
        g.setColour(mFocusColour);
        g.fillRoundedRectangle(tooltip.zoomedRect.toFloat(), kBadgeCorner);
        g.setColour(mBadgeTextColour);
        g.setFont(mFont.withHeight(mTooltipTextHeight));
        g.drawFittedText(tooltip.text, tooltip.zoomedRect, juce::Justification::centred, 5);
    }
}

void TutoFocusComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mLastScrollY = 0;
    const float zoom = GetZoomFactor();
    if (zoom != mLastZoom)
    {
        for (Zone& zone : mZones)
            zone.zoomedRect = TutoScaleRectangle(zone.rect, zoom);
        for (auto& [id, list] : mTooltips)
            for (Tooltip& tooltip : list)
                tooltip.zoomedRect = TutoScaleRectangle(tooltip.rect, zoom);
        mLastZoom = zoom;
    }
    // Recomputed once the layout pass is over.
    triggerAsyncUpdate();
    repaint();
}

void TutoFocusComponent::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    mLastScrollY = 0;
    if (mKeyboard != nullptr)
    {
        mKeyboard->mBackgroundColour = isVisible() ? mDimColour : mSavedKeyboardColour;
        mKeyboard->repaint();
    }
}

void TutoFocusComponent::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (mViewport != nullptr && mViewport->GetAttached() != nullptr)
    {
        SmartComponent* content = mViewport->GetAttached();
        content->mouseWheelMove(event.getEventRelativeTo(content), wheel);
        return;
    }
    SmartComponent::mouseWheelMove(event, wheel);
}

bool TutoFocusComponent::onSmartComponentVisibilityChanged(SmartComponent*, bool)
{
    UpdateFocus();
    return true;
}

void TutoFocusComponent::onSmartComponentMoved(SmartComponent*) { UpdateFocus(); }

void TutoFocusComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == mSidePanel.getComponent())
    {
        mLastScrollY = 0;
        UpdateFocus();
    }
}

void TutoFocusComponent::onSmartComponentDeleted(SmartComponent* component)
{
    for (auto* list : {&mTopLevelComponents, &mFocusComponents})
    {
        const auto found = std::find_if(list->begin(), list->end(),
                                        [component](const auto& p) { return p.getComponent() == component; });
        if (found != list->end())
            list->erase(found);
    }
}

} // namespace Korvane::JuceKorvaneLib
