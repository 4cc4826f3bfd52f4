#include "Midi/MidiConfigManager.h"
#include "AudioBlockCode.h"
#include "Midi/MidiConfigXmlNames.h"
#include "Preset/manager/UserNotices.h"

#include <CException.h>
#include <CLog.h>
#include <PathFunctions.h>
#include <Resources.h>
#include <StringFunctions.h>
#include <xml/XmlDocument.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

namespace Korvane::JuceKorvaneLib
{
namespace
{
using namespace MidiConfigXml;

constexpr const char* kEmptyConfigName = "Empty";
constexpr const char* kPluginConfigFile = "plugin.prefmidi.xml";
constexpr const char* kControllersConfigFile = "controllers.prefmidi.xml";
constexpr const char* kUserFolder = "/Korvane/MIDI";
constexpr const char* kUnreadableSuffix = ".unreadable";

template <typename... Args>
void LogMidi(std::string_view operation, const Args&... values)
{
    CLog::GetInstance()->Log("midi", kLogError, "MidiConfigManager::", operation, " ", values...);
}

/// An error raised while reading or writing a file: "[XML] ..." in the description category.
void LogXmlError(std::string_view operation, const char* what, const std::string& path, const char* text)
{
    if (text != nullptr && *text != '\0')
        CLog::GetInstance()->Log("description", kLogError, "MidiConfigManager::", operation, " ", what, path, " : ",
                                 text);
    else
        CLog::GetInstance()->Log("description", kLogError, "MidiConfigManager::", operation, " ", what, path);
}

constexpr const char* kParseError = "[XML] Error on parse midi config file ";
constexpr const char* kWriteError = "[XML] Error on write midi config file ";
constexpr const char* kOpenFileError = " Error on opening XML file : filename_plug_prefmidi = ";
constexpr const char* kOpenDocumentError = " Error on opening XML document.";
constexpr const char* kSaveError = " Failed to save midi config pref on file ";


std::string RequiredAttribute(const XmlTools::Node* node, const char* name)
{
    const auto* attribute = FindMidiConfigAttribute(node, name);
    RequireAttribute(attribute, "MidiConfigManager", __LINE__, name);
    return MidiConfigAttributeText(attribute);
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

/// The same CC tables (RPN and NRPN tables take no part), name and factory flag.
bool SameConfig(const MidiAssignmentConfig& stored, const MidiAssignmentConfig& other)
{
    if (stored.GetName() != other.GetName() || stored.factory != other.factory ||
        stored.ccAssignments.size() != other.ccAssignments.size())
        return false;
    for (const auto& [key, slot] : stored.ccAssignments)
    {
        const auto found = other.ccAssignments.find(key);
        if (found == other.ccAssignments.end())
            return false;
        const CCAssignment& o = found->second;
        if (slot.paramId != o.paramId || slot.isRelative != o.isRelative || slot.min != o.min || slot.max != o.max ||
            slot.takeover != o.takeover || slot.ignore != o.ignore || slot.editable != o.editable ||
            slot.nonExclusive != o.nonExclusive)
            return false;
    }
    return true;
}

int32_t SafeControllerIndex(int32_t controller, int32_t channel)
{
    if (controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels)
        return -1;
    return MidiAssignmentConfig::CCKey(controller, channel);
}
} // namespace

int32_t GetLayoutIndex(const std::string& text)
{
    for (std::size_t model = 0; model < kControllerModelNames.size(); ++model)
        if (text.find(kControllerModelNames[model]) != std::string::npos)
            return static_cast<int32_t>(model);
    return 0;
}

MidiConfigManager::MidiConfigManager()
{
    listeners.max_load_factor(1.0f);
}

MidiConfigManager::~MidiConfigManager()
{
    if (learningTurnWatch != nullptr)
        learningTurnWatch->mWatched = nullptr;
}

LearningTurnWatch::~LearningTurnWatch()
{
    if (mWatched != nullptr)
        mWatched->UnwatchLearningTurns(*this);
}

std::string MidiConfigManager::GetFactoryMIDIConfigFilePath()
{
    return Resources::GetInstance()->GetResourcesFolder() + "/" + kPluginConfigFile;
}

std::string MidiConfigManager::GetUserMIDIFolder()
{
    const std::string data = GetUserDataHome();
    return data.empty() ? std::string() : data + kUserFolder;
}

bool MidiConfigManager::CreateUserMIDIFolder()
{
    const std::string folder = GetUserMIDIFolder();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (folder.empty() || error || !std::filesystem::is_directory(folder, error))
    {
        LogMidi("CreateUserMIDIFolder", "Cannot create the user MIDI folder ", folder, " : ", error.message());
        return false;
    }
    return true;
}

std::string MidiConfigManager::GetUserMIDIConfigFilePath()
{
    const std::string folder = GetUserMIDIFolder();
    return folder.empty() ? std::string() : folder + "/" + kPluginConfigFile;
}

std::string MidiConfigManager::GetUserMIDILayoutFilePath()
{
    const std::string folder = GetUserMIDIFolder();
    return folder.empty() ? std::string() : folder + "/" + kControllersConfigFile;
}

void MidiConfigManager::SetAsideUnreadableUserFile(const std::string& path)
{
    std::string aside;
    for (int attempt = 0; attempt < 100 && aside.empty(); ++attempt)
    {
        std::string candidate = path + kUnreadableSuffix + (attempt == 0 ? "" : "." + std::to_string(attempt));
        if (!PathExists(candidate))
            aside = std::move(candidate);
    }
    std::error_code error;
    if (!aside.empty())
        std::filesystem::rename(path, aside, error);
    if (aside.empty() || error)
    {
        keptUserFiles.insert(path);
        LogMidi("LoadMIDIConfigs", "The user file ", path,
                " does not read and cannot be set aside: it is not written in this session");
        return;
    }
    LogMidi("LoadMIDIConfigs", "The user file ", path, " does not read: it is kept as ", aside);
    UserNotices::Get().Post("midi-set-aside:" + path, "MIDI Configuration",
                            "Your MIDI configuration file \"" + path + "\" could not be read. It was kept as \"" + aside
                                + "\"; the MIDI settings saved from now on go to a new file.");
}

// ---- lookups by key --------------------------------------------------------------------------

int32_t MidiConfigManager::IndexOfMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].factory == key.factory && list[i].GetName() == key.name)
            return static_cast<int32_t>(i);
    return -1;
}

