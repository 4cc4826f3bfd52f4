#pragma once
// The tutorial player of the editor: reads the tutorial files of the resources, fills the list
// of tutorials, and walks the chosen tutorial step by step over the panel (preset, parameter
// settings and slot calls of each step, then its texts, focused components, zones and tooltips).

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SignalTypes.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class MultipleStepComponentAnimator;
class ZoomableComponent;
class TutoFocusComponent;
class TutoListComponent;
class TutoTextDisplay;

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

/// The smallest integer rectangle holding `r` scaled by `zoom` (saturated to the int range).
juce::Rectangle<int> TutoScaleRectangle(const juce::Rectangle<int>& r, float zoom);

/// Layout action "tuto_action". Message thread only.
class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;

    /// What moves a step on: only `Next` makes a step valid.
    enum Condition : int32_t
    {
        Next = 0,
        None = 1
    };

    struct ParamSetting
    {
        uint32_t paramId = 0;
        float value = 0.0f;
        /// The value is a shown value of the parameter's range, converted to its knob position.
        bool mapped = false;
    };

    /// A slot call of a step: the slot `slot` of the component or action `dest`, with the
    /// arguments of `value` separated by "|".
    struct PreSignal
    {
        std::string dest;
        std::string slot;
        std::string value;
    };

    struct TextEntry
    {
        int32_t style = 0; ///< index into TextStyleNames
        std::string text;  ///< the image path below "bitmap/tutorials/" for style 8
    };

    /// A rectangle of the panel named by a step, in unzoomed layout coordinates (`rect`).
    struct Zone
    {
        std::string id;
        juce::Rectangle<int> rect;
        juce::Rectangle<int> zoomedRect;
        juce::Rectangle<int> placedRect;
        int32_t offsetY = 0;
        std::string parent;
        /// The component found for `parent` at run time; goes null when the component goes.
        juce::Component::SafePointer<juce::Component> parentComponent;
    };

    struct Tooltip : Zone
    {
        std::string text;
        bool noCoords = false;
    };

    using TooltipMap = std::unordered_map<std::string, std::vector<Tooltip>>;

    struct Screen
    {
        std::string title;
        std::vector<TextEntry> texts;
        int32_t condition = None;
        std::string components;
        std::vector<Zone> zones;
        TooltipMap tooltips;
    };

    /// One step.
    struct Action
    {
        std::string preset;
        std::vector<ParamSetting> paramSettings;
        std::vector<PreSignal> preSignals;
        Screen screen;
    };

    struct Tutorial
    {
        std::string name;
        std::string category;
        std::string path;
        std::string preset;
        std::vector<Action> actions;
        Action closeAction;
    };

    /// An entry of the tutorial file list.
    struct TutorialFile
    {
        std::string name;
        std::string path;
    };

    struct CategoryGroup
    {
        std::string category;
        std::vector<std::string> names;
    };

    /// The eleven signatures the internal signals cover, and the two the player also reaches.
    static constexpr int kSignatureCount = 13;

    TutorialAction(const std::string& name, std::string listTitle, IPresetManager* presetManager,
                   std::vector<uint32_t> paramIds, std::vector<Tutorial> tutorials, DeclarativeUI::SShared& shared,
                   std::string folder, bool categoryFound);
    ~TutorialAction() override;

    /// The action of a "tuto_action" element; reads every tutorial file of the resources.
    static std::unique_ptr<TutorialAction> Create(const Node& node, const std::string& name,
                                                  IPresetManager* presetManager, DeclarativeUI::SShared& shared);

    // --- Reading (static: no state between calls) ---
    /// Reads the files (sorted in place by name, then path) into `tutorials`; a file with a
    /// fault is logged and left out. Appends every parameter id a "set" names to `paramIds`.
    static void GetTutosAndParams(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                                  bool& categoryFound, std::vector<uint32_t>& paramIds,
                                  DeclarativeUI::SShared& shared);
    /// The parameter settings and slot calls of a "set" element, appended to `action`.
    static void GetTutoAction(const Node& set, std::vector<uint32_t>& paramIds, DeclarativeUI::SShared& shared,
                              Action& action);
    /// Every "*.xml" below the folder, subfolders included; nothing for a missing folder.
    static std::vector<TutorialFile> ListTutorialFiles(const std::string& folder);
    /// The tutorials the player offers: those shipped in `shipped` and the author's in `user`; an
    /// author's tutorial replaces a shipped one of the same name (an edited copy of it).
    static std::vector<TutorialFile> ListTutorialFiles(const std::string& shipped, const std::string& user);
    /// The folder of the author's own tutorials, outside the installed bundle (an update
    /// replaces the bundle): `$XDG_DATA_HOME/Korvane/Tutorials`, else
    /// ~/.local/share/Korvane/Tutorials.
    static std::string GetUserTutorialsFolder();
    static std::vector<CategoryGroup> GroupByCategory(const std::vector<Tutorial>& tutorials);
    /// "03_Filter Basics" → "Filter Basics", "Oscillators_2" → "Oscillators", "12" → "12".
    static std::string GetDisplayTitle(const std::string& name);
    /// Whether a step's preset text names a file inside the presets root (relative to it, or an
    /// absolute path below it); answers the full path in `fullPath`.
    static bool ResolveStepPreset(const std::string& preset, const std::string& presetsRoot, std::string& fullPath);
    /// The non-empty pieces of a text between the separators.
    static std::vector<std::string> SplitValueText(const std::string& text, char separator);

    // --- Playing ---
    bool LoadTuto(int index);
    bool CloseTuto();
    /// 1 moves to the next step, anything else to the previous one.
    bool GoToStep(int direction);
    int GetTutoIdFromName(const std::string& name) const;
    /// Starts the tutorial picked in the list, asking first when the current preset is edited.
    void ShouldOverrideCurrentPresetAndLoadTuto(const std::string& name);
    void ShouldOverrideCurrentPresetAndLoadTuto(int index);
    /// Reads every tutorial file again and refills the list; a running tutorial is closed first.
    void ReloadTutorials(DeclarativeUI::SShared& shared);
    std::vector<std::string> GetTutoNames() const;
    std::vector<TutorialFile> GetTutoFiles() const;

    /// Runs a step: preset, parameter settings, slot calls. False at the first failure.
    bool ExecuteAction(const Action* action);

    // --- Queries ---
    const std::vector<Tutorial>& GetTutorials() const { return mTutorials; }
    int GetCurrentTutorialIndex() const { return mCurrentTutorialIndex; }
    int64_t GetStepIndex() const { return mStepIndex; }
    bool HasCurrentStep() const { return mCurrentStep.has_value(); }
    const std::vector<uint32_t>& GetBoundParamIds() const { return mBoundParamIds; }

    // ISmartComponentListener
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;
    // Signals
    bool RegisterSignalImpl(const std::string& name) override;
    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    std::string mListTitle;
    std::string mPrefix;
    /// The shipped tutorials, inside the bundle's resources (read only to the product).
    std::string mFolder;
    /// The author's tutorials (see GetUserTutorialsFolder): the tutorial editor writes here only.
    std::string mUserFolder;
    std::string mHostName;
    bool mCategoryFound = false;

