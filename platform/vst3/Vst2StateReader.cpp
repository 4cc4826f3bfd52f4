#include "vst3/Vst2StateReader.h"

#include <cstring>

namespace Korvane::Platform
{
namespace
{
constexpr std::size_t kProgramNameSize = 28;
constexpr std::size_t kBankReservedSize = 128; // current program (version 2) and reserved bytes

/// A bounded big-endian reader over the container bytes.
class Cursor
{
public:
    explicit Cursor(std::string_view bytes) : mBytes(bytes) {}

    bool Magic(const char* magic)
    {
        if (Remaining() < 4 || std::memcmp(mBytes.data() + mPos, magic, 4) != 0)
            return false;
        mPos += 4;
        return true;
    }
    std::string_view PeekMagic() const { return Remaining() >= 4 ? mBytes.substr(mPos, 4) : std::string_view(); }
    bool Int(int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(mBytes.data() + mPos);
        value = static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
        mPos += 4;
        return true;
    }
    bool Float(float& value)
    {
        int32_t bits = 0;
        if (!Int(bits))
            return false;
        std::memcpy(&value, &bits, sizeof(value));
        return true;
    }
    bool Bytes(std::size_t size, std::string& out)
    {
        if (Remaining() < size)
            return false;
        out.assign(mBytes.data() + mPos, size);
        mPos += size;
        return true;
    }
    bool Skip(std::size_t size)
    {
        if (Remaining() < size)
            return false;
        mPos += size;
        return true;
    }
    std::size_t Remaining() const { return mBytes.size() - mPos; }

private:
    std::string_view mBytes;
    std::size_t mPos = 0;
};

/// A size or count read from the container, checked against what is left.
bool Count(Cursor& in, std::size_t unit, std::size_t& count)
{
    int32_t value = 0;
    if (!in.Int(value) || value < 0 || static_cast<std::size_t>(value) > in.Remaining() / unit)
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

/// "CcnK" size magic version fxId fxVersion; answers the magic.
bool Header(Cursor& in, std::string& magic, Vst2State& state)
{
    int32_t byteSize = 0, version = 0;
    return in.Magic("CcnK") && in.Int(byteSize) && in.Bytes(4, magic) && in.Int(version) && in.Int(state.fxId)
        && in.Int(state.fxVersion);
}

bool ReadProgram(Cursor& in, Vst2State& state, Vst2State::Program& program)
{
    std::string magic;
    Vst2State header;
    if (!Header(in, magic, header))
        return false;
    state.fxId = header.fxId;
    state.fxVersion = header.fxVersion;
    std::size_t numParams = 0;
    if (!Count(in, 1, numParams) || !in.Bytes(kProgramNameSize, program.name))
        return false;
    program.name.resize(std::strlen(program.name.c_str()));
    if (magic == "FxCk")
    {
        if (numParams > in.Remaining() / 4)
            return false;
        program.values.resize(numParams);
        for (float& value : program.values)
            if (!in.Float(value))
                return false;
        return true;
    }
    if (magic == "FPCh")
    {
        std::size_t size = 0;
        return Count(in, 1, size) && in.Bytes(size, program.chunk);
    }
    return false;
}

bool ReadBank(Cursor& in, Vst2State& state)
{
    std::string magic;
    if (!Header(in, magic, state))
        return false;
    std::size_t numPrograms = 0;
    if (!Count(in, 1, numPrograms))
        return false;
    int32_t current = 0;
    if (!in.Int(current) || !in.Skip(kBankReservedSize - 4))
        return false;
    state.isBank = true;
    state.currentProgram = current;
    if (magic == "FBCh")
    {
        std::size_t size = 0;
        return Count(in, 1, size) && in.Bytes(size, state.chunk);
    }
    if (magic != "FxBk")
        return false;
    for (std::size_t i = 0; i < numPrograms; ++i)
    {
        Vst2State::Program program;
        Vst2State inner;
        if (!ReadProgram(in, inner, program))
            return false;
        state.programs.push_back(std::move(program));
    }
    if (current >= 0 && static_cast<std::size_t>(current) < state.programs.size())
        state.chunk = state.programs[static_cast<std::size_t>(current)].chunk;
    return true;
}
} // namespace

bool ReadVst2State(std::string_view bytes, Vst2State& state)
{
    Cursor in(bytes);
    if (in.PeekMagic() == "VstW")
    {
        int32_t headerSize = 0;
        in.Magic("VstW");
        if (!in.Int(headerSize) || headerSize < 0 || !in.Skip(static_cast<std::size_t>(headerSize)))
            return false;
    }
    if (in.PeekMagic() != "CcnK" || in.Remaining() < 12)
        return false;
    const std::string_view fxMagic = bytes.substr(bytes.size() - in.Remaining() + 8, 4);
    Vst2State read;
    bool ok = false;
    if (fxMagic == "FBCh" || fxMagic == "FxBk")
    {
        ok = ReadBank(in, read);
    }
    else if (fxMagic == "FPCh" || fxMagic == "FxCk")
    {
        Vst2State::Program program;
        ok = ReadProgram(in, read, program);
        if (ok)
        {
            read.chunk = program.chunk;
            read.programs.push_back(std::move(program));
        }
    }
    if (ok)
        state = std::move(read);
    return ok;
}
} // namespace Korvane::Platform