bool MidiConfigManager::ContainsMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const
{
    return IndexOfMIDIConfig(key, list) != -1;
}

bool MidiConfigManager::HasMIDIConfig(const MidiConfigKey& key) const
{
    return ContainsMIDIConfig(key, configList);
}

bool MidiConfigManager::HasMIDILayout(const std::string& name) const
{
    return ContainsMIDIConfig({name, true}, layoutList);
}

const MidiAssignmentConfig& MidiConfigManager::FindMIDIConfig(const MidiConfigKey& key, const ConfigList& list) const
{
    const int32_t index = IndexOfMIDIConfig(key, list);
    return index == -1 ? emptyConfig : list[static_cast<std::size_t>(index)];
}

const MidiAssignmentConfig& MidiConfigManager::GetMIDIConfig(const MidiConfigKey& key) const
{
    return FindMIDIConfig(key, configList);
}

std::vector<std::string> MidiConfigManager::GetMIDIConfigNames(bool factory) const
{
    std::vector<std::string> names;
    for (const MidiAssignmentConfig& config : configList)
        if (config.factory == factory)
            names.push_back(config.GetName());
    return names;
}

int32_t MidiConfigManager::GetMIDIConfigCount() const
{
    return static_cast<int32_t>(configList.size());
}

const MidiAssignmentConfig& MidiConfigManager::GetCurrentMIDIConfig(bool layout) const
{
    return layout ? currentLayout : currentConfig;
}

std::string MidiConfigManager::GetCurrentMIDIConfigName() const
{
    return currentConfigName;
}

std::string MidiConfigManager::GetCurrentMIDILayoutName() const
{
    return currentLayoutName;
}

// ---- storing -------------------------------------------------------------------------------

void MidiConfigManager::AddOrReplaceMIDIConfig(const MidiConfigKey& key, const MidiAssignmentConfig& config,
                                               ConfigList& list)
{
    const int32_t index = IndexOfMIDIConfig(key, list);
    if (index != -1)
    {
        list[static_cast<std::size_t>(index)] = config;
        list[static_cast<std::size_t>(index)].modified = false;
    }
    else
    {
        list.push_back(config);
        list.back().modified = false;
    }
}

void MidiConfigManager::AddMIDIConfig(const MidiConfigKey& key, const MidiAssignmentConfig& config, bool layout)
{
    AddOrReplaceMIDIConfig(key, config, layout ? layoutList : configList);
}

