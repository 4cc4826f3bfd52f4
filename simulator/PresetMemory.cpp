#include "PresetMemory.h"

#include <FileContents.h>

#include <algorithm>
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
// The firmware record after the slots: magic, major, minor, patch LE16, application valid,
// image count, then per image its number LE16, length LE32 and CRC LE32.
constexpr char kFirmwareMagic[4] = {'Q', 'X', 'F', 'R'};
constexpr size_t kFirmwareFixed = sizeof(kFirmwareMagic) + 6;
constexpr size_t kFirmwareImageBytes = 10;

uint32_t ReadLe(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void WriteLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool ParseFirmware(const uint8_t* p, size_t size, FirmwareState& firmware)
{
    if (size < kFirmwareFixed || std::memcmp(p, kFirmwareMagic, sizeof(kFirmwareMagic)) != 0)
        return false;
    const size_t count = p[9];
    if (size != kFirmwareFixed + count * kFirmwareImageBytes)
        return false;
    FirmwareState parsed;
    parsed.major = p[4];
    parsed.minor = p[5];
    parsed.patch = static_cast<uint16_t>(ReadLe(p + 6, 2));
    parsed.applicationValid = p[8] != 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* image = p + kFirmwareFixed + i * kFirmwareImageBytes;
        parsed.images.push_back({static_cast<uint16_t>(ReadLe(image, 2)), ReadLe(image + 2, 4), ReadLe(image + 6, 4)});
    }
    firmware = parsed;
    return true;
}
} // namespace

std::string FirmwareState::VersionText() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

bool FirmwareState::SetVersion(const std::string& text)
{
    unsigned parsedMajor = 0, parsedMinor = 0, parsedPatch = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u%c", &parsedMajor, &parsedMinor, &parsedPatch, &tail) != 3 ||
        parsedMajor > 15 || parsedMinor > 15 || parsedPatch > 255)
        return false;
    major = static_cast<uint8_t>(parsedMajor);
    minor = static_cast<uint8_t>(parsedMinor);
    patch = static_cast<uint16_t>(parsedPatch);
    return true;
}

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
    FileContents contents = ReadFileContents(path);
    if (contents.status == FileContents::Status::CannotOpen)
        return true;
    if (!contents.Ok())
    {
        error = contents.error;
        return false;
    }
    const std::string bytes = std::move(contents.bytes);
    FirmwareState firmware;
    const bool hasFirmware =
        bytes.size() > kFileBytes &&
        ParseFirmware(reinterpret_cast<const uint8_t*>(bytes.data()) + kFileBytes, bytes.size() - kFileBytes, firmware);
    if ((bytes.size() != kFileBytes && !hasFirmware) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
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
    mFirmware = firmware;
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
        std::string record(kFirmwareMagic, sizeof(kFirmwareMagic));
        record.push_back(static_cast<char>(mFirmware.major));
        record.push_back(static_cast<char>(mFirmware.minor));
        WriteLe(record, mFirmware.patch, 2);
        record.push_back(mFirmware.applicationValid ? 1 : 0);
        const size_t count = std::min<size_t>(mFirmware.images.size(), 255);
        record.push_back(static_cast<char>(count));
        for (size_t i = 0; i < count; ++i)
        {
            WriteLe(record, mFirmware.images[i].number, 2);
            WriteLe(record, mFirmware.images[i].length, 4);
            WriteLe(record, mFirmware.images[i].crc, 4);
        }
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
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
