#include "actions/presets/MiniPresetManager.h"
#include "actions/presets/PresetActionFiles.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/IMessagePopup.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystem.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"

#include <CException.h>
#include <CLog.h>
#include <StringFunctions.h>
#include <math/mapping/PotardMappingHolder.h>
#include <xml/xml_tools.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kVersionText = "3.1.1.1188";

#define MPM_LOG(operation, ...) KLOG("MiniPresetManager", kLogError, "[", operation, "]", __VA_ARGS__)

uint32_t ResolveParam(SShared& shared, const std::string& name, const std::string& parameter)
{
    if (parameter.empty())
        return MiniPresetManager::kNone;
    bool internal = false;
    return shared.mParamIdLookup(name, parameter, internal);
}

/// The accepted item names of a "condition": "value" then "value2", "value3"..., or "value1",
/// "value2"... when there is no "value"; up to the first missing or empty one.
std::vector<std::string> ConditionItems(const rapidxml::xml_node<char>& node, SShared& shared)
{
    std::vector<std::string> items;
    int next = 1;
    if (const std::string first = XMLUtils::GetAttributeString("value", &node, nullptr, shared.mStringConstants); !first.empty())
    {
        items.push_back(first);
        next = 2;
    }
    for (;; ++next)
    {
        const std::string item =
            XMLUtils::GetAttributeString("value" + std::to_string(next), &node, nullptr, shared.mStringConstants);
        if (item.empty())
            break;
        items.push_back(item);
    }
    return items;
}

void CollectParams(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared,
                   std::vector<MiniPresetManager::SaveCondition>& active, std::vector<MiniPresetManager::MiniPresetParam>& params)
{
    UIBuilderUtils::PreprocessNode(node, shared, nullptr, 0, [&](const rapidxml::xml_node<char>& child) {
        const std::string_view element = XMLUtils::NodeName(child);
        if (element == "condition")
        {
            const std::string parameter =
                XMLUtils::GetRequiredAttributeString("param", &child, nullptr, shared.mStringConstants, "MiniPresetManager");
            MiniPresetManager::SaveCondition condition;
            condition.paramId = ResolveParam(shared, name, parameter);
            condition.items = ConditionItems(child, shared);
            if (condition.items.empty())
                KORVANE_THROW("[MiniPresetManager] Condition values are undefined. Make sure to define them as "
                              "value=\"MyFirstValue\" (or value1=\"MyFirstValue\") value2=\"MySecondValue\" etc.");
            std::unique_ptr<IParameterController> controller =
                shared.mGenerator != nullptr ? shared.mGenerator->CreateParamController(condition.paramId, nullptr, nullptr)
                                             : nullptr;
            if (controller == nullptr || !controller->IsDiscrete())
                KORVANE_THROW("[MiniPresetManager] Condition parameter must be discrete: " + parameter + " [" + name + "]");
            const std::vector<std::string> known = controller->GetItemList();
            for (const std::string& item : condition.items)
                if (std::find(known.begin(), known.end(), item) == known.end())
                    KORVANE_THROW("[MiniPresetManager] Condition value " + item + " not valid for parameter " + parameter
                                  + " [" + name + "]");
            active.push_back(condition);
            CollectParams(child, name, shared, active, params);
            active.pop_back();
        }
        else if (element == "param")
        {
            MiniPresetManager::MiniPresetParam param;
            param.key = XMLUtils::GetRequiredAttributeString("key", &child, nullptr, shared.mStringConstants, "MiniPresetManager");
            if (std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.key == param.key; }))
                KORVANE_THROW("[MiniPresetManager] Key: " + param.key + " already found. [" + name + "]");
            param.paramId = ResolveParam(
                shared, name, XMLUtils::GetRequiredAttributeString("name", &child, nullptr, shared.mStringConstants, "MiniPresetManager"));
            param.conditions = active;
            params.push_back(std::move(param));
        }
    }, 0);
}

/// The parameters the manager follows: the load and loading parameters, the params and their
/// conditions, each once, smallest first.
std::vector<uint32_t> FollowedIds(const MiniPresetManager::Settings& settings)
{
    std::set<uint32_t> ids;
    for (uint32_t id : {settings.loadParam, settings.presetLoadingParam})
        if (id != MiniPresetManager::kNone)
            ids.insert(id);
    for (const auto& param : settings.params)
    {
        ids.insert(param.paramId);
        for (const auto& condition : param.conditions)
            ids.insert(condition.paramId);
    }
    return {ids.begin(), ids.end()};
}

