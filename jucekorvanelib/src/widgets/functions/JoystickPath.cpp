#include "widgets/functions/JoystickPath.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterControllerGenerator.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "Utils/XMLUtils.h"
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
/// The name texts of the groups, in the order they are tested.
struct GroupText
{
    const char* text;
    int group;
};
constexpr GroupText kGroupTexts[] = {
    {"First Point X", JoystickPath::kX},
    {"First Point Y", JoystickPath::kY},
    {"First Point Rate Synced", JoystickPath::kRateSynced},
    {"First Point Rate UnSynced", JoystickPath::kRateUnsynced},
    {"Last Active Point Index", JoystickPath::kLastActive},
    {"Edited Point", JoystickPath::kEditedPoint},
    {"Edited X", JoystickPath::kEditedX},
    {"Edited Y", JoystickPath::kEditedY},
    {"Edited Rate Synced", JoystickPath::kEditedRateSynced},
    {"Edited Rate UnSynced", JoystickPath::kEditedRateUnsynced},
    {"Feedback Next Point", JoystickPath::kFeedbackNext},
    {"Feedback Position In Segment", JoystickPath::kFeedbackPosition},
};
constexpr float kSnapToFirst = 0.05f;
constexpr float kMarkerSize = 25.0f;
} // namespace

void JoystickPath::Register()
{
    ComponentFactory::AddComponent("joystick-path", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::vector<uint32_t> JoystickPath::MapParams(unsigned n, const std::vector<std::string>& names, const std::vector<uint32_t>& ids)
{
    std::vector<uint32_t> list(4u * n + 8u, kNoParam);
    for (std::size_t k = 0; k < names.size() && k < ids.size(); ++k)
        for (const auto& entry : kGroupTexts)
        {
            if (names[k].find(entry.text) == std::string::npos)
                continue;
            if (entry.group <= kRateUnsynced)
            {
                for (unsigned i = 0; i < n; ++i)
                    list[static_cast<std::size_t>(entry.group) * n + i] =
                        ids[k] == kNoParam || ids[k] > kNoParam - 1 - i ? kNoParam : ids[k] + i;
            }
            else
                list[4u * n + static_cast<unsigned>(entry.group - kLastActive)] = ids[k];
            break;
        }
    return list;
}

std::unique_ptr<JoystickPath> JoystickPath::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                   SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const int n = XMLUtils::ReadIntAttribute("nb-points", &node, style, 0, numbers, 4096);
    if (n < 1)
        throw CException(name + ": nb-points must be at least 1", "JoystickPath", __LINE__);
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    // The groups are told apart by the parameters' own names (a title, where given, as well).
    std::vector<std::string> names;
    for (std::size_t k = 0; k < parameters.ids.size(); ++k)
    {
        std::string text = k < parameters.names.size() ? parameters.names[k] : std::string();
        if (shared.mGenerator != nullptr && parameters.ids[k] != kNoParam)
            if (const auto probe = shared.mGenerator->CreateParamController(parameters.ids[k], nullptr, nullptr))
                text = probe->GetName() + " " + text;
        names.push_back(std::move(text));
    }
    auto ids = MapParams(static_cast<unsigned>(n), names, parameters.ids);
    auto path = std::make_unique<JoystickPath>(static_cast<unsigned>(n), name, shared.mGenerator, ids);
    // A per-point group takes the parameters after the named one: each must exist (a rate that
    // does not is left unbound).
    for (int i = 0; i < n; ++i)
        for (int group : {kX, kY, kRateSynced, kRateUnsynced})
        {
            const auto at = static_cast<std::size_t>(path->Start(group) + i);
            const auto& controller = path->GetEntries()[at].controller;
            if (path->mIds[at] != kNoParam && controller != nullptr && controller->HasName())
                continue;
            if (group == kX || group == kY)
                throw std::logic_error("JoystickPath mandatory X or Y param missing");
            path->mIds[at] = kNoParam;
        }
    if (path->IdOf(kFeedbackNext) == kNoParam || path->IdOf(kFeedbackPosition) == kNoParam)
        throw std::logic_error("JoystickPath mandatory feedback param missing");
    DraggablePoint::GetPointAttributes(*path, node, shared);
    const int minPoints = XMLUtils::ReadIntAttribute("min-points", &node, style, 1, numbers, INT_MAX);
    if (minPoints < 1 || minPoints > n)
        throw CException(name + ": min-points must lie between 1 and nb-points", "JoystickPath", __LINE__);
    path->mMinPoints = minPoints;
    if (XMLUtils::FindAttributeWithFallback("pt-img-index", &node, style) != nullptr)
    {
        const int index = XMLUtils::ReadIntAttribute("pt-img-index", &node, style, 0, numbers, INT_MAX);
        if (index >= 0 && index < n)
        {
            path->GetPoint(index).SetCircled(true);
            if (!path->mPointAttributes.imagePath.empty())
                path->GetPoint(index).SetImagePath("bg-image", path->mPointAttributes.imagePath);
        }
        else
            KLOG("gui", kLogError, "JoystickPath ", name, ": pt-img-index ", index, " is no point");
    }
    path->mSegmentColour = AColour::GetOptionalColourAttribute("segment-color", &node, style, shared).value_or(path->mSegmentColour);
    path->NotifyAllParamIds();
    return path;
}

JoystickPath::JoystickPath(unsigned n, const std::string& name, IParameterControllerGenerator* generator,
                           std::vector<uint32_t> ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mCount(std::max(1u, n)), mIds(std::move(ids)),
      mRandom(std::random_device {}()), mGesture(*this, *this)
{
    for (unsigned i = 0; i < mCount; ++i)
    {
        auto point = std::make_unique<DraggablePoint>(std::to_string(i), this, static_cast<int>(i), juce::Point<int>(0, 0), 26);
        point->setVisible(false);
        point->setInterceptsMouseClicks(true, true);
        point->setSize(80, 80);
        DraggablePointAttributes look = point->GetLook();
        look.colour = juce::Colour(0xffd3d3d3u);
        look.borderThickness = 1.0f;
        point->ApplyPointAttributes(look);
        addChildComponent(*point);
        mPoints.push_back(std::move(point));
    }
}

JoystickPath::~JoystickPath()
{
    mGesture.End();
    removeAllChildren();
}

int JoystickPath::Start(int group) const
{
    const int n = static_cast<int>(mCount);
    return group <= kRateUnsynced ? group * n : 4 * n + (group - kLastActive);
}

uint32_t JoystickPath::IdOf(int group, int point) const
{
    const int at = Start(group) + (group <= kRateUnsynced ? point : 0);
    return at >= 0 && at < static_cast<int>(mIds.size()) ? mIds[static_cast<std::size_t>(at)] : kNoParam;
}

float JoystickPath::ValueOf(uint32_t id)
{
    if (id == kNoParam)
        return 0.0f;
    const float v = GetParamController(id)->GetValue();
    return std::isfinite(v) ? v : 0.0f;
}

void JoystickPath::Write(uint32_t id, float value, bool refresh)
{
    if (id == kNoParam)
        return;
    // A value the parameter already holds is not written again: the mirrors and the points they
    // mirror would otherwise answer each other without end.
    const float kept = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (GetParamController(id)->GetValue() == kept)
        return;
    const bool own = !mGesture.IsOpen();
    if (own)
        mGesture.Begin({id});
    else
        mGesture.Add({id});
    SetParamValue(id, refresh, kept);
    if (own)
        mGesture.End();
}

float JoystickPath::IndexValue(int index) const
{
    return mCount > 1 ? static_cast<float>(index) / static_cast<float>(mCount - 1) : 0.0f;
}

int JoystickPath::IndexOf(uint32_t id) const
{
    if (id == kNoParam)
        return -1;
    for (std::size_t j = 0; j < mIds.size(); ++j)
        if (mIds[j] == id)
            return static_cast<int>(j);
    return -1;
}

int JoystickPath::GetPointSize() const { return static_cast<int>(mZoom * 80.0f); }

void JoystickPath::PlacePoint(int i, float x, float screenY)
{
    if (i < 0 || i >= static_cast<int>(mCount))
        return;
    const float s = static_cast<float>(GetPointSize());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float cx = std::trunc(s / 2.0f + x * (w - s));
    const float cy = std::trunc(s / 2.0f + screenY * (h - s));
    auto& point = *mPoints[static_cast<std::size_t>(i)];
    if (w > 0.0f && h > 0.0f)
        point.SetRelativePosition({cx / w, cy / h});
    const int half = point.getWidth() / 2;
    point.setBounds(static_cast<int>(cx) - half, static_cast<int>(cy) - half, point.getWidth(), point.getHeight());
}

void JoystickPath::UpdateLayout()
{
    mZoom = GetContext() != nullptr ? GetContext()->mZoomFactor : 1.0f;
    const int s = GetPointSize();
    for (int i = 0; i < static_cast<int>(mCount); ++i)
    {
        mPoints[static_cast<std::size_t>(i)]->setSize(s, s);
        PlacePoint(i, ValueOf(IdOf(kX, i)), 1.0f - ValueOf(IdOf(kY, i)));
    }
    repaint();
}

void JoystickPath::UpdateViewFromModel(uint32_t paramId)
{
    RunWidgetGuarded("JoystickPath", GetComponentName(), "model update", [&] {
        const int j = IndexOf(paramId);
        if (j < 0)
            return;
        const int n = static_cast<int>(mCount);
        const auto discrete = [&](uint32_t id) {
            return std::clamp(GetParamController(id)->GetDiscreteIndex(), 0, n - 1);
        };
        if (j == Start(kLastActive))
        {
            mLastActive = std::max(mMinPoints - 1, discrete(paramId));
            for (int i = 0; i < n; ++i)
                mPoints[static_cast<std::size_t>(i)]->setVisible(i <= mLastActive);
            if (IdOf(kEditedPoint) != kNoParam)
            {
                if (mLastActive == 0)
                    Write(IdOf(kEditedPoint), 0.0f, true);
                else if (mEdited == 0)
                    Write(IdOf(kEditedPoint), IndexValue(1), true);
            }
        }
        else if (j == Start(kEditedPoint))
        {
            const int e = discrete(paramId);
            if (mLastActive == 0 && e != 0)
            {
                Write(paramId, 0.0f, true);
                return;
            }
            if (mLastActive != 0 && e > mLastActive)
            {
                Write(paramId, IndexValue(mLastActive), true);
                return;
            }
            if (e != mEdited)
            {
                mPoints[static_cast<std::size_t>(mEdited)]->SetCircled(false);
                mEdited = e;
                mPoints[static_cast<std::size_t>(mEdited)]->SetCircled(true);
                const int groups[][2] = {{kEditedX, kX}, {kEditedY, kY}, {kEditedRateSynced, kRateSynced},
                                         {kEditedRateUnsynced, kRateUnsynced}};
                for (const auto& pair : groups)
                    if (IdOf(pair[0]) != kNoParam && IdOf(pair[1], mEdited) != kNoParam)
                        Write(IdOf(pair[0]), ValueOf(IdOf(pair[1], mEdited)), false);
            }
        }
        else if (j >= Start(kEditedX) && j <= Start(kEditedRateUnsynced))
        {
            const int group = kX + (j - Start(kEditedX));
            Write(IdOf(group, mEdited), ValueOf(paramId), true);
        }
        else if (j == Start(kFeedbackNext))
            mFeedbackNext = discrete(paramId);
        else if (j == Start(kFeedbackPosition))
            mFeedbackPosition = std::clamp(ValueOf(paramId), 0.0f, 1.0f);
        else if (j < 2 * n)
        {
            const int i = j % n;
            const float x = std::clamp(ValueOf(IdOf(kX, i)), 0.0f, 1.0f);
            const float y = std::clamp(1.0f - ValueOf(IdOf(kY, i)), 0.0f, 1.0f);
            PlacePoint(i, x, y);
            const int mirror = j < n ? kEditedX : kEditedY;
            if (i == mEdited && IdOf(mirror) != kNoParam)
                Write(IdOf(mirror), ValueOf(paramId), false);
        }
        else if (j < 4 * n)
        {
            const int i = j % n;
            const int mirror = j < 3 * n ? kEditedRateSynced : kEditedRateUnsynced;
            if (i == mEdited && IdOf(mirror) != kNoParam)
                Write(IdOf(mirror), ValueOf(paramId), false);
        }
    });
    repaint();
}

void JoystickPath::OnPointDragged(DraggablePoint*, int index, juce::Point<int> centre, const juce::MouseEvent& e)
{
    if (index < 0 || index >= static_cast<int>(mCount))
        return;
    RunWidgetGuarded("JoystickPath", GetComponentName(), "drag", [&] {
        const float s = static_cast<float>(GetPointSize());
        const float w = static_cast<float>(getWidth()) - s;
        const float h = static_cast<float>(getHeight()) - s;
        if (w <= 0.0f || h <= 0.0f)
            return;
        float x = (static_cast<float>(centre.x) - s / 2.0f) / w;
        float y = 1.0f - (static_cast<float>(centre.y) - s / 2.0f) / h;
        const float x0 = ValueOf(IdOf(kX, 0));
        const float y0 = ValueOf(IdOf(kY, 0));
        if (index != 0 && !e.mods.isShiftDown() && std::fabs(x0 - x) < kSnapToFirst && std::fabs(y0 - y) < kSnapToFirst)
        {
            x = x0;
            y = y0;
        }
        if (!mGesture.IsOpen())
            mGesture.Begin({IdOf(kX, index), IdOf(kY, index), IdOf(kEditedX), IdOf(kEditedY)});
        Write(IdOf(kX, index), x, true);
        Write(IdOf(kY, index), y, true);
    });
}

void JoystickPath::RemoveLastPoint()
{
    if (mLastActive < mMinPoints)
        return;
    mLastActive -= 1;
    const float v = IndexValue(mLastActive);
    Write(IdOf(kLastActive), v, true);
    if (IdOf(kEditedPoint) != kNoParam)
        Write(IdOf(kEditedPoint), v, true);
}

void JoystickPath::OnPointMouseDown(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent& e)
{
    RunWidgetGuarded("JoystickPath", GetComponentName(), "point press", [&] {
        if (PointerModifiers::IsPopupClick(e.mods))
        {
            RemoveLastPoint();
            return;
        }
        if (e.mods.isLeftButtonDown() && IdOf(kEditedPoint) != kNoParam)
            Write(IdOf(kEditedPoint), IndexValue(index), true);
    });
}

void JoystickPath::OnPointMouseUp(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&) { mGesture.End(); }

void JoystickPath::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (index != 0)
        return;
    RunWidgetGuarded("JoystickPath", GetComponentName(), "double click", [&] {
        Write(IdOf(kX, 0), 0.5f, true);
        Write(IdOf(kY, 0), 0.5f, true);
    });
}

void JoystickPath::mouseDown(const juce::MouseEvent& e)
{
    RunWidgetGuarded("JoystickPath", GetComponentName(), "press", [&] {
        if (PointerModifiers::IsPopupClick(e.mods))
        {
            RemoveLastPoint();
            return;
        }
        if (!e.mods.isLeftButtonDown() || mLastActive >= static_cast<int>(mCount) - 1)
            return;
        const float s = static_cast<float>(GetPointSize());
        const float w = static_cast<float>(getWidth()) - s;
        const float h = static_cast<float>(getHeight()) - s;
        if (w <= 0.0f || h <= 0.0f)
            return;
        const auto at = e.getPosition();
        const float x = (static_cast<float>(at.x) - s / 2.0f) / w;
        const float screenY = (static_cast<float>(at.y) - s / 2.0f) / h;
        const int k = ++mLastActive;
        const float v = IndexValue(k);
        if (IdOf(kEditedPoint) != kNoParam)
            Write(IdOf(kEditedPoint), v, true);
        Write(IdOf(kLastActive), v, true);
        Write(IdOf(kX, k), x, true);
        Write(IdOf(kY, k), 1.0f - screenY, true);
    });
}

void JoystickPath::ResetPath()
{
    Write(IdOf(kLastActive), IndexValue(mMinPoints - 1), true);
    for (int group : {kRateUnsynced, kRateSynced})
    {
        if (IdOf(group, 0) == kNoParam)
            continue;
        const float d = GetParamController(IdOf(group, 0))->GetDefaultValue();
        for (int i = 0; i < static_cast<int>(mCount); ++i)
            Write(IdOf(group, i), d, false);
    }
}

float JoystickPath::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(mRandom); }

