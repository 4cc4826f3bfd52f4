// The edit path on its own: a fake of what it reaches of the controller records every call, and
// each case states what one edit is handed on as. No controller, no message thread.

#include <Params/InternalParam.h>
#include <Params/InternalParamIds.h>
#include <Params/ParamDescriptor.h>
#include <VST3/host/ParamChangeOrigin.h>
#include <VST3/collaborators/ParamEditPath.h>

#include "support/CallLogSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace CallLogTest;
using namespace Korvane::WrapperLib;
namespace JuceKorvaneLib = Korvane::JuceKorvaneLib;

namespace
{
std::string Text(const ParamValue& value)
{
    if (!value.IsFloat())
        return "data" + std::to_string(value.GetSize());
    std::ostringstream out;
    out << value.GetFloat();
    return out.str();
}

/// The controller as the edit path sees it: an initialised plug-in without preset manager, whose
/// calls are written down with the host edit mark of the moment.
class FakeEditHost : public ParamEditHost
{
public:
    CallLog mLog;
    ParamEditPath* mPath = nullptr;
    bool mInitialized = true;
    bool mTerminating = false;
    int32_t mHostCategory = 0;
    std::map<uint32_t, ParamDescriptor> mDescriptors;
    std::map<uint32_t, std::vector<std::pair<uint32_t, float>>> mLinked;
    std::optional<uint32_t> mMidiChannelId;
    std::optional<uint32_t> mAllSoundsOffId;
    bool mMappingThrows = false;
    ParamDescriptor mFloatDescriptor;
    /// The parameter whose values set by the path take the path again (null: none).
    BaseParameter* mInnerParameter = nullptr;

    int32_t Mark() const { return mPath != nullptr ? mPath->GetHostEditMark() : -2; }

    bool IsInitialized() const override { return mInitialized; }
    bool IsInitializing() const override { return false; }
    bool IsTerminating() const override { return mTerminating; }
    int32_t GetHostCategory() const override { return mHostCategory; }
    bool IsAnyViewRebuilding() const override { return false; }
    bool CanMarkPresetModified() const override { return false; }
    void MarkPresetElementModified(uint32_t, uint32_t) override {}

    const ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        const auto it = mDescriptors.find(id);
        return it != mDescriptors.end() ? it->second : mFloatDescriptor;
    }
    bool SetParamValue(uint32_t origin, uint32_t id, float value) override
    {
        mLog.push_back(Line("SetParamValue", origin, id, value, "mark", Mark()));
        // As the controller does: the value takes the edit path again.
        if (mPath != nullptr && mInnerParameter != nullptr && id == mInnerParameter->GetId())
            mPath->Apply(origin, id, ParamValue(value), mInnerParameter, 0);
        return true;
    }
    void GetLinkedParamValues(uint32_t id, float, std::vector<std::pair<uint32_t, float>>& linked) override
    {
        if (const auto it = mLinked.find(id); it != mLinked.end())
            linked = it->second;
    }
    std::optional<uint32_t> GetReservedParamId(uint32_t, const std::string& name) const override
    {
        return name == "MIDI Channel" ? mMidiChannelId : std::nullopt;
    }
    std::optional<uint32_t> FindParamId(const std::string& name) const override
    {
        return name == "VST3_CtrlAllSoundsOff" ? mAllSoundsOffId : std::nullopt;
    }
    void NotifyListeners(uint32_t id, const ParamValue& value, int origin) override
    {
        mLog.push_back(Line("NotifyListeners", id, Text(value), origin));
    }
    void RecordParamChangeForUndo(uint32_t origin, uint32_t id, const ParamValue& value, bool) override
    {
        mLog.push_back(Line("RecordUndo", origin, id, Text(value)));
    }
    void ReportSlotTransfers(uint32_t, const ParamDescriptor&) override {}
    void OnParamValueApplied(int32_t origin, uint32_t id, const ParamDescriptor&, const ParamValue& applied) override
    {
        mLog.push_back(Line("MappingsFollow", origin, id, Text(applied), "mark", Mark()));
        if (mMappingThrows)
            throw std::runtime_error("a broken mapping");
    }
    void StoreParamValuesInSlotState(uint32_t slot, uint32_t id) override
    {
        mLog.push_back(Line("StoreInSlotState", slot, id));
    }
    bool OpenGesture(uint32_t id) override
    {
        mLog.push_back(Line("OpenGesture", id));
        return true;
    }
    void CloseGesture(uint32_t id) override { mLog.push_back(Line("CloseGesture", id)); }
    void ExpectHostEdit(uint32_t id, float) override { mLog.push_back(Line("ExpectHostEdit", id)); }
    void PerformHostEdit(uint32_t id, const ParamValue& value) override
    {
        mLog.push_back(Line("PerformHostEdit", id, Text(value), "mark", Mark()));
    }
    ParamValue GetValueForProcessor(uint32_t, const ParamValue& value) const override { return value; }
    bool SendParamDataToProcessor(uint32_t id, const ParamValue& value) override
    {
        mLog.push_back(Line("SendToProcessor", id, Text(value)));
        return true;
    }
};

