#include "widgets/functions/FunctionEditor.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/KorvaneContext.h"
#include "Utils/XMLUtils.h"
#include "actions/presets/PresetActionFiles.h"
#include "graphics/OpenGLGraphicalUtility.h"
#include "graphics/OpenGLRenderedSmartComponent.h"
#include "widgets/MenuRunner.h"
#include "widgets/samples/MiniFileBrowser.h"
#include "widgets/sequencers/CopyBlockComponent.h"
#include "widgets/PointerModifiers.h"
#include "widgets/WidgetGuard.h"
#include "widgets/displays/DisplayGL.h"
#include "widgets/envelopes/EnvelopeDrawing.h"
#include "widgets/functions/FunctionWidgetNames.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace Names = FunctionWidgetNames;

namespace
{
constexpr const char* kFunctionEditorSource = "jucekorvanelib/src/widgets/FunctionEditor";
constexpr float kSameEdge = 1e-6f;

ParamAttributesWithExpectedNames RoleAttributes(const rapidxml::xml_node<char>& node, const std::string& name,
                                                SShared& shared, const std::vector<std::string>& extraRoles)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, name, shared, "param");
    ParamAttributesWithExpectedNames attributes;
    for (auto role : Names::kRoles)
        attributes.expectedNames.emplace_back(role);
    attributes.expectedNames.insert(attributes.expectedNames.end(), extraRoles.begin(), extraRoles.end());
    attributes.names = parameters.names;
    attributes.ids = parameters.ids;
    attributes.generator = shared.mGenerator;
    return attributes;
}

/// The cmd modifier of the selection gestures (see the class comment).
bool IsCommand(const juce::ModifierKeys& mods) { return mods.isShiftDown(); }

float AlphaFactorOfColumn(unsigned columns, unsigned i)
{
    if (columns < 12)
        return 1.0f;
    if (columns == 12)
        return i % 3 == 0 ? 1.0f : 0.35f;
    if (columns == 16)
        return i % 4 == 0 ? 1.0f : 0.35f;
    if (columns == 32)
        return i % 8 == 0 ? 1.0f : (i % 8 == 4 ? 0.675f : 0.35f);
    return i % 8 == 0 ? 1.0f : 0.35f;
}

juce::Colour ScaledAlpha(juce::Colour colour, float factor)
{
    const float a = std::nearbyint(static_cast<float>(colour.getAlpha()) * factor);
    return colour.withAlpha(static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f)));
}
} // namespace

FunctionEditor::FunctionEditor(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                               const std::vector<std::string>& extraRoles)
    : SmartComponent(name), IViewControlledWithParamList(this, RoleAttributes(node, name, shared, extraRoles)),
      mPoints(40, 30), mGesture(*this, *this)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto& numbers = shared.mNumericConstants;
    auto colour = [&](std::string_view attribute, juce::Colour absent) {
        return AColour::GetOptionalColourAttribute(std::string(attribute), &node, style, shared).value_or(absent);
    };
    resetValue = XMLUtils::ReadFloatAttribute(Names::kResetValue, &node, style, numbers, 0.0f, FLT_MAX);
    pointColour = colour(Names::kPointColor, pointColour);
    unselectedFillColour = colour(Names::kUnselectedFillPointColor, unselectedFillColour);
    specificPointColour = colour(Names::kPointSpecificColor, specificPointColour);
    curveColour = colour(Names::kCurveColor, curveColour);
    gridColour = colour(Names::kGridColor, gridColour);
    pointSize = XMLUtils::ReadIntAttribute(Names::kPointSize, &node, style, 40, numbers, INT_MAX);
    handleSize = XMLUtils::ReadIntAttribute(Names::kSegmentHandleSize, &node, style, 30, numbers, INT_MAX);
    pointsLimit = XMLUtils::ReadUIntAttribute(Names::kPointsLimit, &node, style, 32, numbers, UINT_MAX);
    maxTension = XMLUtils::ReadFloatAttribute(Names::kMaxTension, &node, style, numbers, 1000.0f, FLT_MAX);
    stereoFeedback = XMLUtils::ReadBoolAttribute(Names::kStereoFeedback, &node, style, false, numbers);
    isSamplePath = XMLUtils::ReadBoolAttribute(Names::kIsSamplePath, &node, style, false, numbers);
    presetFolder = XMLUtils::GetAttributeString(Names::kPresetFolder, &node, style, shared.mStringConstants);
    if (pointsLimit == 0)
        throw CException("[FunctionEditor] " + name + ": points-limit must be at least 1", kFunctionEditorSource, __LINE__);
    if (!std::isfinite(resetValue))
        resetValue = 0.0f;
    resetValue = std::clamp(resetValue, 0.0f, 1.0f);
    if (!std::isfinite(maxTension))
        maxTension = 1000.0f;
    maxTension = std::fabs(maxTension);
    pointSize = std::max(0, pointSize);
    handleSize = std::max(0, handleSize);

    // The samples folder is the GUI's samples manager's (empty without one).
    mPresetRootFolder = isSamplePath ? PresetActionFiles::SamplesFolder(shared) : shared.mResourcesFolder;
    if (!mPresetRootFolder.empty() && juce::File::isAbsolutePath(mPresetRootFolder))
        mPresetFolderPath = juce::File(mPresetRootFolder).getChildFile(presetFolder).getFullPathName().toStdString();
    pinSize = 0.07f;
    ReadLooperPinAttributes(*this, node, shared);
    DraggablePoint::GetPointAttributes(*this, node, shared);

    mPoints.mPointSize = pointSize;
    mPoints.mHandleSize = handleSize;
    const float margin = static_cast<float>(pointSize) * 0.5f;
    mPoints.SetScreenProperties(0.0f, 0.0f, margin);
    mPoints.mSnapDistanceX = mPoints.mSnapDistanceY = 10.0f;
    mPoints.mMaxBend = maxTension;
    mSustainColour = mLoopStartColour = pointColour;

    mContainer = std::make_unique<OpenGLRenderedSmartComponent>(name + "PtsContainer");
    mContainer->setInterceptsMouseClicks(false, true);
    mContainer->setVisible(true);
    addAndMakeVisible(*mContainer);
    setWantsKeyboardFocus(true);

    mColumnChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32};
    for (unsigned r = 1; r <= 24; ++r)
        mRowChoices.push_back(r);
    ReadGridChoices(kHorizontalGrid, mColumnChoices);
    ReadGridChoices(kVerticalGrid, mRowChoices);
    mBipolar = resetValue == 0.5f;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    if (stereoFeedback)
    {
        if (!HasRole(kFeedbackPhaseAdditional))
            throw CException("Mandatory param " + std::string(Names::kRoles[kFeedbackPhaseAdditional]) + " not found ",
                             kFunctionEditorSource, 81);
        if (!HasRole(kFeedbackSegmentAdditional))
            throw CException("Mandatory param " + std::string(Names::kRoles[kFeedbackSegmentAdditional]) + " not found ",
                             kFunctionEditorSource, 84);
    }
    mStartPin = std::make_unique<LooperPin>(name + "StartPin", LooperPin::kStart, this);
    mEndPin = std::make_unique<LooperPin>(name + "EndPin", LooperPin::kEnd, this);
    mGesture.onEndedByItself = [this] {
        mDraggedPin = -1;
        mDrawingDrag = false;
        mLastDrawnColumn = -1;
    };
    mOpenGLRendered = true;
}

FunctionEditor::~FunctionEditor()
{
    mGesture.End();
    // The children go before the list that owns them.
    if (mContainer != nullptr)
        mContainer->removeAllChildren();
}

bool FunctionEditor::HasRole(int role) const
{
    return role >= 0 && role < static_cast<int>(mParamIds.size()) && mParamIds[static_cast<std::size_t>(role)] != kNoParam;
}

uint32_t FunctionEditor::RoleId(int role) const { return HasRole(role) ? mParamIds[static_cast<std::size_t>(role)] : kNoParam; }

