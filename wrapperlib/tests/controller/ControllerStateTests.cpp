// Plug-in state: round trip, corrupt and truncated blobs, short writes, leading bytes, the
// browser's entries.

#include "controller/ControllerTestSupport.h"
#include <VST3/presets/ControllerState.h>

#include <Preset/files/PresetArchive.h>
#include <PresetBrowser/controller/PresetBrowserController.h>
#include <UserPresets/PlaylistController.h>

#include <chrono>
#include <future>
#include <map>

using namespace ControllerTest;
using namespace Steinberg;
namespace JKL = Korvane::JuceKorvaneLib;

namespace
{
class ControllerStateTest : public ControllerFixture
{
};

/// A browser with user playlists and a stage view.
class PlaylistBrowser : public JKL::PresetBrowserController
{
public:
    explicit PlaylistBrowser(JKL::IPresetManager* presets) : mPlaylists(presets, this, true) {}
    JKL::IPlaylistController* GetPlaylistController() const override { return &mPlaylists; }
    bool IsStageView() const override { return mStageView; }
    void SetStageView(bool shown) override { mStageView = shown; }

    mutable JKL::PlaylistController mPlaylists;
    bool mStageView = false;
};

JKL::PresetData Read(const std::string& state)
{
    JKL::PresetData preset;
    JKL::ReadPresetDataFromString(preset, state);
    return preset;
}

/// The state's record with the text entries changed (an empty value erases the entry).
std::string WithTexts(const std::string& state, const std::map<std::string, std::string>& texts)
{
    JKL::PresetData preset = Read(state);
    for (const auto& [key, value] : texts)
        if (value.empty())
            preset.mTextValues.erase(key);
        else
            preset.mTextValues[key] = value;
    return JKL::WritePresetDataToString(preset);
}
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
    EXPECT_EQ(preset.mTextValues.at(ControllerState::kStateModified), "0");
}

// A session saved before any preset was loaded reopens under the start-up sound's name, as
// it was or edited; a state that an older build saved under "STATE" still reopens so.
TEST_F(ControllerStateTest, ASessionSavedBeforeAnyPresetLoadedReopensUnderItsName)
{
    struct Case
    {
        const char* what;
        bool modified;
        bool savedAsState;
        const char* reopened;
    };
    for (const Case& k : {Case {"as started", false, false, "Init"}, Case {"edited", true, false, "Init"},
                          Case {"saved as STATE by an older build", true, true, "STATE"}})
    {
        SCOPED_TRACE(k.what);
        TestController* a = Open();
        ASSERT_NE(a, nullptr);
        JKL::PresetDataId started;
        OnMessageThread([&] {
            a->GetPresetManager()->SetModified(k.modified);
            started = a->GetPresetManager()->GetCurrentPreset().mId;
        });
        EXPECT_EQ(started.mName, "Init");
        auto saved = owned(new MemoryStream());
        ASSERT_EQ(a->getState(saved), kResultOk);
        std::string bytes = Bytes(*saved);
        if (k.savedAsState)
        {
            JKL::PresetData old = Read(bytes);
            old.mId.mName = old.mId.mPackName = "STATE";
            old.mId.mIsFactory = false;
            bytes = JKL::WritePresetDataToString(old);
        }
        else
        {
            const JKL::PresetData archived = Read(bytes);
            EXPECT_EQ(archived.mId.mName, started.mName);
            EXPECT_EQ(archived.mId.mPackName, started.mPackName);
            EXPECT_EQ(archived.mId.mIsFactory, started.mIsFactory);
        }

        TestController* b = Open();
        ASSERT_NE(b, nullptr);
        OnMessageThread([&] { b->GetPresetManager()->GetCurrentPreset().mId.mName = "Elsewhere"; });
        ASSERT_EQ(b->setState(StreamOf(bytes)), kResultOk);
        OnMessageThread([&] {
            const JKL::PresetDataId& reopened = b->GetPresetManager()->GetCurrentPreset().mId;
            EXPECT_EQ(reopened.mName, k.reopened);
            if (!k.savedAsState)
            {
                EXPECT_EQ(reopened.mPackName, started.mPackName);
            }
            EXPECT_EQ(b->GetPresetManager()->IsModified(), k.modified);
        });
    }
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

TEST_F(ControllerStateTest, TwoArchivesAfterLeadingBytesAreReadFromTheSecond)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(c->setParamNormalized(morph, 0.25), kResultOk);
    ASSERT_EQ(c->getState(saved), kResultOk);
    const std::string first = Bytes(*saved);
    auto again = owned(new MemoryStream());
    ASSERT_EQ(c->setParamNormalized(morph, 0.5), kResultOk);
    ASSERT_EQ(c->getState(again), kResultOk);
    const std::string second = Bytes(*again);
    ASSERT_EQ(c->setParamNormalized(morph, 0.0), kResultOk);

    EXPECT_EQ(c->setState(StreamOf("HDR" + first + second)), kResultOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.5);
}

