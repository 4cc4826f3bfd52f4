#include "actions/XMLDataLoader.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

XMLDataLoader::XMLDataLoader(IParamActionHost& host, uint32_t source, uint32_t destination, std::vector<std::string> paths)
    : mHost(host), mSource(source), mDestination(destination), mPaths(std::move(paths))
{
}

std::unique_ptr<IParamAction> XMLDataLoader::Create(const ParamActionCreateArgs& args)
{
    const uint32_t source = H::ResolveName(H::RequiredText(args.node, "src", args.shared), args.shared, args.nameToId);
    const uint32_t destination =
        H::ResolveName(H::RequiredText(args.node, "dest", args.shared), args.shared, args.nameToId);
    if (source == kNoParamId || destination == kNoParamId)
        KORVANE_THROW("[XMLDataLoader] unknown src or dest parameter");
    const ParamDescriptor& descriptor = args.host.GetParamDescriptor(source);
    if (!descriptor.mIsDiscrete)
        KORVANE_THROW("[XMLDataLoader] SrcParam must be discrete: " + descriptor.mName);
    std::vector<std::string> paths;
    H::ForEachChild(
        args.node, args.shared, nullptr,
        [&](const H::Node& child) {
            const std::string name(child.name(), child.name_size());
            if (name != "child")
                KORVANE_THROW("[XMLDataLoader] Unknown node " + name);
            std::string path;
            if (Resources::GetInstance()->FindFile(H::RequiredText(child, "path", args.shared), path, true, false))
                paths.push_back(path);
        },
        JuceKorvaneLib::DeclarativeUI::PreprocessFlags::NumericLoopValues);
    const int items = H::ItemCount(descriptor);
    if (static_cast<int>(paths.size()) != items)
        KORVANE_THROW("[XMLDataLoader] Number of child:  " + std::to_string(paths.size())
                      + " != Numbers of param values: " + std::to_string(items));
    auto loader = std::make_unique<XMLDataLoader>(args.host, source, destination, std::move(paths));
    args.host.AddParamListener(source, loader.get());
    return loader;
}

void XMLDataLoader::Register(ParamActionRegistry& registry)
{
    registry.Register("xml_data_loader", ParamActionPlacement::ActionList, &XMLDataLoader::Create);
}

bool XMLDataLoader::ReadAlgorithm(const std::string& path)
{
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
    if (root == nullptr)
    {
        KLOG("midi", kLogError, " Error on opening XML file : algorithm = ", path);
        return false;
    }
    std::vector<uint8_t> block(kBlockSize, 0);
    for (const XmlTools::Node* dest = root->first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
    {
        const auto* destId = dest->first_attribute("id");
        if (destId == nullptr)
            return false;
        const long d = std::strtol(destId->value(), nullptr, 10);
        for (const XmlTools::Node* src = dest->first_node("src"); src != nullptr; src = src->next_sibling("src"))
        {
            const auto* srcId = src->first_attribute("id");
            if (srcId == nullptr)
                return false;
            const long s = std::strtol(srcId->value(), nullptr, 10);
            // Ids outside the 48-bit block would write outside it.
            if (d < 0 || d > 7 || s < 1 || s > 6)
            {
                KLOG("description", kLogError, "[XML] Routing ids out of range in ", path, ": dest ", d, " src ", s);
                continue;
            }
            const long bit = d * 6 + (s - 1);
            block[static_cast<std::size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
    mBlock = std::move(block);
    return true;
}

void XMLDataLoader::ParamChangedNotification(uint32_t id, const ParamValue& value, int)
{
    if (id != mSource)
        return;
    if (value.IsFloat() && !(value.GetFloat() < mLastSourceValue || value.GetFloat() > mLastSourceValue))
        return;
    const float incoming = H::FloatOf(value);
    mLastSourceValue = incoming;
    const int items = H::ItemCount(mHost.GetParamDescriptor(mSource));
    const auto index = static_cast<std::size_t>(H::ItemIndex(incoming, items));
    if (index >= mPaths.size())
        return;
    const std::string& path = mPaths[index];
    std::error_code error;
    if (!std::filesystem::exists(path, error))
    {
        KLOG("description", kLogError, "[XML] Error on parse algorithm file ", path);
        return;
    }
    try
    {
        if (!ReadAlgorithm(path))
            return;
        ParamValue written(mBlock.data(), mBlock.size());
        mHost.SetParamValue(2, mDestination, written);
    }
    catch (const std::exception& exception)
    {
        KLOG("description", kLogError, "[XML] Error on parse XML data file ", path, " : ", exception.what());
    }
    catch (...)
    {
        KLOG("description", kLogError, "[XML] Error on parse XML data file ", path);
    }
}

} // namespace Korvane::WrapperLib
