// Parameter descriptors, versions and the instrument's descriptor table.

#include "params/ParamsLogCapture.h"

#include "Params/InternalParamIds.h"
#include "Params/ParameterDescriptors.h"
#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvane::WrapperLib;
using Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName;

namespace
{
ParamDescriptor Named(const std::string& name, uint64_t flags = kDefaultParamFlags)
{
    ParamDescriptor d;
    d.mName = name;
    d.mFlags = flags;
    return d;
}

template <typename List>
bool HasId(const List& list, uint32_t id)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == id; });
}
} // namespace

TEST(ParamsDescriptor, DefaultsAndCopySemantics)
{
    ParamDescriptor d;
    EXPECT_EQ(d.mFlags, 0x10003u);
    EXPECT_EQ(d.mVstFlags, 1u);
    EXPECT_TRUE(d.mDefaultValue == 0.5f);
    EXPECT_EQ(d.mResetValue, 0.5f);
    EXPECT_EQ(d.mNbMapping, 1u);
    EXPECT_EQ(d.mMappedSlot, -1);
    EXPECT_EQ(d.mProcessorParamId, 0xFFFFFFFFu);
    EXPECT_EQ(d.mProcessorTarget, 0);
    EXPECT_EQ(d.mMapping.GetAlternative(), 1);
    EXPECT_EQ(d.mMapping.mMin, 0.0f);
    EXPECT_EQ(d.mMapping.mMax, 1.0f);
    EXPECT_TRUE(d.GetItems().empty());

    std::vector<std::string> items {"a", "b"};
    d.mItemList = &items;
    CreateMappingFromName(d.mMapping, "X(2)", -1, 0.0f, 1.0f);
    d.mDefaultValue = ParamValue(0.75f);
    const ParamDescriptor copy(d);
    EXPECT_EQ(copy.mItemList, &items);
    EXPECT_EQ(d.mMapping.GetAlternative(), 3);

    ParamDescriptor moved(std::move(d));
    EXPECT_EQ(moved.mMapping.GetAlternative(), 3);
    EXPECT_TRUE(moved.mDefaultValue == 0.75f);
    EXPECT_EQ(d.mMapping.GetAlternative(), 1);
    EXPECT_TRUE(d.mDefaultValue == 0.0f);
}

TEST(ParamsDescriptor, VersionsCompareNumerically)
{
    const auto v = ParamVersion::FromString("1.10.4");
    EXPECT_EQ(v.mMajor, 1);
    EXPECT_EQ(v.mMinor, 10);
    EXPECT_EQ(v.mBugfix, 4);
    EXPECT_TRUE(ParamVersion::FromString("1.2") == (ParamVersion {1, 2, 0}));
    EXPECT_TRUE(ParamVersion::FromString("3") == (ParamVersion {3, 0, 0}));
    EXPECT_TRUE(ParamVersion::FromString("x.y") == (ParamVersion {0, 0, 0}));
    EXPECT_TRUE(IsVersionLower("1.2.3", ParamVersion {1, 2, 4}));
    EXPECT_FALSE(IsVersionLower("1.2.3", ParamVersion {1, 2, 3}));
    EXPECT_FALSE(IsVersionLower("1.10.0", "1.9.9"));
    EXPECT_TRUE(IsVersionLower("1.9.9", "1.10.0"));
}

TEST(ParamsTable, DuplicateNamesAreRefused)
{
    ParameterDescriptors table;
    table.Reserve(2, 0);
    table.AddDescriptor(ParameterDescriptors::Target::kVst, Named("Cutoff"), 0);
    try
    {
        table.AddDescriptor(ParameterDescriptors::Target::kVst, Named("Cutoff"), 1);
        FAIL();
    }
    catch (const Korvane::CException& e)
    {
        EXPECT_STREQ(e.what(), "Cutoff: duplicate parameter name.(ParameterDescriptors:262)");
    }
    EXPECT_EQ(table.mVstParamDescriptors.size(), 1u);
    EXPECT_EQ(table.FindParamId("Cutoff"), 0u);
}

