#include "Midi/MidiAssignable.h"

#include "CException.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/IMidiAssignmentManager.h"

#include <algorithm>
#include <tuple>

namespace Korvane::JuceKorvaneLib
{

MidiAssignable::MidiAssignable(MidiAssignable&& other) noexcept { TakeOver(other); }

MidiAssignable& MidiAssignable::operator=(MidiAssignable&& other) noexcept
{
    if (this != &other)
        TakeOver(other);
    return *this;
}

MidiAssignable::~MidiAssignable()
{
    // The controller outlives its entry's overlay only for the time of its own destruction: it
    // must not write into a dead overlay meanwhile.
    if (mParamController != nullptr && mParamController->mMidiAssignable == this)
        mParamController->mMidiAssignable = nullptr;
}

void MidiAssignable::TakeOver(MidiAssignable& other) noexcept
{
    mMidiAssignable = other.mMidiAssignable;
    mMappable = other.mMappable;
    mMacroAssignable = other.mMacroAssignable;
    mIsMapAssignTarget = other.mIsMapAssignTarget;
    mMacroAssigned = other.mMacroAssigned;
    mTransferAssignable = other.mTransferAssignable;
    mIsTransferTarget = other.mIsTransferTarget;
    mManager = other.mManager;
    mParent = other.mParent;
    mSelected = other.mSelected;
    mLearnMode = other.mLearnMode;
    mMapAssignMode = other.mMapAssignMode;
    mMacroAssignMode = other.mMacroAssignMode;
    mTransferAssignMode = other.mTransferAssignMode;
    mAssignedCC = other.mAssignedCC;
    mAssignedChannel = other.mAssignedChannel;
    mParamController = other.mParamController;
    other.mParamController = nullptr;
    if (mParamController != nullptr && mParamController->mMidiAssignable == &other)
        mParamController->mMidiAssignable = this;
}

void MidiAssignable::Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
                          DeclarativeUI::IParameterController* controller)
{
    if (parent == nullptr)
        throw CException("Cannot have a parent null", "Init", 25);
    mManager = manager;
    mParent = parent;
    if (controller != nullptr)
        SetParamController(controller);
}

void MidiAssignable::SetParamController(DeclarativeUI::IParameterController* controller)
{
    mParamController = controller;
    mMidiAssignable = controller != nullptr && mParent != nullptr && controller->IsMidiAssignable();
    if (controller != nullptr)
        controller->mMidiAssignable = this;
    if (mManager != nullptr && controller != nullptr)
    {
        const auto paramId = static_cast<int32_t>(controller->GetParamId());
        const MidiAssignmentConfig& config = mManager->GetCurrentMIDIConfig(false);
        const auto all = config.GetCCAssignmentsOfParam(paramId, false);
        if (all.empty())
        {
            mAssignedCC = -1;
            mAssignedChannel = -1;
        }
        else
        {
            // An exclusive assignment is the one to show; with only shared ones the shown pair stays.
            const auto shared = config.GetCCAssignmentsOfParam(paramId, true);
            if (shared.empty())
                std::tie(mAssignedCC, mAssignedChannel) = all.front();
            else
                for (const auto& pair : all)
                    if (std::find(shared.begin(), shared.end(), pair) == shared.end())
                    {
                        std::tie(mAssignedCC, mAssignedChannel) = pair;
                        break;
                    }
        }
    }
    if (mMidiAssignable)
        RepaintParent();
    mMappable = controller != nullptr && controller->IsMappingSource();
    mMacroAssignable = controller != nullptr && controller->IsMappingTarget();
    mTransferAssignable = controller != nullptr && controller->IsTransferAssignable();
    mIsMapAssignTarget = false;
    mSelected = false;
}

namespace
{
/// Stores `value` into `mark` and repaints when `allowed`.
template <typename Repaint>
void SetGuarded(bool allowed, bool& mark, bool value, Repaint&& repaint)
{
    if (!allowed)
        return;
    mark = value;
    repaint();
}
} // namespace

void MidiAssignable::SetLearnMode(bool on)
{
    SetGuarded(mMidiAssignable, mLearnMode, on, [this] { RepaintParent(); });
}

void MidiAssignable::SetSelected(bool selected)
{
    SetGuarded(mMidiAssignable || mMappable, mSelected, selected, [this] { RepaintParent(); });
}

void MidiAssignable::SetAssignment(int32_t controller, int32_t channel)
{
    if (!mMidiAssignable)
        return;
    mAssignedCC = controller;
    mAssignedChannel = channel;
    RepaintParent();
}

void MidiAssignable::SetMapAssignMode(bool on)
{
    SetGuarded(mMappable || mMacroAssignable, mMapAssignMode, on, [this] { RepaintParent(); });
}

void MidiAssignable::SetMacroAssignMode(bool on)
{
    SetGuarded(mMacroAssignable, mMacroAssignMode, on, [this] { RepaintParent(); });
}

void MidiAssignable::SetMapAssignTarget(bool target)
{
    SetGuarded(mMacroAssignable, mIsMapAssignTarget, target, [this] { RepaintParent(); });
}

void MidiAssignable::SetMacroAssigned(bool assigned)
{
    SetGuarded(mMacroAssignable, mMacroAssigned, assigned, [this] { RepaintParent(); });
}

void MidiAssignable::SetParamTransferAssignMode(bool on)
{
    SetGuarded(mTransferAssignable, mTransferAssignMode, on, [this] { RepaintParent(); });
}

void MidiAssignable::SetParamTransferTarget(bool target)
{
    SetGuarded(mTransferAssignable, mIsTransferTarget, target, [this] { RepaintParent(); });
}

void MidiAssignable::RepaintParent() const
{
    if (mParent != nullptr)
        mParent->RepaintPaintBounds();
}

bool MidiAssignable::ParentChainEnabled() const
{
    for (const juce::Component* c = mParent; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return mParent != nullptr;
}

uint32_t MidiAssignable::GetOverlayColour() const
{
    if (!ParentChainEnabled() || !AnyModeOn())
        return kNoOverlayColour;
    uint32_t colour = kNoOverlayColour;
    if (mMacroAssignable && (mMapAssignMode || mMacroAssignMode))
        colour = mMacroAssigned || mIsMapAssignTarget ? kAssignedColour : kAssignableColour;
    if (mLearnMode && mMidiAssignable)
        colour = mAssignedCC == -1 ? kAssignableColour : kAssignedColour;
    if (mTransferAssignable && mTransferAssignMode)
        return mIsTransferTarget ? kAssignedColour : kAssignableColour;
    return colour;
}

bool MidiAssignable::PaintOverlay(juce::Graphics& g) const
{
    if (mManager == nullptr || !ParentChainEnabled() || !AnyModeOn())
        return false;
    if (mSelected || mIsMapAssignTarget)
    {
        g.setColour(juce::Colour(kSelectionColour));
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mParent->getWidth() - 2),
                               static_cast<float>(mParent->getHeight() - 2), 1.0f, 2.0f);
    }
    g.setColour(juce::Colour(GetOverlayColour()));
    return true;
}

} // namespace Korvane::JuceKorvaneLib
