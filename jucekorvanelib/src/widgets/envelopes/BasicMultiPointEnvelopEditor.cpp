#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Undo/ScopedUndoTransaction.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/EnvelopeCurves.h"
#include "widgets/envelopes/EnvelopeDrawing.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/EnvelopeWidgetNames.h"

#include <CException.h>
#include <CLog.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace MsegNames = EnvelopeWidgetNames::MultiPointEnvelope;

namespace
{
constexpr const char* kBasicSource = "jucekorvanelib/src/widgets/BasicMultiPointEnvelopEditor";

bool Contains(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }

/// n of "<prefix><n>" (a decimal number filling the rest), -1 otherwise.
int NumberAfter(const std::string& name, std::string_view prefix)
{
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size())
        return -1;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

float Kept01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

void BasicMultiPointEnvelopEditor::Register()
{
    ComponentFactory::AddComponent("multisegment", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<BasicMultiPointEnvelopEditor> BasicMultiPointEnvelopEditor::Create(const rapidxml::xml_node<char>& node,
                                                                                   const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto editor = std::make_unique<BasicMultiPointEnvelopEditor>(name, shared.mGenerator, parameters.ids);
    editor->ReadAttributes(parameters, node, shared);
    return editor;
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(const std::string& name, IParameterControllerGenerator* generator,
                                                           const std::vector<uint32_t>& paramIds)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, paramIds, this)
{
    mGesture = std::make_unique<DragGesture>(*this, *this);
    mGesture->onEndedByItself = [this] {
        mDraggedPoint = -1;
        mRemovePending = false;
    };
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    RegisterSignal(std::string(MsegNames::kSendLastPtPosition), e_void_double, &mLastPointPositionSignal);
    RegisterSignal(std::string(MsegNames::kIsFirstPointSelected), e_void_int, &mFirstPointSelectedSignal);
    RegisterSignal(std::string(MsegNames::kIsLastPointSelected), e_void_int, &mLastPointSelectedSignal);
    RegisterSlot<void(int)>("ShowRandom", e_void_int, [this](int v) {
        if ((v != 0) != mShowRandom)
        {
            mShowRandom = v != 0;
            CreatePointComponents(false);
        }
    });
    RegisterSlot<void()>(std::string(MsegNames::kLastPtPositionAsked), e_void_void, [this] { SendLastPointPosition(); });
    RegisterSlot<void(int, int)>(std::string(MsegNames::kStatus), e_void_int_int, [this](int envelope, int status) {
        if (mEnvelopeIndex == envelope + 1)
            SetStatus(status);
    });
    RegisterSlot<void(double, double)>(std::string(MsegNames::kSetGridSize), e_void_double_double, [this](double x, double) {
        static constexpr int kSizes[] = {128, 64, 32};
        mGridSize = kSizes[std::clamp(static_cast<int>(static_cast<float>(x) * 3.0f), 0, 2)];
        repaint();
    });
    RegisterSlot<void()>(std::string(MsegNames::kResetEditedPoint), e_void_void, [this] { SelectPoint(0, true); });
    RegisterSlot<void(int)>(std::string(MsegNames::kSetEditedPoint), e_void_int, [this](int i) { SelectPoint(i, true); });
    RegisterSlot<void(int)>(std::string(MsegNames::kUpdatingParamBlock), e_void_int,
                            [this](int v) { mUpdatingParamBlock = v > 0; });
    SetStatus(3);
}

BasicMultiPointEnvelopEditor::~BasicMultiPointEnvelopEditor()
{
    // The gesture ends while the controllers it names still exist.
    mGesture.reset();
}

// ---- Attributes and the parameter map ---------------------------------------------------------

std::string BasicMultiPointEnvelopEditor::NameAt(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return {};
    if (static_cast<std::size_t>(position) < mNames.size() && !mNames[static_cast<std::size_t>(position)].empty())
        return mNames[static_cast<std::size_t>(position)];
    const auto& entry = mEntries[static_cast<std::size_t>(position)];
    return entry.controller != nullptr ? entry.controller->GetName() : std::string();
}

void BasicMultiPointEnvelopEditor::ReadAttributes(const SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                                                  SShared& shared)
{
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, shared);
    mNames = parameters.names;
    const int n = mMaxPoints;
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    for (int k = 0; k < static_cast<int>(mEntries.size()); ++k)
    {
        const std::string name = NameAt(k);
        if (name.empty())
            continue;
        if (name == MsegNames::kEnvelopLastActivePointIndex)
            mNbPointsParam = k;
        else if (Contains(name, "Edited Point"))
            mEditedPointParam = k;
        else if (Contains(name, "Edited X"))
            mEditedXParam = k;
        else if (Contains(name, "Edited Y"))
            mEditedYParam = k;
        else if (Contains(name, "Feedback Current Phase"))
            mFeedbackPhaseParam = k;
        else if (Contains(name, "Current Phase Position"))
            mPhasePositionParam = k;
        else if (Contains(name, "Bipolar"))
            mBipolarParam = k;
        else if (Contains(name, "Added Point"))
            mAddedPointParam = k;
        else if (Contains(name, "Removed Point"))
            mRemovedPointParam = k;
        else if (Contains(name, "LinkFirstAndLast"))
            mLinkFirstLastParam = k;
        else if (Contains(name, "Scale"))
            mScaleParam = k;
        else if (Contains(name, "Snap To Grid"))
        {
            mSnapToGridParam = k;
            RequireAttribute(XMLUtils::FindAttributeWithFallback(MsegNames::kGridSize, &node, style), kBasicSource, __LINE__,
                             MsegNames::kGridSize, GetComponentName());
        }
        else if (const int x = NumberAfter(name, "RandX"); x >= 0)
        {
            if (mRandomParamPositions.empty())
                mRandomParamPositions.assign(static_cast<std::size_t>(mWithLevel ? 2 * n : n), kAbsent);
            if (x >= 1 && x <= n)
                mRandomParamPositions[static_cast<std::size_t>(mWithLevel ? (x - 1) * 2 : x - 1)] = k;
        }
        else if (const int y = mWithLevel ? NumberAfter(name, "RandY") : -1; y >= 0)
        {
            if (mRandomParamPositions.empty())
                mRandomParamPositions.assign(static_cast<std::size_t>(2 * n), kAbsent);
            if (y >= 1 && y <= n)
                mRandomParamPositions[static_cast<std::size_t>(2 * y - 1)] = k;
        }
    }
    auto flag = [&](std::string_view attribute, bool absent) {
        return XMLUtils::ReadBoolAttribute(attribute, &node, style, absent, numbers);
    };
    mEnvelopeIndex = XMLUtils::ReadIntAttribute(MsegNames::kIndex, &node, style, 1, numbers, INT_MAX);
    mHasTension = flag(MsegNames::kHasTension, true);
    mDisplayColour = AColour::GetOptionalColourAttribute(std::string(MsegNames::kDisplayColor), &node, style, shared)
                         .value_or(juce::Colour(0x00000000u));
    mHighlightColour = AColour::GetOptionalColourAttribute(std::string(MsegNames::kHlColor), &node, style, shared)
                           .value_or(juce::Colour(0x00000000u));
    mLinkFirstLast = flag(MsegNames::kLinkFirstLast, false);
    mZeroFirstLast = flag(MsegNames::kZeroFirstLast, false);
    mZeroLastY = flag(MsegNames::kZeroLastY, false);
    mShowRandom = flag(MsegNames::kShowRandom, false);
    mDisplayGrid = flag(MsegNames::kDisplayGrid, true);
    const double magnetism = XMLUtils::ReadDoubleAttribute(MsegNames::kMagnetism, &node, style, numbers, 0.2, DBL_MAX);
    if (magnetism >= 0.0 && magnetism <= 0.5)
        mMagnetism = static_cast<float>(magnetism);
    mDisplayFeedbackLine = flag(MsegNames::kDisplayFeedbackLine, false);
    if (mSnapToGridParam != kAbsent)
    {
        mGridSize = XMLUtils::ReadIntAttribute(MsegNames::kGridSize, &node, style, -1, numbers, INT_MAX);
        mGridSizeY = XMLUtils::ReadIntAttribute(MsegNames::kGridSizeY, &node, style, -1, numbers, INT_MAX);
    }
    mGridColourAlpha = XMLUtils::ReadFloatAttribute(MsegNames::kGridColorAlpha, &node, style, numbers, 0.08f, FLT_MAX);
    mSnapGridAlphaFactor =
        XMLUtils::ReadFloatAttribute(MsegNames::kGridColorAlphaSnapToGridFactor, &node, style, numbers, 2.5f, FLT_MAX);
    mQuarterLineAlphaFactor =
        XMLUtils::ReadFloatAttribute(MsegNames::kGridColorAlphaQuarterLineFactor, &node, style, numbers, 2.8f, FLT_MAX);
    mInvertLinkParam = flag(MsegNames::kInvertLinkParam, false);
    mActiveSegmentColour = mSegmentColour;
    BuildParamIndexMaps();
    SetStatus(mStatus);
}

void BasicMultiPointEnvelopEditor::BuildParamIndexMaps()
{
    const int n = mMaxPoints;
    const int pointEntries = mWithLevel ? 2 * n : n;
    mPointParamPositions.clear();
    for (int i = 0; i < pointEntries; ++i)
        mPointParamPositions.push_back(i);
    if ((mWithLevel && pointEntries < 4) || (!mWithLevel && pointEntries < 2))
        throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 2 points");
    mSegmentParamPositions.clear();
    if (mHasTension)
        for (int i = 0; i + 1 < n; ++i)
            mSegmentParamPositions.push_back(2 * n + i);
    // Every position the points and curves read must be a parameter of the element: an absent
    // one would resolve to another parameter (the first) and be written over.
    const int needed = mHasTension ? 3 * n - 1 : pointEntries;
    int bound = 0;
    for (int i = 0; i < std::min(needed, static_cast<int>(mEntries.size())); ++i)
        if (mEntries[static_cast<std::size_t>(i)].controller != nullptr)
            ++bound;
    if (static_cast<int>(mEntries.size()) < needed || bound < needed)
        KORVANE_THROW(GetComponentName() + ": " + std::to_string(n) + " points need " + std::to_string(needed) +
                      " parameters of points and curves, the element gives " + std::to_string(bound));
}

// ---- Parameter access ----------------------------------------------------------------------------

uint32_t BasicMultiPointEnvelopEditor::IdAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return kNoParam;
    return mEntries[static_cast<std::size_t>(position)].paramId;
}

int BasicMultiPointEnvelopEditor::PositionOfId(uint32_t id) const
{
    if (id == kNoParam)
        return kAbsent;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].paramId == id)
            return static_cast<int>(i);
    return kAbsent;
}

