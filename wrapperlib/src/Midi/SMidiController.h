#pragma once
// One MIDI controller definition read from a controller definition file.

#include "Midi/SMidiControllerAction.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::WrapperLib
{
/// Bits of SMidiController::mFlags.
enum EMidiControllerFlag : uint64_t
{
    kMidiFlagDisplayValues = 1u << 0,
    kMidiFlagCanSelectFilteringMode = 1u << 1,
    kMidiFlagFixBrowsingParams = 1u << 2,
    kMidiFlagLockInCategory = 1u << 3,
    kMidiFlagAddBackButtonInCategory = 1u << 4,
    kMidiFlagSelectFirstPresetOnCategoryChange = 1u << 5,
    kMidiFlagSendThirdLine = 1u << 6,
    kMidiFlagDontDisplayLikeAnimation = 1u << 7,
    kMidiFlagIncludeAllTypeSubtype = 1u << 8
};

struct SMidiController
{
    std::string mName;
    std::vector<std::string> mOutputNames;
    std::vector<std::string> mInputNames;
    std::unordered_map<uint32_t, SMidiControllerAction> mParamActions;
    std::unordered_map<int32_t, SMidiControllerAction> mControlActions;
    std::vector<SMidiControllerAction> mInitActions;
    std::vector<SMidiControllerAction> mCloseActions;
    bool mOpenOutput = true;
    bool mSynth = false;
    int32_t mMidiForwardMode = 0;   ///< 0 none, 1 all notes, 2 notes per part
    bool mSubstringMatch = false;
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;
    uint64_t mFlags = 0;
    bool mSleepBetweenMessages = true;
};
} // namespace Korvane::WrapperLib
