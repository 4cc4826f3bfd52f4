#include "Midi/KeyboardOutputMidiManager.h"

#include <algorithm>

namespace Korvane::WrapperLib
{
KeyboardOutputMidiManager::KeyboardOutputMidiManager(IOutputMidiOwner* owner, SelectionCallback onSelected)
    : OutputMidiManager(owner, 1), mOnSelected(std::move(onSelected))
{
}

KeyboardOutputMidiManager::~KeyboardOutputMidiManager()
{
    // The send thread calls this object's virtual functions: it is joined before the destructor
    // hands the object back to the base class (and the selection callback goes).
    Close();
}

bool KeyboardOutputMidiManager::SetCurrentController(const SMidiController& definition,
                                                     const std::vector<std::string>& deviceNames, std::string& inputName,
                                                     std::string& outputName)
{
    const SMidiController keyboard = definition.mSynth ? SMidiController {} : definition;
    if (definition.mSynth)
    {
        inputName.clear();
        outputName.clear();
    }
    const bool opened = OutputMidiManager::SetCurrentController(keyboard, deviceNames, inputName, outputName);
    if (mOnSelected)
        mOnSelected(mCurrentControllerName);
    return opened;
}

void KeyboardOutputMidiManager::SetMuted(bool muted)
{
    const bool wasMuted = mMuted.exchange(muted, std::memory_order_acq_rel);
    // The instance the keyboard followed before may have taken it out of its plug-in mode as it
    // ended; what this one sent while muted never reached it.
    if (wasMuted && !muted && HasOpenOutput())
        SendInitActions(FindController(GetCurrentControllerName()));
}

void KeyboardOutputMidiManager::SetDriveGate(std::shared_ptr<KeyboardDriveGate> gate)
{
    mGateOwner = std::move(gate);
    if (mGateOwner != nullptr)
        mFollowed.store(mGateOwner->GetHoldOffs(), std::memory_order_release);
    mGate.store(mGateOwner.get(), std::memory_order_release);
}

bool KeyboardOutputMidiManager::FollowHoldOffs(uint64_t looked)
{
    mFollowed.store(looked, std::memory_order_release);
    const bool refused = mRefused.exchange(false, std::memory_order_acq_rel);
    if (refused && !IsMuted() && HasOpenOutput())
        SendInitActions(FindController(GetCurrentControllerName()));
    return refused;
}

bool KeyboardOutputMidiManager::BeginDrive()
{
    KeyboardDriveGate* gate = mGate.load(std::memory_order_acquire);
    if (gate == nullptr || gate->BeginSend(mFollowed.load(std::memory_order_acquire)))
        return true;
    mRefused.store(true, std::memory_order_release);
    return false;
}

void KeyboardOutputMidiManager::EndDrive()
{
    if (KeyboardDriveGate* gate = mGate.load(std::memory_order_acquire))
        gate->EndSend();
}

bool KeyboardOutputMidiManager::IgnoreChange(uint32_t id, int origin)
{
    return IsMuted() || OutputMidiManager::IgnoreChange(id, origin);
}

std::vector<std::string> KeyboardOutputMidiManager::GetConnectedKeyboardNames()
{
    std::vector<std::string> all;
    GetConnectedControllerNames(all);
    std::vector<std::string> names;
    for (const std::string& name : all)
        if (!FindController(name).mSynth && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}
} // namespace Korvane::WrapperLib
