// Edit gestures sent to the host: in hosts of category 1 a mappable parameter's single mapped
// target takes part in the parameter's gesture.

#include "controller/ControllerTestSupport.h"

#include <Macros/ParamMappingMgr.h>
#include <Params/InstrumentParamDescArray.h>
#include <Params/ParamDescriptor.h>
#include <Params/ParameterDescriptors.h>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
/// A mapping manager with one source parameter, its targets and whether anything is mapped
/// onto the source itself.
class MappingDouble : public ParamMappingMgr
{
public:
    bool GetMappedParam(uint32_t paramId, uint32_t index, uint32_t& target) const override
    {
        if (paramId != mSource || index >= mTargets.size())
            return false;
        target = mTargets[index];
        return true;
    }
    std::vector<MappingRecord> GetMappingsOfParam(uint32_t target) const override
    {
        if (mMappedOnto && target == mSource)
            return {MappingRecord {12345u, target, 1.0f}};
        return {};
    }

    uint32_t mSource = 0;
    std::vector<uint32_t> mTargets;
    bool mMappedOnto = false;
};

class ControllerGestureTest : public ControllerFixture
{
};
} // namespace

TEST_F(ControllerGestureTest, TheSingleMappedTargetJoinsTheGestureOnlyWhereTheRuleHolds)
{
    MappingDouble* mapping = nullptr;
    TestController* c = Open([&](TestController& controller) {
        auto owned = std::make_unique<MappingDouble>();
        mapping = owned.get();
        controller.SetParamMappingMgr(std::move(owned));
    });
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(&c->GetParamMappingMgr(), mapping);
    const uint32_t source = Id("Morph");
    const uint32_t target = Id("Vco1_Pw");
    const uint32_t otherTarget = Id("Steiner_Cutoff_A");
    auto& descriptors = InstrumentParamDescArray::FindDescriptors(c->GetSlotInstrument(0))->mVstParamDescriptors;
    ParamDescriptor& sourceDescriptor = descriptors.at(InternalParamIds::GetIndexInSlot(source));
    ASSERT_EQ(sourceDescriptor.mName, "Morph");
    mapping->mSource = source;

    RecordingHandler handler;
    ScopedComponentHandler handlerSet = HandTo(c, handler);
    const std::string s = std::to_string(source);
    const std::string t = std::to_string(target);
    const std::vector<std::string> alone {"begin " + s, "end " + s};
    const std::vector<std::string> together {"begin " + s, "begin " + t, "end " + t, "end " + s};

    struct Case
    {
        const char* what;
        int32_t category;
        bool mappable;
        std::vector<uint32_t> targets;
        bool mappedOnto;
        const std::vector<std::string>* calls;
    };
    const std::vector<Case> cases {
        {"one target", 1, true, {target}, false, &together},
        {"another host category", 0, true, {target}, false, &alone},
        {"host category 3", 3, true, {target}, false, &alone},
        {"not mappable", 1, false, {target}, false, &alone},
        {"two targets", 1, true, {target, otherTarget}, false, &alone},
        {"something mapped onto the source", 1, true, {target}, true, &alone},
        {"an internal target", 1, true, {target | 0x80000000u}, false, &alone},
        {"no target", 1, true, {}, false, &alone},
    };
    for (const Case& test : cases)
    {
        c->GetHostLink().SetHostCategory(test.category);
        if (test.mappable)
            sourceDescriptor.mMappingFlags |= kMappable;
        else
            sourceDescriptor.mMappingFlags &= ~static_cast<uint64_t>(kMappable);
        mapping->mTargets = test.targets;
        mapping->mMappedOnto = test.mappedOnto;
        handler.mCalls.clear();
        OnMessageThread([&] {
            c->BeginParamEdit(kOriginUser, source);
            c->EndParamEdit(kOriginUser, source);
        });
        EXPECT_EQ(handler.mCalls, *test.calls) << test.what;
    }

    // A gesture the target has open already is not opened twice, and the host sees it closed once.
    c->GetHostLink().SetHostCategory(1);
    sourceDescriptor.mMappingFlags |= kMappable;
    mapping->mTargets = {target};
    mapping->mMappedOnto = false;
    handler.mCalls.clear();
    OnMessageThread([&] {
        c->BeginParamEdit(kOriginUser, target);
        c->BeginParamEdit(kOriginUser, source);
        c->EndParamEdit(kOriginUser, source);
        c->EndParamEdit(kOriginUser, target);
    });
    EXPECT_EQ(handler.mCalls, (std::vector<std::string> {"begin " + t, "begin " + s, "end " + t, "end " + s}));
    handlerSet.Reset();
}
