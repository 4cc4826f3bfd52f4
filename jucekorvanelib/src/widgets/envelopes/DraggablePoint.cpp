#include "widgets/envelopes/DraggablePoint.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/EnvelopeWidgetNames.h"

#include <xml/xml_tools.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace PointLook = EnvelopeWidgetNames::DraggablePointLook;

namespace
{
/// The look of a point before any owner's record reaches it.
DraggablePointAttributes UnappliedPointLook()
{
    DraggablePointAttributes look;
    look.colour = look.fillColour = look.ringColour = juce::Colour(0x00000000u);
    look.shadowSize = 0.0f;
    return look;
}

constexpr uint32_t kUnsetColourArgb = 0x00FFFFFFu;
constexpr float kRingDiameter = 23.4f;
} // namespace

DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> position, int size)
    : SmartComponent(name), mOwner(owner), mIndex(index), mNominalSize(size), mLook(UnappliedPointLook())
{
    setBounds(0, 0, size, size);
    if (const auto* area = dynamic_cast<const SmartComponent*>(owner);
        area != nullptr && area->getWidth() > 0 && area->getHeight() > 0)
        mRelativePosition = {static_cast<float>(position.x) / static_cast<float>(area->getWidth()),
                             static_cast<float>(position.y) / static_cast<float>(area->getHeight())};
    const float half = static_cast<float>(getWidth()) * 0.5f;
    setTopLeftPosition(static_cast<int>(static_cast<float>(position.x) - half),
                       static_cast<int>(static_cast<float>(position.y) - half));
    setRepaintsOnMouseActivity(true);
    mTextDisplay = false;
    if (owner != nullptr)
        ApplyPointAttributes(owner->mPointAttributes);
}

DraggablePoint::~DraggablePoint() { stopTimer(); }

void DraggablePoint::GetPointAttributes(Owner& owner, const Node& node, SShared& shared)
{
    const Node* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const std::string_view element = XMLUtils::NodeName(node);
    auto find = [&](std::string_view name) { return XMLUtils::FindAttributeWithFallback(name, &node, style); };
    auto flag = [&](std::string_view name) {
        const auto* attribute = find(name);
        return attribute != nullptr && XmlTools::GetBoolAttribute(attribute, element, numbers);
    };
    auto colour = [&](std::string_view name, juce::Colour absent) {
        const auto* attribute = find(name);
        return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, shared) : absent;
    };
    auto number = [&](std::string_view name, float absent) {
        return XMLUtils::ReadFloatAttribute(name, &node, style, numbers, absent, FLT_MAX);
    };
    DraggablePointAttributes& look = owner.mPointAttributes;
    const std::string shape = XMLUtils::GetAttributeString(PointLook::kPtShape, &node, style, shared.mStringConstants,
                                                           std::string(PointLook::kDefaultShape));
    if (shape == "circle")
        look.shape = kCircle;
    else if (shape == "square")
        look.shape = kSquare;
    look.colour = colour(PointLook::kPtColor, look.colour);
    look.fillColour = colour(PointLook::kPtFillColor, look.fillColour);
    look.flatDesign = flag(PointLook::kFlatDesign);
    look.imagePath = XMLUtils::GetAttributeString(PointLook::kPtImg, &node, style, shared.mStringConstants);
    look.filled = flag(PointLook::kPtFill);
    look.ringed = flag(PointLook::kCircledPt);
    look.ringColour = colour(PointLook::kCircledPtColor, juce::Colour(kUnsetColourArgb));
    look.imageShown = flag(PointLook::kDiplayPtImg);
    look.shownOnlyOnHover = flag(PointLook::kDisplayPtOnHover);
    look.shadowShown = flag(PointLook::kDisplayPtShadow);
    look.shadowColour = colour(PointLook::kPtShadowColor, juce::Colour(0xFF000000u));
    look.shadowSize = number(PointLook::kPtShadowSize, 1.5f);
    look.shadowX = number(PointLook::kPtShadowX, 0.0f);
    look.shadowY = number(PointLook::kPtShadowY, 0.0f);
    look.borderThickness = number(PointLook::kPtBorderThickness, 2.0f);
    look.dotColour = colour(PointLook::kPtDotColor, juce::Colour(0x00000000u));
    look.dotSize = number(PointLook::kPtDotSize, 0.0f);
}

