#include "widgets/envelopes/ADSREnvelope.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/EnvelopeDrawing.h"
#include "widgets/envelopes/EnvelopeWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <math/mapping/PotardMappingHolder.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace AdsrNames = EnvelopeWidgetNames::ADSREnvelope;

namespace
{
constexpr float kCurveEpsilon = 0.00001f;

bool IsLevelRole(int role)
{
    return role == ADSREnvelope::kSustain || role == ADSREnvelope::kPeak || role == ADSREnvelope::kInitialPeak
           || role == ADSREnvelope::kReleaseLevel || role == ADSREnvelope::kAmplitudeStart
           || role == ADSREnvelope::kFeedbackValue;
}

bool IsTimeRole(int role)
{
    return role == ADSREnvelope::kAttack || role == ADSREnvelope::kDecay || role == ADSREnvelope::kRelease
           || role == ADSREnvelope::kDelay;
}

float Finite01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

template <typename Fn>
void Guarded(const std::string& name, const char* what, Fn&& fn)
{
    RunWidgetGuarded("adsrenvelope", name, what, std::forward<Fn>(fn));
}
} // namespace

void ADSREnvelope::Register()
{
    ComponentFactory::AddComponent("adsrenvelope", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<ADSREnvelope> ADSREnvelope::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const int index = XMLUtils::ReadIntAttribute(AdsrNames::kIndex, &node, style, -1, numbers, INT_MAX);
    const std::string sustain = XMLUtils::GetAttributeString(AdsrNames::kSustainStyle, &node, style,
                                                             shared.mStringConstants, std::string(AdsrNames::kSustainNone));
    int sustainStyle = kSustainNone;
    float sustainSize = 0.0f;
    if (sustain == AdsrNames::kSustainImg)
        sustainStyle = kSustainImage;
    else if (sustain == AdsrNames::kSustainLine)
    {
        sustainStyle = kSustainLine;
        sustainSize = static_cast<float>(XMLUtils::ReadDoubleAttribute(AdsrNames::kSustainSize, &node, style, numbers, 1.0, DBL_MAX));
    }
    auto flag = [&](std::string_view attribute, bool absent) {
        return XMLUtils::ReadBoolAttribute(attribute, &node, style, absent, numbers);
    };
    auto number = [&](std::string_view attribute, float absent) {
        return XMLUtils::ReadFloatAttribute(attribute, &node, style, numbers, absent, FLT_MAX);
    };
    const bool shiftDrag = flag(AdsrNames::kShiftDragEnable, false);

    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    ParamAttributesWithExpectedNames attributes;
    attributes.expectedNames.assign(AdsrNames::kRoles.begin(), AdsrNames::kRoles.end());
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    auto envelope = std::make_unique<ADSREnvelope>(name, std::move(attributes), shiftDrag);
    for (int role : {kAttack, kDecay, kSustain, kRelease})
        envelope->CheckRequiredParam(name, static_cast<std::size_t>(role));
    if (envelope->Has(kFeedbackPosition) && envelope->Has(kFeedbackValue))
        throw CException("(" + name + ") can't use both feedback_value and feedback_phase_position",
                         "jucekorvanelib/src/widgets/ADSREnvelope", 31);
    envelope->mHasDelay = envelope->Has(kDelay);
    envelope->mPoint0Editable = envelope->Has(kDelay) && envelope->Has(kAmplitudeStart);
    envelope->mPoints[1]->setVisible(envelope->mHasDelay || envelope->Has(kInitialPeak));
    if (!envelope->mPoint0Editable)
    {
        envelope->mPoints[0]->setVisible(false);
        envelope->mPoints[0]->setEnabled(false);
    }
    DraggablePoint::GetPointAttributes(*envelope, node, shared);

    envelope->mIndex = index;
    envelope->mSustainStyle = sustainStyle;
    envelope->mSustainSize = std::max(0.0f, sustainSize);
    envelope->mLineThickness = number(AdsrNames::kLineThickness, 4.0f);
    envelope->mUsingRates = flag(AdsrNames::kUsingRates, false);
    envelope->mLinearTime = flag(AdsrNames::kLinearTime, true);
    envelope->mDefaultColour = AColour::GetOptionalColourAttribute(std::string(AdsrNames::kDefaultColor), &node, style, shared)
                                   .value_or(envelope->mDefaultColour);
    envelope->mHighlightColour = AColour::GetOptionalColourAttribute(std::string(AdsrNames::kHlColor), &node, style, shared)
                                     .value_or(envelope->mHighlightColour);
    envelope->mDrawGlow = flag(AdsrNames::kDrawGlow, true);
    envelope->mFillBelow = flag(AdsrNames::kFillBelow, true);
    envelope->mPrettyAlpha = flag(AdsrNames::kPrettyAlpha, false);
    envelope->mPrettyAlphaAmount = number(AdsrNames::kPrettyAlphaAmount, 0.3f);
    envelope->mBipolar = flag(AdsrNames::kBipolar, false);
    envelope->mFakeDecayReleaseCurve =
        static_cast<float>(XMLUtils::ReadDoubleAttribute(AdsrNames::kFakeDecayReleaseCurve, &node, style, numbers, 0.0, DBL_MAX));
    envelope->mFakeReleaseCurve =
        static_cast<float>(XMLUtils::ReadDoubleAttribute(AdsrNames::kFakeReleaseCurve, &node, style, numbers, 0.0, DBL_MAX));
    if (const auto* scale = XMLUtils::FindAttributeWithFallback(AdsrNames::kWidgetsScale, &node, style))
    {
        const std::string text = XMLUtils::AttributeText(scale);
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(value) || value <= 0.0f)
            KORVANE_THROW(name + ": attribute widgets-scale is no positive number: " + text);
        envelope->mWidgetsScale = value;
    }
    return envelope;
}