std::string ToStringOf(float value)
{
    return std::to_string(value);
}
} // namespace

MiniPresetManager::MiniPresetManager(std::string name, Settings settings, IParameterControllerGenerator* generator,
                                     SmartComponent* root, IPresetManager* presetManager)
    : IViewControlled(generator, FollowedIds(settings), nullptr), mName(std::move(name)), mSettings(std::move(settings)),
      mRoot(root), mPresetManager(presetManager)
{
    // The state outlives this editor in the preset manager, so that recorded loads find the
    // manager that stands for this name when they are undone.
    const std::string key = "mini_preset_manager:" + mName;
    if (mPresetManager != nullptr)
        mState = std::static_pointer_cast<State>(mPresetManager->GetActionState(key));
    if (mState == nullptr)
    {
        mState = std::make_shared<State>();
        if (mPresetManager != nullptr)
            mPresetManager->KeepActionState(key, mState);
    }
    mState->owner = this;
    RegisterSlot<void(const std::string&)>("LoadPreset", e_void_string, [this](const std::string& path) { Load(path, false); });
    RegisterSlot<void(const std::string&)>("LoadPresetFromSampleFolder", e_void_string,
                                           [this](const std::string& path) { Load(path, true); });
    RegisterSlot<void(const std::string&)>("SavePreset", e_void_string, [this](const std::string& path) { SaveInternal(path); });
}

MiniPresetManager::~MiniPresetManager()
{
    if (mState->owner == this)
        mState->owner = nullptr;
}

std::unique_ptr<MiniPresetManager> MiniPresetManager::Create(const Node& node, const std::string& name, SShared& shared)
{
    Settings settings;
    settings.loadParam = ResolveParam(shared, name, XMLUtils::GetAttributeString("load", &node, nullptr, shared.mStringConstants));
    settings.presetLoadingParam =
        ResolveParam(shared, name, XMLUtils::GetAttributeString("preset-loading", &node, nullptr, shared.mStringConstants));
    settings.dontReload = XMLUtils::ReadBoolAttribute("dont-reload", &node, nullptr, false, shared.mNumericConstants);
    settings.undoTransaction = XMLUtils::ReadBoolAttribute("undo-redo-transaction", &node, nullptr, false, shared.mNumericConstants);
    settings.reversedUndo = XMLUtils::ReadBoolAttribute("reversed-undo", &node, nullptr, true, shared.mNumericConstants);
    std::vector<SaveCondition> active;
    CollectParams(node, name, shared, active, settings.params);
    settings.baseFolder = PresetActionFiles::SamplesFolder(shared);
    const uint32_t load = settings.loadParam;
    auto manager = std::make_unique<MiniPresetManager>(name, std::move(settings), shared.mGenerator, shared.mRootComponent,
                                                       shared.mPresetManager);
    IParameterController* loadController = load != kNone ? manager->GetParamController(load) : nullptr;
    if (load != kNone && (loadController == nullptr || !loadController->IsDataParameter()))
        KORVANE_THROW("[MiniPresetManager] Load param should be a data representing a file path. [" + name + "]");
    return manager;
}

void MiniPresetManager::Register()
{
    ComponentFactory::AddAction("mini_preset_manager", [](ActionCreation& c) -> std::unique_ptr<ISmartComponentListener> {
        return Create(c.node, c.title, c.shared);
    });
}

// ----- Values and their texts -----

std::string MiniPresetManager::GetValueText(uint32_t paramId)
{
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return {};
    if (controller->GetFlagE()) // a sample path
    {
        return PresetActionFiles::StoredSamplePath(controller->GetDataAsString(), mSettings.baseFolder, false);
    }
    if (controller->IsDataParameter())
    {
        const auto [data, size] = controller->GetData();
        return data != nullptr ? juce::Base64::toBase64(data, size).toStdString() : std::string();
    }
    if (controller->IsDiscrete())
    {
        const std::vector<std::string> items = controller->GetItemList();
        const int index = controller->GetDiscreteIndex();
        return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                            : std::string();
    }
    const MappingTools::PotardMappingHolder* mapping = controller->GetMapping();
    return ToStringOf(mapping != nullptr ? mapping->MapPosition(controller->GetValue()) : controller->GetValue());
}