constexpr uint32_t kId = 5;
const uint32_t kInternalId = 7u | InternalParamIds::kInternalFlag;
const uint32_t kSlot1Id = InternalParamIds::MakeSlotId(5u, 1);

class ParamEditPathAlone : public ::testing::Test
{
protected:
    ParamEditPathAlone() { mHost.mPath = &mPath; }
    /// The calls of one edit, taken out of the log, and what it answered.
    CallLog Apply(uint32_t origin, uint32_t id, const ParamValue& value, uint32_t slot = 0, bool* answer = nullptr)
    {
        const bool applied = mPath.Apply(origin, id, value, &mParameter, slot);
        if (answer != nullptr)
            *answer = applied;
        CallLog calls;
        calls.swap(mHost.mLog);
        return calls;
    }

    FakeEditHost mHost;
    ParamEditPath mPath {mHost};
    InternalParam mParameter {kId, "Cutoff", false, nullptr, "", 0.0f, nullptr};
};
} // namespace

TEST_F(ParamEditPathAlone, AnEditIsHandedOnOnceToTheHostOrToTheProcessors)
{
    struct Case
    {
        const char* what;
        uint32_t origin;
        uint32_t id;
        uint32_t slot;
        CallLog calls;
    };
    const Case cases[] = {
        {"the controller's edit of a host parameter", kOriginController, kId, 0,
         {"RecordUndo 2 5 0.25", "PerformHostEdit 5 0.25 mark -1"}},
        {"the controller's edit of an internal parameter", kOriginController, kInternalId, 0,
         {Line("RecordUndo 2", kInternalId, "0.25"), Line("SendToProcessor", kInternalId, "0.25")}},
        {"the controller's edit of a part's parameter", kOriginController, kSlot1Id, 1,
         {Line("RecordUndo 2", kSlot1Id, "0.25"), Line("SendToProcessor", kSlot1Id, "0.25")}},
        {"the host's own edit reaches the processors through the host", kOriginHostAutomation, kId, 0,
         {"RecordUndo 0 5 0.25", "ExpectHostEdit 5"}},
        {"a silent edit is only stored", kOriginSilent, kId, 0, {}},
        {"a refresh is not recorded and not handed on", kOriginRefresh, kId, 0, {}},
        {"a processor's value is recorded and not handed on", kOriginProcessor, kId, 0, {"RecordUndo 3 5 0.25"}},
        {"the user's edit", kOriginUser, kId, 0, {"RecordUndo 11 5 0.25", "PerformHostEdit 5 0.25 mark -1"}},
        {"the host's MIDI in a host of another category", kOriginHostMidi, kId, 0, {"RecordUndo 5 5 0.25"}},
    };
    for (const Case& c : cases)
    {
        bool answer = false;
        EXPECT_EQ(Apply(c.origin, c.id, ParamValue(0.25f), c.slot, &answer), c.calls) << c.what;
        EXPECT_TRUE(answer) << c.what;
        EXPECT_EQ(mParameter.GetValue().GetFloat(), 0.25f) << c.what;
        mParameter.InitializeValue(ParamValue(0.0f));
    }
    mHost.mHostCategory = 3;
    EXPECT_EQ(Apply(kOriginHostMidi, kId, ParamValue(0.25f)),
              (CallLog {"RecordUndo 5 5 0.25", "PerformHostEdit 5 0.25 mark -1"}))
        << "a host of category 3 takes its MIDI edits back";
}