void MidiConfigManager::MergeMIDILayoutAssignments(const MidiConfigKey& key, const MidiAssignmentConfig& config,
                                                   ConfigList& list)
{
    const int32_t index = IndexOfMIDIConfig(key, list);
    if (index == -1)
        return;
    MidiAssignmentConfig& stored = list[static_cast<std::size_t>(index)];
    stored.modified = false;
    for (auto& [slotKey, slot] : stored.ccAssignments)
    {
        if (!slot.editable)
            continue;
        const auto found = config.ccAssignments.find(slotKey);
        if (found != config.ccAssignments.end())
        {
            slot.paramId = found->second.paramId;
            slot.min = found->second.min;
            slot.max = found->second.max;
            slot.isRelative = found->second.isRelative;
            slot.ignore = found->second.ignore;
        }
        else
        {
            slot.paramId = -1;
            slot.min = 0;
            slot.max = 127;
            slot.isRelative = 0;
            slot.ignore = false;
        }
    }
    const auto mergeRpn = [](auto& storedTable, const auto& readTable) {
        for (auto& [slotKey, slot] : storedTable)
        {
            if (!slot.editable)
                continue;
            const auto found = readTable.find(slotKey);
            if (found == readTable.end())
                continue;
            slot.paramId = found->second.paramId;
            slot.min = found->second.min;
            slot.max = found->second.max;
        }
    };
    mergeRpn(stored.rpnAssignments, config.rpnAssignments);
    mergeRpn(stored.nrpnAssignments, config.nrpnAssignments);
}

void MidiConfigManager::MergeMIDILayout(const MidiConfigKey& key, const MidiAssignmentConfig& config, bool layout)
{
    MergeMIDILayoutAssignments(key, config, layout ? layoutList : configList);
}

void MidiConfigManager::StoreCurrentMIDIConfig(bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& current = CurrentRecord(layout, change);
    if (!current.modified)
        return;
    const MidiConfigKey key {layout ? currentLayoutName : currentConfigName, false};
    ConfigList& list = layout ? layoutList : configList;
    current.modified = false;
    const int32_t index = IndexOfMIDIConfig(key, list);
    if (index != -1)
        list[static_cast<std::size_t>(index)] = current;
    else
    {
        list.push_back(current);
        CLog::GetInstance()->Log("midi", kLogWarning, "MidiConfigManager::StoreCurrentMIDIConfig ",
                                 "Cannot find current midi config in list. A new one will be created.");
    }
}

// ---- selecting -----------------------------------------------------------------------------

void MidiConfigManager::ResetTakeoverStates()
{
    takeoverStates[0].fill(TakeoverState {}); // the host parameter table
    audioTableResetRequest.store(true, std::memory_order_release);
    DropLearningTurns();
}

QNX_AUDIO_BLOCK_REST
void MidiConfigManager::ResetTakeoverOnTransport(bool playingOrOffline)
{
    if (!playingOrOffline)
    {
        // Called in every block: the flag's line is written only when the transport stopped.
        if (takeoverResetDone->load(std::memory_order_relaxed))
            takeoverResetDone->store(false, std::memory_order_relaxed);
        return;
    }
    if (takeoverResetDone->load(std::memory_order_relaxed))
        return;
    takeoverStates[1].fill(TakeoverState {}); // the audio processing table
    hostTableResetRequest.store(true, std::memory_order_release);
    takeoverResetDone->store(true, std::memory_order_relaxed);
}

void MidiConfigManager::ResetTakeoverState(int32_t controller, int32_t channel)
{
    const int32_t index = SafeControllerIndex(controller, channel);
    if (index == -1)
        return;
    const auto entry = static_cast<std::size_t>(index);
    takeoverStates[0][entry] = TakeoverState {}; // the host parameter table
    audioEntryResetRequests[entry / 64].fetch_or(uint64_t {1} << (entry % 64), std::memory_order_release);
    DropLearningTurn(index);
}

// ---- learning turns ------------------------------------------------------------------------

MidiConfigManager::LearningTurnScope::LearningTurnScope(MidiConfigManager& owner, int32_t controller,
                                                        int32_t channel, float position)
    : mOwner(owner)
{
    mOwner.learningIndex = SafeControllerIndex(controller, channel);
    mOwner.learningPosition = position;
    mOwner.learningNoted = false;
}

MidiConfigManager::LearningTurnScope::~LearningTurnScope()
{
    mOwner.learningIndex = -1;
    mOwner.learningNoted = false;
}

void MidiConfigManager::WatchLearningTurns(LearningTurnWatch& watch)
{
    if (learningTurnWatch == &watch)
        return;
    if (learningTurnWatch != nullptr)
        learningTurnWatch->mWatched = nullptr;
    if (watch.mWatched != nullptr)
        watch.mWatched->UnwatchLearningTurns(watch);
    learningTurnWatch = &watch;
    watch.mWatched = this;
}

void MidiConfigManager::UnwatchLearningTurns(LearningTurnWatch& watch)
{
    if (learningTurnWatch != &watch)
        return;
    learningTurnWatch = nullptr;
    watch.mWatched = nullptr;
}