float BasicMultiPointEnvelopEditor::ValueAt(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return 0.0f;
    const auto& controller = mEntries[static_cast<std::size_t>(position)].controller;
    return controller != nullptr ? Kept01(controller->GetValue()) : 0.0f;
}

int BasicMultiPointEnvelopEditor::DiscreteAt(int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return 0;
    const auto& controller = mEntries[static_cast<std::size_t>(position)].controller;
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void BasicMultiPointEnvelopEditor::WriteAt(int position, float value)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size() || std::isnan(value))
        return;
    auto& entry = mEntries[static_cast<std::size_t>(position)];
    if (entry.controller == nullptr)
        return;
    const float kept = std::clamp(value, 0.0f, 1.0f);
    // The editor decided the value: its echo (a controller that reports the writer too) changes
    // nothing while the editor is still writing the rest of the point.
    const juce::ScopedValueSetter<bool> writing(mWritingOwnValue, true);
    if (mGesture != nullptr && mGesture->IsOpen())
    {
        mGesture->Add({entry.paramId});
        entry.controller->SetValue(false, kept);
        return;
    }
    // A write of the widget's own outside a press (a correction, a reset): a gesture of its own.
    IParameterController* controller = entry.controller.get();
    controller->BeginEdit();
    controller->SetValue(false, kept);
    controller->EndEdit();
}

