#include "actions/presets/LocalPresetManager.h"
#include "actions/presets/PresetActionFiles.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFiles.h"
#include "Undo/IUndoSystem.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingHolder.h>
#include <xml/xml_tools.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

#define LPM_LOG(operation, ...) KLOG("Local Preset Manager", kLogError, "[", operation, "]", __VA_ARGS__)

namespace LocalPresetFiles
{
/// The stems of the regular files directly in `folder` with the extension, byte-wise sorted,
/// each prefixed with `prefix`.
std::vector<std::string> Stems(const fs::path& folder, const std::string& extension, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension().string() == "." + extension)
            names.push_back(prefix + it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// The presets of one folder: its own files first (sorted), then with sub-folders those one
/// level down as "sub/stem" (sorted among themselves).
std::vector<std::string> List(const fs::path& folder, const std::string& extension, bool subFolders, bool defaultFirst)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {};
    std::vector<std::string> names = Stems(folder, extension, {});
    if (defaultFirst)
        if (const auto found = std::find(names.begin(), names.end(), "Default"); found != names.end())
            std::rotate(names.begin(), found, found + 1);
    if (subFolders)
    {
        std::vector<std::string> deeper;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error))
            {
                std::vector<std::string> inside = Stems(it->path(), extension, it->path().filename().string() + "/");
                deeper.insert(deeper.end(), inside.begin(), inside.end());
            }
        std::sort(deeper.begin(), deeper.end());
        names.insert(names.end(), deeper.begin(), deeper.end());
    }
    return names;
}

uint32_t Resolve(SShared& shared, const std::string& action, const std::string& parameter)
{
    bool internal = false;
    return shared.mParamIdLookup ? shared.mParamIdLookup(action, parameter, internal) : LocalPresetManager::kNone;
}

/// `view` and, depth first in child order, each descendant that binds parameters.
void CollectViews(SmartComponent& component, bool recursive, std::vector<IViewControlled*>& views)
{
    if (auto* view = dynamic_cast<IViewControlled*>(&component))
        views.push_back(view);
    if (!recursive)
        return;
    for (int i = 0; i < component.getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(component.getChildComponent(i)))
            CollectViews(*child, true, views);
}

std::vector<uint32_t> ParamIdsOf(const IViewControlled& view)
{
    std::vector<uint32_t> ids;
    for (const auto& entry : view.GetEntries())
        ids.push_back(entry.paramId);
    return ids;
}

/// The manager's own parameters: the preset-name parameters, the single parameters and all
/// parameters of the components, in the order met.
std::vector<uint32_t> FollowedIds(const LocalPresetManager::Settings& settings)
{
    std::vector<uint32_t> ids;
    for (const auto& target : settings.targets)
    {
        if (target.presetNameParam != LocalPresetManager::kNone)
            ids.push_back(target.presetNameParam);
        for (const auto& entry : target.entries)
        {
            if (entry.component == nullptr)
                ids.push_back(entry.paramId);
            else
            {
                const std::vector<uint32_t> own = ParamIdsOf(*entry.component);
                ids.insert(ids.end(), own.begin(), own.end());
            }
        }
    }
    return ids;
}

/// A decimal number of a file; 0 for a text that is none.
float ParseNumber(const char* text)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end == text || !std::isfinite(value) ? 0.0f : value;
}