ADSREnvelope::ADSREnvelope(const std::string& name, ParamAttributesWithExpectedNames attributes, bool shiftDrag)
    : SmartComponent(name), IViewControlledWithParamList(this, std::move(attributes)), mShiftDrag(shiftDrag),
      mGesture(*this, *this)
{
    mCache.fill(FLT_MAX);
    mGesture.onEndedByItself = [this] { mPressedPoint = -1; };
    RegisterSignal(std::string(AdsrNames::kSendLastPtPosition), e_void_double, &mLastPointSignal);
    RegisterSlot<void(int, int)>(std::string(AdsrNames::kAdsrenvelopeStatus), e_void_int_int, [this](int envelope, int status) {
        if (envelope == mIndex - 1)
            SetStatus(status);
    });
    RegisterSlot<void()>(std::string(AdsrNames::kLastPtPositionAsked), e_void_void, [this] {
        if ((mStatus == 2 || mStatus == 3) && isVisible())
            mLastPointSignal(LastPointPosition());
    });
    RegisterSlot<void(const std::string&)>(std::string(AdsrNames::kSetPointInnerDotColor), e_void_string,
                                           [this](const std::string& text) {
                                               const juce::Colour colour = ParseColourText(text);
                                               for (auto& point : mPoints)
                                                   point->SetInnerDot(colour, mPointAttributes.dotSize);
                                           });
    for (int k = 0; k < kPointCount; ++k)
    {
        mPoints[static_cast<std::size_t>(k)] =
            std::make_unique<DraggablePoint>("Point " + std::to_string(k), this, k, juce::Point<int>(), DraggablePoint::kNominalSize);
        addChildComponent(*mPoints[static_cast<std::size_t>(k)]);
        mPoints[static_cast<std::size_t>(k)]->setVisible(k >= 2);
    }
    setInterceptsMouseClicks(true, true);
}