bool MidiConfigManager::PeekLearningTurn(int32_t index, int32_t& paramId, float& position) const
{
    if (index < 0 || index >= MidiAssignmentConfig::kNbAssignableControllers)
        return false;
    const auto entry = static_cast<std::size_t>(index);
    if ((learningTurnBits[entry / 64].load(std::memory_order_acquire) & (uint64_t {1} << (entry % 64))) == 0)
        return false;
    const uint64_t word = learningTurns[entry].load(std::memory_order_relaxed);
    paramId = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
    const auto bits = static_cast<uint32_t>(word & 0xFFFFFFFFu);
    std::memcpy(&position, &bits, sizeof(position));
    return true;
}

bool MidiConfigManager::ClaimLearningTurn(int32_t index)
{
    if (index < 0 || index >= MidiAssignmentConfig::kNbAssignableControllers)
        return false;
    const auto entry = static_cast<std::size_t>(index);
    const uint64_t bit = uint64_t {1} << (entry % 64);
    if ((learningTurnBits[entry / 64].fetch_and(~bit, std::memory_order_acq_rel) & bit) == 0)
        return false;
    learningTurnsWaiting.fetch_sub(1, std::memory_order_release);
    return true;
}

void MidiConfigManager::DropLearningTurn(int32_t index)
{
    // The same claim as the audio side's: whichever comes first takes the bit and its count.
    ClaimLearningTurn(index);
}

void MidiConfigManager::DropLearningTurns()
{
    if (learningTurnsWaiting.load(std::memory_order_acquire) == 0)
        return;
    for (int32_t index = 0; index < MidiAssignmentConfig::kNbAssignableControllers; ++index)
        ClaimLearningTurn(index);
}

void MidiConfigManager::SelectMIDIConfig(const MidiConfigKey& key)
{
    const AssignmentChange change(*this);
    if (key.name != currentConfigName)
        ResetTakeoverStates();
    currentConfigName = key.name;
    const int32_t index = IndexOfMIDIConfig(key, configList);
    if (index != -1)
        CurrentRecord(false, change) = configList[static_cast<std::size_t>(index)];
}

void MidiConfigManager::SelectMIDILayout(const std::string& name)
{
    const bool changed = name != currentLayoutName;
    if (changed)
    {
        ResetTakeoverStates();
        const int32_t index = IndexOfMIDIConfig({currentLayoutName, true}, layoutList);
        if (index != -1)
            layoutList[static_cast<std::size_t>(index)] = currentLayout;
    }
    const int32_t index = IndexOfMIDIConfig({name, true}, layoutList);
    if (index != -1)
    {
        currentLayoutName = name;
        currentLayout = layoutList[static_cast<std::size_t>(index)];
    }
    else
    {
        currentLayoutName.clear();
        currentLayout = emptyConfig;
    }
    if (changed)
        for (IListener* listener : listeners)
            listener->OnMIDILayoutChanged();
}

void MidiConfigManager::DeleteMIDIConfig(const MidiConfigKey& key)
{
    const int32_t index = IndexOfMIDIConfig(key, configList);
    if (index != -1)
    {
        configList.erase(configList.begin() + index);
        if (key.name == currentConfigName)
            SelectMIDIConfig({kEmptyConfigName, true});
    }
    if (key.factory)
        return;
    for (std::string& modelName : modelConfigNames)
        if (modelName == key.name)
        {
            modelName.clear();
            break;
        }
}

// ---- changing slots ------------------------------------------------------------------------

void MidiConfigManager::MarkModified(bool layout)
{
    if (layout)
    {
        currentLayout.modified = true;
        return;
    }
    if (currentConfig.factory)
    {
        currentConfig.SetName(currentConfigName);
        currentConfig.factory = false;
    }
    currentConfig.modified = true;
}

void MidiConfigManager::SetCCRelative(bool relative, int32_t controller, int32_t channel, bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    const auto found = record.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
    if (found != record.ccAssignments.end())
        found->second.isRelative = relative ? 1 : 0;
    MarkModified(layout);
}

void MidiConfigManager::SetCCRange(int32_t controller, int32_t channel, bool layout, float min, float max)
{
    const AssignmentChange change(*this);
    MarkModified(layout);
    CurrentRecord(layout, change).SetCCRange(controller, channel, min, max);
    for (IListener* listener : listeners)
        listener->OnCCRangeChanged(controller, channel, layout, min, max);
}

bool MidiConfigManager::SetCCEditable(bool editable, int32_t controller, int32_t channel, bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    const auto found = record.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
    if (found == record.ccAssignments.end())
        return false;
    found->second.editable = editable;
    return true;
}

