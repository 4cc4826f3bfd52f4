// The editor of the sources that reach one destination: its knobs, their layout and colours,
// the trial assignment of a dragged source and the drop targets of each destination.

#include "widgets/modulation/ModulationEditors.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Utils/XMLUtils.h"
#include "widgets/DragGesture.h"
#include "widgets/modulation/ModulationDragDest.h"
#include "widgets/sliders/ISlider.h"

#include <xml/XMLUtils.h>
#include <math/ArithmeticExpression.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr uint8_t kDimmedAlpha = 0x33;

void SetKnobAttribute(ISlider& knob, std::string_view name, const AttributeValue& value)
{
    if (const auto* entry = knob.GetAttributesMap().Find(name); entry != nullptr && entry->mSetter)
        entry->mSetter(knob, value);
}

void SetKnobColour(ISlider& knob, juce::Colour colour)
{
    SetKnobAttribute(knob, "fg-color", AttributeValue(colour));
    knob.SetBorderColour(colour);
}

std::vector<std::string> TrimmedList(const std::vector<std::string>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
    {
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        out.push_back(first == std::string::npos ? std::string() : item.substr(first, last - first + 1));
    }
    return out;
}

/// Each piece of the list as an arithmetic expression over the constants, as 8 bits.
std::vector<uint8_t> ByteList(const std::vector<std::string>& pieces, const SShared& shared, const std::string& name,
                              const char* attribute)
{
    std::vector<uint8_t> out;
    for (const auto& piece : TrimmedList(pieces))
    {
        if (piece.empty())
            continue;
        double value = 0.0;
        try
        {
            value = ArithmeticExpression::Evaluate(piece, shared.mNumericConstants);
        }
        catch (const std::exception&)
        {
            KORVANE_THROW(name + ": " + attribute + ": unreadable index " + piece);
        }
        if (!(value >= 0.0) || value > 255.0)
            KORVANE_THROW(name + ": " + attribute + ": index " + piece + " out of range");
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}
} // namespace

SourceEditorAttributes SourceEditorAttributes::Read(const rapidxml::xml_node<char>* node, const SShared& shared,
                                                    const std::string& name, uint32_t nbSrc)
{
    const auto* style = node != nullptr ? UIBuilderUtils::GetPredefinedStyleOf(*node, shared) : nullptr;
    const auto& numbers = shared.mNumericConstants;
    SourceEditorAttributes a;
    a.mKnobSize = XMLUtils::ReadIntAttribute("knob-size", node, style, 60, numbers, INT_MAX);
    a.mSpaceBetweenKnobs = XMLUtils::ReadIntAttribute("space-between-knobs", node, style, 0, numbers, INT_MAX);
    a.mMaxKnobPerRow =
        static_cast<uint8_t>(XMLUtils::ReadUIntAttribute("max-knob-per-row", node, style, 5, numbers, 255));
    if (a.mMaxKnobPerRow == 0)
        KORVANE_THROW("[SourceEditorBase] " + name + ": max-knob-per-row must be at least 1");
    a.mBgMargin = XMLUtils::ReadIntAttribute("bg-margin", node, style, 15, numbers, INT_MAX);
    a.mMargin = XMLUtils::ReadIntAttribute("margin", node, style, 10, numbers, INT_MAX);
    for (uint32_t colour : XMLUtils::GetColourListAttribute("src-colors", node, style, shared, ","))
        a.mSrcColours.emplace_back(colour);
    if (a.mSrcColours.size() != nbSrc)
        KORVANE_THROW("[SourceEditorBase] must define a color for each source through the attribute src-colors");
    a.mSrcTooltips =
        TrimmedList(XMLUtils::GetAttributeList("src-tooltips", node, style, shared.mStringConstants, ","));
    if (!a.mSrcTooltips.empty() && a.mSrcTooltips.size() != nbSrc)
        KORVANE_THROW("[SourceEditorBase] src-tooltips, when defined, must declare a tooltip text for each source");
    a.mSrcDisplayed = ByteList(XMLUtils::GetAttributeList("src-displayed", node, style, shared.mStringConstants, ","),
                               shared, name, "src-displayed");
    if (a.mSrcDisplayed.empty())
        for (uint32_t s = 0; s < nbSrc; ++s)
            a.mSrcDisplayed.push_back(static_cast<uint8_t>(s));
    a.mSrcBipolar.assign(a.mSrcColours.size(), false);
    for (uint8_t index : ByteList(XMLUtils::GetAttributeList("src-bipolar", node, style, shared.mStringConstants, ","),
                                  shared, name, "src-bipolar"))
    {
        if (index >= a.mSrcBipolar.size())
            KORVANE_THROW("[SourceEditorBase] source index " + std::to_string(index) + " out of range");
        a.mSrcBipolar[index] = true;
    }
    return a;
}