ADSREnvelope::~ADSREnvelope()
{
    mGesture.End();
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

const AttributesMap& ADSREnvelope::GetAttributesMap() const
{
    using M = ADSREnvelope;
    static const AttributesMap map = [this] {
        AttributesMap m("adsrenvelope", this->SmartComponent::GetAttributesMap());
        m.DefReadWrite(std::string(AdsrNames::kIndex), &M::mIndex, 0)
            .DefReadWrite(std::string(AdsrNames::kSustainStyle), &M::mSustainStyle, 0)
            .DefReadWrite(std::string(AdsrNames::kSustainSize), &M::mSustainSize, 0.0f)
            .DefReadWrite(std::string(AdsrNames::kUsingRates), &M::mUsingRates, false)
            .DefReadWrite(std::string(AdsrNames::kLinearTime), &M::mLinearTime, true)
            .DefReadWrite(std::string(AdsrNames::kDefaultColor), &M::mDefaultColour, juce::Colour(0x4C6551D0u))
            .DefReadWrite(std::string(AdsrNames::kHlColor), &M::mHighlightColour, juce::Colour(0x0000A8FFu))
            .DefReadWrite(std::string(AdsrNames::kDrawGlow), &M::mDrawGlow, true)
            .DefReadWrite(std::string(AdsrNames::kShiftDragEnable), &M::mShiftDrag, false);
        return m;
    }();
    return map;
}

bool ADSREnvelope::Has(int role) const
{
    return role >= 0 && static_cast<std::size_t>(role) < mParamIds.size()
           && mParamIds[static_cast<std::size_t>(role)] != kNoParam;
}

IParameterController* ADSREnvelope::ControllerOf(int role)
{
    if (!Has(role) || static_cast<std::size_t>(role) >= mEntries.size())
        return nullptr;
    return mEntries[static_cast<std::size_t>(role)].controller.get();
}

float ADSREnvelope::Shown(int role, float x)
{
    const IParameterController* controller = ControllerOf(role);
    const MappingTools::PotardMappingHolder* mapping = controller != nullptr ? controller->GetMapping() : nullptr;
    return mapping != nullptr ? mapping->MapPosition(x) : std::clamp(x, 0.0f, 1.0f);
}

float ADSREnvelope::NormalisedOfRatio(int role, float ratio)
{
    const IParameterController* controller = ControllerOf(role);
    const MappingTools::PotardMappingHolder* mapping = controller != nullptr ? controller->GetMapping() : nullptr;
    if (mapping == nullptr)
        return Finite01(ratio);
    return Finite01(mapping->UnmapValue(mapping->MapPosition(1.0f) * ratio));
}

void ADSREnvelope::Write(int role, float value, bool refresh)
{
    if (!Has(role))
        return;
    const uint32_t id = mParamIds[static_cast<std::size_t>(role)];
    const float kept = Finite01(value);
    IParameterController* controller = ControllerOf(role);
    if (controller == nullptr)
        return;
    // Each parameter joins the press's gesture right before its first write; a write outside a
    // press is a gesture of its own.
    const bool ownGesture = !mGesture.IsOpen();
    if (ownGesture)
        controller->BeginEdit();
    else
        mGesture.Add({id});
    SetParamValue(id, refresh, kept);
    if (ownGesture)
        if (IParameterController* still = ControllerOf(role))
            still->EndEdit();
    if (mValueWithIdSignal)
        (*mValueWithIdSignal)(static_cast<int>(id), kept);
}

bool ADSREnvelope::UpdateCoordinate(int role)
{
    if (role < 0 || role >= kRoleCount || !Has(role))
        return false;
    IParameterController* controller = ControllerOf(role);
    if (controller == nullptr)
        return false;
    const float v = Finite01(controller->GetValue());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float n = static_cast<float>(GetSectionCount());
    float value = 0.0f;
    if (IsLevelRole(role))
    {
        const float point = static_cast<float>(mPoints[0]->getHeight());
        value = mBipolar ? (h - point) * v + point / 2.0f : (h - point / 2.0f) * v;
    }
    else if (IsTimeRole(role))
    {
        const float span = std::max(0.0f, w - mSustainWidth);
        float ratio = mUsingRates ? 1.0f - v : v;
        if (mLinearTime)
        {
            const float end = Shown(role, 1.0f);
            const float shown = Shown(role, v);
            ratio = end != 0.0f ? (mUsingRates ? (end - shown) / end : shown / end) : 0.0f;
        }
        const float gap = MinimumSectionWidth(span);
        value = gap + (span - n * gap) * ratio / n;
    }
    else if (role == kAttackCurve || role == kDecayCurve || role == kReleaseCurve)
    {
        value = Shown(role, v);
        if (std::fabs(value) < kCurveEpsilon)
            value = 0.0f;
    }
    else if (role == kFeedbackPhase)
    {
        const int phase = controller->GetDiscreteIndex();
        value = static_cast<float>(phase + (phase != 0 && !mHasDelay ? 1 : 0));
    }
    else if (role == kFeedbackPosition)
        value = v;
    if (!std::isfinite(value))
        value = 0.0f;
    float& cached = mCache[static_cast<std::size_t>(role)];
    const bool changed = cached != value;
    cached = value;
    return changed;
}

float ADSREnvelope::MinimumSectionWidth(float span) const
{
    // Half a point's side: two neighbours then overlap by half at most, and each shows a half
    // to grab; at most a quarter of a section, so that a section's time keeps room to move.
    const float half = static_cast<float>(mPoints[0]->getWidth()) / 2.0f;
    return std::max(0.0f, std::min(half, span / (4.0f * static_cast<float>(GetSectionCount()))));
}

int ADSREnvelope::CentreX(int k) const
{
    const auto& p = *mPoints[static_cast<std::size_t>(k)];
    return p.getX() + p.getWidth() / 2;
}

int ADSREnvelope::CentreY(int k) const
{
    const auto& p = *mPoints[static_cast<std::size_t>(k)];
    return p.getY() + p.getHeight() / 2;
}

void ADSREnvelope::MoveCentreX(int k, int x)
{
    auto& p = *mPoints[static_cast<std::size_t>(k)];
    p.setTopLeftPosition(x - p.getWidth() / 2, p.getY());
    if (getWidth() > 0)
        p.SetRelativePosition({static_cast<float>(x) / static_cast<float>(getWidth()), p.GetRelativePosition().y});
}

void ADSREnvelope::MoveCentreY(int k, int y)
{
    auto& p = *mPoints[static_cast<std::size_t>(k)];
    p.setTopLeftPosition(p.getX(), y - p.getHeight() / 2);
    if (getHeight() > 0)
        p.SetRelativePosition({p.GetRelativePosition().x, static_cast<float>(y) / static_cast<float>(getHeight())});
}

void ADSREnvelope::PlacePoints(int role)
{
    const int h = getHeight();
    auto at = [this](int r) { return EnvelopeDrawing::Pixel(mCache[static_cast<std::size_t>(r)]); };
    switch (role)
    {
    case kSustain: MoveCentreY(3, h - at(kSustain)); break;
    case kPeak: MoveCentreY(2, h - at(kPeak)); break;
    case kInitialPeak: MoveCentreY(1, h - at(kInitialPeak)); break;
    case kReleaseLevel:
        if (!mPoint0Editable)
            MoveCentreY(0, h - at(kReleaseLevel));
        MoveCentreY(4, h - at(kReleaseLevel));
        break;
    case kAmplitudeStart:
        MoveCentreY(0, h - at(kAmplitudeStart));
        [[fallthrough]];
    case kDelay:
        MoveCentreX(1, at(kDelay));
        [[fallthrough]];
    case kAttack:
        MoveCentreX(2, CentreX(1) + at(kAttack));
        [[fallthrough]];
    case kDecay:
        MoveCentreX(3, CentreX(2) + at(kDecay));
        [[fallthrough]];
    case kRelease:
        MoveCentreX(4, CentreX(3) + EnvelopeDrawing::Pixel(mCache[kRelease] + mSustainWidth));
        break;
    case kRoleCount: return;
    default: break;
    }
    repaint();
}

void ADSREnvelope::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    for (int role = 0; role < kRoleCount; ++role)
        if (mParamIds[static_cast<std::size_t>(role)] == paramId && UpdateCoordinate(role))
            PlacePoints(role);
}