void MidiConfigManager::SetCCNonExclusive(bool nonExclusive, int32_t controller, int32_t channel, bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    const auto found = record.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
    if (found != record.ccAssignments.end())
        found->second.nonExclusive = nonExclusive;
}

void MidiConfigManager::SetRPNEditable(bool editable, int32_t number, int32_t channel, bool isNrpn, bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    auto& table = isNrpn ? record.nrpnAssignments : record.rpnAssignments;
    const auto found = table.find(MidiAssignmentConfig::RPNKey(number, channel));
    if (found != table.end())
        found->second.editable = editable;
}

void MidiConfigManager::SetRPNNonExclusive(bool nonExclusive, int32_t number, int32_t channel, bool isNrpn,
                                           bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    auto& table = isNrpn ? record.nrpnAssignments : record.rpnAssignments;
    const auto found = table.find(MidiAssignmentConfig::RPNKey(number, channel));
    if (found != table.end())
        found->second.nonExclusive = nonExclusive;
}

void MidiConfigManager::SetTakeoverOnAllChannels(int32_t mode, int32_t controller)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(false, change);
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
    {
        const auto found = record.ccAssignments.find(MidiAssignmentConfig::CCKey(controller, channel));
        if (found != record.ccAssignments.end())
            found->second.takeover = mode;
    }
}

void MidiConfigManager::SetGlobalTakeoverMode(int32_t mode)
{
    const AssignmentChange change(*this);
    globalTakeoverMode.store((mode >= 0 && mode <= 2) ? mode : 0, std::memory_order_relaxed);
}

bool MidiConfigManager::SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool layout,
                                          bool /*refresh*/)
{
    CLog::GetInstance()->Log("midi", kLogInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", controller, ",Ch",
                             channel, "]");
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    if (controller == -1)
    {
        const auto assigned = record.GetCCAssignmentsOfParam(paramId, false);
        if (assigned.empty())
            return false;
        const auto nonExclusive = record.GetCCAssignmentsOfParam(paramId, true);
        std::vector<std::pair<int32_t, int32_t>> leaving;
        for (const auto& pair : assigned)
            if (std::find(nonExclusive.begin(), nonExclusive.end(), pair) == nonExclusive.end())
                leaving.push_back(pair);
        if (nonExclusive.empty())
            leaving = assigned;
        for (const auto& [c, ch] : leaving)
        {
            record.UnassignCC(c, ch);
            MarkModified(layout);
            ResetTakeoverState(c, ch);
            NotifyAssignmentChanged(-1, c, ch, layout, 0.0f, 1.0f);
        }
        return true;
    }
    if (controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels)
    {
        CLog::GetInstance()->LogFormat("internal", 8, kLogError, "assert fail  => ", "false", "\n",
                                       "at file : MidiConfigManager:", __LINE__, "\n");
        CLog::GetInstance()->RaiseAssert("internal", 8, "false", 5);
        return false;
    }
    // The assignment takes the parameter from its other controllers (unless their slots are
    // shared): each of them loses it here as through controller -1, and so loses its takeover
    // progress and a learning turn the audio side has not taken (it would drive nothing now, and
    // stay waiting).
    const auto before = record.GetCCAssignmentsOfParam(paramId, false);
    record.AssignCC(controller, channel, paramId, false);
    MarkModified(layout);
    const auto after = record.GetCCAssignmentsOfParam(paramId, false);
    for (const auto& [c, ch] : before)
        if (std::find(after.begin(), after.end(), std::make_pair(c, ch)) == after.end())
            ResetTakeoverState(c, ch);
    ResetTakeoverState(controller, channel);
    const int32_t index = SafeControllerIndex(controller, channel);
    if (!layout && index != -1 && index == learningIndex)
    {
        // The learning turn, before the assignment is published (the change's end): the audio
        // side that sees the assignment sees the turn as well.
        uint32_t bits = 0;
        std::memcpy(&bits, &learningPosition, sizeof(bits));
        const auto entry = static_cast<std::size_t>(index);
        learningTurns[entry].store((static_cast<uint64_t>(static_cast<uint32_t>(paramId)) << 32) | bits,
                                   std::memory_order_relaxed);
        learningTurnsWaiting.fetch_add(1, std::memory_order_relaxed);
        learningTurnBits[entry / 64].fetch_or(uint64_t {1} << (entry % 64), std::memory_order_release);
        // Last: an audio side that sees the count moved sees the turn.
        if (learningTurnWatch != nullptr)
            learningTurnWatch->mNoted.fetch_add(1, std::memory_order_release);
        learningNoted = true;
    }
    NotifyAssignmentChanged(paramId, controller, channel, layout, 0.0f, 1.0f);
    return true;
}

