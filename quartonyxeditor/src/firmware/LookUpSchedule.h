#pragma once
// When the firmware look-up asks the resources server again: every period while the server
// answers, less and less often while it cannot be reached.

#include <chrono>
#include <string>

namespace Korvane::QuartonyxEditor
{
/// The pauses between the look-ups of the latest firmware. After a look-up that got the server's
/// answer the next one is a period away; after each failed look-up in a row the pause doubles,
/// from the period up to `longest`. The first failure of a row, and the answer that ends it, are
/// logged once; the failures between them are not. One thread at a time.
class LookUpSchedule
{
public:
    using Duration = std::chrono::milliseconds;
    /// The longest pause between two look-ups of a server out of reach.
    static constexpr Duration kLongestPause = std::chrono::minutes(15);

    explicit LookUpSchedule(Duration period, Duration longest = kLongestPause);

    /// The pause after a look-up; `failure` is its cause, empty when the server answered.
    Duration After(const std::string& failure);
    /// How many look-ups in a row failed.
    int GetFailuresInARow() const { return mFailures; }

private:
    const Duration mPeriod;
    const Duration mLongest;
    Duration mPause;
    int mFailures = 0;
};
} // namespace Korvane::QuartonyxEditor