void FunctionEditor::ReadGridChoices(int role, std::vector<unsigned>& choices)
{
    if (!HasRole(role))
        return;
    std::vector<unsigned> read;
    for (const std::string& item : GetParamItemList(RoleId(role)))
    {
        const juce::String text(item);
        if (!text.trim().containsOnly("0123456789") || text.trim().isEmpty())
            throw CException("[FunctionEditor] " + GetComponentName() + ": grid item \"" + item + "\" is no number",
                             kFunctionEditorSource, __LINE__);
        const int value = text.trim().getIntValue();
        if (value <= 0)
        {
            KLOG("gui", kLogError, "[FunctionEditor] ", GetComponentName(), ": grid item ", item, " ignored");
            continue;
        }
        read.push_back(static_cast<unsigned>(value));
    }
    choices = std::move(read);
}

std::vector<uint32_t> FunctionEditor::GestureParams() const { return {RoleId(kSustainPoint), RoleId(kLoopStartPoint)}; }

void FunctionEditor::MarkDirty()
{
    mFrames.Publish(MakeFrame());
    TriggerGLRepaint();
    repaint();
}

void FunctionEditor::WriteUnlessSuppressed()
{
    if (!mSuppressWrite)
        WriteFunctionToModel();
}

FunctionFrame FunctionEditor::MakeFrame() const
{
    FunctionFrame frame;
    frame.shape = mPoints.Shape();
    frame.curveColour = curveColour;
    frame.bipolar = mBipolar;
    frame.stereo = stereoFeedback;
    frame.feedback = mFeedbackSegment != 0;
    frame.feedbackX0 = GetFeedbackMarkerBounds(1).getCentreX();
    frame.feedbackX1 = stereoFeedback ? GetFeedbackMarkerBounds(0).getCentreX() : 0.0f;
    frame.zoom = GetZoomFactor();
    frame.pointSize = static_cast<float>(pointSize);
    frame.rubberBand = mRubberBand;
    return frame;
}

juce::Rectangle<float> FunctionEditor::GetFeedbackMarkerBounds(int voice) const
{
    const int segment = voice == 1 ? mFeedbackSegment : mFeedbackSegmentAdditional;
    const float phase = voice == 1 ? mFeedbackPhase : mFeedbackPhaseAdditional;
    return FunctionFeedbackMarker(mPoints.Shape(), segment, phase, GetZoomFactor() * static_cast<float>(pointSize));
}

// ----- Points, selection and colours -----

juce::Colour FunctionEditor::RoleColourOf(int index) const
{
    if (index == mSustainIndex)
        return mSustainColour;
    if (index == mLoopStartIndex)
        return mLoopStartColour;
    return pointColour;
}

void FunctionEditor::RecolourPoints()
{
    for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
        if (auto* point = mPoints.At(i).point.get())
        {
            DraggablePointAttributes look = point->GetLook();
            look.colour = RoleColourOf(i);
            look.filled = true;
            look.fillColour = unselectedFillColour;
            point->ApplyPointAttributes(look);
        }
}

void FunctionEditor::AttachEntry(int index)
{
    auto& entry = mPoints.At(index);
    DraggablePointAttributes look = mPointAttributes;
    look.colour = RoleColourOf(index);
    look.filled = true;
    look.fillColour = unselectedFillColour;
    entry.point->ApplyPointAttributes(look);
    entry.segment->SetColour(curveColour);
    mContainer->addAndMakeVisible(*entry.point);
    mContainer->addChildComponent(*entry.segment);
    entry.segment->setVisible(mPoints.Size() > 1 || index + 1 < static_cast<int>(mPoints.Size()));
}

void FunctionEditor::DetachEntry(int index)
{
    auto& entry = mPoints.At(index);
    if (entry.point != nullptr)
        mContainer->removeChildComponent(entry.point.get());
    if (entry.segment != nullptr)
        mContainer->removeChildComponent(entry.segment.get());
}

bool FunctionEditor::IsPointSelected(int index) const
{
    return std::find(mSelectedPoints.begin(), mSelectedPoints.end(), index) != mSelectedPoints.end();
}

void FunctionEditor::SelectPoint(int index, bool on)
{
    if (on && !IsPointSelected(index))
        mSelectedPoints.push_back(index);
    if (!on)
        mSelectedPoints.erase(std::remove(mSelectedPoints.begin(), mSelectedPoints.end(), index), mSelectedPoints.end());
    if (auto* point = mPoints.At(index).point.get())
        point->SetCircled(on);
}

void FunctionEditor::RemoveFromSelection(int index)
{
    // Selections hold indices: the ones after a removed point move down by one.
    auto shift = [index](std::vector<int>& list) {
        list.erase(std::remove(list.begin(), list.end(), index), list.end());
        for (int& i : list)
            if (i > index)
                --i;
    };
    shift(mSelectedPoints);
    shift(mSelectedSegments);
}

void FunctionEditor::ClearSelection()
{
    for (int i : mSelectedSegments)
        if (i >= 0 && i < static_cast<int>(mPoints.Size()))
            mPoints.At(i).segment->SetColour(curveColour);
    for (int i : mSelectedPoints)
        if (i >= 0 && i < static_cast<int>(mPoints.Size()))
            mPoints.At(i).point->SetCircled(false);
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    RecolourPoints();
}

bool FunctionEditor::SnapFromModel() const
{
    // An unbound snap role is snapping off.
    if (!HasRole(kSnapToGrid))
        return false;
    const auto& entries = GetEntries();
    const auto& entry = entries[static_cast<std::size_t>(kSnapToGrid)];
    return entry.controller != nullptr && entry.controller->GetValue() >= 0.5f;
}

bool FunctionEditor::AddPointAt(float screenX, float screenY)
{
    if (mPoints.Size() >= pointsLimit)
    {
        mPoints.mLastAdded = -1;
        return false;
    }
    const float m = mPoints.mMargin;
    const float w = mPoints.mWidth;
    const float h = mPoints.mHeight;
    float px = std::clamp(screenX, m, std::max(m, w - m));
    float py = std::clamp(screenY, m, std::max(m, h - m));
    if (!mUpdating && mPoints.mSnap)
    {
        px = mPoints.Snapped(px, mPoints.mGridColumns, mPoints.InnerWidth(), mPoints.mSnapDistanceX);
        py = mPoints.Snapped(py, mPoints.mGridRows, mPoints.InnerHeight(), mPoints.mSnapDistanceY);
    }
    const int index = mPoints.InsertPoint(mPoints.XOf(px), mPoints.YOf(py), 0.0f, false, this, this);
    AttachEntry(index);
    mPoints.mLastAdded = index;
    for (int& i : mSelectedPoints)
        if (i >= index)
            ++i;
    for (int& i : mSelectedSegments)
        if (i >= index)
            ++i;
    if (!mUpdating)
    {
        if (mSustainIndex >= index && mPoints.Size() > 1)
            SetSustainPoint(mSustainIndex + 1);
        if (mLoopStartIndex >= index && mPoints.Size() > 1)
            SetLoopStartPoint(mLoopStartIndex + 1);
        WriteUnlessSuppressed();
    }
    MarkDirty();
    return true;
}

void FunctionEditor::DeletePoint(int i)
{
    const int n = static_cast<int>(mPoints.Size());
    if (i < 0 || i >= n)
        return;
    DetachEntry(i);
    if (n == 1)
    {
        RemoveFromSelection(i);
        ResetFunction(true);
        return;
    }
    RemoveFromSelection(i);
    mPoints.ErasePoint(i);
    const int s = mSustainIndex;
    if (s != 0)
    {
        if (i <= s)
        {
            const bool keep = mMode == kLoopable && i == s && s == mLoopStartIndex + 1 && i < static_cast<int>(mPoints.Size());
            if (!keep)
            {
                SetSustainPoint(s - 1);
                if (mSustainIndex != 0 && mLoopStartIndex >= i)
                    SetLoopStartPoint(std::max(0, mLoopStartIndex - 1));
            }
        }
        else if (mLoopStartIndex >= i)
            SetLoopStartPoint(std::max(0, mLoopStartIndex - 1));
    }
    // Pins never point past the list.
    const int last = static_cast<int>(mPoints.Size()) - 1;
    if (mSustainIndex > last)
        SetSustainPoint(last);
    if (mLoopStartIndex > last)
        SetLoopStartPoint(last);
    // A drawing event recolours, writes and hands the frame over once, after all its columns.
    if (mSuppressWrite)
        return;
    RecolourPoints();
    WriteFunctionToModel();
    MarkDirty();
    PlacePins();
}

