#include "KorvaneProcessor/editstamps/ProcessDataEditAcks.h"

#include "KorvaneProcessor/editstamps/ParamEditStamps.h"
#include "KorvaneProcessor/hosting/PlugInsManager.h"

namespace Korvane::WrapperLib
{
bool ProcessDataEditAcks::ExpectHostEdit(uint32_t paramId, float value, bool* handedFirst, uint32_t words)
{
    if (handedFirst != nullptr)
        *handedFirst = false;
    if (mManager == nullptr)
        return false;
    ParamEditStamps& stamps = mManager->GetEditStamps();
    stamps.NoteHostEdit(paramId, handedFirst, words);
    return stamps.NoteHostEditAfterCopies(paramId, value);
}

void ProcessDataEditAcks::ExpectPerformedCopy(uint32_t paramId, float value)
{
    if (mManager != nullptr)
        mManager->GetEditStamps().ExpectPerformedCopy(paramId, value);
}

void ProcessDataEditAcks::ExpectToldCopy(uint32_t paramId, float value)
{
    if (mManager != nullptr)
        mManager->GetEditStamps().ExpectToldCopy(paramId, value);
}

void ProcessDataEditAcks::ForgetPerformedCopy(uint32_t paramId)
{
    if (mManager != nullptr)
        mManager->GetEditStamps().ForgetPerformedCopy(paramId);
}

void ProcessDataEditAcks::NoteHostValueHeld(uint32_t paramId)
{
    if (mManager != nullptr)
        mManager->GetEditStamps().ExpectHostHandOver(paramId, 0);
}

uint32_t ProcessDataEditAcks::AppliedEdit(uint32_t paramId) const
{
    return mManager != nullptr ? mManager->GetEditStamps().Applied(paramId) : 0;
}

uint64_t ProcessDataEditAcks::ReadBackStamp(uint32_t paramId) const
{
    if (mManager == nullptr)
        return 0;
    const ParamEditStamps& stamps = mManager->GetEditStamps();
    return (static_cast<uint64_t>(stamps.OutputCount()) << 32) | stamps.Applied(paramId);
}

uint32_t ProcessDataEditAcks::NoteEdit(uint32_t paramId)
{
    if (mManager == nullptr)
        return 0;
    // The controller's own edit: the host's edits of the parameter that wait give way to it.
    ParamEditStamps& stamps = mManager->GetEditStamps();
    stamps.ForgetHostEdits(paramId);
    return stamps.NoteEdit(paramId);
}

void ProcessDataEditAcks::AcknowledgeEdit(uint32_t paramId, uint32_t edit)
{
    if (mManager != nullptr)
        mManager->GetEditStamps().Acknowledge(paramId, edit);
}

void ProcessDataEditAcks::AcknowledgeHandedEdit(uint32_t paramId, uint32_t edit)
{
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        if (mLoadDepth != 0)
        {
            mLoadAcks.emplace_back(paramId, edit);
            return;
        }
    }
    AcknowledgeEdit(paramId, edit);
}

void ProcessDataEditAcks::BeginLoad()
{
    std::lock_guard<std::mutex> lock(mLoadMutex);
    ++mLoadDepth;
}

void ProcessDataEditAcks::EndLoad()
{
    std::vector<std::pair<uint32_t, uint32_t>> acks;
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        if (mLoadDepth == 0 || --mLoadDepth != 0)
            return;
        acks.swap(mLoadAcks);
    }
    for (const auto& [paramId, edit] : acks)
        AcknowledgeEdit(paramId, edit);
}

bool ProcessDataEditAcks::TryHoldAck(SlotProcessData& data, const PendingAck& ack)
{
    if (data.mPendingAckCount >= data.mPendingAcks.size())
        return false;
    data.mPendingAcks[data.mPendingAckCount++] = ack;
    return true;
}

void ProcessDataEditAcks::ReleaseAcks(SlotProcessData& data)
{
    AcknowledgeAll(data.mPendingAcks.data(), data.mPendingAckCount);
    data.mPendingAckCount = 0;
}

void ProcessDataEditAcks::AcknowledgeAll(const PendingAck* acks, uint32_t count)
{
    if (mManager == nullptr)
        return;
    ParamEditStamps& stamps = mManager->GetEditStamps();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (acks[i].mHostHandOver)
            stamps.NoteHostHandOver(acks[i].mParamId, acks[i].mEdit);
        else
            stamps.Acknowledge(acks[i].mParamId, acks[i].mEdit);
    }
}
} // namespace Korvane::WrapperLib
