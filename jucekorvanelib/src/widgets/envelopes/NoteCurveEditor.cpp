#include "widgets/envelopes/NoteCurveEditor.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"
#include "widgets/envelopes/EnvelopeCurves.h"
#include "widgets/envelopes/EnvelopeDrawing.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kNoteCurveSource = "jucekorvanelib/src/widgets/NoteCurveEditor";
constexpr float kNoteStep = 0.007874016f; // 1 / 127
} // namespace

void NoteCurveEditor::Register()
{
    ComponentFactory::AddComponent("notecurveeditor", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<NoteCurveEditor> NoteCurveEditor::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                         SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() < static_cast<std::size_t>(kBlockPosition + 1))
        throw CException("Note curve editor - Wrong number of parameters", kNoteCurveSource, __LINE__);
    auto editor = std::make_unique<NoteCurveEditor>(name, shared.mGenerator, parameters.ids);
    editor->ReadAttributes(parameters, node, shared);
    return editor;
}

NoteCurveEditor::NoteCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, paramIds, this)
{
    mBipolar = true;
    mConstrainedLastPoint = true;
    mGesture = std::make_unique<DragGesture>(*this, *this);
    mGesture->onEndedByItself = [this] {
        mDraggedPoint = -1;
        mRemovePending = false;
    };
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    for (int k = 0; k < kNotes; ++k)
        mNoteIds[static_cast<std::size_t>(k)] = GetParamIdFromIdx(k);
}

NoteCurveEditor::~NoteCurveEditor()
{
    stopTimer();
    mGesture.reset();
}

void NoteCurveEditor::ReadAttributes(const SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                                     SShared& shared)
{
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, shared);
    if (mMaxPoints > kBlockPoints)
        KORVANE_THROW(GetComponentName() + ": max-points " + std::to_string(mMaxPoints) + " above the block's " +
                      std::to_string(kBlockPoints));
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    if (XMLUtils::FindAttributeWithFallback("send-to-processor", &node, style) != nullptr)
        mSendToProcessor =
            XMLUtils::ReadIntAttribute("send-to-processor", &node, style, 1, shared.mNumericConstants, 2147483647) > 0;
    if (mEntries.size() < static_cast<std::size_t>(mSendToProcessor ? kTablePosition + 1 : kBlockPosition + 1))
        throw CException("Note curve editor - Wrong number of parameters", kNoteCurveSource, __LINE__);
    ConsumeGuiData();
    mLastWritten = mModel;
}

bool NoteCurveEditor::ConsumeGuiData()
{
    const auto& controller = mEntries[static_cast<std::size_t>(kBlockPosition)].controller;
    if (controller == nullptr)
        return false;
    const auto [data, size] = controller->GetData();
    if (data == nullptr || size < kBlockSize)
    {
        KLOG("parameters", kLogError, "Note curve editor : no point block of ", kBlockSize, " bytes (", size, ")");
        return false;
    }
    PointBlock block;
    std::memcpy(&block, data, kBlockSize);
    if (block.count < 2)
    {
        KLOG("preset", kLogError, "NoteCurveEditor:", __LINE__, " [ConsumeGuiData] Note curve editor : corrupted preset data");
        block.count = 2;
    }
    else if (block.count > std::min(kBlockPoints, mMaxPoints))
    {
        KLOG("preset", kLogError, "NoteCurveEditor:", __LINE__, " [ConsumeGuiData] Note curve editor : a block of ",
             block.count, " points, ", std::min(kBlockPoints, mMaxPoints), " shown");
        block.count = std::min(kBlockPoints, mMaxPoints);
    }
    for (auto* values : {block.times.data(), block.levels.data()})
        for (int i = 0; i < kBlockPoints; ++i)
            values[i] = std::isfinite(values[i]) ? std::clamp(values[i], 0.0f, 1.0f) : 0.0f;
    for (float& bend : block.bends)
        bend = std::isfinite(bend) ? std::clamp(bend, -std::fabs(mMaxTension), std::fabs(mMaxTension)) : 0.0f;
    mModel = block;
    return true;
}

int NoteCurveEditor::GetNbPointsFromModel() { return mModel.count; }
float NoteCurveEditor::GetPointTimeFromModel(int i)
{
    return i >= 0 && i < kBlockPoints ? mModel.times[static_cast<std::size_t>(i)] : 0.0f;
}
float NoteCurveEditor::GetPointLevelFromModel(int i)
{
    return i >= 0 && i < kBlockPoints ? mModel.levels[static_cast<std::size_t>(i)] : 0.0f;
}
float NoteCurveEditor::GetSegmentCurveFromModel(int i)
{
    if (i < 0 || i >= kBlockPoints - 1)
        return 0.5f;
    return EnvelopeCurves::CurveOfBend(mModel.bends[static_cast<std::size_t>(i)], mMaxTension);
}

int NoteCurveEditor::Margin() const { return static_cast<int>(64.0f * GetZoomFactor() * mWidgetsScale); }