void JoystickPath::GenerateRandomPath()
{
    if (mCount < 2)
        return; // one point: no path to draw at random
    const int k = static_cast<int>(mRandom() % (mCount - 1)) + 1;
    Write(IdOf(kLastActive), IndexValue(k), true);
    for (int i = 1; i <= k; ++i)
    {
        Write(IdOf(kX, i), Random01(), true);
        Write(IdOf(kY, i), Random01(), true);
        const float t = Random01();
        Write(IdOf(kRateSynced, i), t, true);
        Write(IdOf(kRateUnsynced, i), t, true);
    }
}

bool JoystickPath::RegisterSlotImpl(const std::string& name)
{
    if (name == "ResetPath" || name == "GenerateRandomPath")
    {
        const bool reset = name == "ResetPath";
        RegisterSlot<void()>(name, e_void_void, [this, reset] {
            RunWidgetGuarded("JoystickPath", GetComponentName(), "slot", [&] { reset ? ResetPath() : GenerateRandomPath(); });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void JoystickPath::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(juce::Colour(0xffd3d3d3u).withAlpha(static_cast<uint8_t>(0x59)));
    g.drawLine(w / 2.0f, 0.0f, w / 2.0f, h, 4.0f * mZoom);
    g.drawLine(0.0f, h / 2.0f, w, h / 2.0f, 4.0f * mZoom);
    g.setColour(mSegmentColour);
    const auto centreOf = [&](int i) {
        const auto& p = *mPoints[static_cast<std::size_t>(i)];
        return juce::Point<float>(static_cast<float>(p.getX() + p.getWidth() / 2), static_cast<float>(p.getY() + p.getWidth() / 2));
    };
    const int last = std::min(mLastActive, static_cast<int>(mCount) - 1);
    for (int i = 0; i < last; ++i)
        g.drawLine(juce::Line<float>(centreOf(i), centreOf(i + 1)), 4.0f * mZoom);
    const int next = mFeedbackNext;
    if (next <= 0 || next >= static_cast<int>(mCount) || (next == 1 && mFeedbackPosition == 0.0f))
        return;
    const auto c0 = centreOf(next - 1);
    const auto c1 = centreOf(next);
    const auto c = c0 * (1.0f - mFeedbackPosition) + c1 * mFeedbackPosition;
    const float d = kMarkerSize * mZoom;
    g.fillEllipse(c.x - d / 2.0f, c.y - d / 2.0f, d, d);
}

} // namespace Korvane::JuceKorvaneLib