void ADSREnvelope::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float n = static_cast<float>(GetSectionCount());
    // A sustain piece as wide as the editor would leave the time sections no room.
    mSustainWidth = std::min(w * mSustainSize / n, std::max(0.0f, w - 1.0f));
    const float size = std::min(static_cast<float>(kMaxPointSize),
                                h * 64.0f * mWidgetsScale / static_cast<float>(std::max(1, mReferenceHeight)));
    const int side = std::max(1, static_cast<int>(size));
    for (auto& point : mPoints)
        point->setSize(side, side);
    for (int role = 0; role < kRoleCount; ++role)
    {
        if (Has(role))
            UpdateCoordinate(role);
        else if (role == kPeak)
            mCache[kPeak] = h - size / 2.0f;
        else
            // Absent levels sit on the zero line; absent times and curves are 0.
            mCache[static_cast<std::size_t>(role)] = IsLevelRole(role) && mBipolar ? h / 2.0f : 0.0f;
        PlacePoints(role);
    }
    MoveCentreX(0, 0);
    repaint();
}

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    for (auto& point : mPoints)
        point->ApplyPointAttributes(mPointAttributes);
    if (mSustainStyle == kSustainImage && !mPoints[3]->GetLook().imageShown)
    {
        mPoints[3]->SetImageShown(true);
        mPoints[3]->repaint();
    }
    mReferenceHeight = std::max(1, getHeight());
    SetStatus(3);
    UpdateLayout();
}

