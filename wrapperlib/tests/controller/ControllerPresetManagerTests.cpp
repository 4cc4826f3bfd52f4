// The controller's preset manager at terminate: its loader stops, and its usage statistics
// (events, the session record, merge patches and a document that cannot take events).

#include "Preset/PresetManager.h"

#include <testing/LogCapture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using Korvane::WrapperLib::PresetManager;
using nlohmann::json;

TEST(ControllerPresetStats, EventsAndTheSessionRecordMakeTheDocument)
{
    PresetManager manager(nullptr);
    const auto before = static_cast<int64_t>(std::time(nullptr));
    manager.AddStatEvent("Preset", "CC MSB", 3);
    manager.AddStatEvent("HW", "Snapshot", json {{"slot", 2}}, 2);
    manager.AddStatEvent("HW", "Browse", json("text"), 1);
    manager.RecordUsage("HW", "Pressed", {"Next"});
    manager.WriteSessionStatistics();

    const json stats = manager.GetStats();
    ASSERT_EQ(stats.size(), 2u) << stats.dump();
    const json& events = stats.at("Events");
    ASSERT_EQ(events.size(), 4u);
    const json& first = events[0];
    EXPECT_EQ(first.size(), 4u) << first.dump(); // no "content" for a null content
    EXPECT_EQ(first.at("Category"), "Preset");
    EXPECT_EQ(first.at("Event"), "CC MSB");
    EXPECT_EQ(first.at("rev"), 3);
    EXPECT_GE(first.at("ts").get<int64_t>(), before);
    EXPECT_LE(first.at("ts").get<int64_t>(), static_cast<int64_t>(std::time(nullptr)));
    EXPECT_EQ(events[1].at("slot"), 2); // an object content is the event itself
    EXPECT_EQ(events[1].at("rev"), 2);
    EXPECT_EQ(events[2].at("content"), "text");
    EXPECT_EQ(events[3].at("content"), json::array({"Next"}));

    const json& session = stats.at("session_data");
    ASSERT_EQ(session.size(), 3u) << session.dump();
    const std::string date = session.at("Date");
    EXPECT_EQ(date.size(), 24u) << date; // "Thu Dec 17 15:04:05 2026", its line feed removed
    EXPECT_EQ(date.find('\n'), std::string::npos);
    EXPECT_GE(session.at("duration_s").get<int32_t>(), 0);
    EXPECT_EQ(session.at("rev"), 1);

    // A second session record replaces the first (merge patch).
    manager.MergeStats({{"session_data", {{"rev", 2}, {"Date", nullptr}}}});
    EXPECT_EQ(manager.GetStats().at("session_data"), (json {{"duration_s", session.at("duration_s")}, {"rev", 2}}));
}

TEST(ControllerPresetStats, ADocumentWhoseEventsAreNoListIsLeftAsItWas)
{
    QnxTest::LogCapture log({"stats"});
    PresetManager manager(nullptr);
    manager.MergeStats({{"Events", "taken"}});
    manager.AddStatEvent("Preset", "CC LSB", json {{"value", 5}}, 1);
    EXPECT_EQ(manager.GetStats(), (json {{"Events", "taken"}}));
    EXPECT_EQ(log.Count("Error while adding stats {\"value\":5} : "), 1) << log.All();
}