std::string AttributeOf(const XmlTools::Node& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

/// Parses the file; null (logged) when it cannot be read or has no "rootnode".
XmlTools::Node* Open(const std::string& path, std::unique_ptr<XmlTools::Document>& document, std::string& buffer)
{
    if (path.empty())
    {
        LPM_LOG("OpenPreset", " OpenPreset : specified path is empty.");
        return nullptr;
    }
    XmlTools::Node* root = nullptr;
    try
    {
        root = XmlTools::LoadRootNode(path, document, buffer, false);
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
        LPM_LOG("OpenPreset", " Error on opening XML file (", path, ")");
    return root;
}

/// The "size" node agrees with the number of "param" nodes.
bool IsValid(const XmlTools::Node& root)
{
    const XmlTools::Node* size = root.first_node("size");
    if (size == nullptr)
    {
        LPM_LOG("IsPresetValid", " Invalid preset : no size node found.");
        return false;
    }
    const auto* count = size->first_attribute("nb-params");
    if (count == nullptr)
    {
        LPM_LOG("IsPresetValid", " Invalid preset : invalid size node format.");
        return false;
    }
    std::size_t params = 0;
    for (const XmlTools::Node* param = root.first_node("param"); param != nullptr; param = param->next_sibling("param"))
        ++params;
    char* end = nullptr;
    const long declared = std::strtol(count->value(), &end, 10);
    if (end == count->value() || declared < 0 || static_cast<std::size_t>(declared) != params)
    {
        LPM_LOG("IsPresetValid", " Invalid preset : inconsistent nb of param between size node and param nodes.");
        return false;
    }
    return true;
}
} // namespace LocalPresetFiles

// ----- Handlers -----

LocalPresetManager::GuiHandler::~GuiHandler()
{
    if (mManager != nullptr)
    {
        auto& handlers = mManager->mHandlers;
        handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
    }
}

void LocalPresetManager::AddHandler(GuiHandler& handler)
{
    if (handler.mManager != nullptr && handler.mManager != this)
    {
        auto& others = handler.mManager->mHandlers;
        others.erase(std::remove(others.begin(), others.end(), &handler), others.end());
    }
    handler.mManager = this;
    if (std::find(mHandlers.begin(), mHandlers.end(), &handler) == mHandlers.end())
        mHandlers.push_back(&handler);
}

// ----- Construction -----

LocalPresetManager::LocalPresetManager(std::string name, Settings settings, IParameterControllerGenerator* generator,
                                       IPresetManager* presetManager)
    : IViewControlled(generator, LocalPresetFiles::FollowedIds(settings), nullptr), mName(std::move(name)),
      mSettings(std::move(settings)), mPresetManager(presetManager), mTargetPresetNames(mSettings.targets.size())
{
    std::error_code error;
    const fs::path root(mSettings.rootFolder);
    fs::create_directories(root, error);
    fs::create_directory(root / "Factory", error);
    fs::create_directory(root / "User", error);
    RefreshPresetLists();
    RegisterSlot<void()>("LoadPrevious", e_void_void, [this] { LoadPrevious(); });
    RegisterSlot<void()>("LoadNext", e_void_void, [this] { LoadNext(); });
    RegisterSlot<void(int)>("LoadIdx", e_void_int, [this](int index) { LoadIdx(index); });
    RegisterSignal("LocalPresetLoading", e_void_int, &mLoadingSignal);
}

LocalPresetManager::~LocalPresetManager()
{
    for (GuiHandler* handler : mHandlers)
        handler->mManager = nullptr;
}

std::unique_ptr<LocalPresetManager> LocalPresetManager::Create(const Node& node, const std::string& name, SShared& shared)
{
    const auto& strings = shared.mStringConstants;
    const auto& numbers = shared.mNumericConstants;
    Settings settings;
    settings.extension = XMLUtils::GetRequiredAttributeString("extension", &node, nullptr, strings, "Local Preset Manager");
    const std::string path = XMLUtils::GetRequiredAttributeString("path", &node, nullptr, strings, "Local Preset Manager");
    if (path.empty())
        KORVANE_THROW("Local Preset Manager : The preset path is empty.");
    if (XMLUtils::ReadBoolAttribute("path_shared", &node, nullptr, false, numbers))
        settings.rootFolder =
            (fs::path(Resources::GetInstance()->GetSharedDataFolder()) / GetInstrumentName(48, true) / path).string();
    else
        settings.rootFolder = (fs::path(GetParentFolder(shared.mResourcesFolder)) / "resources" / path).string();
    settings.showSubFolders = XMLUtils::ReadBoolAttribute("show-subfolders", &node, nullptr, false, numbers);
    settings.saveOnlyShownTargets = XMLUtils::ReadBoolAttribute("save-only-shown-targets", &node, nullptr, false, numbers);
    settings.saveAllTargets = XMLUtils::ReadBoolAttribute("save-all-targets", &node, nullptr, false, numbers);
    settings.historyDescription = XMLUtils::GetAttributeString("history-description", &node, nullptr, strings);
    settings.reverseUndo = XMLUtils::ReadBoolAttribute("reverse-undo", &node, nullptr, false, numbers);
    settings.verboseSave = XMLUtils::ReadBoolAttribute("verbose-save", &node, nullptr, false, numbers);
    const std::string prioritary = XMLUtils::GetAttributeString("prioritary-param", &node, nullptr, strings, "-1");
    settings.prioritaryIndex = std::atoi(prioritary.c_str());
    settings.baseFolder = PresetActionFiles::SamplesFolder(shared);

    UIBuilderUtils::PreprocessNode(node, shared, "controlled-block", 16, [&](const Node& block) {
        Target target;
        const std::string nameParam = XMLUtils::GetAttributeString("preset-name-param", &block, nullptr, strings);
        if (!nameParam.empty())
            target.presetNameParam = LocalPresetFiles::Resolve(shared, name, nameParam);
        UIBuilderUtils::PreprocessNode(block, shared, "controlled", 10, [&](const Node& controlled) {
            const bool hasName = controlled.first_attribute("name") != nullptr;
            const bool hasParam = controlled.first_attribute("param") != nullptr;
            if (hasName && hasParam)
                KORVANE_THROW(name + ": controlled can't have both 'name' and 'param' attribute.");
            if (!hasName && !hasParam)
                KORVANE_THROW(name + ": controlled requires either 'name' or 'param' attribute.");
            if (hasParam)
            {
                const std::string parameter = XMLUtils::GetAttributeString("param", &controlled, nullptr, strings);
                target.entries.push_back({nullptr, LocalPresetFiles::Resolve(shared, name, parameter)});
                return;
            }
            const std::string element = XMLUtils::GetAttributeString("name", &controlled, nullptr, strings);
            std::vector<IViewControlled*> views;
            if (SmartComponent* component = shared.FindComponent(element))
                LocalPresetFiles::CollectViews(*component,
                                               XMLUtils::ReadBoolAttribute("recursive", &controlled, nullptr, false, numbers),
                                               views);
            else if (auto* action = dynamic_cast<IViewControlled*>(shared.FindAction(element)))
                views.push_back(action);
            for (IViewControlled* view : views)
                target.entries.push_back({view, kNone});
        }, 0);
        settings.targets.push_back(std::move(target));
    }, 0);

    std::vector<GuiHandler*> handlers;
    for (const auto* attribute = node.first_attribute("handler"); attribute != nullptr;
         attribute = attribute->next_attribute("handler"))
    {
        const std::string handlerName = LookupOrSubstitute(XMLUtils::AttributeText(attribute), strings);
        SmartComponent* component = shared.FindComponent(handlerName);
        if (component == nullptr)
            KORVANE_THROW("Local Preset Manager : handler " + handlerName + " not found.");
        auto* handler = dynamic_cast<GuiHandler*>(component);
        if (handler == nullptr)
            KORVANE_THROW("Local Preset Manager : handler " + handlerName + " not a GuiHandler.");
        handlers.push_back(handler);
    }
    auto manager = std::make_unique<LocalPresetManager>(name, std::move(settings), shared.mGenerator, shared.mPresetManager);
    for (GuiHandler* handler : handlers)
        manager->AddHandler(*handler);
    return manager;
}

void LocalPresetManager::Register()
{
    ComponentFactory::AddAction("localpresetmanager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

// ----- Lists and names -----

void LocalPresetManager::RefreshPresetLists()
{
    const fs::path root(mSettings.rootFolder);
    mFactoryNames = LocalPresetFiles::List(root / "Factory", mSettings.extension, mSettings.showSubFolders, true);
    mUserNames = LocalPresetFiles::List(root / "User", mSettings.extension, mSettings.showSubFolders, false);
}

std::string LocalPresetManager::GetPresetNameFromIdx(std::size_t index)
{
    if (index >= GetPresetCount())
    {
        mLastError = 2;
        LPM_LOG("GetPresetNameFromIdx", " Preset idx out of bounds.");
        return {};
    }
    const std::string& entry =
        index < mFactoryNames.size() ? mFactoryNames[index] : mUserNames[index - mFactoryNames.size()];
    const std::size_t slash = entry.find('/');
    return mSettings.showSubFolders && slash != std::string::npos ? entry.substr(slash + 1) : entry;
}

std::string LocalPresetManager::GetPresetPathFromIdx(std::size_t index)
{
    if (index >= GetPresetCount())
    {
        mLastError = 2;
        LPM_LOG("GetPresetPathFromIdx", " Preset idx out of bounds.");
        return {};
    }
    const bool factory = index < mFactoryNames.size();
    const std::string& entry = factory ? mFactoryNames[index] : mUserNames[index - mFactoryNames.size()];
    const fs::path path = fs::path(mSettings.rootFolder) / (factory ? "Factory" : "User") / (entry + "." + mSettings.extension);
    std::error_code error;
    if (!fs::is_regular_file(path, error))
    {
        mLastError = 4;
        return {};
    }
    return path.string();
}

std::string LocalPresetManager::GetTargetPresetName(std::size_t target) const
{
    return target < mTargetPresetNames.size() ? mTargetPresetNames[target] : std::string();
}

void LocalPresetManager::SetTargetPresetName(std::size_t target, const std::string& name)
{
    if (target >= mTargetPresetNames.size())
        return;
    mTargetPresetNames[target] = name;
    const uint32_t param = mSettings.targets[target].presetNameParam;
    if (param == kNone)
        return;
    if (IParameterController* controller = GetParamController(param))
    {
        std::vector<char> block(controller->GetDataSize(), '\0');
        std::memcpy(block.data(), name.data(), std::min(block.size(), name.size()));
        controller->SetData(block.data(), block.size(), false);
    }
}

std::string LocalPresetManager::ErrorText(int code)
{
    static const char* const texts[] = {"No error.",
                                        "Could not load/save parameters.",
                                        "File not found.",
                                        "Could not open file.",
                                        "Corrupted file.",
                                        "Could not read file.",
                                        "Preset already existing. Please choose another name.",
                                        "Could not create file.",
                                        "Invalid file name.",
                                        "Could not write in file.",
                                        "Removing factory presets is not allowed."};
    return code >= 0 && code <= 10 ? texts[code] : std::string();
}

// ----- The parameters of a target -----

void LocalPresetManager::AddComponentItems(IViewControlled& component)
{
    bool enabled = true;
    if (mSettings.saveOnlyShownTargets)
        if (const auto* shown = dynamic_cast<const juce::Component*>(&component))
            enabled = shown->isShowing();
    const std::vector<uint32_t> ids = LocalPresetFiles::ParamIdsOf(component);
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        if (mSettings.prioritaryIndex >= 0 && i == static_cast<std::size_t>(mSettings.prioritaryIndex))
            mCurrentList.insert(mCurrentList.begin(), {ids[i], enabled});
        else
            mCurrentList.push_back({ids[i], enabled});
    }
}

bool LocalPresetManager::IsEligible(const Item& item)
{
    IParameterController* controller = GetParamController(item.paramId);
    return controller != nullptr && controller->GetParamId() == item.paramId
        && (controller->GetFlagE() || controller->IsPresetRelevant());
}

bool LocalPresetManager::InitParamIdsFromTarget(std::size_t target)
{
    if (target >= mSettings.targets.size())
    {
        mLastError = 1;
        LPM_LOG("InitParamIdsFromTarget", " Trying to set param ids from an out of bounds target");
        return false;
    }
    mCurrentList.clear();
    const std::size_t begin = mSettings.saveAllTargets ? 0 : target;
    const std::size_t end = mSettings.saveAllTargets ? mSettings.targets.size() : target + 1;
    for (std::size_t t = begin; t < end; ++t)
        for (const TargetEntry& entry : mSettings.targets[t].entries)
        {
            if (entry.component == nullptr)
                mCurrentList.push_back({entry.paramId, true});
            else
                AddComponentItems(*entry.component);
        }
    mCurrentList.erase(std::remove_if(mCurrentList.begin(), mCurrentList.end(),
                                      [this](const Item& item) { return !IsEligible(item); }),
                       mCurrentList.end());
    return true;
}

// ----- Values -----

std::string LocalPresetManager::ValueText(IParameterController& controller) const
{
    if (controller.GetFlagE())
        return PresetActionFiles::StoredSamplePath(controller.GetDataAsString(), mSettings.baseFolder, true);
    if (controller.IsDataParameter())
    {
        const auto [data, size] = controller.GetData();
        return data != nullptr ? juce::Base64::toBase64(data, size).toStdString() : std::string();
    }
    return std::to_string(controller.GetValue());
}

std::string LocalPresetManager::MappedValueText(IParameterController& controller) const
{
    if (controller.IsDiscrete())
    {
        const std::vector<std::string> items = controller.GetItemList();
        const int index = controller.GetDiscreteIndex();
        return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                            : std::string();
    }
    const float position = std::clamp(controller.GetValue(), 0.0f, 1.0f);
    const MappingTools::PotardMappingHolder* mapping = controller.GetMapping();
    return std::to_string(mapping != nullptr ? mapping->MapPosition(position) : position);
}

void LocalPresetManager::ApplyValue(IParameterController& controller, const std::string& text, std::size_t position)
{
    if (controller.GetFlagE())
    {
        const std::string path = PresetActionFiles::LoadedSamplePath(text, mSettings.baseFolder);
        controller.SetData(path.data(), path.size(), true);
        return;
    }
    if (controller.IsDataParameter())
    {
        juce::MemoryOutputStream decoded;
        if (!juce::Base64::convertFromBase64(decoded, juce::String(text)))
            LPM_LOG("LoadPreset", " Error while reading preset (bad data for param index ", position, " - name ",
                    controller.GetName(), ")");
        std::vector<uint8_t> block(controller.GetDataSize(), 0);
        std::memcpy(block.data(), decoded.getData(), std::min(block.size(), decoded.getDataSize()));
        controller.SetData(block.data(), block.size(), true);
        return;
    }
    controller.SetValue(true, LocalPresetFiles::ParseNumber(text.c_str()));
}

IUndoSystem* LocalPresetManager::UndoSystem() const
{
    IUndoSystemGetter* getter = mPresetManager != nullptr ? mPresetManager->GetUndoSystemGetter() : nullptr;
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

// ----- Loading, saving, deleting -----

bool LocalPresetManager::LoadPreset(std::size_t index, std::size_t target)
{
    if (mLoading)
        return false;
    mLoading = true;
    if (mPresetManager != nullptr)
        mPresetManager->SetPresetManagerMode(1);
    mLoadingSignal(1);
    mLastError = 0;
    bool loaded = false;
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    XmlTools::Node* root = nullptr;
    if (InitParamIdsFromTarget(target))
    {
        const std::string path = GetPresetPathFromIdx(index);
        if (!path.empty())
        {
            root = LocalPresetFiles::Open(path, document, buffer);
            if (root == nullptr)
                mLastError = 3;
        }
        else
            LocalPresetFiles::Open(path, document, buffer);
    }
    if (root != nullptr && !LocalPresetFiles::IsValid(*root))
    {
        mLastError = 4;
        root = nullptr;
    }
    std::vector<std::pair<std::size_t, std::string>> pairs;
    bool complete = root != nullptr;
    if (root != nullptr)
    {
        std::size_t position = 0;
        for (const XmlTools::Node* param = root->first_node("param"); param != nullptr;
             param = param->next_sibling("param"), ++position)
        {
            const auto* value = param->first_attribute("value");
            if (value == nullptr)
            {
                complete = false;
                break;
            }
            const auto* id = param->first_attribute("id");
            const std::size_t at = id != nullptr ? static_cast<std::size_t>(std::strtoul(id->value(), nullptr, 10)) : position;
            pairs.emplace_back(at, std::string(value->value(), value->value_size()));
        }
    }
    if (complete)
    {
        const std::string shownName = GetPresetNameFromIdx(index);
        IUndoSystem* undo = UndoSystem();
        if (undo != nullptr)
            undo->BeginTransaction(
                (mSettings.historyDescription.empty() ? std::string("Load") : mSettings.historyDescription) + " " + shownName,
                mSettings.reverseUndo);
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            const auto& [at, text] = pairs[i];
            if (at >= mCurrentList.size())
                continue;
            if (IParameterController* controller = GetParamController(mCurrentList[at].paramId))
                ApplyValue(*controller, text, i);
        }
        // What the file left out goes back to its default (numbers only).
        for (std::size_t i = pairs.size(); i < mCurrentList.size(); ++i)
            if (IParameterController* controller = GetParamController(mCurrentList[i].paramId))
                if (!controller->IsDataParameter())
                    controller->SetValue(true, controller->GetDefaultValue());
        mCurrentList.clear();
        SetTargetPresetName(target, shownName);
        mCurrentTarget = target;
        mCurrentPreset = index;
        if (undo != nullptr)
            undo->EndTransaction(false);
        loaded = true;
    }
    mCurrentList.clear();
    mLoadingSignal(0);
    mLoading = false;
    if (mPresetManager != nullptr)
        mPresetManager->SetPresetManagerMode(0);
    return loaded;
}

bool LocalPresetManager::SavePreset(const std::string& name, std::size_t target, bool refuseIfExists,
                                    const std::string& subFolder)
{
    mLastError = 0;
    // The name becomes the file's name in the user folder: one plain name, nothing that climbs.
    if (name.empty() || !IsPresetPathComponent(name) || (!subFolder.empty() && !IsPresetPathComponent(subFolder)))
    {
        mLastError = 8;
        if (!name.empty())
            LPM_LOG("SavePreset", " Invalid preset name ", name);
        return false;
    }
    if (!InitParamIdsFromTarget(target))
    {
        mLastError = 7;
        return false;
    }
    const fs::path folder = fs::path(mSettings.rootFolder) / "User";
    const fs::path into = subFolder.empty() ? folder : folder / subFolder;
    std::error_code error;
    fs::create_directories(into, error);
    const fs::path path = into / (name + "." + mSettings.extension);
    if (!IsPathBelow(path, folder))
    {
        mLastError = 8;
        LPM_LOG("SavePreset", " Invalid preset name ", name);
        return false;
    }
    if (refuseIfExists && fs::exists(path, error))
    {
        mLastError = 6;
        return false;
    }
    auto document = std::make_unique<XmlTools::Document>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    if (root == nullptr)
    {
        LPM_LOG("SavePreset", " Error on creating XML document.");
        mLastError = 7;
        return false;
    }
    try
    {
        XmlTools::Node* protection = XmlTools::AllocateNode(*document, "protection", root);
        XmlTools::AppendAttribute(*document, protection, "flag", "User");
        const auto enabled = std::count_if(mCurrentList.begin(), mCurrentList.end(), [](const Item& item) { return item.enabled; });
        XmlTools::Node* size = XmlTools::AllocateNode(*document, "size", root);
        XmlTools::AppendAttribute(*document, size, "nb-params", std::to_string(enabled));
        for (std::size_t i = 0; i < mCurrentList.size(); ++i)
        {
            if (!mCurrentList[i].enabled)
                continue;
            IParameterController* controller = GetParamController(mCurrentList[i].paramId);
            if (controller == nullptr)
                continue;
            XmlTools::Node* param = XmlTools::AllocateNode(*document, "param", root);
            if (mSettings.verboseSave)
            {
                XmlTools::AppendAttribute(*document, param, "param-name", controller->GetName());
                if (!controller->IsDataParameter())
                    XmlTools::AppendAttribute(*document, param, "mapped-value", MappedValueText(*controller));
            }
            XmlTools::AppendAttribute(*document, param, "id", std::to_string(i));
            XmlTools::AppendAttribute(*document, param, "value", ValueText(*controller));
        }
        if (!XmlTools::WriteFile(path.string(), document))
        {
            LPM_LOG("SavePreset", " Failed to save preset ", path.string());
            mLastError = 7;
            return false;
        }
    }
    catch (const std::exception& e)
    {
        LPM_LOG("SavePreset", "[XML] Error on write preset file ", path.string(), " : ", e.what());
        mLastError = 9;
        return false;
    }
    catch (...)
    {
        LPM_LOG("SavePreset", "[XML] Error on write preset file ", path.string());
        mLastError = 9;
        return false;
    }
    mCurrentList.clear();
    RefreshPresetLists();
    SetTargetPresetName(target, name);
    return true;
}

bool LocalPresetManager::DeletePreset(std::size_t index)
{
    mLastError = 0;
    const std::string path = GetPresetPathFromIdx(index);
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = LocalPresetFiles::Open(path, document, buffer);
    if (root == nullptr)
        return false;
    const XmlTools::Node* protection = root->first_node("protection");
    const std::string flag = protection != nullptr ? LocalPresetFiles::AttributeOf(*protection, "flag") : std::string();
    if (flag == "Factory")
    {
        mLastError = 10;
        return false;
    }
    if (!flag.empty() && flag != "User")
        LPM_LOG("IsFactory", " Unkonwn protection flag. Set to User by default");
    std::error_code error;
    const bool removed = fs::remove(path, error);
    if (!removed)
        LPM_LOG("DeletePreset", " Could not remove ", path, error ? " : " + error.message() : std::string());
    RefreshPresetLists();
    return removed;
}

// ----- Slots -----

void LocalPresetManager::LoadPrevious()
{
    const std::size_t count = GetPresetCount();
    LoadPreset(mCurrentPreset == 0 || count == 0 ? (count == 0 ? 0 : count - 1) : mCurrentPreset - 1, mCurrentTarget);
}

void LocalPresetManager::LoadNext()
{
    if (const std::size_t count = GetPresetCount(); count != 0)
        LoadPreset((mCurrentPreset + 1) % count, mCurrentTarget);
}

void LocalPresetManager::LoadIdx(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < GetPresetCount())
        LoadPreset(static_cast<std::size_t>(index), mCurrentTarget);
}

// ----- Preset-name parameters -----

void LocalPresetManager::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId == kNone || mHandlers.empty())
        return;
    for (std::size_t t = 0; t < mSettings.targets.size(); ++t)
    {
        if (mSettings.targets[t].presetNameParam != paramId)
            continue;
        IParameterController* controller = GetParamController(paramId);
        if (controller == nullptr)
            return;
        std::string name = controller->GetDataAsString();
        if (const std::size_t zero = name.find('\0'); zero != std::string::npos)
            name.resize(zero);
        mTargetPresetNames[t] = name;
        const std::vector<GuiHandler*> handlers = mHandlers;
        for (GuiHandler* handler : handlers)
            handler->OnPresetNameChanged(t, name);
        return;
    }
}

#undef LPM_LOG
} // namespace Korvane::JuceKorvaneLib