SourceEditorBase::SourceEditorBase(const std::string& name, const ModulationEditorAttributes& editor,
                                   const SourceEditorAttributes& attributes)
    : ModulationEditor(name, editor), SourceEditorAttributes(attributes), ISmartComponentListener(name + "_Listener"),
      mGestureAnchor(std::make_unique<juce::Component>())
{
    RegisterSignal("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDst);
    RegisterSignal("OneAmountIsHovered", e_void_int, &mOneAmountIsHovered);
    RegisterSignal("SrcIsEdited", e_void_int_int, &mSrcIsEdited);
    RegisterSlot<void(int, int)>("SetSrcIsBipolar", e_void_int_int, [this](int source, int on) {
        if (source >= 0 && static_cast<uint32_t>(source) < mNbSrc && static_cast<std::size_t>(source) < mSrcBipolar.size())
            mSrcBipolar[static_cast<std::size_t>(source)] = on != 0;
    });
    RegisterSlot<void(const std::string&, int)>("SetSrcTooltip", e_void_string_int,
                                                [this](const std::string& text, int source) {
                                                    if (source >= 0 && static_cast<std::size_t>(source) < mSrcTooltips.size())
                                                        mSrcTooltips[static_cast<std::size_t>(source)] = text;
                                                });
    RegisterSlot<void(const std::string&, int)>("SetSrcColor", e_void_string_int,
                                                [this](const std::string& text, int source) {
                                                    if (source >= 0 && static_cast<std::size_t>(source) < mSrcColours.size())
                                                        mSrcColours[static_cast<std::size_t>(source)] = ParseColourText(text);
                                                });
    RegisterSignal("EditedModAmountId", e_void_int_int, &mEditedModAmountId);
    RegisterSignal("EditedModAmountDestId", e_void_int_int, &mEditedModAmountDestId);
    RegisterSignal("EditedModAmountSrc", e_void_int, &mEditedModAmountSrc);
}

SourceEditorBase::~SourceEditorBase()
{
    for (int id : {kGroupEnterTimer, kGroupExitTimer, kKnobHoverTimer})
        stopTimer(id);
    // The derived editors released the trial while their binding existed.
}

juce::Colour SourceEditorBase::GetSourceColour(uint8_t source) const
{
    return source < mSrcColours.size() ? mSrcColours[source] : juce::Colour(0xFF0000FFu);
}

bool SourceEditorBase::IsSourceActive(uint8_t, uint32_t)
{
    return true;
}

void SourceEditorBase::UpdateAfterChildrenLoading()
{
    ModulationEditor::UpdateAfterChildrenLoading();
    const std::string& n = GetComponentName();
    for (uint32_t i = 1; i <= mSrcLimit; ++i)
    {
        if (auto* knob = dynamic_cast<ISlider*>(GetChildComponent(n + " Amount " + std::to_string(i), true)))
        {
            mAmountKnobs.emplace_back(knob);
            knob->AddListener(this);
        }
        if (auto* sidechain = dynamic_cast<ISlider*>(GetChildComponent(n + " Sidechain " + std::to_string(i), true)))
            mSidechainKnobs.emplace_back(sidechain);
    }
    mBackground = GetChildComponent(n + " Background", true);
    if (mBackground == nullptr)
    {
        mBgMargin = 0;
        return;
    }
    mBgBorderThickness = mBackground->GetAbsoluteThickness();
    mBgCornerSize = mBackground->GetAbsoluteRadius();
}

void SourceEditorBase::RebuildShownAmounts()
{
    mShownAmounts.clear();
    for (const SourceModulationInfo& info : GetSourcesOfDest(mCurrentIndex))
    {
        ShownAmount shown;
        static_cast<SourceModulationInfo&>(shown) = info;
        shown.sourceColour = GetSourceColour(info.source);
        shown.sidechainColour = info.hasSidechain && info.sidechainSource < mSrcColours.size()
                                    ? mSrcColours[info.sidechainSource]
                                    : juce::Colour(0xFF0000FFu);
        shown.isPending = mPendingAmount.has_value() && *mPendingAmount == info.amountId;
        mShownAmounts.push_back(shown);
    }
}

bool SourceEditorBase::HasShownAmountOfSource(uint32_t source)
{
    return std::any_of(mShownAmounts.begin(), mShownAmounts.end(),
                       [source](const ShownAmount& a) { return a.source == source; });
}

void SourceEditorBase::RefreshAndShow()
{
    if (mAmountKnobs.empty() || mSuppressed)
        return;
    RebuildShownAmounts();
    if (mShownAmounts.empty())
    {
        if (isVisible())
            Close();
        return;
    }
    const float z = GetZoomFactor();
    const int ks = static_cast<int>(static_cast<float>(mKnobSize) * z);
    const int sp = static_cast<int>(static_cast<float>(mSpaceBetweenKnobs) * z);
    const int mg = static_cast<int>(static_cast<float>(mMargin) * z);
    const int bm = static_cast<int>(static_cast<float>(mBgMargin) * z);
    // Never more knobs than exist: the extra amounts are not shown.
    const auto n = static_cast<int>(std::min<std::size_t>({mShownAmounts.size(), mAmountKnobs.size(), 255}));
    const int m = mMaxKnobPerRow;
    const int cols = std::min(m, n);
    const int rows = (n - 1) / m + 1;
    const int w = cols * ks + (cols + 1) * sp + 2 * mg;
    const int h = rows * ks + (rows + 1) * sp + 2 * mg;
    const int width = w + 2 * bm;
    const int height = h + 2 * bm;
    auto* parent = getParentComponent();
    const int parentWidth = parent != nullptr ? parent->getWidth() : width;
    const int parentHeight = parent != nullptr ? parent->getHeight() : height;
    int x = mOwnerBounds.getX() - bm - (w - mOwnerBounds.getWidth()) / 2;
    x = x < 0 ? 0 : std::max(0, std::min(x, parentWidth - width));
    int y = mOwnerBounds.getBottom() - bm + height > parentHeight ? mOwnerBounds.getY() - height + 1
                                                                  : mOwnerBounds.getBottom() - bm - 1;
    setBounds(x, std::max(0, y), width, height);
    if (auto* background = mBackground.getComponent())
    {
        background->setBounds(bm, bm, w, h);
        // The border and corners follow the zoom; a drawable that keeps its lengths relative to
        // its width gets them back in its own units.
        const float scale = background->GetWidth() > 0 && background->mRelW > 0.0f
                                ? static_cast<float>(background->GetWidth()) * background->mRelW
                                : 0.0f;
        const float thickness = z * mBgBorderThickness;
        background->mBorderThickness =
            background->mBorderResize && thickness != 0.0f && scale > 0.0f ? thickness / scale : thickness;
        background->mCornerSize = scale > 0.0f ? z * mBgCornerSize / scale : z * mBgCornerSize;
        background->repaint();
    }

    auto column = [&](int c) { return c * (ks + sp) + sp + mg; };
    auto rowY = [&](int i) { return (i / m) * (ks + sp) + sp + mg; };
    const int r = (m == 3 || m == 4) && n >= m ? n % m : 0;
    for (int i = 0; i < n - r; ++i)
        PlaceAmountKnob(static_cast<std::size_t>(i), column(i % m), rowY(i), ks);
    if (r > 0)
    {
        const int k = n - r;
        const int cy = rowY(k);
        const int cx = (w - ks) / 2;
        const int step = ks + sp;
        std::vector<int> xs;
        if (r == 1)
            xs = {cx};
        else if (m == 3)
            xs = {cx - step / 2, cx + step / 2};
        else if (r == 2)
            xs = {column(cols / 2 - 1), column(cols / 2)};
        else
            xs = {cx - step, cx, cx + step};
        for (std::size_t j = 0; j < xs.size(); ++j)
            PlaceAmountKnob(static_cast<std::size_t>(k) + j, xs[j], cy, ks);
    }
    for (std::size_t i = static_cast<std::size_t>(n); i < mAmountKnobs.size(); ++i)
        if (auto* knob = mAmountKnobs[i].getComponent())
            knob->setVisible(false);
    for (std::size_t i = static_cast<std::size_t>(n); i < mSidechainKnobs.size(); ++i)
        if (auto* knob = mSidechainKnobs[i].getComponent())
            knob->setVisible(false);
    Open();
}

void SourceEditorBase::PlaceAmountKnob(std::size_t index, int x, int y, int knobSize)
{
    const ShownAmount& shown = mShownAmounts[index];
    auto* knob = mAmountKnobs[index].getComponent();
    if (knob == nullptr)
        return;
    knob->setBounds(x, y, knobSize, knobSize);
    knob->SetParamIdForIndex(0, static_cast<uint32_t>(shown.amountId), true);
    const bool full = (!mPendingAmount.has_value() || *mPendingAmount == shown.amountId)
                      && IsSourceActive(shown.source, mCurrentIndex);
    const juce::Colour colour = full ? shown.sourceColour : shown.sourceColour.withAlpha(kDimmedAlpha);
    SetKnobColour(*knob, colour);
    knob->setVisible(true);
    if (shown.source < mSrcTooltips.size())
        SetKnobAttribute(*knob, "show-standard-tooltip", AttributeValue(mSrcTooltips[shown.source] + ": @"));
    knob->repaint();
    if (index >= mSidechainKnobs.size())
        return;
    if (auto* sidechain = mSidechainKnobs[index].getComponent())
    {
        if (!shown.hasSidechain)
        {
            sidechain->setVisible(false);
            return;
        }
        sidechain->setBounds(x, y, knobSize, knobSize);
        SetKnobColour(*sidechain, full ? shown.sidechainColour : shown.sidechainColour.withAlpha(kDimmedAlpha));
        sidechain->SetParamIdForIndex(0, static_cast<uint32_t>(shown.sidechainAmountId), true);
        sidechain->setVisible(true);
        sidechain->repaint();
    }
}

void SourceEditorBase::setVisible(bool shouldBeVisible)
{
    for (uint32_t s = 0; s < mNbSrc; ++s)
    {
        const bool shown = shouldBeVisible && std::any_of(mShownAmounts.begin(), mShownAmounts.end(),
                                                          [s](const ShownAmount& a) { return a.source == s; });
        mSrcIsEdited(shown ? 1 : 0, static_cast<int>(s));
    }
    ModulationEditor::setVisible(shouldBeVisible);
}

void SourceEditorBase::EmitAssignedToCurrentDest()
{
    for (uint32_t s = 0; s < mSrcLimit && s < 256; ++s)
        mSrcAssignedToCurrentDst(s == mHoveredSource ? 1 : 0, static_cast<int>(s));
}

void SourceEditorBase::timerCallback(int timerId)
{
    if (timerId < kGroupEnterTimer)
    {
        ModulationEditor::timerCallback(timerId);
        return;
    }
    stopTimer(timerId);
    if (timerId == kGroupEnterTimer)
    {
        EmitAssignedToCurrentDest();
        mOneAmountIsHovered(1);
    }
    else if (timerId == kGroupExitTimer)
        mOneAmountIsHovered(0);
    else if (timerId == kKnobHoverTimer && mKnobHovered && mHoveredKnob < mShownAmounts.size())
        ShowAmountOnOwner(mShownAmounts[mHoveredKnob]);
}

void SourceEditorBase::onGroupMouseEnter(const juce::MouseEvent& event)
{
    ModulationEditor::onGroupMouseEnter(event);
    startTimer(kGroupEnterTimer, kRefreshMs);
}

void SourceEditorBase::onGroupMouseExit(const juce::MouseEvent& event)
{
    stopTimer(kGroupEnterTimer);
    ModulationEditor::onGroupMouseExit(event);
    startTimer(kGroupExitTimer, kRefreshMs);
}

void SourceEditorBase::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    KnobEntered(component);
}