void ADSREnvelope::SetStatus(int status)
{
    mStatus = status;
    if (status >= 1 && status <= 3)
        toFront(false);
    else if (status == 0)
        toBack();
    if (status == 3 && isVisible())
        mLastPointSignal(LastPointPosition());
    const bool editable = status == 3;
    if (!editable && mGesture.IsOpen())
        mGesture.End();
    for (auto& point : mPoints)
    {
        point->setVisible(editable);
        point->setEnabled(editable);
    }
    if (!mPoint0Editable)
    {
        mPoints[0]->setVisible(false);
        mPoints[0]->setEnabled(false);
    }
    if (!mHasDelay && !Has(kInitialPeak))
        mPoints[1]->setVisible(false);
    repaint();
}

double ADSREnvelope::LastPointPosition() const
{
    const auto& last = *mPoints[4];
    const juce::Component* parent = getParentComponent();
    const int parentWidth = parent != nullptr ? parent->getWidth() : getWidth();
    if (last.getX() <= 0 || parentWidth <= 0)
        return static_cast<double>(0.3f);
    return static_cast<double>(last.getX() + last.getWidth()) / static_cast<double>(parentWidth);
}

float ADSREnvelope::GetLastPointPosition()
{
    if (!((mStatus == 2 || mStatus == 3) && isVisible()) || mPoints[4]->getX() <= 0)
        return 0.0f;
    return static_cast<float>(LastPointPosition());
}

DraggablePoint* ADSREnvelope::GetPointComponent(int k) const
{
    return k >= 0 && k < kPointCount ? mPoints[static_cast<std::size_t>(k)].get() : nullptr;
}

DraggablePoint* ADSREnvelope::GetScrollPoint(int index) const
{
    return index >= 1 && index <= 4 ? mPoints[static_cast<std::size_t>(index)].get() : nullptr;
}

bool ADSREnvelope::hitTest(int x, int y)
{
    if (mStatus != 3)
        return false;
    for (const auto& point : mPoints)
        if (point->isVisible() && point->getBounds().contains(x, y))
            return true;
    return false;
}

void ADSREnvelope::OnPointMouseDown(DraggablePoint*, int k, juce::Point<int>, const juce::MouseEvent&)
{
    Guarded(GetComponentName(), "press", [&] {
        if (k < 0 || k >= kPointCount || (k == 0 && !mPoint0Editable))
            return;
        mPressedPoint = k;
        mGesture.Begin({});
        if (Has(kEditedPoint) && mParamIds.size() >= 14)
        {
            const int edited = k + (mPoint0Editable ? 1 : 0) - 1;
            Write(kEditedPoint, static_cast<float>(edited) / static_cast<float>(GetSectionCount()), false);
            if (mDiscreteSignal)
                (*mDiscreteSignal)(edited);
        }
        if (k > 0)
            mPreviousCentre = static_cast<float>(CentreX(k - 1));
    });
}