TEST(ParamsTable, DescriptorsAreFiledIntoTheDerivedLists)
{
    ParameterDescriptors table;
    table.Reserve(4, 3);
    using T = ParameterDescriptors::Target;
    table.AddDescriptor(T::kVst, Named("Saved", 0x10003), 0);
    table.AddDescriptor(T::kVst, Named("StateOnly", 0x10001), 1);
    auto pref = Named("Pref", kSavedInPrefFile | kNotSetModified);
    pref.mMappingFlags = kMappable;
    pref.mIsStream = true;
    table.AddDescriptor(T::kVst, pref, 2);
    auto ignored = Named("Ignored", kIgnoreOnLoad | kSavedInState | kSavedInPreset);
    table.AddDescriptor(T::kInternal, ignored, 0x80000000u);
    auto sample = Named("Sample", kIgnoreOnLoad | kIsAudioSamplePath);
    sample.mDefaultValue.SetData(nullptr, 20);
    table.AddDescriptor(T::kInternal, std::move(sample), 0x80000001u);
    auto engine = Named("Engine");
    engine.mEngineListener = true;
    engine.mProcessorTarget = kNotSentToEngine;
    table.AddDescriptor(T::kInternal, engine, 0x80000002u);

    EXPECT_TRUE(HasId(table.mVstProcessorParams.mState, 0) && HasId(table.mVstProcessorParams.mPreset, 0));
    EXPECT_TRUE(HasId(table.mVstProcessorParams.mState, 1));
    EXPECT_FALSE(HasId(table.mVstProcessorParams.mPreset, 1));
    EXPECT_EQ(table.mStateOnlyParams, std::vector<uint32_t> {1});
    EXPECT_EQ(table.mUnsavedParams, (std::vector<uint32_t> {2, 0x80000001u}));
    EXPECT_TRUE(HasId(table.mPrefFileParams, 2));
    EXPECT_TRUE(HasId(table.mMappingParams, 2));
    EXPECT_EQ(table.mStreamParamIds.count(2), 1u);
    EXPECT_TRUE(table.mInternalFloatProcessorParams.mState.empty());
    EXPECT_TRUE(HasId(table.mInternalDataProcessorParams.mState, 1));
    EXPECT_TRUE(HasId(table.mInternalDataProcessorParams.mPreset, 1));
    EXPECT_TRUE(table.mEngineListenerParams.empty());
    EXPECT_EQ(table.mMappingParams[0].second, &table.mVstParamDescriptors[2]);
}

TEST(ParamsTable, ListsFollowDescriptorsWhenAnArrayOutgrowsItsReserve)
{
    ParameterDescriptors table;
    table.Reserve(1, 0);
    for (uint32_t i = 0; i < 50; ++i)
    {
        auto d = Named("P" + std::to_string(i));
        d.mMappingFlags = kMappable;
        table.AddDescriptor(ParameterDescriptors::Target::kVst, d, i);
    }
    for (uint32_t i = 0; i < 50; ++i)
    {
        EXPECT_EQ(table.mMappingParams[i].second, &table.mVstParamDescriptors[i]);
        EXPECT_EQ(table.mVstProcessorParams.mState[i].second->mName, "P" + std::to_string(i));
    }
}