void DraggablePoint::ApplyPointAttributes(const DraggablePointAttributes& attributes)
{
    const std::string image = attributes.imagePath;
    const bool changed = mLook.filled != attributes.filled || mLook.colour != attributes.colour
                         || mLook.fillColour != attributes.fillColour || mLook.ringed != attributes.ringed
                         || mLook.ringColour != attributes.ringColour || mLook.imageShown != attributes.imageShown;
    mLook = attributes;
    if (!image.empty())
        SetImage("bg-image", image, true);
    if (changed)
        repaint();
    // The shadow, flat design, border and dot always repaint.
    repaint();
}

template <typename T>
void DraggablePoint::SetLookField(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    repaint();
}

void DraggablePoint::SetInnerDot(juce::Colour colour, float ratio)
{
    mLook.dotColour = colour;
    mLook.dotSize = ratio;
    repaint();
}

void DraggablePoint::SetFilled(bool filled) { SetLookField(mLook.filled, filled); }
void DraggablePoint::SetFillColour(juce::Colour colour) { SetLookField(mLook.fillColour, colour); }
void DraggablePoint::SetCircled(bool circled) { SetLookField(mLook.ringed, circled); }

float DraggablePoint::Scale() const
{
    return mNominalSize > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mNominalSize) : 1.0f;
}

juce::Point<int> DraggablePoint::GetCentre() const { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }

juce::Point<int> DraggablePoint::Clamped(juce::Point<int> centre) const
{
    const auto* area = dynamic_cast<const SmartComponent*>(mOwner);
    const int width = area != nullptr ? area->getWidth() : 0;
    const int height = area != nullptr ? area->getHeight() : 0;
    return {std::max(0, std::min(centre.x, width)), std::max(0, std::min(centre.y, height))};
}

void DraggablePoint::UpdateLayout()
{
    // A point has no children to place: only its drawn diameter follows its size.
    mDiameter = kRestDiameter * Scale();
}

void DraggablePoint::PaintCircle(juce::Graphics& g, float x0, float diameter, float border, juce::Colour fill)
{
    const int width = getWidth();
    g.setColour(fill);
    if (mLook.flatDesign)
        g.fillEllipse(x0, x0, diameter, diameter);
    else
        g.fillEllipse(x0 + border / 2.0f, x0 + border / 2.0f, diameter - border, diameter - border);
    if (mLook.dotSize > 0.0f && mLook.dotColour.getAlpha() != 0)
    {
        const float dot = diameter * mLook.dotSize;
        const float corner = (static_cast<float>(width) - dot) / 2.0f;
        g.setColour(mLook.dotColour);
        g.fillEllipse(corner, corner, dot, dot);
    }
    g.setColour(mLook.colour);
    g.drawEllipse(x0, x0, diameter, diameter, border);
}