float NoteCurveEditor::XToTime(int x, int)
{
    return getWidth() > 0 ? static_cast<float>(x) / static_cast<float>(getWidth()) : 0.0f;
}

float NoteCurveEditor::YToLevel(int y)
{
    const int m = Margin();
    const int band = std::max(1, getHeight() - m);
    return static_cast<float>(y - m / 2) / static_cast<float>(band);
}

int NoteCurveEditor::TimeToX(int index)
{
    return ValidIndex(index) ? EnvelopeDrawing::Pixel(static_cast<float>(getWidth()) * mTimes[static_cast<std::size_t>(index)]) : 0;
}

int NoteCurveEditor::LevelToY(int index)
{
    if (!ValidIndex(index))
        return 0;
    const int m = Margin();
    const int band = std::max(1, getHeight() - m);
    return EnvelopeDrawing::Pixel(static_cast<float>(band) * mLevels[static_cast<std::size_t>(index)] + static_cast<float>(m / 2));
}

void NoteCurveEditor::WritePointParams(int) { WriteParamsFrom(0); }
void NoteCurveEditor::WriteSegmentParam(int index)
{
    UpdateCurveFromBend(index);
    WriteParamsFrom(0);
}

void NoteCurveEditor::OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position, const juce::MouseEvent& e)
{
    IMultiPointEnvelopeEditor::OnPointDragged(point, index, position, e);
    // The blocks follow every step of the drag: written here unless the move wrote them.
    if (mGesture->IsOpen() && mSetValueOnMouseUp)
        WriteParamsFrom(0);
}

void NoteCurveEditor::NotifyPointMoved(int index)
{
    if (index >= mActivePoints)
        return;
    const int segments = mActivePoints - 1;
    if (segments >= 1)
    {
        const int from = index == 0 ? 0 : index - 1;
        for (int s = from; s < segments; ++s)
            PlaceSegmentHandle(((s % segments) + segments) % segments);
    }
    mPointMovedSignal(index);
}

float NoteCurveEditor::Bend(int index) const
{
    return EnvelopeCurves::BendOfCurve(GetCurve(index), mMaxTension);
}

NoteCurveEditor::PointBlock NoteCurveEditor::BuildBlock() const
{
    PointBlock block;
    const int n = std::min(mActivePoints, kBlockPoints);
    block.count = n;
    for (int i = 0; i < n; ++i)
    {
        block.times[static_cast<std::size_t>(i)] = mTimes[static_cast<std::size_t>(i)];
        block.levels[static_cast<std::size_t>(i)] = mLevels[static_cast<std::size_t>(i)];
        if (i + 1 < n)
            block.bends[static_cast<std::size_t>(i)] = Bend(i);
    }
    return block;
}

std::array<float, NoteCurveEditor::kNotes> NoteCurveEditor::CurveTable(const PointBlock& block, float maxTension)
{
    std::array<float, kNotes> table {};
    const int n = std::clamp(block.count, 0, kBlockPoints);
    const float limit = std::fabs(maxTension);
    for (int k = 0; k < kNotes; ++k)
    {
        const float x = static_cast<float>(k) * kNoteStep;
        float level = 0.0f;
        if (n < 2 || x < block.times[0] || x > block.times[static_cast<std::size_t>(n - 1)])
            level = 0.0f;
        else
            for (int i = 0; i + 1 < n; ++i)
            {
                const float x0 = block.times[static_cast<std::size_t>(i)];
                const float x1 = block.times[static_cast<std::size_t>(i) + 1];
                if (x > x1)
                    continue;
                const float l0 = block.levels[static_cast<std::size_t>(i)];
                const float l1 = block.levels[static_cast<std::size_t>(i) + 1];
                // Points sharing their time: the level halfway, never a division by zero.
                level = x1 > x0 ? EnvelopeCurves::CurveY(l0, l1, (x - x0) / (x1 - x0),
                                                         std::clamp(block.bends[static_cast<std::size_t>(i)], -limit, limit))
                                : (l0 + l1) / 2.0f;
                break;
            }
        table[static_cast<std::size_t>(k)] = 1.0f - level;
    }
    return table;
}

void NoteCurveEditor::WriteData(int position, const void* data, std::size_t size)
{
    if (position < 0 || static_cast<std::size_t>(position) >= mEntries.size())
        return;
    auto& entry = mEntries[static_cast<std::size_t>(position)];
    if (entry.controller == nullptr)
        return;
    if (mGesture->IsOpen())
    {
        mGesture->Add({entry.paramId});
        entry.controller->SetData(data, size, false);
        return;
    }
    IParameterController* controller = entry.controller.get();
    controller->BeginEdit();
    controller->SetData(data, size, false);
    controller->EndEdit();
}

