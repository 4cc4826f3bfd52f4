// Parameter objects: storing and notifying, host description and text conversions.

#include "params/ParamsFakeManager.h"
#include "params/ParamsLogCapture.h"

#include "Params/InternalParam.h"
#include "Params/VstParam.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <base/source/updatehandler.h>
#include <pluginterfaces/base/ustring.h>

using namespace Korvane::WrapperLib;
using Korvane::MappingTools::PotardMappingHolder;

namespace
{
class Counter : public IParamListener
{
public:
    void onParamChanged(uint32_t, const ParamValue& value, int) override
    {
        ++mCalls;
        mLast = value;
    }
    int mCalls = 0;
    ParamValue mLast;
};

std::u16string Utf16(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

std::string Text(const Steinberg::Vst::String128 s)
{
    std::string out;
    for (int i = 0; s[i] != 0; ++i)
        out += static_cast<char>(s[i]);
    return out;
}

PotardMappingHolder Linear(float min, float max)
{
    PotardMappingHolder holder;
    Korvane::MappingTools::PotardMappingUtils::CreateMappingFromName(holder, "linear", -1, min, max);
    return holder;
}

const std::vector<std::string> kThreeItems {"Low", "Mid", "High"};
} // namespace

TEST(ParamsObject, NotifyModesAndPendingChanges)
{
    ParamsFakeManager manager;
    auto& param = manager.AddInternal(4, 0.0f);
    Counter counter;
    manager.AddParamListener(4, &counter);

    param.SetValue(ParamValue(0.5f), 2, kNotifyIfPending);
    param.SetValue(ParamValue(0.5f), 2, kNotifyIfPending);
    EXPECT_EQ(counter.mCalls, 1);

    param.SetValue(ParamValue(0.7f), 1, kNeverNotify); // silent store leaves the change pending
    EXPECT_TRUE(param.IsChangePending());
    param.SetValue(ParamValue(0.7f), 2, kNotifyIfPending);
    EXPECT_EQ(counter.mCalls, 2);
    EXPECT_TRUE(counter.mLast == 0.7f);

    param.SetValue(ParamValue(0.7f), 2, kAlwaysNotify);
    EXPECT_EQ(counter.mCalls, 3);

    ParamValue data(nullptr, 20);
    param.SetValue(std::move(data), 2, kNotifyIfPending);
    EXPECT_EQ(counter.mCalls, 4);
    EXPECT_TRUE(data.IsFloat());
    EXPECT_EQ(param.GetValue().GetSize(), 20u);

    param.Notify(ParamValue(0.1f), kOriginNotifyOnly);
    EXPECT_EQ(counter.mCalls, 5);
    EXPECT_EQ(param.GetValue().GetSize(), 20u); // notify stores nothing
}

TEST(ParamsObject, VstParamHostDescription)
{
    VstParam discrete(12, true, "Wave", "s-ms", 1, 0.5f, &kThreeItems, 0, Linear(0, 1), nullptr);
    const auto& info = discrete.getInfo();
    EXPECT_EQ(info.id, 12u);
    EXPECT_EQ(info.stepCount, 2);
    EXPECT_EQ(Text(info.title), "Wave");
    EXPECT_EQ(Text(info.units), "s");
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(discrete.getPrecision(), 4);

    std::vector<std::string> one {"Only"};
    VstParam single(13, true, std::string(300, 'x'), "ms-s", 1, 0.0f, &one, 0, Linear(0, 1), nullptr);
    EXPECT_EQ(single.getInfo().stepCount, 0);
    EXPECT_EQ(single.toNormalized(0.0), 0.0);
    EXPECT_EQ(Text(single.getInfo().title).size(), 127u);
    EXPECT_EQ(Text(single.getInfo().units), "ms");

    single.SetName("");
    EXPECT_EQ(Text(single.getInfo().title), "Undefined");
    EXPECT_EQ(single.GetName(), "Undefined");

    VstParam copy(discrete);
    EXPECT_EQ(copy.getRefCount(), 1u);
    EXPECT_EQ(Text(copy.getInfo().title), "Wave");
}

TEST(ParamsObject, AVstParamsValueFollowsEveryWriteOfItsNormalisedValueAndAReadWritesNothing)
{
    // Read on several threads at once (the host's, the message thread): a read changes no
    // byte of the parameter, whatever wrote the value before it.
    VstParam param(2, false, "Cutoff", "", 1, 0.25f, nullptr, 0, Linear(0, 1), nullptr);
    struct Write
    {
        const char* how;
        std::function<void(VstParam&)> write;
        float expected;
    };
    const std::vector<Write> writes {
        {"default", [](VstParam&) {}, 0.25f},
        {"host", [](VstParam& p) { p.setNormalized(0.75); }, 0.75f},
        {"host, clamped", [](VstParam& p) { p.setNormalized(1.5); }, 1.0f},
        {"host, NaN", [](VstParam& p) { p.setNormalized(std::nan("")); }, 0.0f},
        {"unchecked origin", [](VstParam& p) { p.ApplyValue(ParamValue(0.125f), 0); }, 0.125f},
        {"set value", [](VstParam& p) { p.SetValue(ParamValue(0.5f), 4, kNeverNotify); }, 0.5f},
        {"set value, clamped", [](VstParam& p) { p.SetValue(ParamValue(-2.0f), 4, kNeverNotify); }, 0.0f},
    };
    for (const Write& w : writes)
    {
        w.write(param);
        const VstParam& reader = param;
        const ParamValue before = reader.GetValue();
        EXPECT_FLOAT_EQ(before.GetFloat(), w.expected) << w.how;
        EXPECT_FLOAT_EQ(static_cast<float>(param.getNormalized()), w.expected) << w.how;
        EXPECT_TRUE(reader.GetValue() == before) << w.how;
    }
    VstParam copy(param);
    EXPECT_FLOAT_EQ(copy.GetValue().GetFloat(), 0.0f);
}

namespace
{
/// Counts the references taken on it: the host's thread takes and drops them while it reads the
/// parameter's description (the SDK's container hands out a counted copy).
class CountedVstParam : public VstParam
{
public:
    using VstParam::VstParam;
    Steinberg::uint32 PLUGIN_API addRef() override
    {
        ++mReferencesTaken;
        return VstParam::addRef();
    }
    int mReferencesTaken = 0;
};
} // namespace

TEST(ParamsObject, AWriteOfAVstParamsValueTakesNoReferenceOnIt)
{
    // The message thread writes values while the host's thread counts references on the same
    // parameter; the SDK's count is not safe for two threads on Linux (a plain read after the
    // atomic add), so a write never touches it, with the SDK's update handler present (the edit
    // controller makes it) and whatever the origin.
    Steinberg::UpdateHandler::instance();
    struct Write
    {
        const char* how;
        std::function<void(VstParam&)> write;
        float expected;
    };
    const std::vector<Write> writes {
        {"the SDK's setter", [](VstParam& p) { p.setNormalized(0.75); }, 0.75f},
        {"the SDK's setter, the same value", [](VstParam& p) { p.setNormalized(0.75); }, 0.75f},
        {"the SDK's setter, clamped", [](VstParam& p) { p.setNormalized(-0.5); }, 0.0f},
        {"the controller", [](VstParam& p) { p.SetValue(ParamValue(0.625f), 2, kNeverNotify); }, 0.625f},
        {"the processor's read-back", [](VstParam& p) { p.SetValue(ParamValue(0.5f), kOriginFromProcessor, kNeverNotify); }, 0.5f},
        {"unchecked origin", [](VstParam& p) { p.ApplyValue(ParamValue(0.125f), 0); }, 0.125f},
    };
    CountedVstParam param(3, false, "Cutoff", "", 1, 0.25f, nullptr, 0, Linear(0, 1), nullptr);
    for (const Write& w : writes)
    {
        param.mReferencesTaken = 0;
        w.write(param);
        EXPECT_EQ(param.mReferencesTaken, 0) << w.how;
        EXPECT_FLOAT_EQ(static_cast<float>(param.getNormalized()), w.expected) << w.how;
        EXPECT_FLOAT_EQ(static_cast<float>(param.GetSharedNormalized()), w.expected) << w.how;
    }
}

TEST(ParamsObject, VstParamDiscreteConversions)
{
    VstParam param(1, true, "Wave", "", 1, 0.0f, &kThreeItems, 0, Linear(0, 1), nullptr);
    EXPECT_EQ(param.toPlain(0.5), 1.0);
    EXPECT_EQ(param.toPlain(1.0), 2.0);
    EXPECT_EQ(param.toPlain(-1.0), 0.0);
    EXPECT_EQ(param.toNormalized(2.0), 1.0);

    Steinberg::Vst::String128 text;
    param.toString(0.9, text);
    EXPECT_EQ(Text(text), "High");

    Steinberg::Vst::ParamValue normalized = -1;
    EXPECT_TRUE(param.fromString(Utf16("Mid").c_str(), normalized));
    EXPECT_EQ(normalized, 0.5);
    EXPECT_TRUE(param.fromString(Utf16("2").c_str(), normalized));
    EXPECT_EQ(normalized, 1.0);
    normalized = -1;
    EXPECT_FALSE(param.fromString(Utf16("7").c_str(), normalized));
    EXPECT_FALSE(param.fromString(Utf16("-1").c_str(), normalized));
    EXPECT_FALSE(param.fromString(Utf16("").c_str(), normalized));
    EXPECT_FALSE(param.fromString(nullptr, normalized));
    EXPECT_EQ(normalized, -1);
    EXPECT_TRUE(param.fromString(Utf16("mid").c_str(), normalized)); // no item: reads as number 0
    EXPECT_EQ(normalized, 0.0);
}

TEST(ParamsObject, VstParamContinuousConversions)
{
    VstParam param(1, false, "Cutoff", "Hz", 1, 0.0f, nullptr, 0, Linear(-1000.0f, 1000.0f), nullptr);
    Steinberg::Vst::String128 text;
    auto show = [&](double plain) {
        param.toString(param.toNormalized(plain), text);
        return Text(text);
    };
    EXPECT_EQ(show(123.456), "123");
    EXPECT_EQ(show(12.345), "12.3");
    EXPECT_EQ(show(0.5), "0.500");
    EXPECT_EQ(show(-2.5), "-2.50");

    Steinberg::Vst::ParamValue normalized = 0;
    EXPECT_TRUE(param.fromString(Utf16("1,5").c_str(), normalized));
    EXPECT_NEAR(param.toPlain(normalized), 1.5, 1e-3);
    EXPECT_TRUE(param.fromString(Utf16("f = 250").c_str(), normalized));
    EXPECT_NEAR(param.toPlain(normalized), 250.0, 1e-3);
    EXPECT_FALSE(param.fromString(Utf16("abc").c_str(), normalized));

    PotardMappingHolder flipped = Linear(0.0f, 10.0f);
    flipped.mFlipped = true;
    VstParam reversed(2, false, "R", "", 1, 0.0f, nullptr, 0, flipped, nullptr);
    EXPECT_NEAR(reversed.toPlain(0.25), 7.5, 1e-5);
    EXPECT_NEAR(reversed.toNormalized(7.5), 0.25, 1e-5);
    EXPECT_EQ(reversed.toNormalized(50.0), 0.0);
}

TEST(ParamsObject, VstParamStoresByOrigin)
{
    ParamsLogCapture log;
    ParamListenerRegistry registry;
    VstParam param(1, false, "Level", "", 1, 0.25f, nullptr, 0, Linear(0, 1), &registry);
    EXPECT_EQ(param.getNormalized(), 0.25);
    param.SetValue(ParamValue(1.5f), 0, kNeverNotify);
    EXPECT_EQ(param.getNormalized(), 1.5); // origins 0 and 1: unchecked
    param.SetValue(ParamValue(1.5f), 2, kNeverNotify);
    EXPECT_EQ(param.getNormalized(), 1.0);
    param.SetValue(ParamValue(NAN), 2, kNeverNotify);
    EXPECT_EQ(param.getNormalized(), 0.0);

    ParamValue data(nullptr, 24);
    param.SetValue(std::move(data), 3, kNeverNotify);
    EXPECT_EQ(log.Count("GetFloat called on a ParamValue containing data."), 1);
    EXPECT_TRUE(param.GetValue() == 0.0f); // the SDK value, as a float
    EXPECT_TRUE(param.GetValue().IsFloat());
}

TEST(ParamsObject, InternalParamKeepsDataValues)
{
    InternalParam param(0x80000001u, "Path", false, nullptr, "", 0.0f, nullptr);
    param.InitializeValue(ParamValue(nullptr, 12));
    EXPECT_EQ(param.GetValue().GetSize(), 12u);
    EXPECT_FALSE(param.IsChangePending());
    const char path[] = "/samples/kick.wav";
    param.SetValue(ParamValue(path, sizeof path), 2, kAlwaysNotify);
    EXPECT_EQ(param.GetValue().GetSize(), sizeof path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(param.GetValue().GetData())), path);
    EXPECT_EQ(param.GetNbItems(), 0u);
}