bool MidiConfigManager::UnassignMIDICC(int32_t controller, int32_t channel, bool layout)
{
    const AssignmentChange change(*this);
    MidiAssignmentConfig& record = CurrentRecord(layout, change);
    if (controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels ||
        record.ccAssignments.count(MidiAssignmentConfig::CCKey(controller, channel)) == 0)
        return false;
    record.UnassignCC(controller, channel);
    MarkModified(layout);
    ResetTakeoverState(controller, channel);
    NotifyAssignmentChanged(-1, controller, channel, layout, 0.0f, 1.0f);
    return true;
}

void MidiConfigManager::NotifyListeners()
{
    for (IListener* listener : listeners)
        listener->OnMIDIConfigChanged();
}

void MidiConfigManager::NotifyAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool layout,
                                                float min, float max)
{
    for (IListener* listener : listeners)
        listener->OnCCAssignmentChanged(paramId, controller, channel, layout, min, max);
}

// ---- files ---------------------------------------------------------------------------------

bool MidiConfigManager::LoadMIDIConfigFiles(bool withFactory)
{
    bool factoryResult = true;
    const std::string factoryPath = GetFactoryMIDIConfigFilePath();
    if (withFactory && PathExists(factoryPath))
        factoryResult = LoadMIDIConfigs(factoryPath, true);
    bool userResult = true;
    const std::string userPath = GetUserMIDIConfigFilePath();
    if (!userPath.empty() && PathExists(userPath))
    {
        userResult = LoadMIDIConfigs(userPath, false);
        if (!userResult)
            SetAsideUnreadableUserFile(userPath);
    }
    userConfigsLoaded = !userPath.empty();
    return factoryResult && userResult;
}

bool MidiConfigManager::LoadUserMIDILayouts(const ParamNameResolver& resolver)
{
    const std::string path = GetUserMIDILayoutFilePath();
    userLayoutsLoaded = !path.empty();
    if (path.empty() || !PathExists(path))
        return true;
    const bool loaded = LoadFallbackMIDIConfigs(path, resolver, true);
    if (!loaded)
        SetAsideUnreadableUserFile(path);
    return loaded;
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool factory)
{
    const bool loaded = LoadMIDIConfigs(path, false, ParamNameResolver {}, !factory);
    if (factory && !loaded)
        LogMidi("LoadMIDIConfigs", "Failed to load factory MIDI Config on file ", path);
    return loaded;
}

bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& path, const ParamNameResolver& resolver,
                                                bool merge)
{
    const bool loaded = LoadMIDIConfigs(path, true, resolver, merge);
    if (!loaded)
        LogMidi("LoadFallbackMIDIConfigs", "Failed to load controller MIDI Config on file ", path);
    return loaded;
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool layout, const ParamNameResolver& resolver,
                                        bool user)
{
    try
    {
        return ReadConfigFile(path, layout, resolver, user);
    }
    catch (const std::exception& error)
    {
        LogXmlError("LoadMIDIConfigs", kParseError, path, error.what());
    }
    catch (...)
    {
        LogXmlError("LoadMIDIConfigs", kParseError, path, nullptr);
    }
    return false;
}

