// Commands that ask the plug-in what an NKS-aware host learns of its parameters.

#include "TestHost.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstring>
#include <string>

namespace Korvane::Tools
{
/// The plug-in's metadata interface for NKS-aware hosts (same layout and id as the plug-in's).
/// Not in an unnamed namespace: the compiler would take the class for one without implementations
/// and turn the call into a pure virtual one.
class INksMetadata : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getMetadata(Steinberg::IBStream* stream) = 0;
};

namespace
{
const Steinberg::TUID kNksMetadataIid = INLINE_UID(0x4B4F5256, 0x4E4B534D, 0x8E21C4A7, 0x63F0D952);

/// A growing in-memory stream that counts the writes it receives.
class TextStream : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API read(void*, Steinberg::int32, Steinberg::int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* written) override
    {
        if (buffer == nullptr || numBytes < 0)
            return Steinberg::kInvalidArgument;
        mText.append(static_cast<const char*>(buffer), static_cast<std::size_t>(numBytes));
        ++mWrites;
        if (written != nullptr)
            *written = numBytes;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<Steinberg::int64>(mText.size());
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefs; }
    Steinberg::uint32 PLUGIN_API release() override { return --mRefs; }

    std::string mText;
    int mWrites = 0;

private:
    std::atomic<Steinberg::uint32> mRefs {1};
};
} // namespace

const char* TestHost::NksUsage()
{
    return "  nks-pages               print the parameter pages an NKS-aware host receives (name, count)\n";
}

int TestHost::RunNksCommand(const std::vector<std::string>& args)
{
    if (args[0] != "nks-pages")
        return -1;
    struct ComponentOfInstance : juce::ExtensionsVisitor
    {
        Steinberg::FUnknown* component = nullptr;
        void visitVST3Client(const VST3Client& client) override
        {
            component = static_cast<Steinberg::FUnknown*>(client.getIComponentPtr());
        }
    } visitor;
    mInstance->getExtensions(visitor);
    auto* component = visitor.component;
    INksMetadata* metadata = nullptr;
    if (component == nullptr
        || component->queryInterface(kNksMetadataIid, reinterpret_cast<void**>(&metadata)) != Steinberg::kResultOk
        || metadata == nullptr)
    {
        mErr << "nks-pages: the plug-in offers no NKS metadata\n";
        return 0;
    }
    TextStream stream;
    const Steinberg::tresult result = metadata->getMetadata(&stream);
    metadata->release();
    if (result != Steinberg::kResultOk || stream.mWrites != 1)
    {
        mErr << "nks-pages: no metadata (" << stream.mWrites << " writes)\n";
        return 0;
    }
    try
    {
        const nlohmann::json document = nlohmann::json::parse(stream.mText);
        for (const auto& page : document.at("pages"))
            mOut << "nks-page\t" << page.at("name").get<std::string>() << "\t" << page.at("params").size() << "\n";
        mOut << "nks-described\t" << document.at("info").size() << "\n";
    }
    catch (const std::exception& e)
    {
        mErr << "nks-pages: unreadable metadata: " << e.what() << "\n";
        return 0;
    }
    return 1;
}
} // namespace Korvane::Tools
