#include "actions/LocalPresetReseter.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "CLog.h"
#include "PathFunctions.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <cstdlib>
#include <exception>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

LocalPresetReseter::LocalPresetReseter(IParamActionHost& host, std::vector<uint32_t> ids, std::string path,
                                       uint32_t enableId)
    : mHost(host), mIds(std::move(ids)), mPath(std::move(path)), mEnableId(enableId)
{
    mHost.AddPresetListener(this);
}

LocalPresetReseter::~LocalPresetReseter()
{
    mHost.RemovePresetListener(this);
}

std::unique_ptr<IParamAction> LocalPresetReseter::Create(const ParamActionCreateArgs& args)
{
    std::vector<uint32_t> ids;
    H::ForEachChild(args.node, args.shared, "param", [&](const H::Node& child) {
        const std::string name = H::RequiredText(child, "name", args.shared);
        const uint32_t id = H::ResolveName(name, args.shared, args.nameToId);
        if (id == kNoParamId)
            KORVANE_THROW("[LocalPresetReseter] preset parameter not found: " + name);
        if (!H::HoldsFloats(args.host.GetParamDescriptor(id)))
            KORVANE_THROW("[LocalPresetReseter] preset parameters must be floats: " + name);
        ids.push_back(id);
    });
    const std::string path =
        GetParentFolder(args.shared.mResourcesFolder) + "/resources/" + H::RequiredText(args.node, "path", args.shared);
    const uint32_t enable =
        H::ResolveName(H::RequiredText(args.node, "reset-enable-param", args.shared), args.shared, args.nameToId);
    return std::make_unique<LocalPresetReseter>(args.host, std::move(ids), path, enable);
}

void LocalPresetReseter::Register(ParamActionRegistry& registry)
{
    registry.Register("local_preset_reseter", ParamActionPlacement::ActionList, &LocalPresetReseter::Create);
}

void LocalPresetReseter::OnCurrentPresetChanged()
{
    bool enabled = mEnableId == kNoParamId;
    if (!enabled)
    {
        ParamValue value;
        enabled = mHost.GetParamValue(mEnableId, value) && value.IsFloat() && value.GetFloat() >= 0.5f;
    }
    if (mHost.IsRestoringState() ? !mHost.IsInitialized() : enabled)
        LoadLocalPreset();
}

bool LocalPresetReseter::LoadLocalPreset()
{
    // A listener of the preset manager: a bad file is logged here, never thrown at the manager.
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        const XmlTools::Node* root = XmlTools::LoadRootNode(mPath, document, buffer, false);
        if (root == nullptr)
        {
            KLOG("LocalPresetReseter", kLogError, " Error on opening XML file (", mPath, ")");
            return false;
        }
        std::vector<float> values;
        for (const XmlTools::Node* param = root->first_node("param"); param != nullptr;
             param = param->next_sibling("param"))
        {
            const auto* value = param->first_attribute("value");
            if (value == nullptr)
                return false;
            values.push_back(std::strtof(value->value(), nullptr));
        }
        if (values.size() != mIds.size())
        {
            KLOG("LocalPresetReseter", kLogError,
                 "Error, the number of params declared does not correspond to the number of parameters in the preset file");
            return false;
        }
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            ParamValue written(values[i]);
            mHost.SetParamValue(2, mIds[i], written);
        }
        return true;
    }
    catch (const std::exception& error)
    {
        KLOG("LocalPresetReseter", kLogError, " Error on opening XML file (", mPath, "): ", error.what());
        return false;
    }
}

} // namespace Korvane::WrapperLib