TEST_F(ControllerStateTest, TheBrowserEntriesTravelWithTheStateAndAreConsumedOnRestore)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    PlaylistBrowser* browser = nullptr;
    OnMessageThread([&] {
        auto made = std::make_unique<PlaylistBrowser>(c->GetPresetManager());
        browser = made.get();
        browser->mPlaylists.SetPlaylistsFolder((mFolder / "playlists").string());
        std::filesystem::create_directories(mFolder / "playlists");
        JKL::SSongInfo song;
        song.idx = 0;
        song.name = "Song";
        for (const char* uuid : {"u1", "u2"})
        {
            JKL::SSongPresetInfo preset;
            preset.name = uuid;
            preset.uuid = uuid;
            song.presets.push_back(preset);
        }
        ASSERT_TRUE(browser->mPlaylists.WritePlaylistFile("Live", {song}));
        c->GetPresetManager()->SetPresetBrowserController(std::move(made));
    });
    ASSERT_NE(browser, nullptr);
    auto saved = owned(new MemoryStream());
    ASSERT_EQ(c->getState(saved), kResultOk);
    const std::string plain = Bytes(*saved);
    JKL::PresetData record = Read(plain);
    for (const char* key : {ControllerState::kStateLiked, ControllerState::kStatePlaylist,
                            ControllerState::kStatePlaylistUuid, ControllerState::kStateStageView})
        EXPECT_EQ(record.mTextValues.count(key), 0u) << key;

    // Restored: the liked browse mode, the playlist with its item, the stage view.
    ASSERT_EQ(c->setState(StreamOf(WithTexts(plain, {{ControllerState::kStateLiked, "1"},
                                                      {ControllerState::kStatePlaylist, "Live"},
                                                      {ControllerState::kStatePlaylistUuid, "u2"},
                                                      {ControllerState::kStateStageView, "1"}}))),
              kResultOk);
    OnMessageThread([&] {
        EXPECT_EQ(browser->GetBrowseMode(), 1);
        EXPECT_EQ(browser->mPlaylists.GetCurrentPlaylistName(), "Live");
        EXPECT_EQ(browser->mPlaylists.GetCurrentUuid(), "u2");
        EXPECT_TRUE(browser->mStageView);
        EXPECT_TRUE(browser->mRestoredFromState);
        const auto& texts = c->GetPresetManager()->GetCurrentPreset().mTextValues;
        EXPECT_EQ(texts.count(ControllerState::kStatePlaylist), 0u);
        EXPECT_EQ(texts.count(ControllerState::kStateLiked), 0u);
        c->GetPresetManager()->GetCurrentPreset().mId.mIsLiked = true;
    });

    // Saved again: the browser's state as it is now.
    auto resaved = owned(new MemoryStream());
    ASSERT_EQ(c->getState(resaved), kResultOk);
    record = Read(Bytes(*resaved));
    EXPECT_EQ(record.mTextValues[ControllerState::kStateLiked], "1");
    EXPECT_EQ(record.mTextValues[ControllerState::kStatePlaylist], "Live");
    EXPECT_EQ(record.mTextValues[ControllerState::kStatePlaylistUuid], "u2");
    EXPECT_EQ(record.mTextValues[ControllerState::kStateStageView], "1");

    // An item the playlist no longer holds: its first preset; a playlist that is gone: nothing,
    // and a state without browser entries clears the restored flag.
    ASSERT_EQ(c->setState(StreamOf(WithTexts(plain, {{ControllerState::kStatePlaylist, "Live"},
                                                      {ControllerState::kStatePlaylistUuid, "gone"}}))),
              kResultOk);
    OnMessageThread([&] { EXPECT_EQ(browser->mPlaylists.GetCurrentUuid(), "u1"); });
    ASSERT_EQ(c->setState(StreamOf(WithTexts(plain, {{ControllerState::kStatePlaylist, "Missing"},
                                                      {ControllerState::kStatePlaylistUuid, "u2"}}))),
              kResultOk);
    OnMessageThread([&] { EXPECT_EQ(browser->mPlaylists.GetCurrentPlaylistName(), "Live"); });
    ASSERT_EQ(c->setState(StreamOf(plain)), kResultOk);
    OnMessageThread([&] { EXPECT_FALSE(browser->mRestoredFromState); });
}

TEST_F(ControllerStateTest, ARefusedStateDoesNotReplaceTheLastStateReceived)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.25f); });
    MemoryStream first;
    ASSERT_EQ(c->getState(&first), kResultOk);
    const std::string received = Bytes(first);
    ASSERT_EQ(c->setState(StreamOf(received)), kResultOk);
    EXPECT_EQ(c->setState(StreamOf(received.substr(0, received.size() / 2))), kResultFalse);
    Drain();

    // While a preset is previewed the host saves the last state received: the good one.
    c->PreviewModeChanged(true);
    Drain();
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.9f); });
    MemoryStream during;
    ASSERT_EQ(c->getState(&during), kResultOk);
    EXPECT_EQ(Bytes(during), received);
    c->PreviewModeChanged(false);
    Drain();
}

// A state the message thread does not take in time (it is busy elsewhere) restores nothing, and
// the host is told so: kResultFalse, the values unchanged, the last state received kept.
TEST_F(ControllerStateTest, AStateTheMessageThreadDoesNotRestoreIsRefused)
{
    TestController* c = Open();
    ASSERT_NE(c, nullptr);
    const uint32_t morph = Id("Morph");
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.25f); });
    MemoryStream first;
    ASSERT_EQ(c->getState(&first), kResultOk);
    OnMessageThread([&] { c->SetParamValue(kOriginUser, morph, 0.75f); });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Busy past the bound of the wait for the message thread (10 s), released as soon as the
    // state has been answered.
    ASSERT_TRUE(mMessageThread->Post([released] { released.wait_for(std::chrono::seconds(30)); }));
    const tresult result = c->setState(StreamOf(Bytes(first)));
    release.set_value();
    EXPECT_EQ(result, kResultFalse);
    Drain();
    EXPECT_DOUBLE_EQ(c->getParamNormalized(morph), 0.75) << "nothing was restored";
}
