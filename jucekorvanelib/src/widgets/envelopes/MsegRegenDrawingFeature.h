#pragma once
// Three editing aids over a multi-point envelope editor: regeneration toward random targets,
// column drawing on the grid, and a removal band dragged with the right button.

#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "lookandfeel/AColour.h"
#include "Undo/ScopedUndoTransaction.h"
#include "Utils/XMLUtils.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/EnvelopeCurves.h"
#include "widgets/envelopes/EnvelopeDrawing.h"
#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <CLog.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The feature over the basic ("regen-drawing_multisegment") or the loopable
/// ("regen-drawing_loopablemultisegment") editor. "Regen On" takes a snapshot of the levels and
/// draws a random target per point (one MT19937 per widget, default seed); "Regen Amount" moves
/// every level from its snapshot toward its target. With "Drawing Tool" not 0 the mouse paints
/// the envelope column by column on the "grid-size" grid (each column four points: a flat step,
/// a rising or a falling ramp at the mouse height); without a grid nothing is drawn (logged once).
/// A right-button drag marks a band whose points (never point 0) go at the release. A sweep and
/// a band are each one host gesture and one undo step. Message thread only.
template <typename Editor>
class MsegRegenDrawingFeature : public Editor, public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    static constexpr int kAbsentPosition = -1;

    static std::unique_ptr<MsegRegenDrawingFeature> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                           DeclarativeUI::SShared& shared)
    {
        const DeclarativeUI::SParameterAttribute parameters =
            DeclarativeUI::ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
        auto editor = std::make_unique<MsegRegenDrawingFeature>(name, shared.mGenerator, parameters.ids);
        editor->ReadAttributes(parameters, node, shared);
        return editor;
    }

    MsegRegenDrawingFeature(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<uint32_t>& paramIds)
        : Editor(name, generator, paramIds)
    {
    }
    ~MsegRegenDrawingFeature() override { this->RemoveEnvelopeListener(this); }

    void ReadAttributes(const DeclarativeUI::SParameterAttribute& parameters, const rapidxml::xml_node<char>& node,
                        DeclarativeUI::SShared& shared) override
    {
        Editor::ReadAttributes(parameters, node, shared);
        for (int k = 0; k < static_cast<int>(this->mEntries.size()); ++k)
        {
            const std::string name = this->NameAt(k);
            if (name == "Regen On")
                mRegenOnPosition = k;
            else if (name.find("Regen Amount") != std::string::npos)
                mRegenAmountPosition = k;
            else if (name == "Drawing Tool")
                mDrawingToolPosition = k;
        }
        const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
        mCursorColour = AColour::GetOptionalColourAttribute("cursor-color", &node, style, shared).value_or(mCursorColour);
        this->AddEnvelopeListener(this);
    }

    void UpdateAfterChildrenLoading() override
    {
        Editor::UpdateAfterChildrenLoading();
        mCentres.clear();
        for (int i = 0; i < this->mActivePoints; ++i)
            mCentres.push_back(this->CentreOf(i));
        mDrawingCursor = EnvelopeDrawing::GlyphCursor(0xE9FE, mCursorColour, mDrawingImage, this->GetComponentName());
        mBandCursor = EnvelopeDrawing::GlyphCursor(0xE9F1, mCursorColour, mBandImage, this->GetComponentName());
    }

    void UpdateViewFromModel(uint32_t paramId) override
    {
        const uint32_t regenOn = this->IdAt(mRegenOnPosition);
        const uint32_t regenAmount = this->IdAt(mRegenAmountPosition);
        const uint32_t tool = this->IdAt(mDrawingToolPosition);
        if (mRegenOnPosition != kAbsentPosition && paramId == regenOn && this->isVisible())
        {
            const bool on = this->ValueAt(mRegenOnPosition) > 0.5f;
            if (on && !mRegenerating)
                TakeSnapshot();
            mRegenerating = on;
        }
        else if (mRegenAmountPosition != kAbsentPosition && paramId == regenAmount)
        {
            if (mRegenerating && this->isVisible())
                Regenerate(this->ValueAt(mRegenAmountPosition));
        }
        else if (mDrawingToolPosition != kAbsentPosition && paramId == tool)
        {
            mDrawingTool = this->DiscreteAt(mDrawingToolPosition);
            SetToolCursor();
        }
        else
            Editor::UpdateViewFromModel(paramId);
    }

    void PaintDebugOutline(juce::Graphics& g) override
    {
        Editor::PaintDebugOutline(g);
        if (mBand.getWidth() > 0)
        {
            g.setColour(mCursorColour.withAlpha(static_cast<uint8_t>(0x26)));
            g.fillRect(mBand);
        }
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!this->IsEnabledWithAncestors())
            return;
        mBand = {static_cast<int>(std::lround(e.position.x)), 0, 0, this->getHeight()};
        if (e.mods.isRightButtonDown())
        {
            // The band's removals are one gesture and one undo step, from here to the release.
            this->setMouseCursor(mBandCursor);
            this->mGesture->Begin({});
            this->mGesture->HoldUndoTransaction(UndoSystemOf(this->mGenerator), this->GetComponentName() + " : Removing Point");
            return;
        }
        if (mDrawingTool != 0)
        {
            this->mGesture->Begin({});
            this->mGesture->HoldUndoTransaction(UndoSystemOf(this->mGenerator), this->GetComponentName() + " : Drawing");
        }
        Editor::mouseDown(e);
        if (mDrawingTool != 0)
            DrawColumn(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!this->IsEnabledWithAncestors())
            return;
        if (e.mods.isRightButtonDown())
        {
            const int p = static_cast<int>(std::lround(e.mouseDownPosition.x));
            const int x = static_cast<int>(std::lround(e.position.x));
            mBand = {std::min(p, x), 0, std::abs(x - p), this->getHeight()};
            this->repaint();
        }
        else if (mDrawingTool != 0)
            DrawColumn(e);
        else
            Editor::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (mBand.getWidth() < 1)
            Editor::mouseUp(e);
        else
        {
            std::vector<int> inside;
            for (int i = 0; i < static_cast<int>(mCentres.size()); ++i)
                if (mCentres[static_cast<std::size_t>(i)].x >= mBand.getX() && mCentres[static_cast<std::size_t>(i)].x <= mBand.getRight())
                    inside.push_back(i);
            std::sort(inside.begin(), inside.end());
            if (this->mGesture->IsOpen())
                for (auto it = inside.rbegin(); it != inside.rend(); ++it)
                    if (*it > 0)
                        this->RemovePoint(*it, true);
            mBand = {};
            this->repaint();
        }
        this->mGesture->End();
        mLastColumn = -1;
        SetToolCursor();
    }

    // EnvelopeListener
    void OnPointAdded(int index) override
    {
        const juce::Point<int> centre = CentreOrNone(index);
        if (index >= static_cast<int>(mCentres.size()))
            mCentres.push_back(centre);
        else
            mCentres.insert(mCentres.begin() + index, centre);
    }
    bool OnPointRemoved(int index) override
    {
        if (index < 0 || index >= static_cast<int>(mCentres.size()))
            return false;
        mCentres.erase(mCentres.begin() + index);
        return true;
    }
    void OnPointMoved(DraggablePoint*, int index) override
    {
        if (index >= 0 && index < static_cast<int>(mCentres.size()))
            mCentres[static_cast<std::size_t>(index)] = CentreOrNone(index);
    }

    int GetDrawingTool() const { return mDrawingTool; }
    bool IsRegenerating() const { return mRegenerating; }
    const std::vector<float>& GetTargets() const { return mTargets; }
    const std::vector<float>& GetSnapshot() const { return mSnapshot; }
    juce::Rectangle<int> GetBand() const { return mBand; }

    /// Draws the column under the event (see the class comment).
    void DrawColumn(const juce::MouseEvent& e)
    {
        const int g = this->mGridSize;
        const int w = this->getWidth();
        const int h = this->getHeight();
        if (g < 1 || w <= 0)
        {
            if (!mNoGridLogged)
                KLOG("gui", kLogWarning, this->GetComponentName(), ": drawing needs a grid-size of 1 or more");
            mNoGridLogged = true;
            return;
        }
        if (!this->mGesture->IsOpen())
            return;
        const int column = std::clamp(static_cast<int>(std::floor(e.position.x * static_cast<float>(g) / static_cast<float>(w))), 0, g - 1);
        const float width = static_cast<float>(w) / static_cast<float>(g);
        const int f = static_cast<int>(static_cast<float>(column) * width);
        const int right = static_cast<int>(static_cast<float>(column + 1) * width);
        if (column != mLastColumn)
        {
            mLastColumn = column;
            int g0 = -1;
            const float yl = EdgeLevel(f, true, g0);
            int unused = -1;
            const float yr = EdgeLevel(right, false, unused);
            std::vector<int> points = ColumnPoints(f, right);
            while (points.size() > 4)
            {
                const int before = this->mActivePoints;
                this->RemovePoint(points.back() - 1, true);
                if (this->mActivePoints == before)
                    break;
                points.pop_back();
            }
            while (points.size() < 4)
            {
                // A full editor refuses: the column keeps what it has and is not reshaped.
                if (this->AddPoint(f + 1, 0, true, 0.5f, 0.5f) < 0)
                    return;
                points = ColumnPoints(f, right);
            }
            this->MovePoint(f, column == 0 ? h : static_cast<int>(yl), points.front(), true, false);
            if (column != g - 1)
                this->MovePoint(right, static_cast<int>(yr), points.back(), true, false);
            mColumnPoints = points;
        }
        if (mColumnPoints.size() < 4)
            return;
        const int y = static_cast<int>(e.position.y);
        const int second = mColumnPoints[1];
        const int third = mColumnPoints[2];
        switch (mDrawingTool)
        {
        case 1:
            this->MovePoint(f, y, second, true, false);
            this->MovePoint(right, y, third, true, false);
            break;
        case 2:
            this->MovePoint(f, h, second, true, false);
            this->MovePoint(right, y, third, true, false);
            break;
        case 3:
            this->MovePoint(f, y, second, true, false);
            this->MovePoint(right, h, third, true, false);
            break;
        default:
            this->MovePoint(f, h, second, true, false);
            this->MovePoint(right, h, third, true, false);
            break;
        }
    }

