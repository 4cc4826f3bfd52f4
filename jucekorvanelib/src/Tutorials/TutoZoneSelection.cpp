#include "Tutorials/TutoZoneSelection.h"

#include "Tutorials/TutoFocusComponent.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/SignalConnector.h"
#include "widgets/MenuRunner.h"
#include "widgets/lists/ZoomableComponent.h"

#include <CException.h>
#include <CLog.h>
#include <xml/XMLUtils.h>

#include <algorithm>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kGrab = 5;
const juce::Colour kZoneVeil = juce::Colours::black.withAlpha(0.4901961f);
constexpr float kZoneLine = 3.0f;
} // namespace

TutoZoneSelection::TutoZoneSelection(const std::string& name) : SmartComponent(name), ISmartComponentListener(name) {}

std::unique_ptr<TutoZoneSelection> TutoZoneSelection::Create(const rapidxml::xml_node<char>& node,
                                                             const std::string& name, SShared& shared)
{
    auto zones = std::make_unique<TutoZoneSelection>(name);
    zones->RegisterSlot<void(int)>("ViewportScrolled", e_void_int, [](int) {});
    zones->mViewport = TutoFocusComponent::ConnectViewport(node, name, shared, *zones);
    return zones;
}

void TutoZoneSelection::SetZones(std::vector<Zone> zones)
{
    mZones = std::move(zones);
    mEditedZone.reset();
    mEditMode = kNone;
    Publish();
}

int TutoZoneSelection::ScrollY() const
{
    if (mViewport == nullptr || mViewport->GetAttached() == nullptr)
        return 0;
    return mViewport->GetViewport().getViewArea().getY();
}

TutoZoneSelection::EditMode TutoZoneSelection::AreaAt(const Zone& zone, juce::Point<int> p, bool pressOrder) const
{
    const auto& r = zone.zoomedRect;
    const int top = r.getY() - ScrollY();
    const int inner = r.getHeight() >= 11 ? r.getHeight() - 10 : 0;
    const int x = r.getX(), w = r.getWidth(), h = r.getHeight();
    const auto within = [](int v, int from, int to) { return v >= from && v < to; };
    const bool innerHit = within(p.x, x, x + w) && within(p.y, top + kGrab, top + kGrab + inner);
    const bool right = within(p.x, x + w - kGrab, x + w + kGrab) && within(p.y, top, top + h);
    const bool bottom = within(p.x, x, x + w) && within(p.y, top + h - kGrab, top + h + kGrab);
    const bool topEdge = within(p.x, x, x + w) && within(p.y, top - kGrab, top + kGrab);
    const bool left = within(p.x, x - kGrab, x + kGrab) && within(p.y, top, top + h);
    if (innerHit)
        return kMove;
    if (right)
        return kRightEdge;
    if (bottom)
        return kBottomEdge;
    if (pressOrder)
        return topEdge ? kTopEdge : (left ? kLeftEdge : kNone);
    return left ? kLeftEdge : (topEdge ? kTopEdge : kNone);
}

void TutoZoneSelection::mouseMove(const juce::MouseEvent& event)
{
    static const juce::MouseCursor::StandardCursorType cursors[] = {
        juce::MouseCursor::NormalCursor, juce::MouseCursor::DraggingHandCursor, juce::MouseCursor::RightEdgeResizeCursor,
        juce::MouseCursor::BottomEdgeResizeCursor, juce::MouseCursor::TopEdgeResizeCursor,
        juce::MouseCursor::LeftEdgeResizeCursor};
    for (const Zone& zone : mZones)
    {
        const EditMode area = AreaAt(zone, event.getPosition(), false);
        setMouseCursor(cursors[area]);
        if (area != kNone)
            return;
    }
}

void TutoZoneSelection::mouseDown(const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    for (std::size_t i = 0; i < mZones.size(); ++i)
    {
        mEditMode = kNone;
        if (!event.mods.isRightButtonDown())
        {
            const EditMode area = AreaAt(mZones[i], p, true);
            if (area != kNone)
            {
                mEditMode = area;
                mEditedZone = i;
                mPressPosition = p;
                repaint();
                return;
            }
        }
        else if (AreaAt(mZones[i], p, true) == kMove)
        {
            ShowZoneMenu(i);
            return;
        }
    }
    mSelecting = true;
    mPressPosition = p;
}

