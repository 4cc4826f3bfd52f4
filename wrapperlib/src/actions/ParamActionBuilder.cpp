#include "actions/ParamActionBuilder.h"

#include "actions/ActionFileConstants.h"
#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamActionHost.h"
#include "actions/SlotParamActions.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"

#include <algorithm>
#include <exception>

namespace Korvane::WrapperLib
{
namespace
{
using Node = rapidxml::xml_node<char>;
using JuceKorvaneLib::DeclarativeUI::SShared;
namespace Names = ActionFileConstants;

/// Pops the innermost open file when a build leaves it, also by exception.
struct OpenFileScope
{
    std::vector<std::string>& files;
    OpenFileScope(std::vector<std::string>& openFiles, const std::string& path) : files(openFiles)
    {
        files.push_back(path);
    }
    ~OpenFileScope() { files.pop_back(); }
};

const Node& LoadRoot(const std::string& path, std::unique_ptr<XmlTools::Document>& document, std::string& buffer)
{
    const Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
    XmlTools::RequireNode(root, KORVANE_FILE, __LINE__, Names::kRootNode);
    return *root;
}
} // namespace

ParamActionBuilder::ParamActionBuilder(IParamActionHost& host, SlotParamActions& slot,
                                       const ParamActionRegistry& registry)
    : mHost(host), mSlot(slot), mRegistry(registry)
{
    mFinder = [](const std::string& name, std::string& path) {
        return Resources::GetInstance()->FindFile(name, path, false, false);
    };
}

void ParamActionBuilder::BuildFromFile(const std::string& path)
{
    try
    {
        mNameToId = mHost.GetFunParamNameToId(mSlot.mSlot);
        SShared shared;
        shared.mSlotIndex = static_cast<int>(mSlot.mSlot);
        shared.mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
        const ParamNameToIdFunction nameToId = mNameToId;
        shared.mParamIdLookup = [nameToId](const std::string&, const std::string& name, bool&) {
            return nameToId(name);
        };
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        const Node& root = LoadRoot(path, document, buffer);
        OpenFileScope scope(mOpenFiles, path);
        ActionFileParsingHelper::ParseActionConstants(root, shared);
        BuildActionsNode(root, shared);
    }
    catch (const std::exception& error)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path, " : ", error.what());
        throw;
    }
    catch (...)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path);
        throw;
    }
}

void ParamActionBuilder::BuildActionsNode(const Node& node, SShared& shared)
{
    if (!mNameToId)
        mNameToId = mHost.GetFunParamNameToId(mSlot.mSlot);
    using namespace JuceKorvaneLib::DeclarativeUI;
    UIBuilderUtils::PreprocessNode(
        node, shared, "", 0, [this, &shared](const Node& child) { Dispatch(child, shared); },
        PreprocessFlags::NoArrayOrReplace | PreprocessFlags::NumericLoopValues);
}

void ParamActionBuilder::Dispatch(const Node& element, SShared& shared)
{
    const std::string name(element.name(), element.name_size());
    if (name == Names::kConstants)
        return;
    if (name == Names::kXmlFileActions)
    {
        BuildNestedFile(element, shared);
        return;
    }
    if (const auto entry = mRegistry.Find(name))
    {
        const ParamActionCreateArgs args {element, name, mNameToId, mHost, shared, mSlot};
        Keep(entry->placement, entry->creator(args));
        return;
    }
    std::unique_ptr<IParamAction> product = mHost.CreateProductParamAction(mSlot, element, shared, mNameToId);
    if (product == nullptr)
        KORVANE_THROW("Unknown action: " + name);
    Keep(ParamActionPlacement::ActionList, std::move(product));
}

void ParamActionBuilder::BuildNestedFile(const Node& element, SShared& shared)
{
    const std::string fileName = XmlTools::GetRequiredStringAttribute(&element, Names::kFileName);
    std::string path;
    if (!mFinder || !mFinder(fileName, path))
    {
        KLOG("description", kLogError, "[XML] Could not get file: ", fileName);
        return;
    }
    if (std::find(mOpenFiles.begin(), mOpenFiles.end(), path) != mOpenFiles.end())
        KORVANE_THROW("[XML] Actions file includes itself: " + fileName);
    if (static_cast<int>(mOpenFiles.size()) >= kMaxNestingDepth)
        KORVANE_THROW("[XML] Actions files nested too deeply at: " + fileName);
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const Node& root = LoadRoot(path, document, buffer);
    OpenFileScope scope(mOpenFiles, path);
    ActionFileParsingHelper::ParseActionConstants(root, shared);
    BuildActionsNode(root, shared);
}

void ParamActionBuilder::Keep(ParamActionPlacement placement, std::unique_ptr<IParamAction> action)
{
    if (action == nullptr)
        return;
    switch (placement)
    {
    case ParamActionPlacement::ActionList:
        mSlot.mActions.push_back(std::move(action));
        break;
    case ParamActionPlacement::LockList:
        mSlot.mLocks.push_back(std::move(action));
        break;
    case ParamActionPlacement::SamplesManager:
        mSlot.mSamplesManager = std::move(action);
        break;
    case ParamActionPlacement::EngineCache:
        mSlot.mEngineCache = std::move(action);
        break;
    case ParamActionPlacement::VoiceLimiter:
        if (mSlot.mVoiceLimiter == nullptr)
            mSlot.mVoiceLimiter = std::move(action);
        break;
    }
}

} // namespace Korvane::WrapperLib
