#pragma once
// Misbehaviour the simulator can be told to show. Counts apply to the next frames of data
// transfers (chunks, start frames and acknowledgements) and run down as they are used.

#include <string>

namespace Korvane::Simulator
{
struct FaultPlan
{
    int delayMs = 0;              ///< every outgoing message leaves this late
    int drop = 0;                 ///< outgoing transfer frames not sent
    int duplicate = 0;            ///< outgoing transfer frames sent twice
    int corrupt = 0;              ///< outgoing chunks with a length byte that disagrees with the frame
    int wrongSequence = 0;        ///< outgoing chunks with a wrong sequence number
    int nack = 0;                 ///< received packets answered with 0xFE (send again)
    int abort = 0;                ///< received packets answered with 0xFD (transfer abandoned)
    int plainAcks = 0;            ///< acknowledgements sent in the plain (wrong) form
    bool stall = false;           ///< nothing is answered at all
    int unplugAfterPackets = -1;  ///< unplug after this many transfer packets (either way)
    int replugAfterMs = -1;       ///< after an unplug, come back this much later (-1: stay away)
    // The USB side (firmware update).
    int dfuFailAtBlock = -1;      ///< DNLOAD block N fails programming (errPROG)
    int dfuBusy = 0;              ///< GETSTATUS answers busy this many times after each block
    int dfuPollMs = 0;            ///< the poll time a busy answer asks for
    bool dfuNoReturn = false;     ///< after the switch into DFU mode the device stays away
    bool resetNoReturn = false;   ///< after the reset into the application the device stays away
    int dfuPowerCutAtBlock = -1;  ///< the power goes at DNLOAD block N: back in DFU mode
    int reenumerateMs = 300;      ///< how long the device is away when it re-enumerates
    // The calibration run and the screen stream (not faults, their timing).
    int calibrationMs = 3000;     ///< how long a calibration takes from its start to its end
    bool calibrationFail = false; ///< a calibration stops after half of it and reports failure
    int calibrationHoldAt = -1;   ///< a calibration waits at this percentage until "calibrate resume"
    int screenMs = 2000;          ///< how long the screen's stream of 8192 values takes (8192 x 4 messages)

    /// "name value" (delay, drop, duplicate, corrupt, wrong-sequence, nack, abort, plain-acks,
    /// stall, unplug-after, replug-after, dfu-fail-at, dfu-busy, dfu-poll-ms, dfu-no-return,
    /// dfu-reset-no-return, dfu-unplug-at, reenumerate-ms, calibration-ms, calibration-fail,
    /// calibration-hold-at, screen-ms); false for an unknown name or value.
    bool Set(const std::string& name, const std::string& value);
};
} // namespace Korvane::Simulator