TEST_F(ParamEditPathAlone, AnEditThatDoesNotFitTheDescriptorIsRefusedWhole)
{
    const uint8_t bytes[8] = {};
    ParamDescriptor data;
    data.mDefaultValue = ParamValue(bytes, 4);
    mHost.mDescriptors[9] = data;
    struct Case
    {
        const char* what;
        uint32_t id;
        ParamValue value;
    };
    const Case cases[] = {{"not a number", kId, ParamValue(std::nanf(""))},
                          {"infinite", kId, ParamValue(std::numeric_limits<float>::infinity())},
                          {"data for a float", kId, ParamValue(bytes, 4)},
                          {"a float for data", 9, ParamValue(0.5f)},
                          {"more data than the descriptor holds", 9, ParamValue(bytes, 8)}};
    for (const Case& c : cases)
    {
        bool answer = true;
        EXPECT_EQ(Apply(kOriginController, c.id, c.value, 0, &answer), CallLog {}) << c.what;
        EXPECT_FALSE(answer) << c.what;
        EXPECT_EQ(mParameter.GetValue().GetFloat(), 0.0f) << c.what;
    }
    bool answer = false;
    EXPECT_EQ(Apply(kOriginController, 9, ParamValue(bytes, 3), 0, &answer),
              (CallLog {"RecordUndo 2 9 data3", "PerformHostEdit 9 data3 mark -1"}))
        << "less data fits";
    EXPECT_TRUE(answer);
}

TEST_F(ParamEditPathAlone, ANotificationOnlyTellsTheListeners)
{
    bool answer = true;
    EXPECT_EQ(Apply(kOriginNotify, kId, ParamValue(0.75f), 0, &answer),
              (CallLog {"RecordUndo 6 5 0.75", "NotifyListeners 5 0.75 6"}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(mParameter.GetValue().GetFloat(), 0.0f) << "nothing is stored";
}

TEST_F(ParamEditPathAlone, TheHostEditMarkHoldsForTheHostsEditAloneAndLinkedValuesLeaveIt)
{
    InternalParam linked {6, "Resonance", false, nullptr, "", 0.0f, nullptr};
    mHost.mInnerParameter = &linked;
    mHost.mLinked[kId] = {{6, 0.5f}};
    mHost.mDescriptors[kId].mMappingFlags = kMappable;
    EXPECT_EQ(Apply(kOriginHostAutomation, kId, ParamValue(0.25f)),
              (CallLog {"RecordUndo 0 5 0.25", "ExpectHostEdit 5", "SetParamValue 0 6 0.5 mark 5", "RecordUndo 0 6 0.5",
                        "MappingsFollow 0 5 0.25 mark 5"}))
        << "the linked value is no host edit of its own and leaves the mark to the host's edit";
    EXPECT_EQ(linked.GetValue().GetFloat(), 0.5f);
    EXPECT_EQ(mPath.GetHostEditMark(), -1) << "the mark ends with the edit";
    mHost.mDescriptors[kId].mMappingFlags = 0;
    EXPECT_EQ(Apply(kOriginHostAutomation, kInternalId, ParamValue(0.25f)), CallLog {Line("RecordUndo 0", kInternalId, "0.25")})
        << "no host edit of an internal parameter";
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.5f)),
              (CallLog {"RecordUndo 2 5 0.5", "SetParamValue 2 6 0.5 mark -1", "RecordUndo 2 6 0.5",
                        "PerformHostEdit 6 0.5 mark -1", "PerformHostEdit 5 0.5 mark -1"}));
}