private:
    bool SendPreSignal(const PreSignal& preSignal);
    void SetOneParameter(const ParamSetting& setting);
    bool LoadPreset(const std::string& preset, const char* operation);
    void FindComponents();
    void AskFirstStartQuestion();
    void ShowPopup(const std::string& title, const std::string& message,
                   const std::function<bool()>& ok, bool withCancel);
    void SwitchLibraryButtonOff();
    /// Runs `body` and turns any exception into a log line (an entry point of a GUI callback).
    bool Guarded(const char* operation, const std::function<bool()>& body);

    std::vector<Tutorial> mTutorials;
    /// The index of the tutorial started last (none until the first start, again none after a
    /// reload); closing keeps it so that "CloseTuto" can close again.
    std::optional<std::size_t> mCurrentTutorial;
    /// A copy of that tutorial's close action: a reload never leaves it dangling.
    Action mCurrentCloseAction;
    std::vector<Action> mSteps;
    std::optional<std::size_t> mCurrentStep;
    int64_t mStepIndex = 0;
    int mCurrentTutorialIndex = -1;
    DeclarativeUI::SShared* mShared;
    IPresetManager* mPresetManager;
    std::vector<uint32_t> mBoundParamIds;

    juce::Component::SafePointer<TutoFocusComponent> mFocus;
    juce::Component::SafePointer<SmartComponent> mMain;
    juce::Component::SafePointer<TutoListComponent> mList;
    juce::Component::SafePointer<TutoTextDisplay> mTextDisplay;
    juce::Component::SafePointer<SmartComponent> mTitleComponent;
    juce::Component::SafePointer<ZoomableComponent> mTextViewport;
    std::vector<MultipleStepComponentAnimator*> mAnimators;

    DeclarativeUI::IntSignal mTutoLaunched;
    DeclarativeUI::VoidSignal mTutoLaunchedVoid;
    DeclarativeUI::VoidSignal mTutoClosedVoid;
    DeclarativeUI::VoidSignal mTutoHelpLaunched;
    /// The internal signals, one per signature number, made on first use.
    std::array<std::shared_ptr<void>, kSignatureCount> mPreActionSignals;
    /// Expires with the action: popup buttons that call back hold it weakly.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Korvane::JuceKorvaneLib
