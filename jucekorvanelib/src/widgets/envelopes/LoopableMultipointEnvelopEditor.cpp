#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/WidgetGuard.h"

#include <CLog.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void LoopableMultipointEnvelopEditor::Register()
{
    ComponentFactory::AddComponent("loopablemultisegment", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<LoopableMultipointEnvelopEditor> LoopableMultipointEnvelopEditor::Create(const rapidxml::xml_node<char>& node,
                                                                                         const std::string& name,
                                                                                         SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    auto editor = std::make_unique<LoopableMultipointEnvelopEditor>(name, shared.mGenerator, parameters.ids);
    editor->ReadAttributes(parameters, node, shared);
    return editor;
}

LoopableMultipointEnvelopEditor::LoopableMultipointEnvelopEditor(const std::string& name,
                                                                 IParameterControllerGenerator* generator,
                                                                 const std::vector<uint32_t>& paramIds)
    : BasicMultiPointEnvelopEditor(name, generator, paramIds)
{
    mStartPin = std::make_unique<LooperPin>(name + "StartPin", LooperPin::kStart, this);
    mEndPin = std::make_unique<LooperPin>(name + "EndPin", LooperPin::kEnd, this);
    mGesture->onEndedByItself = [this] {
        mDraggedPoint = -1;
        mRemovePending = false;
        mDraggedPin = -1;
    };
}

LoopableMultipointEnvelopEditor::~LoopableMultipointEnvelopEditor()
{
    removeChildComponent(mStartPin.get());
    removeChildComponent(mEndPin.get());
}

void LoopableMultipointEnvelopEditor::ReadAttributes(const SParameterAttribute& parameters,
                                                     const rapidxml::xml_node<char>& node, SShared& shared)
{
    BasicMultiPointEnvelopEditor::ReadAttributes(parameters, node, shared);
    for (int k = 0; k < static_cast<int>(mEntries.size()); ++k)
    {
        const std::string name = NameAt(k);
        const uint32_t id = IdAt(k);
        if (name.find("Sustain Point") != std::string::npos)
            mSustainPointParam = id;
        else if (name.find("Loop Start") != std::string::npos)
            mLoopStartParam = id;
        else if (name.find("Display Sust Point") != std::string::npos)
            mDisplaySustainParam = id;
    }
    ReadLooperPinAttributes(*this, node, shared);
}

int LoopableMultipointEnvelopEditor::IndexOfParam(uint32_t id)
{
    const int position = PositionOfId(id);
    return position == kAbsent ? 0 : DiscreteAt(position);
}

int LoopableMultipointEnvelopEditor::LastLoopEnd() const
{
    return std::max(0, loopOnLastPoint ? mActivePoints - 1 : mActivePoints - 2);
}

void LoopableMultipointEnvelopEditor::WriteLoopStart()
{
    // The loop is decided here: the parameter's echo has nothing to correct.
    const juce::ScopedValueSetter<bool> writing(mWritingLoop, true);
    WriteIndexAt(PositionOfId(mLoopStartParam), mLoopStart);
}

void LoopableMultipointEnvelopEditor::WriteLoopEnd()
{
    const juce::ScopedValueSetter<bool> writing(mWritingLoop, true);
    WriteIndexAt(PositionOfId(mSustainPointParam), mLoopEnd);
}

void LoopableMultipointEnvelopEditor::PlacePins()
{
    const int side = std::max(1, static_cast<int>(pinSize * static_cast<float>(getHeight())));
    auto centreX = [this](int p) { return p >= 0 && p < mActivePoints ? CentreOf(p).x : -1; };
    mStartPin->setBounds(centreX(mLoopStart), 0, side, side);
    mEndPin->setBounds(centreX(mLoopEnd) - side, 0, side, side);
}

void LoopableMultipointEnvelopEditor::UpdateAfterChildrenLoading()
{
    BasicMultiPointEnvelopEditor::UpdateAfterChildrenLoading();
    for (auto& point : mPoints)
        if (point->GetLook().colour.getARGB() == kUnsetColour)
        {
            auto look = point->GetLook();
            look.colour = mActiveSegmentColour;
            point->ApplyPointAttributes(look);
        }
    addAndMakeVisible(*mStartPin);
    addAndMakeVisible(*mEndPin);
    PlacePins();
    UpdateViewFromModel(mDisplaySustainParam);
    UpdateViewFromModel(mSustainPointParam);
    UpdateViewFromModel(mLoopStartParam);
}

void LoopableMultipointEnvelopEditor::UpdateLayout()
{
    BasicMultiPointEnvelopEditor::UpdateLayout();
    PlacePins();
    repaint();
}

void LoopableMultipointEnvelopEditor::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam || (mWritingLoop && (paramId == mLoopStartParam || paramId == mSustainPointParam)))
        return;
    RunWidgetGuarded("loopablemultisegment", GetComponentName(), "refresh", [&] {
        if (paramId == mSustainPointParam)
            LoopEndChanged();
        else if (paramId == mLoopStartParam)
        {
            const int s = IndexOfParam(mLoopStartParam);
            const int e = std::min(IndexOfParam(mSustainPointParam), std::max(0, mActivePoints - 1));
            if (s == mLoopStart)
                return;
            mLoopEnd = e;
            const bool endValid = e <= LastLoopEnd();
            if (endValid && s <= e - LoopGap())
                mLoopStart = std::max(0, s);
            else if (endValid && s + LoopGap() <= LastLoopEnd())
            {
                mLoopStart = std::max(0, s);
                mLoopEnd = mLoopStart + LoopGap();
                WriteLoopEnd();
            }
            else
            {
                // The start the end does not allow goes back below the end (never below 0).
                mLoopEnd = std::min(e, LastLoopEnd());
                mLoopStart = std::max(0, mLoopEnd - LoopGap());
                WriteLoopStart();
            }
            PlacePins();
            repaint();
        }
        else if (paramId == mDisplaySustainParam)
            ShowLoop(ValueAt(PositionOfId(paramId)) > 0.0f);
        else
            BasicMultiPointEnvelopEditor::UpdateViewFromModel(paramId);
    });
}

