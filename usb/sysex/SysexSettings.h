#pragma once
// Time limits and retry bounds of the SysEx exchanges (process-wide; tests shorten them).

namespace Korvane
{
struct SysexSettings
{
    int ackTimeoutMs = 5000;    ///< a sending transfer fails without an acknowledgement for this long
    int chunkTimeoutMs = 5000;  ///< a receiving transfer fails without a frame for this long
    /// Resends of one packet (or NACKs of one chunk) before giving up; also how often a request
    /// whose answer broke off is asked again.
    int maxResends = 5;
    /// A packet, request or acknowledgement that the synthesizer leaves this long without an
    /// answer is sent again (the message or its answer was lost), at most maxResends times and
    /// within the time-outs above, which stay the bound of each wait.
    int resendIntervalMs = 1000;
    int replyTimeoutMs = 500;   ///< the short exchange waits this long for its reply
    /// A wait for the transfer lock that another exchange holds ends unmet after this long. One
    /// hold is one exchange: a whole preset on a slow link (an answer every 300 ms) takes about
    /// 90 s.
    int transferLockWaitMs = 120000;
};

SysexSettings GetSysexSettings();
void SetSysexSettings(const SysexSettings& settings);
} // namespace Korvane
