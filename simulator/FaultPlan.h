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

    /// "name value" (delay, drop, duplicate, corrupt, wrong-sequence, nack, abort, plain-acks,
    /// stall, unplug-after, replug-after); false for an unknown name or value.
    bool Set(const std::string& name, const std::string& value);
};
} // namespace Korvane::Simulator