void FunctionEditor::DeleteSelectedPoints()
{
    while (!mSelectedPoints.empty())
    {
        const int first = mSelectedPoints.front();
        const std::size_t before = mSelectedPoints.size();
        DeletePoint(first);
        if (mSelectedPoints.size() == before) // a reset emptied nothing: never loop
            mSelectedPoints.erase(mSelectedPoints.begin());
    }
    ClearSelection();
}

void FunctionEditor::ResetFunction(bool create)
{
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mContainer->removeAllChildren();
    mPoints.Clear();
    if (create)
    {
        float y = resetValue;
        if (y == 0.0f && HasRole(kBipolar) && GetParamController(RoleId(kBipolar))->GetValue() > 0.5f)
            y = 0.5f;
        const float h = mPoints.mHeight;
        const float m = mPoints.mMargin;
        if (mPoints.InnerWidth() > 0.0f && mPoints.InnerHeight() > 0.0f)
            AddPointAt(mPoints.mWidth * 0.5f, (h - 2.0f * m) * (1.0f - y) + m);
        else
        {
            // Before the first layout the point is placed by its normalised position.
            const int index = mPoints.InsertPoint(0.5f, y, 0.0f, false, this, this);
            AttachEntry(index);
            mPoints.mLastAdded = index;
        }
    }
    if (!mUpdating)
    {
        SetSustainPoint(0);
        SetLoopStartPoint(0);
        RecolourPoints();
    }
    WriteFunctionToModel();
    mPoints.ShowOrHideLastHandles();
    MarkDirty();
}

void FunctionEditor::LoadPoints(const std::vector<FunctionPointValues>& triples)
{
    mContainer->removeAllChildren();
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mPoints.BuildPoints(triples, this, this);
    for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
        AttachEntry(i);
    mPoints.ShowOrHideLastHandles();
    MarkDirty();
}

bool FunctionEditor::SetFunctionMode(int mode)
{
    if (mode == kLoopable && (!HasRole(kSustainPoint) || !HasRole(kLoopStartPoint)))
    {
        KLOG("gui", kLogError, "[FunctionEditor] Must declare parameters ", Names::kRoles[kSustainPoint], " and ",
             Names::kRoles[kLoopStartPoint], " to use the loopable envelope mode (", GetComponentName(), ")");
        return false;
    }
    if (mode == kEnvelope && !HasRole(kSustainPoint))
    {
        KLOG("gui", kLogError, "[FunctionEditor] Must declare parameter ", Names::kRoles[kSustainPoint],
             " to use the envelope mode (", GetComponentName(), ")");
        return false;
    }
    mMode = std::clamp(mode, 0, 2);
    mSustainColour = mMode != kFree ? specificPointColour : pointColour;
    mLoopStartColour = mMode == kLoopable ? specificPointColour : pointColour;
    RecolourPoints();
    if (mMode == kLoopable)
    {
        mStartPin->Open();
        mEndPin->Open();
    }
    else
    {
        mStartPin->Close();
        mEndPin->Close();
    }
    PlacePins();
    repaint();
    return true;
}

void FunctionEditor::SetSustainPoint(int i)
{
    if (i < 0 || static_cast<unsigned>(i) >= pointsLimit || !HasRole(kSustainPoint))
        return;
    mSustainIndex = i;
    const float value = pointsLimit > 1 ? static_cast<float>(i) / static_cast<float>(pointsLimit - 1) : 0.0f;
    WithGesture([&] { SetParamValue(RoleId(kSustainPoint), false, value); });
    if (!mUpdating && mLoopStartIndex >= i && mLoopStartIndex != 0)
        mLoopStartIndex = std::max(0, i - 1);
    PlacePins();
    RecolourPoints();
    repaint();
}

void FunctionEditor::SetLoopStartPoint(int i)
{
    if (i < 0 || static_cast<unsigned>(i) >= pointsLimit || !HasRole(kLoopStartPoint))
        return;
    if (mMode == kLoopable && mSustainIndex < i)
    {
        mLoopStartIndex = mSustainIndex;
        SetSustainPoint(i);
    }
    else
        mLoopStartIndex = i;
    const float value =
        pointsLimit > 1 ? static_cast<float>(mLoopStartIndex) / static_cast<float>(pointsLimit - 1) : 0.0f;
    WithGesture([&] { SetParamValue(RoleId(kLoopStartPoint), false, value); });
    PlacePins();
    RecolourPoints();
    repaint();
}

void FunctionEditor::ReadPinIndexFromModel(int role)
{
    if (!HasRole(role))
        return;
    const int index = std::max(0, GetParamController(RoleId(role))->GetDiscreteIndex());
    (role == kSustainPoint ? mSustainIndex : mLoopStartIndex) = index;
    PlacePins();
    RecolourPoints();
    repaint();
}

void FunctionEditor::PlacePins()
{
    const int n = static_cast<int>(mPoints.Size());
    const int m = static_cast<int>(mPoints.mMargin);
    // A pin index beyond the points (a preset's, before its points arrive) is drawn on the last one.
    auto xOf = [&](int index) {
        return n == 0 ? m : static_cast<int>(std::lround(mPoints.At(std::clamp(index, 0, n - 1)).screenX));
    };
    mStartPin->setTopLeftPosition(xOf(mLoopStartIndex), m);
    mEndPin->setTopLeftPosition(xOf(mSustainIndex) - mEndPin->getWidth(), m);
    repaint();
}

void FunctionEditor::ShowPointMenu(int index)
{
    const juce::PopupMenu menu = BuildPointMenu(index);
    mMenuOpen = true;
    juce::Component::SafePointer<FunctionEditor> self(this);
    juce::Component::SafePointer<DraggablePoint> point(mPoints.At(index).point.get());
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withMousePosition(), [self, point](int chosen) {
        if (self == nullptr)
            return;
        self->mMenuOpen = false;
        if (point == nullptr)
            return;
        const int at = self->mPoints.IndexOf(point.getComponent());
        RunWidgetGuarded("FunctionEditor", self->GetComponentName(), "point menu",
                         [&] { self->PointMenuChosen(at, chosen); });
    });
}

juce::PopupMenu FunctionEditor::BuildPointMenu(int index) const
{
    juce::PopupMenu menu;
    if (IsPointSelected(index))
    {
        menu.addItem(2, juce::String(std::string(Names::kMenuDeleteSelected)));
        return menu;
    }
    menu.addItem(1, juce::String(std::string(Names::kMenuDeletePoint)));
    if (mMode == kLoopable)
    {
        if (index <= mSustainIndex)
            menu.addItem(3, juce::String(std::string(Names::kMenuSetLoopStart)));
        if (index >= mLoopStartIndex)
            menu.addItem(4, juce::String(std::string(Names::kMenuSetLoopEnd)));
    }
    else if (mMode == kEnvelope)
        menu.addItem(4, juce::String(std::string(Names::kMenuSetSustain)));
    return menu;
}

void FunctionEditor::PointMenuChosen(int index, int id)
{
    if (index < 0 || index >= static_cast<int>(mPoints.Size()))
        return;
    WithGesture([&] {
        switch (id)
        {
        case 1: DeletePoint(index); break;
        case 2: DeleteSelectedPoints(); break;
        case 3: SetLoopStartPoint(index); break;
        case 4: SetSustainPoint(index); break;
        default: break;
        }
    });
}

juce::PopupMenu FunctionEditor::BuildContextMenu() const
{
    juce::PopupMenu menu;
    if (!mSelectedPoints.empty())
    {
        menu.addItem(5, juce::String(std::string(Names::kMenuDeleteSelected)));
        return menu;
    }
    menu.addItem(1, juce::String(std::string(Names::kMenuReset)));
    menu.addItem(2, juce::String(std::string(Names::kMenuDuplicate)));
    menu.addItem(3, juce::String(std::string(Names::kMenuHorizontalFlip)));
    menu.addItem(4, juce::String(std::string(Names::kMenuVerticalFlip)));
    if (auto* browser = FirstChildOf<MiniFileBrowser>())
        browser->CreateSaveAsMenu(menu, std::string(Names::kMenuSaveAs), ".xml");
    if (auto* copy = FirstChildOf<CopyBlockComponent>())
    {
        juce::PopupMenu copyMenu;
        copy->AddCopyItemsToMenu(copyMenu, kFirstCopyItem, "");
        menu.addSubMenu(juce::String(std::string(Names::kMenuCopyTo)), copyMenu);
    }
    return menu;
}

