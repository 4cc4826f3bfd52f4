// The pauses between the firmware look-ups: a period while the server answers, doubling while it
// cannot be reached, and one log line for each row of failures.
#include "firmware/LookUpSchedule.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using Korvane::QuartonyxEditor::LookUpSchedule;
using namespace std::chrono_literals;

namespace
{
/// The pauses after a run of look-ups, each "" (answered) or a failure's cause.
std::vector<long long> PausesInSeconds(LookUpSchedule& schedule, const std::vector<std::string>& outcomes)
{
    std::vector<long long> pauses;
    for (const std::string& outcome : outcomes)
        pauses.push_back(std::chrono::duration_cast<std::chrono::seconds>(schedule.After(outcome)).count());
    return pauses;
}
} // namespace

TEST(LookUpScheduleTest, AServerOutOfReachIsAskedLessAndLessOftenAndAgainEveryPeriodOnceItAnswers)
{
    QnxTest::LogCapture log({"update"});
    LookUpSchedule schedule(10s, 5min);
    const std::string away = "server out of reach: Host not found: resources.example";
    EXPECT_EQ(PausesInSeconds(schedule, {"", ""}), (std::vector<long long> {10, 10}));
    EXPECT_EQ(PausesInSeconds(schedule, std::vector<std::string>(8, away)),
              (std::vector<long long> {10, 20, 40, 80, 160, 300, 300, 300}));
    EXPECT_EQ(schedule.GetFailuresInARow(), 8);
    EXPECT_EQ(log.Count("The latest firmware cannot be looked up: " + away), 1) << log.All();
    EXPECT_EQ(PausesInSeconds(schedule, {"", "the server answered 404 Not Found", ""}),
              (std::vector<long long> {10, 10, 10}));
    EXPECT_EQ(log.Count("answered again after 8 failed look-ups"), 1) << log.All();
    EXPECT_EQ(log.Count("cannot be looked up: the server answered 404 Not Found"), 1) << log.All();
}

TEST(LookUpScheduleTest, TwelveMinutesWithoutANetworkMakeAFewLookUpsAndOneLine)
{
    QnxTest::LogCapture log({"update"});
    LookUpSchedule schedule(10100ms);
    int lookUps = 0;
    for (auto elapsed = 0ms; elapsed < 12min + 30s; ++lookUps)
        elapsed += schedule.After("server out of reach: Host not found");
    EXPECT_LE(lookUps, 8);
    EXPECT_EQ(log.Count("The latest firmware cannot be looked up"), 1) << log.All();
}