void BasicMultiPointEnvelopEditor::WriteIndexAt(int position, int index)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return;
    const auto& controller = mEntries[static_cast<std::size_t>(position)].controller;
    if (controller == nullptr)
        return;
    const int items = controller->GetNbDiscreteValues();
    WriteAt(position, DiscreteIndexToValue(index, items > 0 ? items : mMaxPoints));
}

int BasicMultiPointEnvelopEditor::TimePosition(int point) const
{
    const int at = mWithLevel ? 2 * point : point;
    return point >= 0 && static_cast<std::size_t>(at) < mPointParamPositions.size()
               ? mPointParamPositions[static_cast<std::size_t>(at)]
               : kAbsent;
}

int BasicMultiPointEnvelopEditor::LevelPosition(int point) const
{
    const int at = 2 * point + 1;
    return mWithLevel && point >= 0 && static_cast<std::size_t>(at) < mPointParamPositions.size()
               ? mPointParamPositions[static_cast<std::size_t>(at)]
               : kAbsent;
}

bool BasicMultiPointEnvelopEditor::ModelBusy()
{
    for (const auto& entry : mEntries)
        if (entry.controller != nullptr)
            return entry.controller->IsControllerBusy();
    return false;
}


// ---- The model ----------------------------------------------------------------------------------

int BasicMultiPointEnvelopEditor::GetNbPointsFromModel()
{
    if (mNbPointsParam == kAbsent)
        return mActivePoints > 0 ? mActivePoints : mMinPoints;
    return DiscreteAt(mNbPointsParam) + 1;
}

float BasicMultiPointEnvelopEditor::GetPointTimeFromModel(int index) { return ValueAt(TimePosition(index)); }

float BasicMultiPointEnvelopEditor::GetPointLevelFromModel(int index)
{
    return mWithLevel ? ValueAt(LevelPosition(index)) : 0.5f;
}

float BasicMultiPointEnvelopEditor::GetSegmentCurveFromModel(int index)
{
    if (!mHasTension || index < 0 || static_cast<std::size_t>(index) >= mSegmentParamPositions.size())
        return 0.5f;
    return ValueAt(mSegmentParamPositions[static_cast<std::size_t>(index)]);
}

float BasicMultiPointEnvelopEditor::GetPointRandomXFromModel(int index)
{
    const int at = mWithLevel ? 2 * index : index;
    if (index < 0 || static_cast<std::size_t>(at) >= mRandomParamPositions.size())
        return 0.0f;
    return ValueAt(mRandomParamPositions[static_cast<std::size_t>(at)]);
}