void FunctionEditor::ShowContextMenu()
{
    const juce::PopupMenu menu = BuildContextMenu();
    mMenuOpen = true;
    juce::Component::SafePointer<FunctionEditor> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withMousePosition(), [self](int chosen) {
        if (self == nullptr)
            return;
        self->mMenuOpen = false;
        RunWidgetGuarded("FunctionEditor", self->GetComponentName(), "context menu",
                         [&] { self->ContextMenuChosen(chosen); });
    });
}

void FunctionEditor::ContextMenuChosen(int id)
{
    WithGesture([&] {
        switch (id)
        {
        case 1:
            ResetFunction(true);
            if (mResetSignal != nullptr)
                (*mResetSignal)();
            break;
        case 2: DoubleCurve(); break;
        case 3: MirrorHorizontal(); break;
        case 4: MirrorVertical(); break;
        case 5: DeleteSelectedPoints(); break;
        default:
            if (auto* copy = FirstChildOf<CopyBlockComponent>(); copy != nullptr && id >= kFirstCopyItem)
                copy->PerformCopy(id, kFirstCopyItem);
            break;
        }
    });
}

// ----- Mouse and keys -----

void FunctionEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors())
        return;
    SmartComponent::mouseDown(e);
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "mouse down", [&] {
        if (mMenuOpen || (IsCommand(e.mods) && !PointerModifiers::IsPopupClick(e.mods)))
            return;
        if (PointerModifiers::IsPopupClick(e.mods))
        {
            ShowContextMenu();
            return;
        }
        mGesture.Begin(GestureParams());
        if (!mSelectedPoints.empty() || !mSelectedSegments.empty())
        {
            ClearSelection();
            mPoints.mLastAdded = -1;
            mDeselectClick = true;
            return;
        }
        if (mDrawMode != 0)
        {
            DrawWithMouse(e);
            return;
        }
        if (!AddPointAt(e.position.x, e.position.y))
            return;
        const int index = mPoints.mLastAdded;
        auto* point = mPoints.At(index).point.get();
        point->SetFilled(true);
        point->SetFillColour(RoleColourOf(index));
        point->SetCircled(true);
        point->SetDragOrigin(point->GetCentre());
        mPoints.mSnap = SnapFromModel();
        mPoints.MovePoint(index, static_cast<int>(std::lround(e.position.x)), static_cast<int>(std::lround(e.position.y)),
                          false);
        point->SetDragOrigin(point->GetCentre());
        WriteUnlessSuppressed();
        MarkDirty();
    });
}

void FunctionEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!IsEnabledWithAncestors() || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    SmartComponent::mouseDrag(e);
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "mouse drag", [&] {
        if (mMenuOpen)
            return;
        if (!IsCommand(e.mods))
        {
            if (mDrawMode != 0)
                DrawWithMouse(e);
            else if (mPoints.mLastAdded >= 0 && mPoints.mLastAdded < static_cast<int>(mPoints.Size()))
            {
                auto* point = mPoints.At(mPoints.mLastAdded).point.get();
                const auto offset = e.getOffsetFromDragStart();
                OnPointDragged(point, mPoints.mLastAdded, point->GetDragOrigin() + offset, e);
            }
            return;
        }
        const auto a = e.getMouseDownPosition();
        const auto b = e.getPosition();
        mRubberBand = juce::Rectangle<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
        mSelectedPoints.clear();
        mSelectedSegments.clear();
        for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
        {
            auto& entry = mPoints.At(i);
            const bool pointIn = mRubberBand.contains(entry.point->getBounds().getCentre());
            entry.point->SetCircled(pointIn);
            if (pointIn)
                mSelectedPoints.push_back(i);
            const bool segmentIn = entry.segment->isVisible() && mRubberBand.contains(entry.segment->getBounds().getCentre());
            entry.segment->SetColour(segmentIn ? LightenedTowardsWhite(curveColour) : curveColour);
            if (segmentIn)
                mSelectedSegments.push_back(i);
        }
        MarkDirty();
    });
}

void FunctionEditor::mouseUp(const juce::MouseEvent& e)
{
    mDeselectClick = false;
    if (!IsEnabledWithAncestors())
    {
        mGesture.End();
        return;
    }
    SmartComponent::mouseUp(e);
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "mouse up", [&] {
        const int last = mPoints.mLastAdded;
        if (last >= 0 && last < static_cast<int>(mPoints.Size()))
        {
            auto* point = mPoints.At(last).point.get();
            if (!point->isMouseOver())
                point->SetFilled(false);
            point->SetFillColour(unselectedFillColour);
            point->SetCircled(IsPointSelected(last));
        }
        mRubberBand = {};
        mDrawingDrag = false;
        mLastDrawnColumn = -1;
        MarkDirty();
    });
    mGesture.End();
}

bool FunctionEditor::keyPressed(const juce::KeyPress& key)
{
    const bool deleting = key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;
    if (!deleting || mSelectedPoints.empty())
        return false;
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "delete key", [&] { WithGesture([&] { DeleteSelectedPoints(); }); });
    return true;
}