void NoteCurveEditor::WriteParamsFrom(int)
{
    const PointBlock block = BuildBlock();
    if (block.count < 2)
        return;
    mLastWritten = block;
    mModel = block;
    WriteData(kBlockPosition, &block, kBlockSize);
    if (mSendToProcessor)
    {
        const auto table = CurveTable(block, mMaxTension);
        WriteData(kTablePosition, table.data(), kTableSize);
    }
}

void NoteCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    RunWidgetGuarded("notecurveeditor", GetComponentName(), "refresh", [&] {
        if (paramId == kNoParam)
            return;
        if (paramId == GetParamIdFromIdx(kBlockPosition))
        {
            if (!ConsumeGuiData())
                return;
            // The editor's own block coming back: nothing to rebuild (the dragged point lives on).
            if (std::memcmp(&mModel, &mLastWritten, kBlockSize) == 0 && mModel.count == mActivePoints)
                return;
            if (mModel.count == mActivePoints && mActivePoints > 0)
            {
                PathBatch batch(*this);
                for (int i = 0; i < mActivePoints; ++i)
                {
                    mTimes[static_cast<std::size_t>(i)] =
                        mConstrainedLastPoint && i == mActivePoints - 1 ? 1.0f : GetPointTimeFromModel(i);
                    mLevels[static_cast<std::size_t>(i)] = GetPointLevelFromModel(i);
                    if (i + 1 < mActivePoints)
                        mCurves[static_cast<std::size_t>(i)] = GetSegmentCurveFromModel(i);
                }
                for (int i = 0; i < mActivePoints; ++i)
                    PlacePoint(i);
                for (int i = 0; i + 1 < mActivePoints; ++i)
                    PlaceSegmentHandle(i);
            }
            else
                CreatePointComponents(false);
            return;
        }
        if (mSendToProcessor && paramId == GetParamIdFromIdx(kTablePosition))
            return;
        const auto found = std::find(mNoteIds.begin(), mNoteIds.end(), paramId);
        if (found == mNoteIds.end())
            return;
        const auto k = static_cast<std::size_t>(found - mNoteIds.begin());
        const float v = mEntries[k].controller != nullptr ? mEntries[k].controller->GetValue() : 0.0f;
        if (!(v != 0.0f) || !std::isfinite(v))
            return;
        mMarkerHeight[k] = static_cast<int>(v) * getHeight();
        mMarkerCountdown[k] = kMarkerTicks;
        if (!isTimerRunning())
            startTimer(kMarkerTickMs);
        repaint();
    });
}

void NoteCurveEditor::timerCallback()
{
    int sum = 0;
    for (int& countdown : mMarkerCountdown)
    {
        if (countdown < kMarkerTicks + 1)
            countdown = countdown > 1 ? countdown - 1 : 0;
        sum += countdown;
    }
    if (sum < 1)
        stopTimer();
    repaint();
}

void NoteCurveEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour grid = EnvelopeDrawing::WithAlphaTimes(mSegmentColour, 0.5f);
    juce::Font font = GetFont();
    font.setHeight(std::max(1.0f, 0.05f * h));
    const int box = static_cast<int>(0.083f * h);
    auto label = [&](const juce::String& text, int x) {
        g.setColour(mTextColour);
        g.setFont(font);
        g.drawText(text, x, static_cast<int>(0.87f * h), box, box, juce::Justification::bottomLeft, false);
    };
    label("C-2", static_cast<int>(w * 0.01f));
    const float dashes[] = {2.0f, 2.0f};
    for (int t = 12; t <= 120; t += 12)
    {
        const float x = std::floor(w * static_cast<float>(t) * kNoteStep);
        g.setColour(grid);
        g.drawDashedLine(juce::Line<float>(x, 0.0f, x, h), dashes, 2, 1.0f);
        label("C" + juce::String(t / 12 - 2), static_cast<int>(w * 0.01f + x));
    }
    for (int k = 0; k < kNotes; ++k)
    {
        const int countdown = mMarkerCountdown[static_cast<std::size_t>(k)];
        if (countdown <= 0)
            continue;
        const int x = static_cast<int>(w * static_cast<float>(k) * kNoteStep);
        const float y = h - static_cast<float>(mMarkerHeight[static_cast<std::size_t>(k)]) + 0.5f;
        for (int offset = -4; offset <= 4; ++offset)
        {
            const float a = std::pow(static_cast<float>(countdown) * 0.010000001f * static_cast<float>(std::abs(offset) + 5), 2.0f);
            const juce::Colour colour = grid.withAlpha(EnvelopeDrawing::AlphaOf(a));
            const float column = static_cast<float>(x + offset);
            if (y < h)
            {
                g.setColour(colour);
                g.fillRect(column, y, 1.0f, h - y);
            }
            if (y > 0.0f)
            {
                g.setGradientFill(juce::ColourGradient(colour, column, y, colour.withAlpha(static_cast<uint8_t>(0)), column, 0.0f, false));
                g.fillRect(column, 0.0f, 1.0f, y);
            }
        }
    }
    PaintEnvelope(g);
}

} // namespace Korvane::JuceKorvaneLib
