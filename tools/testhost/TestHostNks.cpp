// Commands that ask the plug-in what an NKS-aware host learns of its parameters.

#include "TestHost.h"
#include "TestHostStream.h"

#include "pluginterfaces/base/funknown.h"
#include "vst3/NksInterfaces.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Korvane::Tools
{
namespace
{
// The plug-in's own interface type, so the call goes to the class the plug-in implements; its id
// is spelt out here, as the host links none of the plug-in's interface definitions.
using INksMetadata = nks::INKSMetadataPlugin;
const Steinberg::TUID kNksMetadataIid = INLINE_UID(0x4B4F5256, 0x4E4B534D, 0x8E21C4A7, 0x63F0D952);

} // namespace

const char* TestHost::NksUsage()
{
    return "  nks-pages               print the parameter pages an NKS-aware host receives (name, count)\n";
}

Steinberg::FUnknown* TestHost::InstanceComponent() const
{
    struct ComponentOfInstance : juce::ExtensionsVisitor
    {
        Steinberg::FUnknown* component = nullptr;
        void visitVST3Client(const VST3Client& client) override
        {
            component = static_cast<Steinberg::FUnknown*>(client.getIComponentPtr());
        }
    } visitor;
    mInstance->getExtensions(visitor);
    return visitor.component;
}

int TestHost::RunNksCommand(const std::vector<std::string>& args)
{
    if (args[0] != "nks-pages")
        return -1;
    Steinberg::FUnknown* component = InstanceComponent();
    INksMetadata* metadata = nullptr;
    if (component == nullptr
        || component->queryInterface(kNksMetadataIid, reinterpret_cast<void**>(&metadata)) != Steinberg::kResultOk
        || metadata == nullptr)
    {
        mErr << "nks-pages: the plug-in offers no NKS metadata\n";
        return 0;
    }
    ByteStream stream;
    const Steinberg::tresult result = metadata->getMetadata(&stream);
    metadata->release();
    if (result != Steinberg::kResultOk || stream.GetWriteCount() != 1)
    {
        mErr << "nks-pages: no metadata (" << stream.GetWriteCount() << " writes)\n";
        return 0;
    }
    try
    {
        const nlohmann::json document = nlohmann::json::parse(stream.Bytes());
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