float BasicMultiPointEnvelopEditor::GetPointRandomYFromModel(int index)
{
    const int at = 2 * index + 1;
    if (!mWithLevel || index < 0 || static_cast<std::size_t>(at) >= mRandomParamPositions.size())
        return 0.0f;
    return ValueAt(mRandomParamPositions[static_cast<std::size_t>(at)]);
}

int BasicMultiPointEnvelopEditor::RateSpan() const { return mMaxPoints > 1 ? getWidth() / (mMaxPoints - 1) : getWidth(); }

float BasicMultiPointEnvelopEditor::XToTime(int x, int previous)
{
    const int w = getWidth();
    if (mSnapActive && mGridSize > 0 && w > 0)
    {
        float a = static_cast<float>(x) * static_cast<float>(mGridSize) / static_cast<float>(w);
        const float nearest = std::round(a);
        if (std::fabs(nearest - a) < mMagnetism)
            a = nearest;
        return a / static_cast<float>(mGridSize);
    }
    if (!RatesMode())
        return w > 0 ? static_cast<float>(x) / static_cast<float>(w) : 0.0f;
    const int span = RateSpan();
    const int from = previous > 0 ? CentreOf(previous).x : 0;
    float r = span > 0 ? static_cast<float>(x - from) / static_cast<float>(span) : 0.0f;
    if (mInvertedRates)
        r = 1.0f - r;
    return std::clamp(r, 0.0f, 1.0f);
}

float BasicMultiPointEnvelopEditor::YToLevel(int y)
{
    const int p = PointSize();
    // An editor no higher than a point: one pixel of travel, never a division by zero.
    const int travel = std::max(1, getHeight() - p);
    return 1.0f - static_cast<float>(y - p / 2) / static_cast<float>(travel);
}

int BasicMultiPointEnvelopEditor::TimeToX(int index)
{
    if (!ValidIndex(index))
        return 0;
    if (!RatesMode())
        return EnvelopeDrawing::Pixel(static_cast<float>(getWidth()) * mTimes[static_cast<std::size_t>(index)]);
    if (index < 1)
        return 0;
    float r = mTimes[static_cast<std::size_t>(index)];
    if (mInvertedRates)
        r = 1.0f - r;
    return CentreOf(index - 1).x + EnvelopeDrawing::Pixel(static_cast<float>(RateSpan()) * r);
}

int BasicMultiPointEnvelopEditor::LevelToY(int index)
{
    if (!ValidIndex(index))
        return 0;
    const int p = PointSize();
    const int travel = std::max(1, getHeight() - p);
    return EnvelopeDrawing::Pixel(static_cast<float>(p / 2) + static_cast<float>(travel) * (1.0f - mLevels[static_cast<std::size_t>(index)]));
}

void BasicMultiPointEnvelopEditor::WritePointParams(int index)
{
    if (!ValidIndex(index))
        return;
    const auto k = static_cast<std::size_t>(index);
    WriteAt(TimePosition(index), mTimes[k]);
    if (mWithLevel)
        WriteAt(LevelPosition(index), mLevels[k]);
    if (index == mSelectedPoint)
    {
        WriteAt(mEditedXParam, mTimes[k]);
        WriteAt(mEditedYParam, mLevels[k]);
    }
}

void BasicMultiPointEnvelopEditor::WriteNbPoints() { WriteIndexAt(mNbPointsParam, mActivePoints - 1); }

void BasicMultiPointEnvelopEditor::WriteSegmentParam(int index)
{
    if (index < 0 || index + 1 >= mActivePoints || static_cast<std::size_t>(index) >= mCurves.size())
        return;
    const float bend = GetSegmentBend(index);
    mCurves[static_cast<std::size_t>(index)] = EnvelopeCurves::CurveOfBend(bend, mMaxTension);
    if (mHasTension && static_cast<std::size_t>(index) < mSegmentParamPositions.size())
        WriteAt(mSegmentParamPositions[static_cast<std::size_t>(index)], mCurves[static_cast<std::size_t>(index)]);
}

void BasicMultiPointEnvelopEditor::WriteRandomParams(int index)
{
    if (!ValidIndex(index) || mRandomParamPositions.empty())
        return;
    const auto k = static_cast<std::size_t>(index);
    const std::size_t x = mWithLevel ? 2 * k : k;
    if (x < mRandomParamPositions.size())
        WriteAt(mRandomParamPositions[x], mRandomX[k]);
    if (mWithLevel && 2 * k + 1 < mRandomParamPositions.size())
        WriteAt(mRandomParamPositions[2 * k + 1], mRandomY[k]);
}

void BasicMultiPointEnvelopEditor::WriteAddedPoint(int index) { WriteIndexAt(mAddedPointParam, index + 1); }
void BasicMultiPointEnvelopEditor::WriteRemovedPoint(int index) { WriteIndexAt(mRemovedPointParam, index + 1); }