void FunctionEditor::OnPointDragged(DraggablePoint* point, int, juce::Point<int> centre, const juce::MouseEvent& e)
{
    if (mMenuOpen || e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        return;
    const int index = IndexOfPoint(point);
    if (index < 0)
        return;
    mPoints.mSnap = SnapFromModel() != e.mods.isShiftDown();
    mPoints.MovePoint(index, centre.x, centre.y, false);
    if (!mGroupMove)
    {
        mGroupMove = true;
        const auto offset = centre - point->GetDragOrigin();
        for (int other : std::vector<int>(mSelectedPoints))
            if (other != index && other >= 0 && other < static_cast<int>(mPoints.Size()))
            {
                auto* p = mPoints.At(other).point.get();
                const auto to = p->GetDragOrigin() + offset;
                mPoints.MovePoint(other, to.x, to.y, false);
            }
        mGroupMove = false;
    }
    PlacePins();
    WriteUnlessSuppressed();
    MarkDirty();
}

void FunctionEditor::OnPointMouseDown(DraggablePoint* point, int, juce::Point<int>, const juce::MouseEvent& e)
{
    if (mMenuOpen)
        return;
    const int index = IndexOfPoint(point);
    if (index < 0)
        return;
    if (PointerModifiers::IsPopupClick(e.mods))
    {
        ShowPointMenu(index);
        return;
    }
    mGesture.Begin(GestureParams());
    point->SetFilled(true);
    point->SetFillColour(RoleColourOf(index));
    if (IsCommand(e.mods))
    {
        const bool selected = IsPointSelected(index);
        SelectPoint(index, !selected);
        if (selected)
            point->SetFillColour(unselectedFillColour);
    }
    else if (!IsPointSelected(index))
        ClearSelection();
    for (int i : mSelectedPoints)
        if (i >= 0 && i < static_cast<int>(mPoints.Size()))
        {
            auto* p = mPoints.At(i).point.get();
            p->SetDragOrigin(p->GetCentre());
            p->SetFilled(true);
            p->SetFillColour(RoleColourOf(i));
        }
}

void FunctionEditor::OnPointMouseUp(DraggablePoint* point, int, juce::Point<int>, const juce::MouseEvent&)
{
    for (int i : mSelectedPoints)
        if (i >= 0 && i < static_cast<int>(mPoints.Size()))
        {
            mPoints.At(i).point->SetFilled(true);
            mPoints.At(i).point->SetFillColour(unselectedFillColour);
        }
    point->SetFilled(true);
    point->SetFillColour(unselectedFillColour);
    mPoints.mSnap = SnapFromModel();
    mGesture.End();
}

void FunctionEditor::OnPointMouseEnter(DraggablePoint* point, int, const juce::MouseEvent&) { point->SetCircled(true); }

void FunctionEditor::OnPointMouseExit(DraggablePoint* point, int, const juce::MouseEvent&)
{
    const int index = IndexOfPoint(point);
    if (index >= 0 && !IsPointSelected(index))
        point->SetCircled(false);
}

void FunctionEditor::OnPointDoubleClicked(DraggablePoint* point, int, const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        return;
    // The point goes after its own handler has returned.
    juce::Component::SafePointer<FunctionEditor> self(this);
    juce::Component::SafePointer<DraggablePoint> target(point);
    juce::MessageManager::callAsync([self, target] {
        if (self == nullptr || target == nullptr)
            return;
        RunWidgetGuarded("FunctionEditor", self->GetComponentName(), "double click", [&] {
            const int index = self->mPoints.IndexOf(target.getComponent());
            if (index < 0)
                return;
            const bool selected = self->IsPointSelected(index);
            self->WithGesture([&] { self->DeletePoint(index); });
            if (!selected)
                self->ClearSelection();
        });
    });
}

int FunctionEditor::GetPointY(int pointIndex)
{
    const int n = static_cast<int>(mPoints.Size());
    if (n == 0)
        return 0;
    return mPoints.At(((pointIndex % n) + n) % n).point->GetCentre().y;
}

void FunctionEditor::OnBendChanged(int index, float bend)
{
    if (index < 0 || index >= static_cast<int>(mPoints.Size()))
        return;
    const float limit = maxTension;
    const float kept = std::isfinite(bend) ? std::clamp(bend, -limit, limit) : 0.0f;
    mPoints.At(index).curve = (FunctionPoint::kCurveScale + kept) / (2.0f * FunctionPoint::kCurveScale);
    mPoints.At(index).segment->SetBend(kept);
}

void FunctionEditor::OnSegmentChanged(int index)
{
    mPoints.LayoutSegment(index);
    if (!mSuppressWrite)
    {
        WriteFunctionToModel();
        MarkDirty();
    }
}

void FunctionEditor::OnSegmentDragged(BendableSegment* segment, int, juce::Point<int>, const juce::MouseEvent& e)
{
    const int index = mPoints.IndexOf(segment);
    if (index < 0)
        return;
    const int n = static_cast<int>(mPoints.Size());
    auto bendOne = [&](int i) {
        auto* s = mPoints.At(i).segment.get();
        s->UpdateBend(e.mods.isCtrlDown() || e.mods.isRightButtonDown(),
                      static_cast<float>(std::lround(e.getDistanceFromDragStartY())));
        OnBendChanged(i, s->GetBend());
        mPoints.LayoutSegment(i);
    };
    if (!mGroupMove)
    {
        mGroupMove = true;
        for (int other : mSelectedSegments)
            if (other != index && other >= 0 && other < n)
                bendOne(other);
        mGroupMove = false;
    }
    bendOne(index);
    OnSegmentChanged(index);
}

void FunctionEditor::OnSegmentMouseDown(BendableSegment* segment, int, juce::Point<int>, const juce::MouseEvent& e)
{
    const int index = mPoints.IndexOf(segment);
    if (index < 0)
        return;
    mGesture.Begin(GestureParams());
    const bool selected = std::find(mSelectedSegments.begin(), mSelectedSegments.end(), index) != mSelectedSegments.end();
    if (e.mods.isCtrlDown() || IsCommand(e.mods))
    {
        if (selected)
        {
            mSelectedSegments.erase(std::remove(mSelectedSegments.begin(), mSelectedSegments.end(), index),
                                    mSelectedSegments.end());
            segment->SetColour(curveColour);
        }
        else
        {
            mSelectedSegments.push_back(index);
            segment->SetColour(LightenedTowardsWhite(curveColour));
        }
    }
    else if (!selected)
        ClearSelection();
}

void FunctionEditor::OnSegmentMouseUp(BendableSegment*, int, juce::Point<int>, const juce::MouseEvent&) { mGesture.End(); }

void FunctionEditor::OnPinPressed(int kind)
{
    if (mDraggedPin == -1)
        mDraggedPin = kind;
    mGesture.Begin(GestureParams());
}

void FunctionEditor::OnPinReleased(int kind)
{
    if (mDraggedPin == kind)
        mDraggedPin = -1;
    mGesture.End();
}

void FunctionEditor::OnPinDragged(int kind, int x, int)
{
    if (kind != mDraggedPin)
        return;
    const int n = static_cast<int>(mPoints.Size());
    if (n == 0)
        return;
    int nearest = n - 1;
    for (int i = 0; i < n; ++i)
        if (mPoints.At(i).screenX >= static_cast<float>(x))
        {
            nearest = i;
            if (i > 0 && static_cast<float>(x) - mPoints.At(i - 1).screenX < mPoints.At(i).screenX - static_cast<float>(x))
                nearest = i - 1;
            break;
        }
    if (kind == LooperPin::kEnd)
    {
        const int wanted = std::min(n - 2 + (loopOnLastPoint ? 1 : 0),
                                    std::max(mLoopStartIndex + (supportEmptyLoop ? 0 : 1), nearest));
        if (wanted != mSustainIndex && wanted >= 0)
            SetSustainPoint(wanted);
    }
    else
    {
        // The start pin stays at a valid point even when the sustain point is the first one.
        const int wanted = std::max(0, std::min(mSustainIndex - 1 + (supportEmptyLoop ? 1 : 0), nearest));
        if (wanted != mLoopStartIndex)
            SetLoopStartPoint(wanted);
    }
}

// ----- Model -----

void FunctionEditor::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNoParam)
        return;
    const bool was = mUpdating;
    mUpdating = true;
    RunWidgetGuarded("FunctionEditor", GetComponentName(), "model update", [&] {
        auto valueOf = [&](int role) { return GetParamController(RoleId(role))->GetValue(); };
        auto is = [&](int role) { return HasRole(role) && RoleId(role) == paramId; };
        if (is(kHorizontalGrid) || is(kVerticalGrid))
        {
            const int role = is(kHorizontalGrid) ? kHorizontalGrid : kVerticalGrid;
            const auto& choices = role == kHorizontalGrid ? mColumnChoices : mRowChoices;
            if (!choices.empty())
            {
                const float v = valueOf(role);
                const float product = std::isfinite(v) ? v * static_cast<float>(choices.size()) : 0.0f;
                const int chosen = product < 1.0f ? 0
                                                  : std::min(static_cast<int>(choices.size()) - 1, static_cast<int>(product));
                (role == kHorizontalGrid ? mPoints.mGridColumns : mPoints.mGridRows) = choices[static_cast<std::size_t>(chosen)];
            }
            repaint();
        }
        else if (is(kSnapToGrid))
            mPoints.mSnap = valueOf(kSnapToGrid) >= 0.5f;
        else if (is(kTensionMode))
        {
            mPoints.mTensionMode = valueOf(kTensionMode) > 0.5f;
            mPoints.LayoutAllSegments();
            MarkDirty();
        }
        else if (is(kFeedbackPhase) || is(kFeedbackSegment))
        {
            if (HasRole(kFeedbackPhase))
                mFeedbackPhase = valueOf(kFeedbackPhase);
            if (HasRole(kFeedbackSegment))
                mFeedbackSegment = GetParamController(RoleId(kFeedbackSegment))->GetDiscreteIndex();
            MarkDirty();
        }
        else if (stereoFeedback && (is(kFeedbackPhaseAdditional) || is(kFeedbackSegmentAdditional)))
        {
            mFeedbackPhaseAdditional = valueOf(kFeedbackPhaseAdditional);
            mFeedbackSegmentAdditional = GetParamController(RoleId(kFeedbackSegmentAdditional))->GetDiscreteIndex();
            MarkDirty();
        }
        else if (is(kBipolar))
        {
            mBipolar = valueOf(kBipolar) >= 0.5f;
            MarkDirty();
        }
        else if (is(kSustainPoint) || is(kLoopStartPoint))
            ReadPinIndexFromModel(is(kSustainPoint) ? kSustainPoint : kLoopStartPoint);
        else if (is(kDrawMode))
        {
            mDrawMode = GetParamController(RoleId(kDrawMode))->GetDiscreteIndex();
            setMouseCursor(mDrawMode != 0 ? mDrawCursor : juce::MouseCursor(juce::MouseCursor::NormalCursor));
        }
    });
    mUpdating = was;
}

// ----- Whole-function operations -----