void SourceEditorBase::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    KnobLeft(component);
}

void SourceEditorBase::KnobEntered(SmartComponent* component)
{
    if (GetOwner() == nullptr || mShownAmounts.empty())
        return;
    const std::size_t n = std::min(mShownAmounts.size(), mAmountKnobs.size());
    std::size_t index = n;
    for (std::size_t i = 0; i < n; ++i)
        if (mAmountKnobs[i].getComponent() == component)
            index = i;
    if (index == n)
        return;
    startTimer(kKnobHoverTimer, kRefreshMs);
    mHoveredKnob = static_cast<uint8_t>(index);
    mKnobHovered = true;
    mHoveredSource = mShownAmounts[index].source;
    EmitAssignedToCurrentDest();
    mOneAmountIsHovered(1);
    mEditedModAmountId(mShownAmounts[index].amountId, static_cast<int>(mCurrentIndex));
    mEditedModAmountDestId(1, static_cast<int>(mCurrentIndex));
    mEditedModAmountSrc(mHoveredSource);
}

void SourceEditorBase::KnobLeft(SmartComponent*)
{
    mEditedModAmountDestId(0, static_cast<int>(mCurrentIndex));
    HideAmountOnOwner();
    stopTimer(kKnobHoverTimer);
    mKnobHovered = false;
}

