#include "PresetMemory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Korvane::Simulator
{
namespace
{
constexpr char kMagic[8] = {'Q', 'X', 'S', 'I', 'M', 'M', 'E', '1'};
constexpr size_t kSlotBytes = 64 + 4096 + 4096;
constexpr size_t kSlotCount = PresetMemory::kPages * PresetMemory::kPrograms + 1;
constexpr size_t kFileBytes = sizeof(kMagic) + 1 + PresetMemory::kGlobalSettings + kSlotCount * kSlotBytes;
} // namespace

PresetMemory::PresetMemory() : mSlots(kSlotCount, InitSlot()) {}

PresetSlot PresetMemory::InitSlot()
{
    PresetSlot slot;
    slot.metadata[8] = 34;
    std::memcpy(slot.metadata.data() + 9, "Init", 4);
    slot.metadata[62] = 2;
    return slot;
}

bool PresetMemory::IsValid(int bank, int program)
{
    return IsEditBuffer(bank, program) || (bank >= 0 && bank < kPages && program >= 0 && program < kPrograms);
}

PresetSlot* PresetMemory::Slot(int bank, int program)
{
    if (!IsValid(bank, program))
        return nullptr;
    if (IsEditBuffer(bank, program))
        return &mSlots.back();
    return &mSlots[static_cast<size_t>(bank * kPrograms + program)];
}

bool PresetMemory::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.size() != kFileBytes || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
    {
        error = path + " is not a simulator memory file (" + std::to_string(bytes.size()) +
                " bytes); moved aside to " + path + ".bad";
        std::rename(path.c_str(), (path + ".bad").c_str());
        return false;
    }
    const char* p = bytes.data() + sizeof(kMagic);
    mProtect = *p++ != 0;
    std::memcpy(mGlobals.data(), p, mGlobals.size());
    p += mGlobals.size();
    for (auto& slot : mSlots)
    {
        std::memcpy(slot.metadata.data(), p, 64);
        std::memcpy(slot.data.data(), p + 64, 4096);
        std::memcpy(slot.sequence.data(), p + 64 + 4096, 4096);
        p += kSlotBytes;
    }
    return true;
}

bool PresetMemory::Save(const std::string& path, std::string& error) const
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
        {
            error = "cannot write " + temporary;
            return false;
        }
        out.write(kMagic, sizeof(kMagic));
        const char protect = mProtect ? 1 : 0;
        out.write(&protect, 1);
        out.write(reinterpret_cast<const char*>(mGlobals.data()), static_cast<std::streamsize>(mGlobals.size()));
        for (const auto& slot : mSlots)
        {
            out.write(reinterpret_cast<const char*>(slot.metadata.data()), 64);
            out.write(reinterpret_cast<const char*>(slot.data.data()), 4096);
            out.write(reinterpret_cast<const char*>(slot.sequence.data()), 4096);
        }
        out.flush();
        if (!out)
        {
            error = "write to " + temporary + " failed";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace Korvane::Simulator