void LoopableMultipointEnvelopEditor::LoopEndChanged()
{
    mLoopStart = std::clamp(IndexOfParam(mLoopStartParam), 0, std::max(0, mActivePoints - 1));
    const int e = IndexOfParam(mSustainPointParam);
    if (!mLoopShown)
    {
        if (e == mActivePoints - 1 && !loopOnLastPoint)
            SetSustainPoint(e - 1, true);
        else
            SetSustainPoint(e, false);
        return;
    }
    if (e == mLoopEnd)
        return;
    if (mLoopStart + LoopGap() > e)
    {
        if (e >= LoopGap() && e <= LastLoopEnd())
        {
            // The start moves below the new end (never below 0).
            mLoopEnd = e;
            mLoopStart = e - LoopGap();
            WriteLoopStart();
            PlacePins();
        }
        else if (supportEmptyLoop && e >= 0 && e <= LastLoopEnd())
        {
            mLoopStart = mLoopEnd = e;
            WriteLoopStart();
        }
        else
        {
            // An end at the first point (or beyond the points) leaves the loop on its first segment;
            // the end is written first, so that the start's echo finds it.
            mLoopStart = 0;
            mLoopEnd = std::min(LoopGap(), LastLoopEnd());
            WriteLoopEnd();
            WriteLoopStart();
        }
    }
    else if (e <= LastLoopEnd())
        mLoopEnd = e;
    else
    {
        mLoopEnd = LastLoopEnd();
        WriteLoopEnd();
        KLOG("gui", kLogWarning, "LoopableMultipointEnvelopEditor:346 [LoopEndChanged] [MSEG] Pt ", mLoopEnd);
    }
    PlacePins();
    repaint();
}