void BasicMultiPointEnvelopEditor::AddPointParams(int index)
{
    ScopedUndoTransaction step(UndoSystemOf(mGenerator), GetComponentName() + " : Adding Point");
    IMultiPointEnvelopeEditor::AddPointParams(index);
}

void BasicMultiPointEnvelopEditor::RemovePointParams(int index)
{
    ScopedUndoTransaction step(UndoSystemOf(mGenerator), GetComponentName() + " : Removing Point");
    IMultiPointEnvelopeEditor::RemovePointParams(index);
}

bool BasicMultiPointEnvelopEditor::CanRemoveLastPoint()
{
    if (mConstrainedLastPoint || mLinkFirstLast || mZeroFirstLast)
        return false;
    return !mZeroLastY;
}

// ---- Editing ------------------------------------------------------------------------------------

void BasicMultiPointEnvelopEditor::OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& e)
{
    IMultiPointEnvelopeEditor::OnPointDoubleClicked(point, index, e);
    const int last = mActivePoints - 1;
    if (!mLinkFirstLast || !ValidIndex(index) || (index != 0 && index != last))
        return;
    const int other = index == 0 ? last : 0;
    mLevels[static_cast<std::size_t>(other)] = mLevels[static_cast<std::size_t>(index)];
    WritePointParams(other);
    PlacePoint(other);
    NotifyPointMoved(other);
}

void BasicMultiPointEnvelopEditor::MovePoint(int x, int y, int index, bool writeParams, bool push)
{
    const int last = mActivePoints - 1;
    if (!ValidIndex(index) || (mZeroFirstLast && (index == 0 || index == last)))
        return;
    IMultiPointEnvelopeEditor::MovePoint(x, y, index, writeParams, push);
    if (!mWithLevel)
        return;
    if (mLinkFirstLast && (index == 0 || index == last))
    {
        const int other = index == 0 ? last : 0;
        mLevels[static_cast<std::size_t>(other)] = mLevels[static_cast<std::size_t>(index)];
        WriteAt(LevelPosition(other), mLevels[static_cast<std::size_t>(other)]);
        PlacePoint(other);
    }
    if (mZeroLastY && index == last)
    {
        mLevels[static_cast<std::size_t>(last)] = 0.0f;
        WriteAt(LevelPosition(last), 0.0f);
        PlacePoint(last);
    }
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool bipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(bipolar);
    if (!mZeroFirstLast || mActivePoints < 1)
        return;
    for (int end : {0, mActivePoints - 1})
    {
        mLevels[static_cast<std::size_t>(end)] = bipolar ? 0.5f : 0.0f;
        WriteAt(LevelPosition(end), mLevels[static_cast<std::size_t>(end)]);
        PlacePoint(end);
        mPointMovedSignal(end);
    }
}

void BasicMultiPointEnvelopEditor::SelectPoint(int index, bool publish)
{
    IMultiPointEnvelopeEditor::SelectPoint(index, publish);
    mFirstPointSelectedSignal(0);
    mLastPointSelectedSignal(0);
    if (index == 0)
        mFirstPointSelectedSignal(1);
    else if (index == mActivePoints - 1)
        mLastPointSelectedSignal(1);
    if (publish)
        PublishEditedPoint();
    if (isShowing() && ValidIndex(mSelectedPoint))
    {
        WriteAt(mEditedXParam, mTimes[static_cast<std::size_t>(mSelectedPoint)]);
        WriteAt(mEditedYParam, mLevels[static_cast<std::size_t>(mSelectedPoint)]);
    }
}

void BasicMultiPointEnvelopEditor::PublishEditedPoint()
{
    if (mEditedPointParam == kAbsent || static_cast<std::size_t>(mEditedPointParam) >= mEntries.size())
        return;
    const auto& controller = mEntries[static_cast<std::size_t>(mEditedPointParam)].controller;
    if (controller == nullptr)
        return;
    // One rule for indices: a continuous or single-item parameter writes 0, never a negative value.
    const float value = DiscreteIndexToValue(mSelectedPoint, controller->GetNbDiscreteValues());
    if (controller->GetValue() != value)
        WriteAt(mEditedPointParam, value);
    if (mValueSignal)
        (*mValueSignal)(static_cast<double>(mSelectedPoint));
}

SmartComponent* BasicMultiPointEnvelopEditor::CreateSegment(const std::string& name, int index)
{
    if (mHasTension)
        return IMultiPointEnvelopeEditor::CreateSegment(name, index);
    auto* inert = new NotBendableSegment(name, *this, index);
    inert->setInterceptsMouseClicks(false, false);
    return inert;
}

int BasicMultiPointEnvelopEditor::ConstrainX(int index, int x, bool push)
{
    const int w = getWidth();
    if (mSnapActive && mGridSize > 0 && w > 0)
    {
        float a = static_cast<float>(x) * static_cast<float>(mGridSize) / static_cast<float>(w);
        const float nearest = std::round(a);
        if (std::fabs(nearest - a) < mMagnetism)
            a = nearest;
        x = static_cast<int>(a * static_cast<float>(w) / static_cast<float>(mGridSize));
    }
    return IMultiPointEnvelopeEditor::ConstrainX(index, x, push);
}