int MiniPresetManager::ReadAndNotifyValue(const std::string& key, const std::string& text)
{
    const auto param = std::find_if(mSettings.params.begin(), mSettings.params.end(),
                                    [&](const MiniPresetParam& p) { return p.key == key; });
    if (param == mSettings.params.end())
        return 0;
    IParameterController* controller = GetParamController(param->paramId);
    if (controller == nullptr)
        return 0;
    if (controller->GetFlagE())
    {
        const std::string path = PresetActionFiles::LoadedSamplePath(text, mSettings.baseFolder);
        controller->SetData(path.data(), path.size(), false);
        return 0;
    }
    if (controller->IsDataParameter())
    {
        juce::MemoryOutputStream decoded;
        if (!juce::Base64::convertFromBase64(decoded, juce::String(text)))
        {
            MPM_LOG("ReadAndNotifyValue", " cannot decode data for key ", key);
            return 3;
        }
        std::vector<uint8_t> block(controller->GetDataSize(), 0);
        std::memcpy(block.data(), decoded.getData(), std::min(block.size(), decoded.getDataSize()));
        controller->SetData(block.data(), block.size(), false);
        return 0;
    }
    if (controller->IsDiscrete())
    {
        const std::vector<std::string> items = controller->GetItemList();
        const auto found = std::find(items.begin(), items.end(), text);
        float value = 0.0f;
        if (found != items.end() && items.size() > 1)
            value = static_cast<float>(found - items.begin()) / static_cast<float>(items.size() - 1);
        controller->SetValue(false, value);
        return 0;
    }
    if (!IsFloatString(text))
    {
        MPM_LOG("ReadAndNotifyValue", " cannot decode float value for key ", key);
        return 3;
    }
    const float shown = std::stof(text);
    const MappingTools::PotardMappingHolder* mapping = controller->GetMapping();
    float value = mapping != nullptr ? mapping->UnmapValue(shown) : shown;
    if (std::isnan(value))
        value = 0.0f;
    controller->SetValue(false, std::clamp(value, 0.0f, 1.0f));
    return 0;
}

bool MiniPresetManager::AreConditionsMet(const std::vector<SaveCondition>& conditions)
{
    for (const SaveCondition& condition : conditions)
    {
        IParameterController* controller = GetParamController(condition.paramId);
        if (controller == nullptr)
            return false;
        const std::vector<std::string> items = controller->GetItemList();
        const int index = controller->GetDiscreteIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= items.size()
            || std::find(condition.items.begin(), condition.items.end(), items[static_cast<std::size_t>(index)])
                == condition.items.end())
            return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> MiniPresetManager::CurrentValues()
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const MiniPresetParam& param : mSettings.params)
        if (AreConditionsMet(param.conditions))
            values.emplace_back(param.key, GetValueText(param.paramId));
    return values;
}

// ----- Saving and loading -----

void MiniPresetManager::SaveInternal(const std::string& path)
{
    auto document = std::make_unique<XmlTools::Document>();
    XmlTools::Node* root = XmlTools::CreateDocument(document);
    if (root == nullptr)
    {
        MPM_LOG("SaveInternal", " Error on creating XML document.");
        ShowError(4, path);
        return;
    }
    XmlTools::Node* version = XmlTools::AllocateNode(*document, "instrument_version", root);
    XmlTools::AppendAttribute(*document, version, "value", kVersionText);
    for (const MiniPresetParam& param : mSettings.params)
    {
        if (!AreConditionsMet(param.conditions))
            continue;
        IParameterController* controller = GetParamController(param.paramId);
        XmlTools::Node* entry = XmlTools::AllocateNode(*document, "param", root);
        XmlTools::AppendAttribute(*document, entry, "key", param.key);
        XmlTools::AppendAttribute(*document, entry, "value", GetValueText(param.paramId));
        if (controller != nullptr && !controller->IsDataParameter())
            XmlTools::AppendAttribute(*document, entry, "normalized", ToStringOf(controller->GetValue()));
    }
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::exists(folder, error))
        fs::create_directory(folder, error);
    if (!XmlTools::WriteFile(path, document))
    {
        MPM_LOG("SaveInternal", " Failed to save preset ", path);
        ShowError(5, path);
    }
}