private:
    juce::Point<int> CentreOrNone(int index) const
    {
        return index >= 0 && index < this->mActivePoints ? this->CentreOf(index) : juce::Point<int>(-1, -1);
    }

    /// The indices of the points whose centres lie in [left, right], increasing.
    std::vector<int> ColumnPoints(int left, int right) const
    {
        std::vector<int> points;
        for (int i = 0; i < static_cast<int>(mCentres.size()) && i < this->mActivePoints; ++i)
            if (mCentres[static_cast<std::size_t>(i)].x >= left && mCentres[static_cast<std::size_t>(i)].x <= right)
                points.push_back(i);
        return points;
    }

    /// The curve's y at x: on the segment with x_i < x <= x_(i+1) (leftEdge), else x_i <= x < x_(i+1).
    float EdgeLevel(int x, bool leftEdge, int& segment) const
    {
        for (int i = 0; i + 1 < static_cast<int>(mCentres.size()); ++i)
        {
            const juce::Point<int> a = mCentres[static_cast<std::size_t>(i)];
            const juce::Point<int> b = mCentres[static_cast<std::size_t>(i) + 1];
            const bool inside = leftEdge ? (a.x < x && x <= b.x) : (a.x <= x && x < b.x);
            if (!inside)
                continue;
            segment = i;
            if (a.x == b.x)
                return static_cast<float>(a.y + b.y) / 2.0f;
            return EnvelopeCurves::CurveY(static_cast<float>(a.y), static_cast<float>(b.y),
                                          static_cast<float>(x - a.x) / static_cast<float>(b.x - a.x), this->GetSegmentBend(i));
        }
        return 0.0f;
    }

    void TakeSnapshot()
    {
        const int n = this->mActivePoints;
        mSnapshot.assign(this->mLevels.begin(), this->mLevels.begin() + n);
        mTargets.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
        {
            const auto kk = static_cast<std::size_t>(k);
            if (k == n - 1 && this->mLinkFirstLast)
                mTargets[kk] = mSnapshot[0];
            else
            {
                const float u = static_cast<float>(static_cast<double>(mRandom()) * 4.656612873077393e-10);
                mTargets[kk] = this->mLevels[kk] - 1.0f + u;
            }
        }
    }

    void Regenerate(float amount)
    {
        if (amount == mLastAmount)
            return;
        const int n = std::min(this->mActivePoints, static_cast<int>(mSnapshot.size()));
        typename Editor::PathBatch batch(*this);
        for (int k = 0; k < n; ++k)
        {
            const auto kk = static_cast<std::size_t>(k);
            this->mLevels[kk] = std::clamp(mSnapshot[kk] + (mTargets[kk] - mSnapshot[kk]) * amount, 0.0f, 1.0f);
            if (k == n - 1 && this->mLinkFirstLast)
                this->mLevels[kk] = this->mLevels[0];
            this->WritePointParams(k);
        }
        for (int k = 0; k < this->mActivePoints; ++k)
            this->PlacePoint(k);
        for (int k = 0; k + 1 < this->mActivePoints; ++k)
            this->PlaceSegmentHandle(k);
        mLastAmount = amount;
    }

    void SetToolCursor()
    {
        if (mDrawingTool != 0)
            this->setMouseCursor(mDrawingCursor);
        else
            this->setMouseCursor(juce::MouseCursor::CrosshairCursor);
    }

    int mRegenOnPosition = kAbsentPosition;
    bool mRegenerating = false;
    int mRegenAmountPosition = kAbsentPosition;
    float mLastAmount = 0.0f;
    std::vector<float> mSnapshot;
    std::vector<float> mTargets;
    std::mt19937 mRandom;
    int mDrawingToolPosition = kAbsentPosition;
    int mDrawingTool = 0;
    std::vector<juce::Point<int>> mCentres;
    int mLastColumn = -1;
    std::vector<int> mColumnPoints;
    juce::Rectangle<int> mBand;
    juce::MouseCursor mDrawingCursor;
    juce::MouseCursor mBandCursor;
    juce::Image mDrawingImage;
    juce::Image mBandImage;
    juce::Colour mCursorColour {0xFFFFFFFFu};
    bool mNoGridLogged = false;
};

/// Enters "regen-drawing_multisegment" and "regen-drawing_loopablemultisegment".
void RegisterMsegRegenDrawingFeature();

} // namespace Korvane::JuceKorvaneLib