int BasicMultiPointEnvelopEditor::ConstrainY(int, int y)
{
    const int h = getHeight();
    if (!mWithLevel || !mSnapActive || mGridSizeY <= 0 || h <= 0)
        return y;
    float a = static_cast<float>(y) * static_cast<float>(mGridSizeY) / static_cast<float>(h);
    const float nearest = std::round(a);
    if (std::fabs(nearest - a) < mMagnetism)
        a = nearest;
    return static_cast<int>(a * static_cast<float>(h) / static_cast<float>(mGridSizeY));
}

void BasicMultiPointEnvelopEditor::UpdateCurveFromBend(int index)
{
    IMultiPointEnvelopeEditor::UpdateCurveFromBend(index);
    mRememberedPoint = index;
    SelectPoint(index, true);
}

void BasicMultiPointEnvelopEditor::PlacePoint(int index)
{
    IMultiPointEnvelopeEditor::PlacePoint(index);
    const int segments = mActivePoints - 1;
    if (segments < 1 || !ValidIndex(index))
        return;
    for (int s : {index - 1, index})
        PlaceSegmentHandle(((s % segments) + segments) % segments);
}

void BasicMultiPointEnvelopEditor::NotifyPointMoved(int index)
{
    if (index < mActivePoints)
        mPointMovedSignal(index);
}

// ---- Status ---------------------------------------------------------------------------------------

void BasicMultiPointEnvelopEditor::SetStatus(int status)
{
    mStatus = status;
    if (status != 0)
        toFront(false);
    else
        toBack();
    mEditable = status == 3;
    mDrawAlpha = status != 0;
    mDrawGlow = status == 3;
    ApplyStatusColours();
    const bool intercept = status == 3;
    setInterceptsMouseClicks(intercept, intercept);
    for (auto& point : mPoints)
        point->setEnabled(mEditable);
    for (auto& segment : mSegments)
        segment->setEnabled(mEditable);
    if (!mEditable && mGesture != nullptr)
        mGesture->End();
    repaint();
}

void BasicMultiPointEnvelopEditor::ApplyStatusColours()
{
    switch (mStatus)
    {
    case 0: mSegmentColour = mHighlightColour.withAlpha(static_cast<uint8_t>(0x33)); break;
    case 1:
        mSegmentColour = mDisplayColour;
        mFillAlpha = 0.2f * mAlphaMultiplier;
        break;
    case 2:
        mSegmentColour = mHighlightColour;
        mFillAlpha = 0.2f * mAlphaMultiplier;
        break;
    case 3:
        mSegmentColour = mActiveSegmentColour;
        mFillAlpha = 0.1f * mAlphaMultiplier;
        break;
    default: break;
    }
}

void BasicMultiPointEnvelopEditor::SendLastPointPosition()
{
    if ((mStatus != 2 && mStatus != 3) || !isVisible() || mPoints.empty() || getWidth() <= 0)
        return;
    const auto& last = *mPoints.back();
    mLastPointPositionSignal(static_cast<double>(last.getX() + last.getWidth()) / static_cast<double>(getWidth()));
}

// ---- Model notifications ---------------------------------------------------------------------------