void DraggablePoint::PaintContent(juce::Graphics& g)
{
    const bool over = isMouseOver(false);
    if (mLook.shownOnlyOnHover && !over)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float scale = Scale();
    const float diameter = mDiameter;
    const float border = mLook.borderThickness * scale;
    if (mLook.shadowShown && mLook.shadowColour.getAlpha() != 0)
    {
        const float cx = width / 2.0f + mLook.shadowX * diameter;
        const float cy = height / 2.0f + mLook.shadowY * diameter;
        const float radius = mLook.shadowSize * diameter;
        g.setGradientFill(juce::ColourGradient(mLook.shadowColour, cx, cy, mLook.shadowColour.withAlpha(uint8_t {0}),
                                               cx + radius, cy, true));
        g.fillRect(0.0f, 0.0f, width, height);
    }
    const juce::Colour colour = mLook.colour;
    juce::Colour fill = mLook.fillColour.getARGB() == kUnsetColourArgb ? colour : mLook.fillColour;
    if (!mLook.filled)
        fill = fill.withAlpha(static_cast<uint8_t>(over ? 0x99 : 0x4C));
    const float x0 = (width - diameter) / 2.0f;
    g.setColour(colour);
    const juce::Image image = GetImage("bg-image");
    if (mLook.shape == kSquare)
    {
        if (image.isValid())
            g.drawImage(image, juce::Rectangle<float>(static_cast<float>(static_cast<int>(x0)),
                                                      static_cast<float>(static_cast<int>(x0)),
                                                      static_cast<float>(static_cast<int>(diameter)),
                                                      static_cast<float>(static_cast<int>(diameter))));
        else
        {
            g.drawRect(x0, x0, diameter, diameter, border);
            g.setColour(fill);
            g.fillRect(x0 + border / 2.0f, x0 + border / 2.0f, diameter - border, diameter - border);
        }
    }
    else if (image.isValid() && mLook.imageShown)
    {
        const float extent = diameter + 2.0f * border;
        const float x1 = (width - extent) / 2.0f;
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addEllipse(x1, x1, extent, extent);
        g.reduceClipRegion(clip);
        g.drawImage(image, juce::Rectangle<float>(std::floor(x1), std::floor(x1), std::ceil(extent), std::ceil(extent)));
    }
    else
        PaintCircle(g, x0, diameter, border, fill);
    if (mLook.shape != kSquare && mLook.ringed)
    {
        juce::Colour ring = mLook.ringColour.getARGB() == kUnsetColourArgb ? colour : mLook.ringColour;
        const int alpha = std::min(255, static_cast<int>(std::lround(ring.getAlpha() * 0.6)));
        ring = ring.withAlpha(static_cast<uint8_t>(alpha));
        const float r = kRingDiameter * scale;
        const float corner = (width - r) / 2.0f;
        g.setColour(ring);
        g.drawEllipse(corner, corner, r, r, border * 0.6666667f);
    }
    if (mTextDisplay)
    {
        juce::Font font = GetFont();
        font.setHeight(std::clamp(diameter * 0.8f, 0.1f, 10000.0f));
        g.setFont(font);
        g.setColour(colour);
        g.drawFittedText(mText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1);
    }
}

bool DraggablePoint::hitTest(int, int) { return IsEnabledWithAncestors(); }

void DraggablePoint::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (mOwner != nullptr)
        mOwner->OnPointMouseEnter(this, mIndex, event);
    mGrowing = true;
    if (!isTimerRunning())
        startTimer(kHoverTickMs);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (mOwner != nullptr)
        mOwner->OnPointMouseExit(this, mIndex, event);
    mShrinking = true;
    if (!isTimerRunning())
        startTimer(kHoverTickMs);
}

void DraggablePoint::timerCallback()
{
    const float scale = Scale();
    if (mGrowing)
    {
        mDiameter += 1.0f;
        if (mDiameter > kGrownDiameter * scale)
        {
            mDiameter = kGrownDiameter * scale;
            mGrowing = false;
        }
    }
    else if (mShrinking)
    {
        mDiameter -= 1.0f;
        if (mDiameter < kRestDiameter * scale)
        {
            mDiameter = kRestDiameter * scale;
            mShrinking = false;
        }
    }
    if (!mGrowing && !mShrinking)
        stopTimer();
    repaint();
}

void DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mDragOrigin = GetCentre();
    if (mOwner != nullptr)
        mOwner->OnPointMouseDown(this, mIndex, Clamped(mDragOrigin), event);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mOwner == nullptr)
        return;
    const juce::Point<int> offset = event.getOffsetFromDragStart();
    const double factor = event.mods.isCtrlDown() ? 0.25 : 1.0;
    const juce::Point<int> moved {static_cast<int>(offset.x * factor), static_cast<int>(offset.y * factor)};
    mOwner->OnPointDragged(this, mIndex, Clamped(mDragOrigin + moved), event);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    if (mOwner != nullptr)
        mOwner->OnPointMouseUp(this, mIndex, Clamped(GetCentre()), event);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mOwner != nullptr)
        mOwner->OnPointDoubleClicked(this, mIndex, event);
}

} // namespace Korvane::JuceKorvaneLib
