#include "vst3/PluginFactory.h"

#include <cstring>
#include <new>
#include <string_view>

namespace Steinberg
{
IPluginFactory* gPluginFactory = nullptr;

namespace
{
constexpr std::size_t kGrowBy = 10;

/// UTF-8 text into a NUL-terminated UTF-16 field of `capacity` units (cut when too long).
void Utf8ToUtf16(const char8* text, char16* out, std::size_t capacity)
{
    std::size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && n + 1 < capacity)
    {
        uint32 c = *p++;
        int extra = 0;
        if (c >= 0xF0) { c &= 0x07; extra = 3; }
        else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
        else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000)
        {
            if (n + 2 >= capacity)
                break;
            c -= 0x10000;
            out[n++] = static_cast<char16>(0xD800 + (c >> 10));
            out[n++] = static_cast<char16>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out[n++] = static_cast<char16>(c);
        }
    }
    out[n] = 0;
}

/// UTF-16 text into a NUL-terminated UTF-8 field of `capacity` bytes (cut at a whole character).
void Utf16ToUtf8(const char16* text, char8* out, std::size_t capacity)
{
    std::size_t n = 0;
    for (; *text != 0; ++text)
    {
        uint32 c = static_cast<uint16>(*text);
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16>(text[1]) - 0xDC00);
            ++text;
        }
        char8 bytes[4];
        std::size_t len = 0;
        if (c < 0x80) { bytes[len++] = static_cast<char8>(c); }
        else if (c < 0x800) { bytes[len++] = static_cast<char8>(0xC0 | (c >> 6)); bytes[len++] = static_cast<char8>(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) { bytes[len++] = static_cast<char8>(0xE0 | (c >> 12)); bytes[len++] = static_cast<char8>(0x80 | ((c >> 6) & 0x3F)); bytes[len++] = static_cast<char8>(0x80 | (c & 0x3F)); }
        else { bytes[len++] = static_cast<char8>(0xF0 | (c >> 18)); bytes[len++] = static_cast<char8>(0x80 | ((c >> 12) & 0x3F)); bytes[len++] = static_cast<char8>(0x80 | ((c >> 6) & 0x3F)); bytes[len++] = static_cast<char8>(0x80 | (c & 0x3F)); }
        if (n + len + 1 > capacity)
            break;
        std::memcpy(out + n, bytes, len);
        n += len;
    }
    out[n] = 0;
}

template<std::size_t N>
void CopyText8(char8 (&out)[N], const char8* text)
{
    // At most N - 1 characters, always terminated (the rest of the field stays zero).
    std::memset(out, 0, N);
    if (text != nullptr)
        std::memcpy(out, text, ::strnlen(text, N - 1));
}

PClassInfoW ToUnicode(const PClassInfo2& info)
{
    PClassInfoW w {};
    std::memcpy(w.cid, info.cid, sizeof(TUID));
    w.cardinality = info.cardinality;
    CopyText8(w.category, info.category);
    Utf8ToUtf16(info.name, w.name, PClassInfo::kNameSize);
    w.classFlags = info.classFlags;
    CopyText8(w.subCategories, info.subCategories);
    Utf8ToUtf16(info.vendor, w.vendor, PClassInfo2::kVendorSize);
    Utf8ToUtf16(info.version, w.version, PClassInfo2::kVersionSize);
    Utf8ToUtf16(info.sdkVersion, w.sdkVersion, PClassInfo2::kVersionSize);
    return w;
}

PClassInfo2 ToUtf8(const PClassInfoW& w)
{
    PClassInfo2 info {};
    std::memcpy(info.cid, w.cid, sizeof(TUID));
    info.cardinality = w.cardinality;
    CopyText8(info.category, w.category);
    Utf16ToUtf8(w.name, info.name, PClassInfo::kNameSize);
    info.classFlags = w.classFlags;
    CopyText8(info.subCategories, w.subCategories);
    Utf16ToUtf8(w.vendor, info.vendor, PClassInfo2::kVendorSize);
    Utf16ToUtf8(w.version, info.version, PClassInfo2::kVersionSize);
    Utf16ToUtf8(w.sdkVersion, info.sdkVersion, PClassInfo2::kVersionSize);
    return info;
}
} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : factoryInfo(info)
{
}

CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
    if (hostContext != nullptr)
        hostContext->release();
}

bool CPluginFactory::addEntry(ClassEntry entry)
{
    try
    {
        if (classes.size() == classes.capacity())
            classes.reserve(classes.capacity() + kGrowBy);
        classes.push_back(entry);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (info == nullptr || create == nullptr)
        return false;
    return addEntry({*info, ToUnicode(*info), create, context, false});
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction create, void* context)
{
    if (info == nullptr || create == nullptr)
        return false;
    return addEntry({ToUtf8(*info), *info, create, context, true});
}

const CPluginFactory::ClassEntry* CPluginFactory::findEntry(FIDString cid) const
{
    if (cid == nullptr)
        return nullptr;
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) == 0)
            return &entry;
    return nullptr;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    return findEntry(reinterpret_cast<FIDString>(cid.toTUID())) != nullptr;
}

void CPluginFactory::removeAllClasses()
{
    classes.clear();
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    const uint32 count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& source = classes[static_cast<std::size_t>(index)].info8;
    *info = PClassInfo {};
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    CopyText8(info->category, source.category);
    CopyText8(info->name, source.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[static_cast<std::size_t>(index)].info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[static_cast<std::size_t>(index)].info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    const ClassEntry* entry = findEntry(cid);
    if (entry == nullptr || iid == nullptr)
        return kNoInterface;
    FUnknown* instance = entry->create(entry->context);
    if (instance == nullptr)
        return kOutOfMemory;
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();
    if (result != kResultOk)
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    if (context != nullptr)
        context->addRef();
    if (hostContext != nullptr)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}
} // namespace Steinberg