void BasicMultiPointEnvelopEditor::UpdateViewFromModel(uint32_t paramId)
{
    RunWidgetGuarded("multisegment", GetComponentName(), "refresh", [&] {
        const int position = PositionOfId(paramId);
        if (position == kAbsent || mTimes.empty())
            return;
        const bool pointOrCurve = std::find(mPointParamPositions.begin(), mPointParamPositions.end(), position) != mPointParamPositions.end()
                                  || std::find(mSegmentParamPositions.begin(), mSegmentParamPositions.end(), position) != mSegmentParamPositions.end()
                                  || std::find(mRandomParamPositions.begin(), mRandomParamPositions.end(), position) != mRandomParamPositions.end();
        if (mWritingOwnValue && pointOrCurve)
            return;
        const bool busy = ModelBusy();
        const int last = mActivePoints - 1;
        if (position == mNbPointsParam)
        {
            SetNbPoints(GetNbPointsFromModel());
            repaint();
            return;
        }
        if (position == mEditedPointParam)
        {
            if (busy)
                return;
            int f = DiscreteAt(position);
            if (f >= 0 && f < mActivePoints)
                SelectPoint(f, false);
            else
            {
                f = f < 2 ? 0 : f - 1;
                SelectPoint(std::min(f, last), false);
                PublishEditedPoint();
            }
            mRememberedPoint = std::min(f, last);
            return;
        }
        if (position == mEditedXParam || position == mEditedYParam)
        {
            if (busy || !isShowing() || !ValidIndex(mSelectedPoint))
                return;
            const int s = mSelectedPoint;
            const auto k = static_cast<std::size_t>(s);
            float v = ValueAt(position);
            if (position == mEditedXParam)
            {
                if (s == 0)
                    v = 0.0f;
                else if (s == last && mConstrainedLastPoint)
                    v = 1.0f;
                else if (!RatesMode())
                {
                    const float next = s < last ? mTimes[k + 1] : 1.0f;
                    const float kept = std::clamp(v, mTimes[k - 1], next);
                    if (kept != v)
                        WriteAt(mEditedXParam, mTimes[k]);
                    v = kept;
                }
                mTimes[k] = v;
                PlacePoint(s);
                NotifyPointMoved(s);
                WriteAt(TimePosition(s), v);
                if (RatesMode())
                    for (int j = s + 1; j < mActivePoints; ++j)
                        PlacePoint(j);
            }
            else
            {
                if (mZeroFirstLast && (s == 0 || s == last))
                    v = mBipolar ? 0.5f : 0.0f;
                mLevels[k] = v;
                PlacePoint(s);
                NotifyPointMoved(s);
                WriteAt(LevelPosition(s), v);
            }
            return;
        }
        if (position == mFeedbackPhaseParam || position == mPhasePositionParam)
        {
            const juce::Rectangle<int> before = FeedbackMarkerBounds();
            if (position == mFeedbackPhaseParam)
                mFeedbackSegment = DiscreteAt(position);
            else
                mPhasePosition = ValueAt(position);
            repaint(before);
            repaint(FeedbackMarkerBounds());
            return;
        }
        if (position == mBipolarParam)
        {
            SetBipolar(ValueAt(position) > 0.0f);
            return;
        }
        if (position == mLinkFirstLastParam)
        {
            const bool on = (ValueAt(position) > 0.0f) == !mInvertLinkParam;
            if (on && !mLinkFirstLast && mActivePoints >= 2)
            {
                const auto first = static_cast<std::size_t>(0);
                const auto end = static_cast<std::size_t>(last);
                if (mRandomY[end] != mRandomY[first])
                {
                    mRandomY[end] = mRandomY[first];
                    WriteRandomParams(last);
                }
                if (mLevels[end] != mLevels[first])
                {
                    mLevels[end] = mLevels[first];
                    WriteAt(LevelPosition(last), mLevels[end]);
                    PlacePoint(last);
                    mPointMovedSignal(last);
                }
            }
            mLinkFirstLast = on;
            return;
        }
        if (position == mSnapToGridParam)
        {
            mSnapActive = ValueAt(position) > 0.0f;
            repaint();
            return;
        }
        if (position == mScaleParam)
        {
            SetDisplayScale(ValueAt(position) * 2.0f - 1.0f);
            return;
        }
        const auto segment = std::find(mSegmentParamPositions.begin(), mSegmentParamPositions.end(), position);
        if (segment != mSegmentParamPositions.end())
        {
            const int k = static_cast<int>(segment - mSegmentParamPositions.begin());
            if (static_cast<std::size_t>(k) < mCurves.size())
            {
                mCurves[static_cast<std::size_t>(k)] = ValueAt(position);
                if (k + 1 < mActivePoints)
                    PlaceSegmentHandle(k);
                RebuildEnvelopePath();
            }
            return;
        }
        const auto point = std::find(mPointParamPositions.begin(), mPointParamPositions.end(), position);
        if (point != mPointParamPositions.end())
        {
            const int o = static_cast<int>(point - mPointParamPositions.begin());
            const int s = mWithLevel ? o / 2 : o;
            if (!ValidIndex(s))
                return;
            const auto k = static_cast<std::size_t>(s);
            const bool isLevel = mWithLevel && o % 2 == 1;
            mTimes[k] = GetPointTimeFromModel(s);
            mLevels[k] = GetPointLevelFromModel(s);
            if (mConstrainedLastPoint && s == last)
                mTimes[k] = 1.0f;
            if (!busy)
            {
                if (!mXRelative && !mUsingRates && mConstrainedLastPoint && s > 0 && s != last && mTimes[k - 1] > mTimes[k])
                {
                    mTimes[k] = mTimes[k - 1];
                    WriteAt(TimePosition(s), mTimes[k]);
                }
                if (mWithLevel && mZeroLastY && s == last && mLevels[k] != 0.0f)
                {
                    mLevels[k] = 0.0f;
                    WriteAt(LevelPosition(s), 0.0f);
                }
            }
            if (mLinkFirstLast && isLevel && (s == 0 || s == last) && mActivePoints >= 2)
            {
                const int other = s == 0 ? last : 0;
                if (mLevels[static_cast<std::size_t>(other)] != mLevels[k])
                {
                    mLevels[static_cast<std::size_t>(other)] = mLevels[k];
                    WriteAt(LevelPosition(other), mLevels[k]);
                    PlacePoint(other);
                    mPointMovedSignal(other);
                }
            }
            PlacePoint(s);
            NotifyPointMoved(s);
            if (mUsingRates || mXRelative)
                for (int j = s + 1; j < mActivePoints; ++j)
                    PlacePoint(j);
            if (!mUpdatingParamBlock && !busy && s == mSelectedPoint)
            {
                if (!isLevel && ValueAt(mEditedXParam) != mTimes[k])
                    WriteAt(mEditedXParam, mTimes[k]);
                if (isLevel && ValueAt(mEditedYParam) != mLevels[k])
                    WriteAt(mEditedYParam, mLevels[k]);
            }
            repaint();
            return;
        }
        const auto random = std::find(mRandomParamPositions.begin(), mRandomParamPositions.end(), position);
        if (random != mRandomParamPositions.end())
        {
            const int o = static_cast<int>(random - mRandomParamPositions.begin());
            const int m = mWithLevel ? o / 2 : o;
            if (!ValidIndex(m))
                return;
            const auto k = static_cast<std::size_t>(m);
            mRandomX[k] = GetPointRandomXFromModel(m);
            mRandomY[k] = GetPointRandomYFromModel(m);
            const bool timeRandom = !mWithLevel || o % 2 == 0;
            if (timeRandom && (m == 0 || (m == last && mConstrainedLastPoint)) && mRandomX[k] != 0.0f)
            {
                mRandomX[k] = 0.0f;
                WriteRandomParams(m);
            }
            if (!timeRandom && mLinkFirstLast && (m == 0 || m == last) && mActivePoints >= 2)
            {
                const int other = m == 0 ? last : 0;
                mRandomY[static_cast<std::size_t>(other)] = mRandomY[k];
                WriteRandomParams(other);
                PlacePoint(other);
            }
            PlacePoint(m);
        }
    });
}