void ADSREnvelope::OnPointDragged(DraggablePoint* point, int k, juce::Point<int> position, const juce::MouseEvent& e)
{
    Guarded(GetComponentName(), "drag", [&] {
        if (k < 0 || k >= kPointCount || (k == 0 && !mPoint0Editable) || k != mPressedPoint || !mGesture.IsOpen())
            return;
        const int w = getWidth();
        const int h = getHeight();
        const float n = static_cast<float>(GetSectionCount());
        const float span = static_cast<float>(w) - mSustainWidth;
        const bool linked = mShiftDrag && e.mods.isShiftDown();
        int x = 0;
        if (k > 0)
        {
            const int right = linked && k <= 3 ? CentreX(k + 1) : w;
            x = position.x >= right ? right : std::max(position.x, CentreX(k - 1));
        }
        if (linked && k > 0)
        {
            const int s = static_cast<int>(span / n);
            int lower = 0;
            int upper = 0;
            switch (k)
            {
            case 1: lower = CentreX(2) - s; upper = s; break;
            case 2: lower = CentreX(3) - s; upper = CentreX(1) + s; break;
            case 3: lower = CentreX(4) - s; upper = CentreX(2) + s; break;
            default: lower = CentreX(3); upper = CentreX(3) + s; break;
            }
            lower = std::clamp(lower, 0, w);
            upper = std::clamp(upper, 0, w);
            x = x < upper ? std::max(x, lower) : upper;
        }
        const float offset = k == 4 && mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
        const float gap = MinimumSectionWidth(span);
        const float travel = span - n * gap;
        auto ratioOf = [&](float distance) { return travel > 0.0f ? std::clamp((distance - gap) * n / travel, 0.0f, 1.0f) : 0.0f; };
        float primary = ratioOf(static_cast<float>(x) - (offset + mPreviousCentre));
        float secondary = 0.0f;
        if (linked && k < 4)
            secondary = ratioOf(static_cast<float>(CentreX(k + 1) - x) - offset);
        const int previous = k > 0 ? CentreX(k - 1) : 0;
        RecordPointDrag(k, static_cast<int>(static_cast<float>(w) * 0.25f * primary + static_cast<float>(previous)), e);
        if (mUsingRates)
        {
            primary = 1.0f - primary;
            secondary = 1.0f - secondary;
        }
        auto valueOf = [&](int role, float ratio) { return mLinearTime ? NormalisedOfRatio(role, ratio) : ratio; };
        const float pointHeight = static_cast<float>(point != nullptr ? point->getHeight() : 0);
        const float a = mBipolar ? pointHeight / 2.0f : 0.0f;
        const float b = mBipolar ? pointHeight : pointHeight / 2.0f;
        const float room = static_cast<float>(h) - b;
        const float level = room > 0.0f ? std::clamp((static_cast<float>(h - position.y) - a) / room, 0.0f, 1.0f) : 0.0f;

        // Per point: its time, the following time a linked drag shortens, its level.
        static constexpr int kTimes[] = {-1, kDelay, kAttack, kDecay, kRelease};
        static constexpr int kSecondaries[] = {-1, kAttack, kDecay, kRelease, -1};
        static constexpr int kLevels[] = {kAmplitudeStart, kInitialPeak, kPeak, kSustain, kReleaseLevel};
        const std::size_t kk = static_cast<std::size_t>(k);
        // Only what the drag moved is written: a vertical drag leaves the time alone, a
        // horizontal one the level.
        const bool movedX = linked || x != CentreX(k);
        const bool movedY = position.y != CentreY(k);
        if (k == 0)
        {
            if (movedY)
                Write(kAmplitudeStart, level, true);
        }
        else if ((k > 1 || Has(kDelay)) && movedX)
        {
            const int time = kTimes[kk];
            const int second = linked ? kSecondaries[kk] : -1;
            if (second >= 0)
            {
                Write(second, valueOf(second, secondary), false);
                UpdateCoordinate(second);
            }
            Write(time, valueOf(time, primary), second < 0);
            if (second >= 0)
            {
                // The boundary moves at once; the following points keep their place.
                UpdateCoordinate(time);
                MoveCentreX(k, (k == 1 ? 0 : CentreX(k - 1)) + EnvelopeDrawing::Pixel(mCache[static_cast<std::size_t>(time)]));
                repaint();
            }
        }
        if (k > 0 && (k > 1 || Has(kDelay)) && movedY)
            Write(kLevels[kk], level, true);
        ForEachListener([&](ISmartComponentListener* listener) { listener->onSmartComponentMouseDrag(this, e); });
    });
}