ModulationDragDest* SourceEditorBase::OwnerAsDest() const
{
    return dynamic_cast<ModulationDragDest*>(GetOwner());
}

void SourceEditorBase::ShowAmountOnOwner(const ShownAmount& amount)
{
    if (auto* dest = OwnerAsDest())
        dest->ShowAmount(amount.amountId, amount.switchId, amount.sourceColour, IsSourceBipolar(amount.source));
}

void SourceEditorBase::HideAmountOnOwner()
{
    if (auto* dest = OwnerAsDest())
        dest->HideAmount();
}

void SourceEditorBase::RegisterDestination(uint32_t destination, ModulationDragDest* target)
{
    mDestinations[destination].push_back(target);
}

void SourceEditorBase::UnregisterDestination(ModulationDragDest* target)
{
    for (auto& [index, targets] : mDestinations)
        targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
}

std::size_t SourceEditorBase::GetRegisteredCount(uint32_t destination) const
{
    const auto found = mDestinations.find(destination);
    return found != mDestinations.end() ? found->second.size() : 0;
}

void SourceEditorBase::ShowAmountOnDestinations(uint32_t destination, uint8_t source, int32_t amountId,
                                                std::optional<int32_t> switchId)
{
    const auto found = mDestinations.find(destination);
    if (found == mDestinations.end())
        return;
    for (ModulationDragDest* target : found->second)
        target->ShowAmount(amountId, switchId, GetSourceColour(source), IsSourceBipolar(source));
}