// ---- Painting -----------------------------------------------------------------------------------------

void BasicMultiPointEnvelopEditor::PaintGrid(juce::Graphics& g)
{
    if (!mDisplayGrid)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour border = mBorderColour;
    const float a = mGridColourAlpha * (mSnapActive ? mSnapGridAlphaFactor : 1.0f);
    const int base = std::min(255, static_cast<int>(std::lround(static_cast<float>(border.getAlpha()) * a)));
    auto lines = [&](int count, bool vertical) {
        for (int i = 1; i <= count; ++i)
        {
            const float f = (i % 4 == 0 && i != count) ? mQuarterLineAlphaFactor : 1.0f;
            g.setColour(border.withAlpha(static_cast<uint8_t>(std::min(255, static_cast<int>(std::lround(f * static_cast<float>(base)))))));
            if (vertical)
                g.fillRect(static_cast<int>(static_cast<long long>(i) * w / count), 0, 1, h);
            else
                g.fillRect(0, static_cast<int>(static_cast<long long>(i) * h / count), w, 1);
        }
    };
    if (mGridSize > 0)
        lines(mGridSize, true);
    if (mGridSizeY > 0)
        lines(mGridSizeY, false);
}

juce::Rectangle<int> BasicMultiPointEnvelopEditor::FeedbackMarkerBounds() const
{
    if (mFeedbackSegment <= 0 || mFeedbackSegment >= mActivePoints || mPoints.empty())
        return {};
    const juce::Point<int> a = CentreOf(mFeedbackSegment - 1);
    const juce::Point<int> b = CentreOf(mFeedbackSegment);
    const int d = mPoints.front()->getHeight();
    return juce::Rectangle<int>(std::min(a.x, b.x) - d, 0, std::abs(b.x - a.x) + 2 * d, getHeight());
}

void BasicMultiPointEnvelopEditor::PaintFeedbackMarker(juce::Graphics& g)
{
    if (mFeedbackSegment <= 0 || mFeedbackSegment >= mActivePoints || mPoints.empty())
        return;
    g.setColour(mSegmentColour.withAlpha(static_cast<uint8_t>(mDrawGlow ? 0xFF : 0x66)));
    const juce::Point<int> a = CentreOf(mFeedbackSegment - 1);
    const juce::Point<int> b = CentreOf(mFeedbackSegment);
    const float x = static_cast<float>(a.x) + mPhasePosition * static_cast<float>(b.x - a.x);
    float y = 0.0f;
    if (a.x == b.x || x >= static_cast<float>(b.x))
        y = DisplayY(static_cast<float>(b.y));
    else if (x <= static_cast<float>(a.x))
        y = DisplayY(static_cast<float>(a.y));
    else
        y = SegmentYAt(mFeedbackSegment - 1, x);
    const float d = static_cast<float>(mPoints.front()->getHeight());
    if (mDisplayFeedbackLine)
        g.fillRect(x - 0.2f * d, y, 1.0f, static_cast<float>(getHeight()));
    else
        g.fillEllipse(x - 0.2f * d, y - 0.2f * d, 0.4f * d, 0.4f * d);
}

void BasicMultiPointEnvelopEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    PaintGrid(g);
    PaintEnvelope(g);
    PaintFeedbackMarker(g);
}

} // namespace Korvane::JuceKorvaneLib
