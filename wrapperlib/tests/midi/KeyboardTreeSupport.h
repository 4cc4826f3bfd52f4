#pragma once
// A SysEx component tree built from a description in memory, on a manual clock, with the bytes
// that leave it through the keyboard browser recorded as hexadecimal texts.

#include <Midi/Controllers/MidiControllerBrowser.h>
#include <Midi/Controllers/SysexComponent.h>
#include <Midi/Controllers/SysexShared.h>
#include <Midi/Controllers/SysexUIBuilder.h>
#include <Midi/KeyboardClock.h>
#include <Midi/OutputHWManager.h>

#include <cstdio>
#include <string>
#include <vector>

namespace KeyboardTest
{
using namespace Korvane::WrapperLib;

inline std::string HexOf(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
        out += pair;
    }
    return out;
}

/// Wraps the components of a description in a keyboard browser.
inline std::string Description(const std::string& components, const std::string& actions = {},
                               const std::string& constants = {})
{
    return "<rootnode>" + (constants.empty() ? std::string() : "<constants>" + constants + "</constants>")
        + "<syxcomponents><cx3_browser title=\"Browser\">" + components + "</cx3_browser></syxcomponents>"
        + (actions.empty() ? std::string() : "<actions>" + actions + "</actions>") + "</rootnode>";
}

/// A manager that records what the tree sends to the keyboard.
class RecordingManager : public OutputHWManager
{
public:
    RecordingManager(BaseController* owner, KeyboardClock* clock, std::vector<std::string>& sent)
        : OutputHWManager(owner, clock), mSent(sent)
    {
    }
    void SendSysexToController(const std::vector<uint8_t>& bytes) override
    {
        mSent.push_back(HexOf(bytes));
        OutputHWManager::SendSysexToController(bytes);
    }

private:
    std::vector<std::string>& mSent;
};

class KeyboardTree
{
public:
    explicit KeyboardTree(BaseController* owner = nullptr) : mManager(owner, &mClock, mSent), mShared(mManager, owner, mRoot)
    {
        mRoot.SetClock(mClock);
    }
    bool Build(const std::string& xml) { return SysexUIBuilder::BuildSysexBrowserFromXML(mShared, xml, "test.xml"); }
    template <typename T>
    T* Find(const std::string& title)
    {
        const auto found = mShared.mComponents.find(title);
        return found != mShared.mComponents.end() ? dynamic_cast<T*>(found->second) : nullptr;
    }
    MidiControllerBrowser* Browser() { return mManager.GetKeyboardBrowser(); }
    bool Dispatch(const SysexEvent& event) { return mRoot.DispatchEvent(event); }
    /// What was sent since the last call.
    std::vector<std::string> Take() { return std::exchange(mSent, {}); }

    std::vector<std::string> mSent;
    ManualKeyboardClock mClock;
    RecordingManager mManager;
    SysexComponent mRoot {"Root"};
    SysexShared mShared;
};
} // namespace KeyboardTest