TEST_F(ParamEditPathAlone, ASingleHostEditIsOneGestureAroundItsPerformEdit)
{
    EXPECT_EQ(Apply(kOriginSingleHostEdit, kId, ParamValue(0.25f)),
              (CallLog {"OpenGesture 5", "RecordUndo 10 5 0.25", "PerformHostEdit 5 0.25 mark -1", "CloseGesture 5"}));
    EXPECT_EQ(Apply(kOriginSingleHostEdit, kId, ParamValue(std::nanf(""))), (CallLog {"OpenGesture 5", "CloseGesture 5"}))
        << "a refused edit still ends its gesture";
    EXPECT_EQ(Apply(kOriginSingleHostEdit, kSlot1Id, ParamValue(0.25f), 1),
              (CallLog {Line("RecordUndo 10", kSlot1Id, "0.25"), Line("SendToProcessor", kSlot1Id, "0.25")}))
        << "no gesture for a part's parameter";
}

TEST_F(ParamEditPathAlone, NothingIsHandedOnBeforeInitialiseOrWhileTerminatingButASamplePath)
{
    mHost.mInitialized = false;
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.25f)), CallLog {"RecordUndo 2 5 0.25"});
    mHost.mInitialized = true;
    mHost.mTerminating = true;
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.5f)), CallLog {"RecordUndo 2 5 0.5"});
    mHost.mDescriptors[kId].mFlags = kIsAudioSamplePath;
    EXPECT_EQ(Apply(kOriginSilent, kId, ParamValue(0.75f)), CallLog {"PerformHostEdit 5 0.75 mark -1"})
        << "a sample path goes on whatever the origin";
    mHost.mTerminating = false;
    mHost.mDescriptors[kId].mFlags = kSavedInPrefFile;
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(1.0f)),
              (CallLog {"RecordUndo 2 5 1", "StoreInSlotState 0 5", "PerformHostEdit 5 1 mark -1"}));
}

TEST_F(ParamEditPathAlone, TheUsersChangeOfTheMidiChannelSilencesTheOldOne)
{
    mHost.mMidiChannelId = kId;
    mHost.mAllSoundsOffId = 40u;
    EXPECT_EQ(Apply(kOriginUser, kId, ParamValue(0.25f)),
              (CallLog {"RecordUndo 11 5 0.25", "SetParamValue 2 40 1 mark -1", "SetParamValue 2 40 0 mark -1",
                        "PerformHostEdit 5 0.25 mark -1"}));
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.5f)),
              (CallLog {"RecordUndo 2 5 0.5", "PerformHostEdit 5 0.5 mark -1"}))
        << "the controller's own change silences nothing";
}

TEST_F(ParamEditPathAlone, TheMappingsFollowMappableParametersAndABrokenMappingStopsNothing)
{
    mHost.mDescriptors[kId].mMappingFlags = kMappable;
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.25f)),
              (CallLog {"RecordUndo 2 5 0.25", "MappingsFollow 2 5 0.25 mark -1", "PerformHostEdit 5 0.25 mark -1"}));
    EXPECT_EQ(Apply(kOriginNoMapping, kId, ParamValue(0.5f)),
              (CallLog {"RecordUndo 9 5 0.5", "PerformHostEdit 5 0.5 mark -1"}))
        << "the mapping manager's own write";
    mHost.mMappingThrows = true;
    EXPECT_EQ(Apply(kOriginController, kId, ParamValue(0.75f)),
              (CallLog {"RecordUndo 2 5 0.75", "MappingsFollow 2 5 0.75 mark -1", "PerformHostEdit 5 0.75 mark -1"}));
}