IUndoSystem* MiniPresetManager::UndoSystem() const
{
    IUndoSystemGetter* getter = mPresetManager != nullptr ? mPresetManager->GetUndoSystemGetter() : nullptr;
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

void MiniPresetManager::SetPresetLoading(float value)
{
    if (mSettings.presetLoadingParam != kNone)
        if (IParameterController* controller = GetParamController(mSettings.presetLoadingParam))
            controller->SetValue(false, value);
}

void MiniPresetManager::Load(const std::string& given, bool relative)
{
    if (given.empty())
        return;
    const std::string path = relative ? mSettings.baseFolder + given : given;
    IUndoSystem* undo = UndoSystem();
    bool stoppedRecording = false;
    if (undo != nullptr && mSettings.undoTransaction)
    {
        std::vector<std::pair<std::string, std::string>> previous = CurrentValues();
        if (mSettings.reversedUndo)
            std::reverse(previous.begin(), previous.end());
        // The step holds the path, the values and the shared state: never this action, which
        // goes with the editor while the history stays.
        const std::weak_ptr<State> state = mState;
        undo->AddLambdaChange(
            [state, path] {
                if (const auto kept = state.lock(); kept != nullptr && kept->owner != nullptr)
                    kept->owner->LoadInternal(path);
                return true;
            },
            [state, previous] {
                const auto kept = state.lock();
                if (kept == nullptr || kept->owner == nullptr)
                    return true;
                MiniPresetManager& owner = *kept->owner;
                owner.SetPresetLoading(1.0f);
                for (const auto& [key, text] : previous)
                    if (const int error = owner.ReadAndNotifyValue(key, text); error != 0)
                    {
                        owner.ShowError(error, {});
                        break;
                    }
                owner.SetPresetLoading(0.0f);
                return true;
            },
            "Load " + fs::path(path).stem().string());
        undo->SetEnabled(false);
        stoppedRecording = true;
    }
    LoadInternal(path);
    if (stoppedRecording)
        undo->SetEnabled(true);
}

bool MiniPresetManager::LoadInternal(const std::string& path)
{
    SetPresetLoading(1.0f);
    int error = 0;
    if (!(path == mState->lastLoadedPath && mSettings.dontReload))
    {
        mState->lastLoadedPath = path;
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        XmlTools::Node* root = nullptr;
        try
        {
            root = XmlTools::LoadRootNode(path, document, buffer, false);
        }
        catch (const std::exception& e)
        {
            MPM_LOG("LoadInternal", " ", e.what());
        }
        if (root == nullptr)
            error = 2;
        else
        {
            for (const MiniPresetParam& param : mSettings.params)
            {
                IParameterController* controller = GetParamController(param.paramId);
                if (controller == nullptr || !controller->IsResettable())
                    continue;
                if (controller->IsDataParameter())
                    controller->SetData(nullptr, 0, false);
                else
                    controller->SetValue(false, controller->GetDefaultValue());
            }
            SShared none;
            UIBuilderUtils::PreprocessNode(*root, none, "param", 5, [&](const XmlTools::Node& entry) {
                const auto* key = entry.first_attribute("key");
                const auto* value = entry.first_attribute("value");
                if (key == nullptr || value == nullptr)
                    error = 3;
                else
                    error = ReadAndNotifyValue(key->value(), value->value());
            }, 0);
        }
    }
    if (error != 0)
        ShowError(error, path);
    SetPresetLoading(0.0f);
    return true;
}

void MiniPresetManager::UpdateViewFromModel(uint32_t paramId)
{
    if (paramId != mSettings.loadParam || paramId == kNone)
        return;
    IParameterController* controller = GetParamController(paramId);
    if (controller == nullptr)
        return;
    const std::string path = controller->GetDataAsString();
    if (controller->IsControllerBusy())
        mState->lastLoadedPath = path;
    else
        Load(path, false);
}

// ----- Errors -----

std::string MiniPresetManager::ErrorText(int code, const std::string& path)
{
    switch (code)
    {
    case 2:
        return "An error occured when loading file " + path + ". File could not be opened.";
    case 3:
        return "An error occured when loading file " + path + ". File content is corrupted.";
    case 4:
        return "An error occured when saving file " + path + ". File content could not be created.";
    case 5:
        return "An error occured when saving file " + path + ". File could not be written on disk.";
    default:
        return {};
    }
}

void MiniPresetManager::ShowError(int code, const std::string& path)
{
    if (mRoot == nullptr)
        return;
    SmartComponent* found = mRoot->GetChildComponent("MessagePopup", true);
    auto* popup = dynamic_cast<IMessagePopup*>(found);
    if (popup == nullptr)
        return;
    popup->SetTitle("Error");
    popup->SetMessage(ErrorText(code, path));
    popup->FitToText();
    found->Open();
}
} // namespace Korvane::JuceKorvaneLib
