#include "Params/VstParam.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korvane::WrapperLib
{
namespace
{
using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;
constexpr std::size_t kMaxUnits = 128; // String128, terminator included
constexpr uint64_t kHostValueWaits = 1ull << 32;
constexpr int kOriginHost = 0; // the controller's code of the host's own changes

uint64_t FloatBits(double value)
{
    const auto narrow = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &narrow, sizeof(bits));
    return bits;
}

float BitsFloat(uint64_t word)
{
    const auto bits = static_cast<uint32_t>(word);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Writes text (UTF-8) into a String128 as UTF-16, cut to 127 units plus the terminator.
void CopyToString128(const std::string& text, TChar* out)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::u16string wide;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    const std::size_t count = std::min(wide.size(), kMaxUnits - 1);
    std::copy_n(wide.begin(), count, out);
    out[count] = 0;
}

std::string HostUnit(const std::string& unit)
{
    if (unit.rfind("s-ms", 0) == 0)
        return "s";
    if (unit.rfind("ms-s", 0) == 0)
        return "ms";
    return unit;
}

std::size_t Length(const TChar* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// The first units of a UTF-16 text as ASCII ('?' for anything above 127).
std::string Narrow(const TChar* text, std::size_t maxUnits)
{
    std::string out;
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Reads a floating-point number: the first comma is the decimal point, and leading characters
// that cannot start a number are skipped.
bool ScanFloat(const TChar* text, double& value)
{
    std::string ascii = Narrow(text, kMaxUnits - 1);
    const auto comma = ascii.find(',');
    if (comma != std::string::npos)
        ascii[comma] = '.';
    for (std::size_t i = 0; i < ascii.size(); ++i)
    {
        const char c = ascii[i];
        const bool startsNumber = (c >= '0' && c <= '9') ||
                                  ((c == '-' || c == '+' || c == '.') && i + 1 < ascii.size() &&
                                   ((ascii[i + 1] >= '0' && ascii[i + 1] <= '9') || ascii[i + 1] == '.'));
        if (!startsNumber)
            continue;
        char* end = nullptr;
        const double read = std::strtod(ascii.c_str() + i, &end);
        if (end == ascii.c_str() + i)
            continue;
        value = read;
        return true;
    }
    return false;
}
} // namespace

VstParam::VstParam(uint32_t id, bool isDiscrete, const std::string& name, const std::string& unit, int32_t vstFlags,
                   float defaultValue, const std::vector<std::string>* itemList, int32_t unitId,
                   const MappingTools::PotardMappingHolder& mapping, ParamListenerRegistry* listeners)
    : Steinberg::Vst::Parameter(),
      BaseParameter(id, name, isDiscrete, itemList, unit, defaultValue, listeners),
      mMapping(mapping)
{
    info.id = id;
    SetTitles(name);
    CopyToString128(HostUnit(unit), info.units);
    const std::size_t items = GetNbItems();
    info.stepCount = items >= 2 ? static_cast<Steinberg::int32>(items - 1) : 0;
    info.defaultNormalizedValue = defaultValue;
    valueNormalized = defaultValue;
    info.flags = vstFlags;
    info.unitId = unitId;
    precision = 4;
    setNormalized(defaultValue);
}

VstParam::VstParam(const VstParam& other)
    : Steinberg::Vst::Parameter(other), BaseParameter(other), mMapping(other.mMapping),
      mShared(FloatBits(other.getNormalized()))
{
}

VstParam::~VstParam() = default;

void VstParam::SetTitles(const std::string& name)
{
    CopyToString128(name, info.title);
    CopyToString128(name, info.shortTitle);
}

const ParamValue& VstParam::GetValue() const
{
    // Kept equal to the normalised value by every write of it: a read writes nothing, so
    // readers on several threads never race each other.
    return mValue;
}

void VstParam::ApplyValue(const ParamValue& value, int origin)
{
    const float normalized = value.GetFloat();
    if (origin == 0 || origin == 1)
    {
        valueNormalized = normalized;
        mValue.SetFloat(normalized);
        Publish(normalized, origin);
    }
    else
        WriteNormalized(normalized, origin);
}

void VstParam::SetName(std::string name)
{
    if (name.empty())
        name = "Undefined";
    SetTitles(name);
    BaseParameter::SetName(std::move(name));
}

bool VstParam::setNormalized(Steinberg::Vst::ParamValue value)
{
    return WriteNormalized(value, -1);
}

bool VstParam::WriteNormalized(Steinberg::Vst::ParamValue value, int origin)
{
    // Not through the SDK's setter: it tells the parameter's SDK dependents (none: our listeners
    // are the BaseParameter's) through its update handler, which takes a reference on the
    // parameter for the call. The message thread writes while the host's thread counts
    // references on the same parameter (the SDK's container hands out a counted copy as the host
    // reads the description), and the SDK's count is not safe for two threads on Linux.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    const bool changed = clamped != valueNormalized;
    valueNormalized = clamped;
    mValue.SetFloat(static_cast<float>(clamped));
    Publish(clamped, origin);
    return changed;
}

void VstParam::Publish(double value, int origin)
{
    const uint64_t bits = FloatBits(value);
    if (origin != kOriginHost && origin != kOriginFromProcessor)
    {
        mShared.store(bits, std::memory_order_release);
        return;
    }
    uint64_t old = mShared.load(std::memory_order_acquire);
    while ((old & kHostValueWaits) == 0
           && !mShared.compare_exchange_weak(old, bits, std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

double VstParam::GetSharedNormalized() const
{
    return BitsFloat(mShared.load(std::memory_order_acquire));
}

void VstParam::PutHostValue(double value)
{
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    mShared.store(kHostValueWaits | FloatBits(clamped), std::memory_order_release);
}

std::optional<float> VstParam::TakeHostValue()
{
    uint64_t old = mShared.load(std::memory_order_acquire);
    while ((old & kHostValueWaits) != 0)
        if (mShared.compare_exchange_weak(old, old & ~kHostValueWaits, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            return BitsFloat(old);
    return std::nullopt;
}

void VstParam::Settle()
{
    Publish(getNormalized(), kOriginHost);
}

bool VstParam::HasHostValue() const
{
    return (mShared.load(std::memory_order_acquire) & kHostValueWaits) != 0;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue valueNormalized) const
{
    if (mIsDiscrete)
    {
        const std::size_t n = GetNbItems();
        if (n < 1)
            return 0.0;
        const double scaled = static_cast<double>(n) * valueNormalized;
        // min(n - 1, integer part), at least 0; NaN reads as 0
        if (!(scaled > 0.0))
            return 0.0;
        return std::min(static_cast<double>(n - 1), std::floor(scaled));
    }
    return mMapping.MapPosition(static_cast<float>(valueNormalized));
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue plainValue) const
{
    if (mIsDiscrete)
    {
        const std::size_t n = GetNbItems();
        if (n <= 1)
            return 0.0;
        return std::trunc(plainValue) / static_cast<double>(n - 1);
    }
    return mMapping.UnmapValue(static_cast<float>(plainValue));
}

void VstParam::toString(Steinberg::Vst::ParamValue valueNormalized, String128 string) const
{
    if (string == nullptr)
        return;
    std::fill_n(string, kMaxUnits, 0);
    const double plain = toPlain(valueNormalized);
    if (mIsDiscrete)
    {
        const auto& items = GetItems();
        const auto index = static_cast<std::size_t>(plain);
        if (index < items.size())
            CopyToString128(items[index], string);
        return;
    }
    const double magnitude = std::fabs(plain);
    const int decimals = magnitude >= 100.0 ? 0 : magnitude >= 10.0 ? 1 : magnitude >= 1.0 ? 2 : 3;
    char text[kMaxUnits];
    std::snprintf(text, sizeof(text), "%.*lf", decimals, plain);
    for (std::size_t i = 0; i + 1 < kMaxUnits && text[i] != 0; ++i)
        string[i] = static_cast<unsigned char>(text[i]);
    string[kMaxUnits - 1] = 0;
}

bool VstParam::fromString(const TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    if (string == nullptr)
        return false;
    if (!mIsDiscrete)
    {
        double plain = 0.0;
        if (!ScanFloat(string, plain))
            return false;
        valueNormalized = toNormalized(plain);
        return true;
    }
    const std::size_t length = Length(string);
    if (length == 0)
        return false;
    const auto& items = GetItems();
    for (std::size_t index = 0; index < items.size(); ++index)
    {
        const std::string& item = items[index];
        if (item.size() != length)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i)
            same = string[i] == static_cast<unsigned char>(item[i]);
        if (same)
        {
            valueNormalized = toNormalized(static_cast<double>(index));
            return true;
        }
    }
    // No item matched: an item number.
    const std::string ascii = Narrow(string, kMaxUnits - 1);
    const long number = std::strtol(ascii.c_str(), nullptr, 10);
    if (number < 0 || number > info.stepCount)
        return false; // neither an item nor a valid item number
    valueNormalized = toNormalized(static_cast<double>(number));
    return true;
}

} // namespace Korvane::WrapperLib