void FunctionEditor::Shift(int direction)
{
    const int n = static_cast<int>(mPoints.Size());
    if (n == 0)
        return;
    const unsigned c = mPoints.mGridColumns;
    const float d = c > 3 ? static_cast<float>(c) : (c == 3 ? 6.0f : 4.0f);
    const float step = (direction == -1 ? -1.0f : 1.0f) / d;
    int wraps = 0;
    struct Moved
    {
        float x;
        bool wasAtEnd;
    };
    std::vector<Moved> moved;
    for (int i = 0; i < n; ++i)
    {
        auto& entry = mPoints.At(i);
        float x = entry.x + step;
        const bool wasAtEnd = x >= 1.0f;
        if (x > 1.0f)
        {
            x -= 1.0f;
            ++wraps;
        }
        else if (x < 0.0f)
        {
            x += 1.0f;
            --wraps;
        }
        moved.push_back({x, wasAtEnd});
        mPoints.PlaceNormalised(i, x, entry.y);
    }
    auto& entries = mPoints.Entries();
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& ma = moved[static_cast<std::size_t>(a)];
        const auto& mb = moved[static_cast<std::size_t>(b)];
        if (ma.x != mb.x)
            return ma.x < mb.x;
        return ma.wasAtEnd && !mb.wasAtEnd;
    });
    std::vector<FunctionPoint> sorted;
    sorted.reserve(entries.size());
    for (int i : order)
        sorted.push_back(std::move(entries[static_cast<std::size_t>(i)]));
    entries = std::move(sorted);
    mPoints.mLastAdded = -1;
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mPoints.Renumber();
    mPoints.LayoutAllSegments();
    const bool was = mUpdating;
    mUpdating = true;
    const int net = ((wraps % n) + n) % n;
    if (net != 0)
    {
        SetSustainPoint((mSustainIndex + net) % n);
        SetLoopStartPoint((mLoopStartIndex + net) % n);
    }
    mUpdating = was;
    RecolourPoints();
    WriteFunctionToModel();
    MarkDirty();
    PlacePins();
}

void FunctionEditor::DoubleCurve()
{
    const std::size_t n = mPoints.Size();
    if (n == 0 || n > pointsLimit / 2)
        return;
    const auto before = mPoints.Triples();
    for (int i = 0; i < static_cast<int>(n); ++i)
        mPoints.PlaceNormalised(i, mPoints.At(i).x / 2.0f, mPoints.At(i).y);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float lastX = mPoints.At(static_cast<int>(mPoints.Size()) - 1).x;
        const float bend = (2.0f * before[i].curve - 1.0f) * FunctionPoint::kCurveScale;
        const int index = mPoints.InsertPoint(std::max(before[i].x / 2.0f + 0.5f, lastX), before[i].y, bend, false, this, this);
        AttachEntry(index);
    }
    mPoints.LayoutAllSegments();
    mPoints.ShowOrHideLastHandles();
    RecolourPoints();
    WriteFunctionToModel();
    MarkDirty();
}

void FunctionEditor::MirrorHorizontal()
{
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mPoints.MirrorHorizontally();
    WriteFunctionToModel();
    MarkDirty();
}

void FunctionEditor::MirrorVertical()
{
    for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
        mPoints.PlaceNormalised(i, mPoints.At(i).x, 1.0f - mPoints.At(i).y);
    mPoints.LayoutAllSegments();
    WriteFunctionToModel();
    MarkDirty();
    PlacePins();
}

float FunctionEditor::ValueAt(float x) const
{
    const int n = static_cast<int>(mPoints.Size());
    if (n == 0)
        return 0.0f;
    int after = 0;
    while (after < n && mPoints.At(after).x < x)
        ++after;
    const float x0 = after == 0 ? mPoints.At(n - 1).x - 1.0f : mPoints.At(after - 1).x;
    const float y0 = after == 0 ? mPoints.At(n - 1).y : mPoints.At(after - 1).y;
    const float x1 = after == n ? mPoints.At(0).x + 1.0f : mPoints.At(after).x;
    const float y1 = after == n ? mPoints.At(0).y : mPoints.At(after).y;
    return x1 > x0 ? y0 + (y1 - y0) * (x - x0) / (x1 - x0) : y1;
}

void FunctionEditor::FollowColumn(int column, float level)
{
    const float c = static_cast<float>(mPoints.mGridColumns);
    const float u = static_cast<float>(column) / c;
    const float v = static_cast<float>(column + 1) / c;
    const int n = static_cast<int>(mPoints.Size());
    auto place = [&](int i) {
        mPoints.PlaceNormalised(i, mPoints.At(i).x, level);
        mPoints.LayoutSegment(i == 0 ? n - 1 : i - 1);
        mPoints.LayoutSegment(i);
    };
    if (mDrawMode == 1 || mDrawMode == 3)
    {
        int left = -1;
        for (int i = 0; i < n; ++i)
            if (mPoints.At(i).x <= u + kSameEdge)
                left = i;
        if (left >= 0 && left + 1 < n)
            place(left);
    }
    if (mDrawMode == 1 || mDrawMode == 2)
        for (int i = 0; i < n; ++i)
            if (mPoints.At(i).x >= v - kSameEdge)
            {
                place(i);
                break;
            }
}

bool FunctionEditor::DrawColumn(int column, float a, float b)
{
    // Each column checks its own room: four points at most.
    if (mPoints.Size() + 4 > pointsLimit)
        return false;
    const float c = static_cast<float>(mPoints.mGridColumns);
    const float u = static_cast<float>(column) / c;
    const float v = static_cast<float>(column + 1) / c;
    auto insert = [&](float x, float y, bool beforeEqual) {
        if (mPoints.Size() >= pointsLimit)
            return;
        for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
            if (std::fabs(mPoints.At(i).x - x) <= kSameEdge && std::fabs(mPoints.At(i).y - y) <= kSameEdge)
                return;
        const int index = mPoints.InsertPoint(x, y, 0.0f, beforeEqual, this, this);
        AttachEntry(index);
    };
    if (mPoints.Size() < 2)
    {
        const float old = mPoints.Empty() ? 0.0f : mPoints.At(0).y;
        mContainer->removeAllChildren();
        mPoints.Clear();
        mSelectedPoints.clear();
        mSelectedSegments.clear();
        insert(u, old, false);
        insert(u, a, false);
        insert(v, b, false);
        insert(v, old, false);
    }
    else
    {
        const float nAt = ValueAt(u);
        const float mAt = ValueAt(v);
        // Where two points already stand at an edge, the one on the column's side takes the new level.
        auto atEdge = [&](float x) {
            std::vector<int> found;
            for (int i = 0; i < static_cast<int>(mPoints.Size()); ++i)
                if (std::fabs(mPoints.At(i).x - x) <= kSameEdge)
                    found.push_back(i);
            return found;
        };
        // Each edge reads old value then shape on the left, shape then old value on the right: the
        // old values go in first, the shape's points after (left) or before (right) them.
        const bool leftTaken = atEdge(u).size() >= 2;
        const bool rightTaken = atEdge(v).size() >= 2;
        if (leftTaken)
            mPoints.PlaceNormalised(atEdge(u).back(), u, a);
        else
            insert(u, nAt, false);
        if (rightTaken)
            mPoints.PlaceNormalised(atEdge(v).front(), v, b);
        else
            insert(v, mAt, true);
        if (!leftTaken)
            insert(u, a, false);
        if (!rightTaken)
            insert(v, b, true);
        for (int i = static_cast<int>(mPoints.Size()) - 1; i >= 0; --i)
            if (mPoints.At(i).x > u + kSameEdge && mPoints.At(i).x < v - kSameEdge)
                DeletePoint(i);
    }
    mPoints.LayoutAllSegments();
    return true;
}