TEST(ParamsTable, OutOfRangeLookupsLogAndFallBack)
{
    ParamsLogCapture log;
    ParameterDescriptors table;
    table.Reserve(1, 5);
    for (uint32_t i = 0; i < 5; ++i)
        table.AddDescriptor(ParameterDescriptors::Target::kInternal, Named("I" + std::to_string(i)), 0x80000000u + i);
    EXPECT_EQ(&table.GetDescriptor(0x80000004u), &table.mInternalParamDescriptors[4]);
    EXPECT_EQ(&table.GetDescriptor(0x80000005u), &table.mFallbackDescriptor);
    EXPECT_EQ(log.Count("ParameterDescriptors:158 [GetDescriptor] out of range internal param idx "), 1);
    EXPECT_EQ(log.Count("[LOG] ## param_idx = 5"), 1);
    EXPECT_EQ(&table.GetDescriptor(3), &table.mFallbackDescriptor);
    EXPECT_EQ(log.Count("out of range vst param id \n[LOG] ## inId = 3\n[LOG] ## mVstParamDescriptors.size() = 0"), 1);
    EXPECT_THROW(table.GetDescriptorForKorvaneMandatoryParameter(3), Korvane::CException);
    EXPECT_FALSE(table.SetShouldBeSentToEngine(0x80000009u, false));
    EXPECT_FALSE(table.SetDescriptorPlugInsBinding(7, std::nullopt, 1));
    EXPECT_EQ(log.Count("out of range vst param index "), 1);

    EXPECT_EQ(table.GetFirstMIDICCHelperVstIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("assert fail  => mFirstMIDIHelper != static_cast<uint32_t>(~0)\nat file : ParameterDescriptors "
                        "+131\nFirst midi helper index is not initialized "),
              1);
}

TEST(ParamsTable, BindingsControllersAndReservedParams)
{
    ParameterDescriptors table;
    table.Reserve(100, 0);
    for (uint32_t i = 0; i < 100; ++i)
        table.AddDescriptor(ParameterDescriptors::Target::kVst, Named("V" + std::to_string(i)), i);
    EXPECT_FALSE(table.IsReservedParam(5));
    EXPECT_TRUE(table.IsReservedParam(6));
    table.mFirstMIDIHelper = 50;
    EXPECT_FALSE(table.IsReservedParam(99)); // fewer than 94 before the helpers: none reserved

    EXPECT_TRUE(table.SetDescriptorPlugInsBinding(3, 70u, 7));
    EXPECT_EQ(table.mProcessorParamBindings.at(7), 3u);
    EXPECT_EQ(table.mProcessorParamBindings.at(70), 3u);
    EXPECT_EQ(table.mVstParamDescriptors[3].mPreProcessorParamId, 70u);
    EXPECT_TRUE(table.SetDescriptorPlugInsBinding(4, std::nullopt, 7));
    EXPECT_EQ(table.mProcessorParamBindings.at(7), 4u);

    table.RegisterVst3ControllerParam("V10", 129);
    EXPECT_EQ(table.mVst3ControllerParams.at(129), 10u);
    EXPECT_EQ(table.mVstParamDescriptors[10].mVstFlags, 0u);
    EXPECT_EQ(table.mVstParamDescriptors[10].mFlags & kMidiAssignable, 0u);
    EXPECT_TRUE(table.mVstParamDescriptors[10].mIsMidiControllerParam);
    table.RegisterVst3ControllerParam("Nope", 1);
    EXPECT_EQ(table.mVst3ControllerParams.size(), 1u);
    table.RegisterChannelControllerParam("V11", -1, 64);
    EXPECT_EQ(table.mChannelControllerParams.at({-1, 64}), 11u);

    EXPECT_TRUE(table.SetShouldBeSentToEngine(12, false));
    EXPECT_EQ(table.mVstParamDescriptors[12].mProcessorTarget, kNotSentToEngine);
}

TEST(ParamsTable, CustomMappingsAreOwnedOnceByName)
{
    ParameterDescriptors table;
    auto curve = std::make_unique<Korvane::MappingTools::TablePotardMapping>(std::vector<float> {1.0f, 2.0f});
    table.AddCustomMapping("t", std::move(curve));
    EXPECT_NE(table.FindCustomMapping("t"), nullptr);
    auto second = std::make_unique<Korvane::MappingTools::TablePotardMapping>(std::vector<float> {3.0f});
    std::unique_ptr<Korvane::MappingTools::IPotardMappingCustom> owned = std::move(second);
    EXPECT_THROW(table.AddCustomMapping("t", std::move(owned)), Korvane::CException);
    EXPECT_NE(owned, nullptr); // stays with the caller
    EXPECT_EQ(table.FindCustomMapping("u"), nullptr);
}