void SourceEditorBase::HideAmountOnDestinations(uint32_t destination)
{
    const auto found = mDestinations.find(destination);
    if (found == mDestinations.end())
        return;
    for (ModulationDragDest* target : found->second)
        target->HideAmount();
}

// ----- Trial assignment -----

void SourceEditorBase::OpenTrialGesture(const std::vector<uint32_t>& paramIds)
{
    if (mTrialGesture == nullptr)
    {
        // Anchored on a component of its own: closing the editor during the drag keeps the trial.
        mTrialGesture = std::make_unique<DragGesture>(*mGestureAnchor, GetBinding());
        mTrialGesture->onEndingByItself = [this] {
            if (mPendingAmount.has_value())
            {
                UnassignSource(*mPendingAmount);
                mPendingAmount.reset();
            }
        };
    }
    mTrialGesture->Begin(paramIds);
}

void SourceEditorBase::CloseTrialGesture()
{
    if (mTrialGesture == nullptr || !mTrialGesture->IsOpen())
        return;
    PrepareGestureEnd(mTrialGesture->GetParamIds());
    mTrialGesture->End();
}

void SourceEditorBase::ReleaseTrial()
{
    CancelTrial(nullptr);
    CloseTrialGesture();
    mTrialGesture.reset();
}

bool SourceEditorBase::IsTrialGestureOpen() const
{
    return mTrialGesture != nullptr && mTrialGesture->IsOpen();
}

void SourceEditorBase::SetPreviewAmount(std::optional<int32_t> amountId)
{
    mPendingAmount = amountId;
    mTrialTarget = amountId.has_value() ? OwnerAsDest() : nullptr;
    if (!amountId.has_value())
        CloseTrialGesture();
}

void SourceEditorBase::CancelTrial(ModulationDragDest* target)
{
    if (!mPendingAmount.has_value() || (target != nullptr && mTrialTarget != target))
        return;
    UnassignSource(*mPendingAmount);
    SetPreviewAmount(std::nullopt);
    HideAmountOnOwner();
    if (isVisible())
        Close();
}

namespace
{
IParameterController* ControllerOf(IViewControlled& binding, uint32_t paramId)
{
    if (paramId == IViewControlled::kNoParam)
        return nullptr;
    for (const auto& entry : binding.GetEntries())
        if (entry.paramId == paramId && entry.controller != nullptr)
            return entry.controller.get();
    return nullptr;
}
} // namespace

void SourceEditorBase::WriteValue(uint32_t paramId, float value)
{
    if (std::isnan(value))
        return;
    if (auto* controller = ControllerOf(GetBinding(), paramId))
        controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
}

float SourceEditorBase::ReadValue(uint32_t paramId)
{
    auto* controller = ControllerOf(GetBinding(), paramId);
    return controller != nullptr ? controller->GetValue() : kNeutralAmount;
}

int SourceEditorBase::ReadDiscreteIndex(uint32_t paramId)
{
    auto* controller = ControllerOf(GetBinding(), paramId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}
} // namespace Korvane::JuceKorvaneLib
