#pragma once
// The "mini_preset_manager" action: a few named parameter values saved to and loaded from a small
// key/value XML file, a load being one undoable step.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Slots.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{
class SShared;
class SmartComponent;
class IParameterController;
} // namespace Korvane::JuceKorvaneLib::DeclarativeUI

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class IUndoSystem;

/// Saves the values of its "param" entries (those whose conditions hold) under their keys, and
/// loads such a file back: slots "SavePreset", "LoadPreset" and "LoadPresetFromSampleFolder"
/// take a path; a data parameter named by "load" can carry the path too. Errors show in the
/// GUI's "MessagePopup". A recorded load keeps, in the undo history, only the file's path and
/// the values it replaced, applied through whichever manager of that name the GUI holds then:
/// undo after the editor was closed and opened again reaches the new one. Message thread.
class MiniPresetManager : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    /// A discrete parameter and the item names under which it lets a value be saved.
    struct SaveCondition
    {
        uint32_t paramId = kNone;
        std::vector<std::string> items;
    };
    struct MiniPresetParam
    {
        std::string key;
        uint32_t paramId = kNone;
        std::vector<SaveCondition> conditions;
    };
    struct Settings
    {
        uint32_t loadParam = kNone;
        uint32_t presetLoadingParam = kNone;
        std::vector<MiniPresetParam> params;
        bool dontReload = false;
        bool undoTransaction = false;
        bool reversedUndo = true;
        /// The samples folder that sample paths are kept relative to (may be empty).
        std::string baseFolder;
    };

    MiniPresetManager(std::string name, Settings settings, DeclarativeUI::IParameterControllerGenerator* generator,
                      DeclarativeUI::SmartComponent* root, IPresetManager* presetManager);
    ~MiniPresetManager() override;

    /// Throws CException for a layout error (see the texts in the source).
    static std::unique_ptr<MiniPresetManager> Create(const Node& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);
    static void Register();

    /// Writes the file; errors 4 and 5 are shown.
    void SaveInternal(const std::string& path);
    /// Loads a file (relative: below the samples folder), as one undoable step when asked.
    void Load(const std::string& path, bool relative);
    /// Applies a file. Always true: errors are shown, not answered.
    bool LoadInternal(const std::string& path);
    /// Sets the parameter of the key from its text; 0, or 3 when the text does not decode.
    int ReadAndNotifyValue(const std::string& key, const std::string& text);
    bool AreConditionsMet(const std::vector<SaveCondition>& conditions);
    /// The text a file keeps for the parameter's value.
    std::string GetValueText(uint32_t paramId);
    /// The message of an error code for a path (empty for an unknown code).
    static std::string ErrorText(int code, const std::string& path);
    void ShowError(int code, const std::string& path);

    const std::string& GetLastLoadedPath() const { return mState->lastLoadedPath; }

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    /// What outlives an editor: the manager that now stands for this name, and the last path.
    struct State
    {
        MiniPresetManager* owner = nullptr;
        std::string lastLoadedPath;
    };

private:
    IUndoSystem* UndoSystem() const;
    void SetPresetLoading(float value);
    /// The (key, value text) of every param whose conditions hold, in order.
    std::vector<std::pair<std::string, std::string>> CurrentValues();

    std::string mName;
    Settings mSettings;
    DeclarativeUI::SmartComponent* mRoot;
    IPresetManager* mPresetManager;
    std::shared_ptr<State> mState;
};
} // namespace Korvane::JuceKorvaneLib
