#include "controller/GlobalSettingsProtocol.h"

#include <algorithm>
#include <cmath>

namespace Korvane::QuartonyxEditor::GlobalSettingsProtocol
{

std::vector<uint8_t> RequestMessage(uint8_t setting)
{
    return {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x43, static_cast<uint8_t>(setting & 0x7F), 0xF7};
}

std::vector<uint8_t> SetMessage(uint8_t setting, uint8_t item)
{
    return {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x01, 0x1B, 0x02, 0x42,
            static_cast<uint8_t>(setting & 0x7F), static_cast<uint8_t>(item & 0x7F), 0xF7};
}

std::optional<Reply> ParseReply(const uint8_t* data, std::size_t size)
{
    static const uint8_t kHead[] = {0xF0, 0x00, 0x20, 0x6B, 0x07, 0x7F};
    if (data == nullptr || size < 12 || !std::equal(std::begin(kHead), std::end(kHead), data) || data[7] != 0x02 ||
        data[8] != 0x42)
        return std::nullopt;
    return Reply {data[9], data[10]};
}

uint8_t ItemForValue(float value, uint32_t itemCount)
{
    if (itemCount == 0)
        return 0;
    double index = std::trunc(static_cast<double>(value) * itemCount);
    if (!(index > 0.0))
        index = 0.0;
    index = std::min(index, static_cast<double>(itemCount - 1));
    return static_cast<uint8_t>(std::min(index, 127.0));
}

float ValueForItem(uint8_t item, uint32_t itemCount)
{
    if (itemCount <= 1)
        return 0.0f;
    return std::min(1.0f, static_cast<float>(item) / static_cast<float>(itemCount - 1));
}

} // namespace Korvane::QuartonyxEditor::GlobalSettingsProtocol