bool MidiConfigManager::ReadConfigFile(const std::string& path, bool layout, const ParamNameResolver& resolver,
                                       bool user)
{
    std::unique_ptr<XmlTools::Document> document;
    std::string buffer;
    const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
    if (root == nullptr)
    {
        LogMidi("LoadMIDIConfigs", kOpenFileError, path);
        return false;
    }
    ConfigList read;
    GetMidiConfigsFromXmlDocument(read, root->first_node(), resolver);
    for (const auto* include = root->first_node(kInclude); include; include = include->next_sibling(kInclude))
    {
        const std::string includePath = GetParentFolder(path) + "/" + RequiredAttribute(include, kIncludeControllers);
        std::unique_ptr<XmlTools::Document> includedDocument;
        std::string includedBuffer;
        const XmlTools::Node* includedRoot = XmlTools::LoadRootNode(includePath, includedDocument, includedBuffer, false);
        if (includedRoot == nullptr)
        {
            LogMidi("LoadMIDIConfigs", kOpenFileError, includePath);
            continue;
        }
        GetMidiConfigsFromXmlDocument(read, includedRoot->first_node(), resolver);
    }

    for (MidiAssignmentConfig& config : read)
    {
        if (layout)
        {
            config.factory = true;
            if (user)
                MergeMIDILayout({config.GetName(), true}, config, true);
            else
                AddMIDIConfig({config.GetName(), true}, config, true);
            continue;
        }
        if (user)
        {
            if (config.GetName() == kEmptyConfigName)
                continue;
            AddMIDIConfig({config.GetName(), config.factory}, config, false);
            continue;
        }
        config.factory = true;
        if (config.GetName() == "Default")
            config.SetName(kControllerModelNames[0]);
        const std::string name = config.GetName();
        if (name != kControllerModelNames[0] && name != kControllerModelNames[1] && name != kControllerModelNames[2])
        {
            LogMidi("LoadMIDIConfigs", "The factory midi config ", name,
                    " is not recognized as one of the expected layout");
            return false;
        }
        AddMIDIConfig({name, true}, config, false);
    }

    if (!layout && !user && !HasMIDIConfig({kEmptyConfigName, true}))
    {
        MidiAssignmentConfig empty;
        empty.Clear();
        empty.SetName(kEmptyConfigName);
        empty.factory = true;
        empty.readOnly = true;
        AddMIDIConfig({kEmptyConfigName, true}, empty, false);
    }
    if (layout && user)
    {
        SelectMIDILayout(GetCurrentMIDILayoutName());
        return true;
    }
    if (const auto* defaultConfig = root->first_node(kDefaultMidiConfig))
    {
        const std::string name = MidiConfigAttributeText(FindMidiConfigAttribute(defaultConfig, kName));
        const auto* factoryAttribute = FindMidiConfigAttribute(defaultConfig, kFactory);
        const bool factory =
            factoryAttribute && XmlTools::ParseBool(MidiConfigAttributeText(factoryAttribute), kDefaultMidiConfig, kFactory);
        if (layout)
            SelectMIDILayout(name);
        else if (user)
        {
            defaultConfigName = name;
            defaultConfigFactory = factory;
            SelectMIDIConfig({name, factory});
        }
    }
    for (const auto* element = root->first_node(kDefaultConfigLayout); element;
         element = element->next_sibling(kDefaultConfigLayout))
    {
        const std::string layoutName = RequiredAttribute(element, kLayout);
        const std::string configName = RequiredAttribute(element, kConfig);
        modelConfigNames[static_cast<std::size_t>(GetLayoutIndex(layoutName))] = configName;
    }
    return true;
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path, bool layout)
{
    if (IsKeptUserFile(path))
    {
        LogMidi("SaveMIDIConfigs", kSaveError, path, " (its unreadable content is kept)");
        return false;
    }
    try
    {
        if (layout)
            StoreCurrentMIDIConfig(true);
        auto document = std::make_unique<XmlTools::Document>();
        XmlTools::Node* root = XmlTools::CreateDocument(document);
        if (root == nullptr)
        {
            LogMidi("SaveMIDIConfigs", kOpenDocumentError);
            return false;
        }
        XmlTools::AppendAttribute(*document, root, kVersion, kVersionValue);
        if (!layout)
        {
            XmlTools::Node* defaultConfig = XmlTools::AllocateNode(*document, kDefaultMidiConfig, root);
            XmlTools::AppendAttribute(*document, defaultConfig, kDeprecated, "1");
            XmlTools::AppendAttribute(*document, defaultConfig, kName, defaultConfigName);
            XmlTools::AppendAttribute(*document, defaultConfig, kFactory, defaultConfigFactory ? "1" : "0");
            for (std::size_t model = 0; model < modelConfigNames.size(); ++model)
            {
                if (modelConfigNames[model].empty())
                    continue;
                XmlTools::Node* element = XmlTools::AllocateNode(*document, kDefaultConfigLayout, root);
                XmlTools::AppendAttribute(*document, element, kLayout, kControllerModelNames[model]);
                XmlTools::AppendAttribute(*document, element, kConfig, modelConfigNames[model]);
            }
        }
        const ConfigList copy = layout ? layoutList : configList;
        for (const MidiAssignmentConfig& config : copy)
            if (layout || !config.factory)
                AddMidiConfigToXmlDocument(*document, root, config, layout);
        if (!XmlTools::WriteFile(path, document))
        {
            LogMidi("SaveMIDIConfigs", kSaveError, path);
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        LogXmlError("SaveMIDIConfigs", kWriteError, path, error.what());
    }
    catch (...)
    {
        LogXmlError("SaveMIDIConfigs", kWriteError, path, nullptr);
    }
    return false;
}

bool MidiConfigManager::SaveAllMIDIConfigs()
{
    if (!userConfigsLoaded && !userLayoutsLoaded)
        return true;
    CreateUserMIDIFolder();
    const bool configs = !userConfigsLoaded || SaveMIDIConfigs(GetUserMIDIConfigFilePath(), false);
    const bool layouts = !userLayoutsLoaded || SaveMIDIConfigs(GetUserMIDILayoutFilePath(), true);
    return configs && layouts;
}

bool MidiConfigManager::SaveMIDIConfigToFile(const MidiAssignmentConfig& config, const std::string& path,
                                             bool layout)
{
    LoadMIDIConfigs(path, config.factory);
    const MidiConfigKey key {config.GetName(), config.factory};
    const bool existed = HasMIDIConfig(key);
    AddMIDIConfig(key, config, layout);
    SelectMIDIConfig(key);
    StoreCurrentMIDIConfig(false);
    SaveMIDIConfigs(path, false);
    return existed;
}

bool MidiConfigManager::SaveMIDIConfig(const MidiAssignmentConfig& config, bool layout)
{
    if (!layout)
        CreateUserMIDIFolder();
    return SaveMIDIConfigToFile(config, layout ? GetFactoryMIDIConfigFilePath() : GetUserMIDIConfigFilePath(),
                                layout);
}

bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name)
{
    try
    {
        auto document = std::make_unique<XmlTools::Document>();
        XmlTools::Node* root = XmlTools::CreateDocument(document);
        if (root == nullptr)
        {
            LogMidi("ExportCurrentMIDIConfigOnFile", kOpenDocumentError);
            return false;
        }
        MidiAssignmentConfig copy = currentConfig;
        copy.SetName(name);
        copy.factory = false;
        AddMidiConfigToXmlDocument(*document, root, copy, false);
        if (!XmlTools::WriteFile(path, document))
        {
            LogMidi("ExportCurrentMIDIConfigOnFile", kSaveError, path);
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        LogXmlError("ExportCurrentMIDIConfigOnFile", kWriteError, path, error.what());
    }
    catch (...)
    {
        LogXmlError("ExportCurrentMIDIConfigOnFile", kWriteError, path, nullptr);
    }
    return false;
}

bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& path)
{
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
        if (root == nullptr)
        {
            LogMidi("ImportMIDIConfigFromFile", kOpenFileError, path);
            return false;
        }
        ConfigList read;
        GetMidiConfigsFromXmlDocument(read, root->first_node(), ParamNameResolver {});
        for (MidiAssignmentConfig& config : read)
        {
            const bool fileFactory = config.factory;
            std::string name = config.GetName();
            while (HasMIDIConfig({name, fileFactory}) && name.size() <= 99)
                name += "_1";
            config.SetName(name);
            config.factory = false;
            AddOrReplaceMIDIConfig({config.GetName(), fileFactory}, config, configList);
        }
        return true;
    }
    catch (const std::exception& error)
    {
        LogXmlError("ImportMIDIConfigFromFile", kParseError, path, error.what());
    }
    catch (...)
    {
        LogXmlError("ImportMIDIConfigFromFile", kParseError, path, nullptr);
    }
    return false;
}