void ADSREnvelope::OnPointMouseUp(DraggablePoint*, int k, juce::Point<int>, const juce::MouseEvent& e)
{
    Guarded(GetComponentName(), "release", [&] {
        mGesture.End();
        mPressedPoint = -1;
        if (k >= 1 && k <= 4)
            ForEachListener([&](ISmartComponentListener* listener) { listener->onSmartComponentMouseUp(this, e); });
    });
}

float ADSREnvelope::CurveInto(int k) const
{
    auto cached = [this](int role) { return mCache[static_cast<std::size_t>(role)]; };
    switch (k)
    {
    case 2: return Has(kAttackCurve) ? cached(kAttackCurve) : 0.0f;
    case 3: return Has(kDecayCurve) ? cached(kDecayCurve) : mFakeDecayReleaseCurve;
    case 4:
        if (Has(kReleaseCurve))
            return cached(kReleaseCurve);
        return mFakeReleaseCurve != 0.0f ? mFakeReleaseCurve : mFakeDecayReleaseCurve;
    default: return 0.0f;
    }
}

void ADSREnvelope::AddCurve(juce::Path& path, juce::Point<float> to, float curve) const
{
    const juce::Point<float> from = path.getCurrentPosition();
    const float dx = to.x - from.x;
    if (curve == 0.0f || !(dx > 0.0f) || !std::isfinite(curve))
    {
        path.lineTo(to);
        return;
    }
    const int steps = static_cast<int>(dx);
    const float denominator = std::expm1(curve);
    for (int j = 1; j <= steps; ++j)
    {
        const float t = static_cast<float>(j) / dx;
        path.lineTo(from.x + static_cast<float>(j), from.y + std::expm1(curve * t) * (to.y - from.y) / denominator);
    }
}

juce::Path ADSREnvelope::BuildCurvePath() const
{
    juce::Path path;
    auto centre = [this](int k) { return juce::Point<float>(static_cast<float>(CentreX(k)), static_cast<float>(CentreY(k))); };
    path.startNewSubPath(centre(0));
    path.lineTo(centre(1));
    AddCurve(path, centre(2), CurveInto(2));
    AddCurve(path, centre(3), CurveInto(3));
    if (mSustainStyle == kSustainLine)
        path.lineTo(centre(3).x + mSustainWidth, centre(3).y);
    AddCurve(path, centre(4), CurveInto(4));
    return path;
}

juce::Colour ADSREnvelope::CurveColour() const
{
    if (!IsEnabledWithAncestors() && mDisabledColour.getAlpha() != 0)
        return mDisabledColour;
    switch (mStatus)
    {
    case 3: return mForegroundColour;
    case 2: return mHighlightColour.withAlpha(static_cast<uint8_t>(0x99));
    case 1: return mForegroundColour.withAlpha(static_cast<uint8_t>(0x4C));
    default: return mDefaultColour;
    }
}