// Another thread reads an internal parameter's float as every store of the value left it: its
// default from the start, each float stored, none while it holds data.
TEST(ParamsObject, AnInternalParamPublishesEveryFloatStoredAndNoneForData)
{
    InternalParam param(0x80000002u, "MIDI Assign", true, nullptr, "", 0.25f, nullptr);
    EXPECT_EQ(param.GetSharedFloat(), std::optional<float>(0.25f)) << "the default";
    const char bytes[] = "abcd";
    struct Step
    {
        const char* what;
        ParamValue value;
        bool initialise;
        std::optional<float> shared;
    };
    Step steps[] = {
        {"a float stored", ParamValue(1.0f), false, 1.0f},
        {"zero stored", ParamValue(0.0f), false, 0.0f},
        {"data stored", ParamValue(bytes, 4), false, std::nullopt},
        {"a float again", ParamValue(-1.0f), false, -1.0f},
        {"data as the initial value", ParamValue(bytes, 4), true, std::nullopt},
        {"a float as the initial value", ParamValue(0.5f), true, 0.5f},
    };
    for (Step& step : steps)
    {
        if (step.initialise)
            param.InitializeValue(step.value);
        else
            param.SetValue(std::move(step.value), 0, kNeverNotify);
        EXPECT_EQ(param.GetSharedFloat(), step.shared) << step.what;
    }
}