void FunctionEditor::DrawWithMouse(const juce::MouseEvent& e)
{
    if (mDeselectClick || mDrawMode == 0)
        return;
    const unsigned c = std::max(1u, mPoints.mGridColumns);
    const float inner = mPoints.InnerWidth();
    const float m = mPoints.mMargin;
    const float t = inner > 0.0f ? std::clamp((e.position.x - m) / inner, 0.0f, 1.0f) : 0.0f;
    const int k = std::min(static_cast<int>(c) - 1, static_cast<int>(t * static_cast<float>(c)));
    const float level = mPoints.YOf(e.position.y);
    const float a = mDrawMode == 2 ? 0.0f : level;
    const float b = mDrawMode == 3 ? 0.0f : level;
    if ((mDrawingDrag && k == mLastDrawnColumn) || mPoints.Size() + 4 > pointsLimit)
    {
        FollowColumn(k, level);
        WriteFunctionToModel();
        MarkDirty();
        return;
    }
    mSuppressWrite = true;
    const int from = !mDrawingDrag || mLastDrawnColumn < 0 ? k : (mLastDrawnColumn < k ? mLastDrawnColumn + 1 : mLastDrawnColumn - 1);
    const int step = k >= from ? 1 : -1;
    for (int col = from;; col += step)
    {
        if (!DrawColumn(col, a, b))
            break;
        if (col == k)
            break;
    }
    RecolourPoints();
    mLastDrawnColumn = k;
    mDrawingDrag = true;
    mSuppressWrite = false;
    WriteFunctionToModel();
    MarkDirty();
}

// ----- Slots and signals -----