void ADSREnvelope::PaintContent(juce::Graphics& g)
{
    {
        // "fg-color" is the curve's colour here, not a foreground fill over the editor.
        const juce::ScopedValueSetter<juce::Colour> curveColour(mForegroundColour, juce::Colour(kUnsetColour));
        SmartComponent::PaintContent(g);
    }
    const float scale = EnvelopeDrawing::ReferenceScale(getHeight(), mReferenceHeight);
    const float h = static_cast<float>(getHeight());
    const juce::Path path = BuildCurvePath();
    const juce::Colour colour = CurveColour();
    if (mFillBelow && mStatus >= 1 && mStatus <= 3)
    {
        juce::Path fill(path);
        fill.lineTo(static_cast<float>(CentreX(4)), h);
        fill.lineTo(0.0f, h);
        fill.closeSubPath();
        const juce::Colour base = mStatus == 2 ? mHighlightColour : mForegroundColour;
        if (mPrettyAlpha)
            g.setGradientFill(juce::ColourGradient(base.withAlpha(EnvelopeDrawing::AlphaOf(mPrettyAlphaAmount)), 0.0f, 0.0f,
                                                   base.withAlpha(static_cast<uint8_t>(0)), 0.0f, 0.9f * h, false));
        else
            g.setColour(base.withAlpha(static_cast<uint8_t>(mStatus == 3 ? 0x1A : 0x33)));
        g.fillPath(fill);
    }
    if (mStatus == 3 && mDrawGlow)
        EnvelopeDrawing::DrawGlowingPath(*this, g, path, colour, mLineThickness * scale, 32.0f * scale);
    else
    {
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(mLineThickness * scale, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
    }
    PaintPhaseMarker(g, scale);
}

void ADSREnvelope::PaintPhaseMarker(juce::Graphics& g, float scale)
{
    if (!Has(kFeedbackPhase))
        return;
    const int phase = static_cast<int>(mCache[kFeedbackPhase]);
    if (phase < 1 || phase > 5)
        return;
    const int end = phase <= 3 ? phase : (phase == 4 ? 3 : 4);
    const int start = phase <= 3 ? phase - 1 : 3;
    const float curve = phase == 1 ? 0.0f : CurveInto(phase == 2 ? 2 : (phase == 5 ? 4 : 3));
    const float xs = static_cast<float>(CentreX(start));
    const float ys = static_cast<float>(CentreY(start));
    const float xe = static_cast<float>(CentreX(end));
    const float ye = static_cast<float>(CentreY(end));
    const float offset = phase == 5 && mSustainStyle == kSustainLine ? mSustainWidth : 0.0f;
    float xm = xs;
    float ym = ys;
    if (Has(kFeedbackValue))
    {
        const float h = static_cast<float>(getHeight());
        ym = h - mCache[kFeedbackValue];
        if (phase == 4)
            xm = xs;
        else if (curve == 0.0f || !std::isfinite(curve))
            // A flat segment has no height to cross: the marker sits at its start.
            xm = ye != ys ? xs + offset + ((xe - xs) - offset) * (ym - ys) / (ye - ys) : xs + offset;
        else
        {
            // The last crossing of the level on the drawn steps.
            const float x0 = xs + offset;
            const float dx = xe - x0;
            const float lo = std::min(ys, ye);
            const float hi = std::max(ys, ye);
            const float level = std::clamp(ym, lo, hi);
            float previous = ys;
            xm = x0;
            for (int j = 1; dx > 0.0f && j <= static_cast<int>(dx); ++j)
            {
                const float y = ys + std::expm1(curve * static_cast<float>(j) / dx) * (ye - ys) / std::expm1(curve);
                if ((previous - level) * (y - level) <= 0.0f)
                    xm = x0 + static_cast<float>(j);
                previous = y;
            }
        }
    }
    else
    {
        const float t = mCache[kFeedbackPosition] == FLT_MAX ? 0.0f : mCache[kFeedbackPosition];
        xm = xs + offset + ((xe - xs) - offset) * t;
        ym = curve == 0.0f ? ys + (ye - ys) * t : ys + std::expm1(t * curve) * (ye - ys) / std::expm1(curve);
    }
    juce::Colour colour = mStatus == 3 ? mForegroundColour
                                       : EnvelopeDrawing::WithAlphaTimes(mStatus == 2 ? mHighlightColour : mForegroundColour, 0.4f);
    const float d = scale * 25.6f * mWidgetsScale;
    g.setColour(colour);
    g.fillEllipse(xm - d / 2.0f, ym - d / 2.0f, d, d);
}

} // namespace Korvane::JuceKorvaneLib
