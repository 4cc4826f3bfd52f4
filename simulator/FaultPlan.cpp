#include "FaultPlan.h"

#include <cstdlib>

namespace Korvane::Simulator
{
bool FaultPlan::Set(const std::string& name, const std::string& value)
{
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    const bool isNumber = !value.empty() && end != nullptr && *end == 0;
    const bool on = value == "on" || value == "1" || value == "true";
    if (name == "stall" || name == "dfu-no-return" || name == "dfu-reset-no-return" || name == "calibration-fail")
    {
        (name == "stall"                 ? stall
         : name == "dfu-no-return"       ? dfuNoReturn
         : name == "dfu-reset-no-return" ? resetNoReturn
                                         : calibrationFail) = on;
        return true;
    }
    if (!isNumber)
        return false;
    const int n = static_cast<int>(number);
    if (name == "delay") delayMs = n;
    else if (name == "drop") drop = n;
    else if (name == "duplicate") duplicate = n;
    else if (name == "corrupt") corrupt = n;
    else if (name == "wrong-sequence") wrongSequence = n;
    else if (name == "nack") nack = n;
    else if (name == "abort") abort = n;
    else if (name == "plain-acks") plainAcks = n;
    else if (name == "unplug-after") unplugAfterPackets = n;
    else if (name == "replug-after") replugAfterMs = n;
    else if (name == "dfu-fail-at") dfuFailAtBlock = n;
    else if (name == "dfu-busy") dfuBusy = n;
    else if (name == "dfu-poll-ms") dfuPollMs = n;
    else if (name == "dfu-unplug-at") dfuPowerCutAtBlock = n;
    else if (name == "reenumerate-ms") reenumerateMs = n;
    else if (name == "calibration-ms" && n > 0) calibrationMs = n;
    else if (name == "calibration-hold-at") calibrationHoldAt = n;
    else if (name == "screen-ms" && n >= 0) screenMs = n;
    else return false;
    return true;
}
} // namespace Korvane::Simulator