std::string MidiConfigManager::GetCurrentMIDIConfigXml() const
{
    try
    {
        MidiAssignmentConfig config = currentConfig;
        config.SetName(MakeValidUtf8(config.GetName()));
        auto document = std::make_unique<XmlTools::Document>();
        XmlTools::Node* root = XmlTools::CreateDocument(document);
        AddMidiConfigToXmlDocument(*document, root, config, false);
        return XmlTools::PrintToString(*document);
    }
    catch (const std::exception& error)
    {
        // The state is saved without its MIDI configuration rather than not at all.
        LogMidi("GetCurrentMIDIConfigXml", "The current MIDI configuration cannot be written: ", error.what());
    }
    return {};
}

bool MidiConfigManager::SetCurrentMIDIConfigFromXml(const std::string& text)
{
    const std::unique_ptr<XmlDocument> document = XmlTools::ParseStringToNewDocument(text, false);
    ConfigList read;
    if (document->root != nullptr)
        GetMidiConfigsFromXmlDocument(read, document->root->first_node(), ParamNameResolver {});
    if (read.empty())
        return false;
    MidiAssignmentConfig& first = read.front();
    bool same = false;
    for (const MidiAssignmentConfig& stored : configList)
        if (SameConfig(stored, first))
        {
            same = true;
            break;
        }
    if (same)
        SelectMIDIConfig({first.GetName(), first.factory});
    else
    {
        const AssignmentChange change(*this);
        first.modified = true;
        first.factory = false;
        currentConfigName = first.GetName();
        CurrentRecord(false, change) = first;
    }
    NotifyListeners();
    return true;
}
} // namespace Korvane::JuceKorvaneLib
