#pragma once
// The "localpresetmanager" action: small XML presets of one block of parameters (a module, an
// envelope, a sequence) kept in a "Factory" and a "User" folder of its own.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IUndoSystem;

/// Lists the presets of root/"Factory" and root/"User" (one global index: factory first), loads
/// one into a target's parameters as one undo step, saves a target's values as a user preset and
/// deletes user presets. Slots "LoadPrevious", "LoadNext", "LoadIdx"; signal
/// "LocalPresetLoading" (1 when a load starts, 0 when it ends). Run-time failures are logged and
/// leave their code in `GetLastError` (see `ErrorText`). Message thread.
class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    /// A widget that browses the presets: told when the preset name of a target changes. It
    /// leaves its manager's list when it goes first.
    class GuiHandler
    {
    public:
        GuiHandler() = default;
        GuiHandler(const GuiHandler&) = delete;
        GuiHandler& operator=(const GuiHandler&) = delete;
        virtual ~GuiHandler();
        virtual void OnPresetNameChanged(std::size_t target, const std::string& name) { (void)target; (void)name; }
        LocalPresetManager* GetManager() const { return mManager; }

    private:
        friend class LocalPresetManager;
        LocalPresetManager* mManager = nullptr;
    };

    /// A component standing for all the parameters it controls, or a single parameter.
    struct TargetEntry
    {
        DeclarativeUI::IViewControlled* component = nullptr;
        uint32_t paramId = kNone;
    };
    struct Target
    {
        std::vector<TargetEntry> entries;
        uint32_t presetNameParam = kNone;
    };
    struct Settings
    {
        std::string extension;
        std::string rootFolder;
        std::string historyDescription;
        bool showSubFolders = false;
        bool saveOnlyShownTargets = false;
        bool saveAllTargets = false;
        bool reverseUndo = false;
        bool verboseSave = false;
        int prioritaryIndex = -1;
        /// Sample paths are kept relative to this folder (may be empty).
        std::string baseFolder;
        std::vector<Target> targets;
    };

    /// Makes the root's "Factory" and "User" folders and lists them.
    LocalPresetManager(std::string name, Settings settings, DeclarativeUI::IParameterControllerGenerator* generator,
                       IPresetManager* presetManager);
    ~LocalPresetManager() override;

    /// Throws CException for a layout error (see the texts in the source).
    static std::unique_ptr<LocalPresetManager> Create(const Node& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);
    static void Register();

    bool LoadPreset(std::size_t index, std::size_t target);
    /// The name must be one plain file name; with `refuseIfExists` an existing file is kept. A
    /// non-empty `subFolder` (one plain name too) writes into that folder of the user folder.
    bool SavePreset(const std::string& name, std::size_t target, bool refuseIfExists, const std::string& subFolder = {});
    /// Refused for a factory preset; false too when the file could not be removed.
    bool DeletePreset(std::size_t index);
    void RefreshPresetLists();

    /// The shown name (without its sub-folder); empty, error 2, for an index out of range.
    std::string GetPresetNameFromIdx(std::size_t index);
    /// Empty with error 2 (out of range) or 4 (no regular file).
    std::string GetPresetPathFromIdx(std::size_t index);
    std::string GetTargetPresetName(std::size_t target) const;
    /// Also written, without notification, into the target's preset-name parameter.
    void SetTargetPresetName(std::size_t target, const std::string& name);
    void AddHandler(GuiHandler& handler);

    const std::vector<std::string>& GetFactoryNames() const { return mFactoryNames; }
    const std::vector<std::string>& GetUserNames() const { return mUserNames; }
    std::size_t GetPresetCount() const { return mFactoryNames.size() + mUserNames.size(); }
    std::size_t GetCurrentTarget() const { return mCurrentTarget; }
    std::size_t GetCurrentPreset() const { return mCurrentPreset; }
    int GetLastError() const { return mLastError; }
    const std::vector<std::string>& GetTargetPresetNames() const { return mTargetPresetNames; }
    const std::string& GetRootFolder() const { return mSettings.rootFolder; }
    /// The text a browsing widget shows for an error code; empty above 10.
    static std::string ErrorText(int code);

    void LoadPrevious();
    void LoadNext();
    void LoadIdx(int index);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    struct Item
    {
        uint32_t paramId = kNone;
        bool enabled = true;
    };
    bool InitParamIdsFromTarget(std::size_t target);
    void AddComponentItems(DeclarativeUI::IViewControlled& component);
    bool IsEligible(const Item& item);
    std::string ValueText(DeclarativeUI::IParameterController& controller) const;
    std::string MappedValueText(DeclarativeUI::IParameterController& controller) const;
    void ApplyValue(DeclarativeUI::IParameterController& controller, const std::string& text, std::size_t position);
    IUndoSystem* UndoSystem() const;

    std::string mName;
    Settings mSettings;
    IPresetManager* mPresetManager;
    std::vector<std::string> mTargetPresetNames;
    bool mLoading = false;
    std::vector<Item> mCurrentList;
    std::vector<std::string> mFactoryNames;
    std::vector<std::string> mUserNames;
    int mLastError = 0;
    std::vector<GuiHandler*> mHandlers;
    std::size_t mCurrentTarget = 0;
    std::size_t mCurrentPreset = 0;
    DeclarativeUI::IntSignal mLoadingSignal;
};
} // namespace Korvane::JuceKorvaneLib