void TutoZoneSelection::ShowZoneMenu(std::size_t index)
{
    juce::PopupMenu ids;
    ids.addItem(2, "None");
    for (int n = 1; n <= 9; ++n)
        ids.addItem(2 + n, std::to_string(n));
    juce::PopupMenu menu;
    menu.addItem(1, "Delete");
    menu.addSubMenu("Zone ID", ids);
    // The zones may change before the answer comes: the zone is found again by its rectangle.
    const juce::Rectangle<int> chosenRect = mZones[index].zoomedRect;
    juce::Component::SafePointer<TutoZoneSelection> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options(), [self, index, chosenRect](int chosen) {
        if (self == nullptr || chosen <= 0 || index >= self->mZones.size() ||
            self->mZones[index].zoomedRect != chosenRect)
            return;
        if (chosen == 1)
        {
            self->mZones.erase(self->mZones.begin() + static_cast<std::ptrdiff_t>(index));
            self->mEditedZone.reset();
        }
        else
            self->mZones[index].id = chosen == 2 ? std::string() : std::to_string(chosen - 2);
        self->Publish();
    });
}

void TutoZoneSelection::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown() || !mEditedZone || *mEditedZone >= mZones.size())
        return;
    const juce::Point<int> offset = event.getPosition() - mPressPosition;
    const juce::Point<int> delta = offset - mLastDragOffset;
    auto& r = mZones[*mEditedZone].zoomedRect;
    switch (mEditMode)
    {
        case kMove:
            r.translate(delta.x, delta.y);
            break;
        case kRightEdge:
            r.setWidth(std::max(0, r.getWidth() + delta.x));
            break;
        case kBottomEdge:
            r.setHeight(std::max(0, r.getHeight() + delta.y));
            break;
        case kTopEdge:
        {
            const int bottom = r.getBottom();
            r.setY(std::min(r.getY() + delta.y, bottom));
            r.setHeight(bottom - r.getY());
            break;
        }
        case kLeftEdge:
        {
            const int right = r.getRight();
            r.setX(std::min(r.getX() + delta.x, right));
            r.setWidth(right - r.getX());
            break;
        }
        case kNone:
            return;
    }
    mLastDragOffset = offset;
    Publish();
}

void TutoZoneSelection::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    const auto release = event.getPosition();
    if (mEditMode == kNone && mSelecting && release != mPressPosition)
    {
        const int scroll = ScrollY();
        const float zoom = GetZoomFactor();
        const juce::Rectangle<int> drawn = juce::Rectangle<int>(mPressPosition.translated(0, scroll),
                                                                release.translated(0, scroll));
        Zone zone;
        if (zoom > 0.0f)
            zone.rect = TutoScaleRectangle(drawn, 1.0f / zoom);
        zone.zoomedRect = TutoScaleRectangle(zone.rect, zoom);
        mZones.push_back(std::move(zone));
    }
    mSelecting = false;
    mEditMode = kNone;
    mEditedZone.reset();
    mLastDragOffset = {};
    setMouseCursor(juce::MouseCursor::NormalCursor);
    Publish();
}

void TutoZoneSelection::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Component* target = mViewport != nullptr && mViewport->GetAttached() != nullptr
                                   ? static_cast<juce::Component*>(mViewport->GetAttached())
                                   : getParentComponent();
    if (target != nullptr)
        target->mouseWheelMove(event.getEventRelativeTo(target), wheel);
}

TutoZoneSelection::Frame TutoZoneSelection::BuildFrame() const
{
    Frame frame;
    frame.width = getWidth();
    frame.height = getHeight();
    const int s = ScrollY();
    juce::RectangleList<int> veil;
    if (mViewport == nullptr)
        veil.add(getLocalBounds());
    else if (mViewport->GetAttached() != nullptr)
        veil.add(mViewport->GetViewport().getViewArea());
    for (const Zone& zone : mZones)
        veil.subtract(zone.zoomedRect);
    for (const auto& r : veil)
        frame.veil.push_back(r.translated(0, -s));
    for (const Zone& zone : mZones)
        frame.outlines.push_back(zone.zoomedRect.translated(0, -s));
    return frame;
}

void TutoZoneSelection::Publish()
{
    repaint();
}

void TutoZoneSelection::PaintContent(juce::Graphics& g)
{
    {
        // Painted on the message thread from the zones as they are now.
        const Frame frame = BuildFrame();
        g.setColour(kZoneVeil);
        for (const auto& r : frame.veil)
            g.fillRect(r);
        g.setColour(juce::Colours::red);
        for (const auto& r : frame.outlines)
            g.drawRect(r, static_cast<int>(kZoneLine));
    }
    const float side = 40.0f * GetZoomFactor();
    for (const Zone& zone : mZones)
    {
        if (zone.id.empty())
            continue;
        const juce::Rectangle<int> square(zone.zoomedRect.getX(), zone.zoomedRect.getY(), static_cast<int>(side),
                                          static_cast<int>(side));
        g.setColour(juce::Colours::red);
        g.fillRect(square);
        g.setColour(juce::Colours::black);
        g.setFont(GetFont().withHeight(side));
        g.drawFittedText(zone.id, square, juce::Justification::centred, 1);
    }
}
} // namespace Korvane::JuceKorvaneLib