void LoopableMultipointEnvelopEditor::SetSustainPoint(int index, bool writeParam)
{
    if (index < 1 || index > LastLoopEnd())
        return;
    if (mLoopStart >= index)
    {
        mLoopStart = std::max(0, index - 1);
        WriteLoopStart();
    }
    mLoopEnd = index;
    if (!mLoopShown)
        for (int i = 0; i < static_cast<int>(mPoints.size()); ++i)
        {
            mPoints[static_cast<std::size_t>(i)]->SetImageShown(i == index);
            mPoints[static_cast<std::size_t>(i)]->repaint();
        }
    if (writeParam)
        WriteLoopEnd();
    PlacePins();
    repaint();
}

void LoopableMultipointEnvelopEditor::ShowLoop(bool on)
{
    mLoopShown = on;
    const bool editable = mStatus == 3;
    if (mLoopEnd >= 0 && static_cast<std::size_t>(mLoopEnd) < mPoints.size() && editable)
    {
        mPoints[static_cast<std::size_t>(mLoopEnd)]->SetImageShown(!on);
        mPoints[static_cast<std::size_t>(mLoopEnd)]->repaint();
    }
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        if (on && editable)
        {
            pin->toFront(false);
            pin->setVisible(true);
            pin->setEnabled(true);
            pin->setInterceptsMouseClicks(true, true);
        }
        else if (!on)
        {
            pin->toBack();
            pin->setVisible(false);
            pin->setEnabled(false);
            pin->setInterceptsMouseClicks(false, false);
        }
    }
    PlacePins();
    repaint();
}

void LoopableMultipointEnvelopEditor::PaintDebugOutline(juce::Graphics& g)
{
    if (mLoopShown && mStartPin->isVisible() && mEndPin->isVisible())
        DrawLoopPins(*this, *mStartPin, *mEndPin, g, getHeight(), 0);
}

void LoopableMultipointEnvelopEditor::OnPinPressed(int kind)
{
    if (mDraggedPin == -1)
        mDraggedPin = kind;
    OpenGesture();
}

void LoopableMultipointEnvelopEditor::OnPinReleased(int kind)
{
    if (mDraggedPin == kind)
        mDraggedPin = -1;
    CloseGesture();
}

void LoopableMultipointEnvelopEditor::OnPinDragged(int kind, int x, int)
{
    if (kind != mDraggedPin || (mGesture != nullptr && !mGesture->IsOpen()))
        return;
    RunWidgetGuarded("loopablemultisegment", GetComponentName(), "pin drag", [&] {
        int nearest = 0;
        if (mActivePoints >= 2)
        {
            int best = INT_MAX;
            for (int i = 0; i < mActivePoints; ++i)
                if (const int d = std::abs(CentreOf(i).x - x); d < best)
                {
                    best = d;
                    nearest = i;
                }
        }
        if (kind == LooperPin::kEnd)
        {
            if (nearest == mLoopEnd)
                return;
            // The pin stops at its ends: [start + gap, last allowed], never a reversed range.
            const int low = std::min(mLoopStart + LoopGap(), LastLoopEnd());
            mLoopEnd = std::clamp(nearest, low, LastLoopEnd());
            WriteLoopEnd();
        }
        else
        {
            if (nearest == mLoopStart)
                return;
            mLoopStart = std::clamp(nearest, 0, std::max(0, mLoopEnd - LoopGap()));
            WriteLoopStart();
        }
        PlacePins();
        repaint();
    });
}

int LoopableMultipointEnvelopEditor::AddPoint(int x, int y, bool writeParams, float leftCurve, float rightCurve)
{
    const int r = BasicMultiPointEnvelopEditor::AddPoint(x, y, writeParams, leftCurve, rightCurve);
    if (r < 0)
        return r;
    const int last = mActivePoints - 1;
    if (mWithLevel && mZeroLastY && isShowing() && writeParams)
    {
        mLevels[static_cast<std::size_t>(last)] = 0.0f;
        WriteAt(LevelPosition(last), 0.0f);
    }
    if (auto& point = mPoints.back(); point->GetLook().colour.getARGB() == kUnsetColour)
    {
        auto look = point->GetLook();
        look.colour = mActiveSegmentColour;
        point->ApplyPointAttributes(look);
    }
    for (auto& point : mPoints)
        point->setEnabled(mStatus == 3);
    if (writeParams)
    {
        if (mLoopEnd >= r)
        {
            if (mLoopShown)
            {
                mLoopEnd = std::min(mLoopEnd + 1, LastLoopEnd());
                WriteLoopEnd();
            }
            else
                SetSustainPoint(mLoopEnd + 1, true);
        }
        if (mLoopStart >= r)
        {
            mLoopStart = std::min(mLoopStart + 1, std::max(0, mLoopEnd - LoopGap()));
            WriteLoopStart();
        }
        PlacePins();
    }
    return r;
}

