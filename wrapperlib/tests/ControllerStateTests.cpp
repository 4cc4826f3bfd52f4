// Plug-in state: round trip, corrupt and truncated blobs, short writes, leading bytes.

#include "ControllerTestSupport.h"

#include <Preset/PresetArchive.h>

using namespace ControllerTest;
using namespace Steinberg;

namespace
{
class ControllerStateTest : public ControllerFixture
{
};
} // namespace

TEST_F(ControllerStateTest, StateRoundTripRestoresHostAndInternalValues)
{
    TestController* a = Open();
    ASSERT_NE(a, nullptr);
    const uint32_t morph = Id("Morph");
    const uint32_t cutoffA = Id("Steiner_Cutoff_A");
    ASSERT_EQ(a->setParamNormalized(morph, 0.25), kResultOk);
    OnMessageThread([&] { a->SetParamValue(kOriginUser, cutoffA, 0.125f); });
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(a->getState(saved), kResultOk);
    const std::string bytes = Bytes(*saved);
    EXPECT_EQ(bytes.rfind("22 serialization::archive 10 ", 0), 0u);

    TestController* b = Open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->setState(StreamOf(bytes)), kResultOk);
    EXPECT_DOUBLE_EQ(b->getParamNormalized(morph), 0.25);
    float value = 0.0f;
    OnMessageThread([&] { b->FindParamFloatValue(cutoffA, value); });
    EXPECT_FLOAT_EQ(value, 0.125f);
}

TEST_F(ControllerStateTest, NamelessPresetIsArchivedAsStateAndTheModifiedFlagTravels)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    OnMessageThread([&] { c->GetPresetManager()->GetCurrentPreset().mId.mName.clear(); });
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(c->getState(saved), kResultOk);
    Korvane::JuceKorvaneLib::PresetData preset;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, Bytes(*saved));
    EXPECT_EQ(preset.mId.mName, "STATE");
    EXPECT_EQ(preset.mId.mPackName, "STATE");
    EXPECT_EQ(preset.mTextValues.at(BaseController::kStateModified), "0");
}

TEST_F(ControllerStateTest, BadStatesAreRefusedAndChangeNothing)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    ASSERT_EQ(c->setParamNormalized(morph, 0.5), kResultOk);
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(c->getState(saved), kResultOk);
    const std::string good = Bytes(*saved);
    ASSERT_EQ(c->setParamNormalized(morph, 0.75), kResultOk);
    Drain();

    Korvane::JuceKorvaneLib::PresetData preset;
    Korvane::JuceKorvaneLib::ReadPresetDataFromString(preset, good);
    preset.mValues["Morph"] = 7.0f;
    const std::string tooLarge = Korvane::JuceKorvaneLib::WritePresetDataToString(preset);

    for (const std::string& bad : {good.substr(0, good.size() / 2), good.substr(0, 40),
                                   good.substr(0, good.size() * 3 / 4), good.substr(0, good.size() - 3),
                                   std::string("22 serialization::archive 10 0 0 7 garbage"), std::string("not a state at all"),
                                   tooLarge})
    {
        EXPECT_EQ(c->setState(StreamOf(bad)), kResultFalse) << bad.substr(0, 60);
        EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.75);
    }
    // An empty stream and a null stream are no state at all.
    EXPECT_EQ(c->setState(StreamOf("")), kResultOk);
    EXPECT_EQ(c->setState(nullptr), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.75);
}

TEST_F(ControllerStateTest, AStateAfterLeadingBytesIsFoundAndAShortWriteIsAFailure)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    ASSERT_EQ(c->setParamNormalized(morph, 0.5), kResultOk);
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(c->getState(saved), kResultOk);
    const std::string good = Bytes(*saved);
    ASSERT_EQ(c->setParamNormalized(morph, 0.0), kResultOk);
    EXPECT_EQ(c->setState(StreamOf("HOSTHDR\x01\x02" + good)), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.5);

    auto shortStream = owned(new ShortStream(16));
    EXPECT_EQ(c->getState(shortStream), kResultFalse);
    EXPECT_EQ(c->getState(nullptr), kInvalidArgument);
}