bool FunctionEditor::RegisterSlotImpl(const std::string& name)
{
    const auto plain = [&](auto body) {
        RegisterSlot<void()>(name, e_void_void, [this, body] {
            RunWidgetGuarded("FunctionEditor", GetComponentName(), "slot", [&] { WithGesture([&] { body(); }); });
        });
        return true;
    };
    const auto colourSlot = [&](auto apply) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this, apply](const std::string& text) {
            apply(ParseColourText(text));
            repaint();
        });
        return true;
    };
    if (name == "Clear")
        return plain([this] { ResetFunction(true); });
    if (name == "DoubleCurve")
        return plain([this] { DoubleCurve(); });
    if (name == "MirrorHorizontal")
        return plain([this] { MirrorHorizontal(); });
    if (name == "MirrorVertical")
        return plain([this] { MirrorVertical(); });
    if (name == "Shift")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int direction) {
            RunWidgetGuarded("FunctionEditor", GetComponentName(), "Shift", [&] { WithGesture([&] { Shift(direction); }); });
        });
        return true;
    }
    if (name == "SetFunctionMode")
    {
        RegisterSlot<void(int)>(name, e_void_int, [this](int mode) {
            RunWidgetGuarded("FunctionEditor", GetComponentName(), "SetFunctionMode", [&] { SetFunctionMode(mode); });
        });
        return true;
    }
    if (name == "SetCurveColor")
        return colourSlot([this](juce::Colour c) {
            curveColour = c;
            for (auto& entry : mPoints.Entries())
                entry.segment->SetColour(c);
            MarkDirty();
        });
    if (name == "SetPointColor" || name == "SetSpecificPointColor")
    {
        const bool specific = name == "SetSpecificPointColor";
        return colourSlot([this, specific](juce::Colour c) {
            (specific ? specificPointColour : pointColour) = c;
            SetFunctionMode(mMode);
        });
    }
    if (name == "SetLoopColor")
        return colourSlot([this](juce::Colour c) { loopColour = c; });
    if (name == "SetPinColor")
        return colourSlot([this](juce::Colour c) { pinColour = c; });
    if (name == "SetCurrentPresetRelativeToPresetRootFolder")
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [this](const std::string& relative) {
            RunWidgetGuarded("FunctionEditor", GetComponentName(), "preset path", [&] {
                if (!HasRole(kCurrentPresetPath) || mPresetRootFolder.empty() || !juce::File::isAbsolutePath(mPresetRootFolder))
                    return;
                const juce::File root(mPresetRootFolder);
                const juce::File chosen = root.getChildFile(juce::String(relative));
                if (!chosen.isAChildOf(root))
                {
                    KLOG("gui", kLogError, "[FunctionEditor] ", GetComponentName(), ": preset path outside its folder refused: ",
                         relative);
                    return;
                }
                const std::string path = chosen.getFullPathName().toStdString();
                const std::size_t room = GetParamController(RoleId(kCurrentPresetPath))->GetDataSize();
                if (room > 0 && path.size() + 1 > room)
                {
                    KLOG("gui", kLogError, "[FunctionEditor] ", GetComponentName(), ": preset path of ", path.size(),
                         " bytes does not fit the parameter's ", room, ", refused");
                    return;
                }
                SetParamDataFromString(RoleId(kCurrentPresetPath), path, false);
            });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

bool FunctionEditor::RegisterSignalImpl(const std::string& name)
{
    if (name == Names::kResetSignal)
    {
        if (mResetSignal == nullptr)
            mResetSignal = std::make_unique<SignalOf<e_void_void>>();
        RegisterSignal(name, e_void_void, mResetSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

// ----- Layout and painting -----

void FunctionEditor::UpdateAfterChildrenLoading()
{
    const float z = GetZoomFactor();
    const float m = static_cast<float>(pointSize) * z * 0.5f;
    mPoints.SetScreenProperties(static_cast<float>(getWidth()), static_cast<float>(getHeight()), m);
    mDrawCursor = EnvelopeDrawing::GlyphCursor(0xE9FE, juce::Colours::black, mDrawCursorImage, GetComponentName());
    const int side = std::max(1, static_cast<int>(pinSize * (static_cast<float>(getHeight()) - 2.0f * m)));
    for (auto* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(side, side);
        addAndMakeVisible(*pin);
        pin->toFront(false);
    }
    SetFunctionMode(mMode);
}

void FunctionEditor::UpdateLayout()
{
    const float z = GetZoomFactor();
    const float m = static_cast<float>(pointSize) * z * 0.5f;
    mPoints.SetScreenProperties(static_cast<float>(getWidth()), static_cast<float>(getHeight()), m);
    mPoints.mScale = z;
    mPoints.Relayout();
    SmartComponent::UpdateLayout();
    // The points draw through the editor's OpenGL context, over the curve.
    mContainer->SetContext(GetContext());
    mContainer->setBounds(getLocalBounds());
    const int side = std::max(1, static_cast<int>(pinSize * (static_cast<float>(getHeight()) - 2.0f * m)));
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
    PlacePins();
    if (!mPoints.Empty())
        MarkDirty();
    repaint();
}

void FunctionEditor::SetShown(bool shown)
{
    SmartComponent::SetShown(shown);
    if (shown)
        mContainer->repaint();
}

void FunctionEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float m = mPoints.mMargin;
    const float w = static_cast<float>(getWidth()) - 2.0f * m;
    const float h = static_cast<float>(getHeight()) - 2.0f * m;
    const unsigned c = std::max(1u, mPoints.mGridColumns);
    const unsigned r = std::max(1u, mPoints.mGridRows);
    for (unsigned i = 0; i <= c; ++i)
    {
        g.setColour(ScaledAlpha(gridColour, AlphaFactorOfColumn(c, i)));
        g.drawRect(juce::Rectangle<float>(m + static_cast<float>(i) * w / static_cast<float>(c), m, 2.0f, h), 1.0f);
    }
    g.setColour(gridColour);
    g.drawRect(juce::Rectangle<float>(m, m, w, 2.0f), 1.0f);
    g.drawRect(juce::Rectangle<float>(m, m + h, w, 2.0f), 1.0f);
    if (mBipolar)
        g.drawRect(juce::Rectangle<float>(m, m + h / 2.0f, w, 2.0f), 1.0f);
    g.setColour(ScaledAlpha(gridColour, 0.35f));
    for (unsigned j = 1; j < r; ++j)
        g.drawRect(juce::Rectangle<float>(m, m + static_cast<float>(j) * h / static_cast<float>(r), w, 2.0f), 1.0f);
    if (!HasAttachedOpenGLContext())
        PaintCurve(g);
}

void FunctionEditor::PaintDebugOutline(juce::Graphics& g)
{
    const float m = mPoints.mMargin;
    if (mMode == kEnvelope)
    {
        const float x = static_cast<float>(mEndPin->getX()) + m - std::max(1.0f, pinLineSize * 0.5f);
        g.setColour(pinColour);
        g.drawLine(x, m, x, static_cast<float>(getHeight()) - m, pinLineSize);
    }
    else if (mMode == kLoopable)
        DrawLoopPins(*this, *mStartPin, *mEndPin, g, static_cast<int>(static_cast<float>(getHeight()) - 2.0f * m),
                     static_cast<int>((2.0f * m - static_cast<float>(mStartPin->getHeight())) / 2.0f));
}

juce::Colour FunctionTraceColour(const FunctionFrame& frame, float time, juce::Point<float> p,
                                 const SegmentChunkView& chunk)
{
    // The curve shader's colour of a point, for the software paint (resources/shaders/common/
    // FunctionTracer/fragment.glsl holds the same computation for the OpenGL one); the uniforms
    // as the OpenGL drawing sets them.
    const float totalWidth = frame.shape.width;
    const float height = frame.shape.height;
    const float thickness = std::max(1.0f, 2.4f * frame.zoom);
    const float glowSize = 6.0f * frame.zoom;
    const float feedbackWidth = totalWidth * 0.1f;
    const float marginBottom = frame.pointSize * 0.43f * frame.zoom;
    const auto trailOf = [&](float x, float head) {
        if (feedbackWidth <= 0.0f)
            return 0.0f;
        float behind = head - x;
        if (behind < 0.0f)
            behind += totalWidth; // looped
        if (behind < 0.0f || behind > feedbackWidth)
            return 0.0f;
        return 1.0f - behind / feedbackWidth;
    };
    const SegmentProximity m = MeasureSegments(p, chunk);
    const float nearest = m.nearest;
    const float curveY = m.curveY;
    const bool under = m.under;
    float trail = 0.0f;
    if (frame.feedback)
    {
        trail = trailOf(p.x, frame.feedbackX0);
        if (frame.stereo)
            trail = std::max(trail, trailOf(p.x, frame.feedbackX1));
        trail *= 0.9f + 0.1f * std::sin(time * 12.566371f);
    }
    const float halfLine = std::max(thickness, 1.0f) * 0.5f;
    const float line = 1.0f - SmoothStep(halfLine - 0.5f, halfLine + 0.5f, nearest);
    float glow = 0.0f;
    if (glowSize > 0.0f)
    {
        const float spread = glowSize * 0.5f;
        glow = 0.45f * std::exp(-0.5f * nearest * nearest / (spread * spread));
        if (frame.feedback)
            glow = std::min(glow * (1.0f + trail), 1.0f);
    }
    float fill = 0.0f;
    if (under)
    {
        const float base = frame.bipolar ? height * 0.5f : marginBottom;
        const float low = std::min(base, curveY);
        const float high = std::max(base, curveY);
        if (p.y >= low && p.y <= high)
        {
            fill = 0.2f;
            if (high > low)
                fill *= 0.35f + 0.65f * std::abs(p.y - base) / (high - low);
            if (frame.feedback)
                fill = std::min(fill + 0.35f * trail, 1.0f);
        }
    }
    juce::Colour rgb = frame.curveColour.withAlpha(1.0f);
    if (frame.feedback)
        rgb = rgb.interpolatedWith(juce::Colours::white, 0.5f * trail * line);
    const float alpha = std::clamp(std::max(line, std::max(glow, fill)), 0.0f, 1.0f) * frame.curveColour.getFloatAlpha();
    return rgb.withAlpha(alpha);
}

void FunctionEditor::PaintCurve(juce::Graphics& g)
{
    uint64_t serial = 0;
    const FunctionFrame frame = mFrames.Take(&serial);
    if (serial != mPaintedSerial)
    {
        mPaintSamplePairs = BuildFunctionCurveSamples(frame.shape, mPaintSamples);
        mPaintedSerial = serial;
    }
    if (mPaintSamplePairs == 0 || frame.shape.width <= 0.0f || frame.shape.height <= 0.0f)
        return;
    std::vector<juce::Point<float>> points;
    points.reserve(static_cast<std::size_t>(mPaintSamplePairs));
    for (int i = 0; i < mPaintSamplePairs; ++i)
        points.emplace_back(mPaintSamples[static_cast<std::size_t>(2 * i)],
                            mPaintSamples[static_cast<std::size_t>(2 * i + 1)]);
    const float time = static_cast<float>(juce::Time::getMillisecondCounterHiRes() / 1000.0);
    const int overlap = static_cast<int>(std::ceil(6.0f * frame.zoom));
    PaintSegmentTrace(g, getLocalBounds(), points, mPaintSamplePairs, overlap,
                      [&](juce::Point<float> p, const SegmentChunkView& chunk) {
                          return FunctionTraceColour(frame, time, p, chunk);
                      });
    GraphicsScreenPainter painter(g, getLocalBounds().toFloat());
    DrawRubberBand(painter, frame);
}

void FunctionEditor::DrawRubberBand(ScreenPainter& painter, const FunctionFrame& frame)
{
    const auto band = frame.rubberBand;
    if (band.getWidth() <= 0 || band.getHeight() <= 0)
        return;
    const float h = frame.shape.height;
    painter.SetProjection(frame.shape.width, 0.0f, h);
    painter.SetColour(juce::Colours::white.withAlpha(0.5f));
    painter.FillRect(static_cast<float>(band.getX()), h - static_cast<float>(band.getY()),
                     static_cast<float>(band.getRight()), h - static_cast<float>(band.getBottom()));
}

void FunctionEditor::RenderOpenGLWithinParentContext(juce::Point<int>)
{
    auto* context = GetContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    uint64_t serial = 0;
    const FunctionFrame frame = mFrames.Take(&serial);
    if (serial != mSampledSerial)
    {
        mSamplePairs = BuildFunctionCurveSamples(frame.shape, mSamples);
        mSampledSerial = serial;
    }
    if (mSamplePairs == 0 || frame.shape.width <= 0.0f || frame.shape.height <= 0.0f)
        return;
    const float w = frame.shape.width;
    const float h = frame.shape.height;
    Displays::ScopedWidgetProjection projection(w, 0.0f, h, -w, w);
    context->GetShaderProgram("common/FunctionTracer");
    const auto found = context->mPrograms.find("common/FunctionTracer");
    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    if (mLastFrameTime > 0.0)
        mRenderSeconds += now - mLastFrameTime;
    mLastFrameTime = now;
    if (found != context->mPrograms.end() && found->second != nullptr)
    {
        OpenGLGraphicalUtility::PointList points;
        points.reserve(static_cast<std::size_t>(mSamplePairs));
        for (int i = 0; i < mSamplePairs; ++i)
            points.emplace_back(mSamples[static_cast<std::size_t>(2 * i)], mSamples[static_cast<std::size_t>(2 * i + 1)]);
        const float thickness = std::max(1.0f, 2.4f * frame.zoom);
        const float glow = 6.0f * frame.zoom;
        const float time = static_cast<float>(mRenderSeconds);
        OpenGLGraphicalUtility::DrawSegments(
            points, mSamplePairs, static_cast<int>(std::ceil(glow)), juce::Rectangle<float>(0.0f, 0.0f, w, h),
            [&](juce::OpenGLShaderProgram& program) {
                using Uniform = juce::OpenGLShaderProgram::Uniform;
                const auto c = frame.curveColour;
                Uniform(program, "time").set(time);
                Uniform(program, "looped").set(1);
                Uniform(program, "thickness").set(thickness);
                Uniform(program, "glow_size").set(glow);
                Uniform(program, "fill_under_curve").set(1);
                Uniform(program, "alpha_fill").set(1);
                Uniform(program, "bipolar").set(frame.bipolar ? 1 : 0);
                Uniform(program, "color").set(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
                Uniform(program, "curve_feedback").set(frame.feedback ? 1 : 0);
                Uniform(program, "fill_feedback").set(frame.feedback ? 1 : 0);
                Uniform(program, "feedback_width").set(w * 0.1f);
                Uniform(program, "feedback_x0").set(frame.feedbackX0);
                Uniform(program, "feedback_x1").set(frame.feedbackX1);
                Uniform(program, "stereo").set(frame.stereo ? 1 : 0);
                Uniform(program, "margin_bottom").set(frame.pointSize * 0.43f * frame.zoom);
            },
            *found->second);
    }
    context->GetShaderProgram("common/Default");
    OpenGLGraphicalUtility::GLScreenPainter painter(-w, w);
    DrawRubberBand(painter, frame);
}

} // namespace Korvane::JuceKorvaneLib