void LoopableMultipointEnvelopEditor::RemovePoint(int r, bool writeParams)
{
    const int before = mActivePoints;
    BasicMultiPointEnvelopEditor::RemovePoint(r, writeParams);
    if (r <= 0 || !writeParams || mActivePoints == before)
        return;
    if (mLoopStart >= r)
    {
        mLoopStart = std::max(0, mLoopStart - 1);
        WriteLoopStart();
    }
    if (mLoopEnd >= r)
    {
        // The loop keeps a valid range: a loop (0, 1) that loses point 1 stays (0, 1) on the
        // points that follow, never (-1, 0).
        const int end = std::max(mLoopStart + LoopGap(), mLoopEnd - 1);
        mLoopEnd = std::min(end, LastLoopEnd());
        mLoopStart = std::min(mLoopStart, std::max(0, mLoopEnd - LoopGap()));
        WriteLoopStart();
        if (mLoopShown)
            WriteLoopEnd();
        else
            SetSustainPoint(mLoopEnd, true);
    }
    PlacePins();
}

void LoopableMultipointEnvelopEditor::SetNbPoints(int n)
{
    n = KeptPointCount(n);
    if (n == mActivePoints || mTimes.empty())
        return;
    PathBatch batch(*this);
    if (n > mActivePoints)
    {
        const juce::Point<int> last = CentreOf(mActivePoints - 1);
        while (mActivePoints < n)
            if (IMultiPointEnvelopeEditor::AddPoint(last.x, last.y, false, 0.5f, 0.5f) < 0)
                break;
        const int end = mActivePoints - 1;
        mTimes[static_cast<std::size_t>(end)] =
            mConstrainedLastPoint ? 1.0f : GetPointTimeFromModel(end);
        PlacePoint(end);
    }
    while (mActivePoints > n && mActivePoints > mMinPoints)
    {
        const int end = mActivePoints - 1;
        const auto k = static_cast<std::size_t>(end);
        mTimes[k] = mXRelative ? (mUsingRates ? 1.0f : 0.0f) : mTimes[k - 1];
        mLevels[k] = mLevels[k - 1];
        const int before = mActivePoints;
        IMultiPointEnvelopeEditor::RemovePoint(end - 1, false);
        if (mActivePoints == before)
            break;
    }
    for (int i = 0; i < mActivePoints; ++i)
        PlacePoint(i);
    mLoopEnd = std::min(mLoopEnd, LastLoopEnd());
    mLoopStart = std::min(mLoopStart, std::max(0, mLoopEnd - LoopGap()));
    PlacePins();
}

void LoopableMultipointEnvelopEditor::NotifyPointMoved(int index)
{
    mPointMovedSignal(index);
    if (index == mLoopStart || index == mLoopEnd)
        PlacePins();
    repaint();
}

void LoopableMultipointEnvelopEditor::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&)
{
    if (mLoopShown)
        return;
    SetSustainPoint(index, true);
    repaint();
}

void LoopableMultipointEnvelopEditor::SetStatus(int status)
{
    BasicMultiPointEnvelopEditor::SetStatus(status);
    if (mStartPin == nullptr)
        return;
    if (status == 3)
    {
        ShowLoop(mLoopShown);
        SendLastPointPosition();
    }
    else
        for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
        {
            pin->setEnabled(false);
            pin->setVisible(false);
            pin->setInterceptsMouseClicks(false, false);
        }
}

} // namespace Korvane::JuceKorvaneLib
