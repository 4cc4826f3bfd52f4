#pragma once
// The model and file manager of the tutorial editor: the loaded tutorial (its document and its
// steps), the components of the plug-in's GUI that the author points at, the spell check, the
// step presets, and the tutorial files (new, duplicate, save, delete, run, export, backup, the
// outside parser's regeneration and the migration of zone placements).

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoEditor/StepController.h"
#include "Tutorials/TutoEditor/TutoParserRun.h"

#include <rapidxml.hpp>

#include <cstddef>
#include <ctime>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane
{
class HunspellSpeller;
}

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class TutorialAction;
class TutoZoneSelection;
namespace DeclarativeUI
{
class SShared;
}
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::JuceKorvaneLib::TutoEditor
{

/// One of the step editor's listener rows: a button of the GUI and its switch action.
struct ListenerRow
{
    std::string name;
    int action = StepController::kSwitchOn;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
};

/// The tutorial editor's controller; one per open editor window. The builder attaches it to
/// every component of the GUI (`UIBuilder::SetTutoEditorListener`) so that clicks on the panel
/// reach it. Message thread only; the outside parser alone runs on a worker of its own, whose
/// result comes back to the message thread.
///
/// Every entry point catches what the file system throws: the operation answers false, the
/// reason is logged, kept in `GetLastMessage()` and handed to the message handler (which the
/// window shows).
class TutoEditorController : public DeclarativeUI::IComponentsListener, public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;
    using Document = rapidxml::xml_document<char>;
    using Node = rapidxml::xml_node<char>;
    using StepList = std::list<StepController>;

    enum EditMode : int
    {
        kEditNone = 0,
        kEditComponents = 1,
        kEditZones = 2,
        kEditListenerRow = 3
    };
    /// Listener rows 0 to kListenerRowCount - 1.
    static constexpr int kListenerRowCount = 6;

    // Messages the editor shows.
    static constexpr const char* kNameExistsMessage = "Name already exists, save under another name.";
    static constexpr const char* kWrongNameMessage = "Wrong character in tutorial name !";
    static constexpr const char* kParseInternalError = "Error parsing the tutorial (internal).";
    static constexpr const char* kParserNotFound = "The parser hasn't been found in : ";
    static constexpr const char* kParseNoFiles = "Error parsing the tutorial, no file were generated. Check the Tuto ID.";
    static constexpr const char* kParseSuccess = "Tutorials successfully parsed";
    static constexpr const char* kParseBadId = "The Tuto ID may hold only letters, digits, '-' and '_'.";
    static constexpr const char* kParseTimedOut = "The parser did not finish in time and was stopped.";
    static constexpr const char* kParseRunning = "The parser is already running.";

    TutoEditorController(IPresetManager* presetManager, TutorialAction* tutoAction, TutoZoneSelection* zoneOverlay,
                         DeclarativeUI::SShared* shared, bool migrationAllowed);
    /// Clears the outlines, hides the zone overlay, waits for a running parser to be stopped.
    ~TutoEditorController() override;

    // ----- Attachment to the plug-in's GUI -----
    /// Keeps the root and finds the areas "Toolbar_Container", "Main Viewport", "Toolbar_bottom_BG".
    void InitAfterAllGUILoaded(SmartComponent* root);
    using SmartComponent::InitAfterAllGUILoaded;
    /// The builder's hand-over of the root (IComponentsListener): InitAfterAllGUILoaded.
    void SetRootComponent(SmartComponent* root) override { InitAfterAllGUILoaded(root); }
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(SmartComponent* component) override;

    // ----- Observers -----
    void AddObserver(TutoCompObserver* observer);
    /// Takes an observer off (a view that goes before the controller).
    void RemoveObserver(TutoCompObserver* observer);
    void NotifyObservers();

    // ----- Loading (the step model) -----
    /// Loads a tutorial file into the steps. The file is parsed first and swapped in only when it
    /// parsed: a missing or malformed file leaves the loaded tutorial as it was and answers false.
    bool LoadTutoFromPath(const std::string& path);
    /// Loads the tutorial of that name of the player's list (the first one for an unknown name).
    bool LoadTutoFromName(const std::string& name);

    // ----- Step operations -----
    /// Inserts a new step after the current one and makes it current; the zones drawn for the
    /// previous current step are stored into it first.
    void AddStep();
    void MoveStepUp();
    void MoveStepDown();
    /// Makes the step with that id current (nothing for an unknown id).
    void SelectStep(int id);
    void RemoveStep(int id);
    /// Appends an empty "header" text to the current step.
    void AddText();
    void RemoveText(int index);
    /// Rebuilds the step components and the listener rows from the current step.
    void UpdateStepComponents();
    /// Gives every zone of the overlay a parent area and its offset, then stores the overlay's
    /// zones into the current step.
    void ComputeZoneParents();

    // ----- Edits of the current step (the step editor) -----
    /// Puts mEditMode and mSelectedRow into effect (outlines, zone overlay).
    void ApplyEditMode();
    void SetEditMode(int mode, int selectedRow = 0);
    SmartComponent* GetListenerComponent(int row) const;
    /// The row's action; kSwitchOn for a row that does not exist.
    int GetListenerAction(int row) const;
    void SetListenerAction(const std::string& name, int action);
    /// Forgets the current step's listener of that name.
    void RemoveListener(const std::string& name);
    using SmartComponent::RemoveListener;
    void SetStepTitle(const juce::String& title);
    /// Appends a line "<word> -> <suggestion> ..." to mSpellWarnings for each misspelt word.
    void CheckSpell(const std::string& text);
    /// Saves the plug-in's current state as the current step's preset file and names it in the
    /// step's "preset" attribute.
    bool SaveCurrentStateAsPreset();

    // ----- Tutorial files -----
    /// Writes the loaded tutorial to its file (through a temporary file); false when nothing is
    /// loaded, the file is gone or it could not be written.
    bool SaveTuto();
    /// Saves, reloads the player's tutorials and plays the edited tutorial.
    bool RunTuto();
    /// A new tutorial file (the empty template, or a copy of the loaded one with `duplicate`),
    /// then loads it. False, with the reason in GetLastMessage(), for a name that is taken, empty
    /// or not a plain file name, or when nothing could be made.
    bool CreateTuto(const std::string& name, bool duplicate);
    bool DeleteCurrentTuto();
    /// Exports the loaded tutorial into `destination` (extended in place by "/<name>.xml"), or all
    /// tutorials with their step presets into a time-stamped folder and its ZIP archive.
    bool ExportTutorials(std::string& destination, bool all);
    /// Moves the files of the tutorials folder into a time-stamped backup folder beside it.
    bool BackupTutorials();
    /// The folder of the last backup; empty when none was made.
    const std::string& GetLastBackupFolder() const { return mLastBackupFolder; }

    // ----- The outside parser -----
    /// Regenerates the tutorials from the Google Docs document `id` with the outside parser. The
    /// parser writes into a temporary folder on a worker thread; back on the message thread the
    /// files that read as tutorials replace the tutorials folder's files (the old ones go to a
    /// backup), otherwise the old tutorials stay. `done` gets the outcome and the message to show.
    /// False (and `done` at once) when the id is refused, the parser is missing or a run is on.
    using ParseDone = std::function<void(bool success, const std::string& message)>;
    bool ParseTutorials(const std::string& id, ParseDone done);
    bool IsParsing() const { return mParser != nullptr; }
    /// How long the parser may run before it is stopped (milliseconds).
    void SetParserTimeout(int milliseconds) { mParserTimeoutMs = milliseconds; }
    /// The folder of the parser: <data root>/Korvane/parse_tuto/.
    static std::string GetParserFolder();

    // ----- Migration -----
    /// Lets the GUI show every step of every tutorial, gives the zones their parents and writes
    /// each tutorial back through its document. False when there is no tutorial action.
    bool MigrateTutorials();

    // ----- State -----
    bool IsLoaded() const { return mLoaded; }
    const std::string& GetCurrentPath() const { return mCurrentPath; }
    /// The loaded tutorial's name (the file's stem); empty when none is loaded.
    std::string GetTutoName() const;
    /// The loaded tutorial's position in the player's list; none when it is not there.
    std::optional<std::size_t> GetTutoIndex() const { return mTutoIndex; }
    const StepList& GetSteps() const { return mSteps; }
    StepList& GetSteps() { return mSteps; }
    /// The current step, or null.
    StepController* GetCurrentStep();
    const StepController* GetCurrentStep() const;
    /// The 0-based position of the current step; none without one.
    std::optional<std::size_t> GetCurrentStepPosition() const;
    const std::vector<juce::Component::SafePointer<SmartComponent>>& GetStepComponents() const { return mStepComponents; }
    const std::map<int, ListenerRow>& GetListenerRows() const { return mListenerRows; }
    TutorialAction* GetTutorialAction() const { return mTutoAction; }
    TutoZoneSelection* GetZoneOverlay() const { return mZoneOverlay.getComponent(); }
    DeclarativeUI::SShared* GetShared() const { return mShared; }
    const std::string& GetTutoPresetFolder() const { return mTutoPresetFolder; }
    const std::string& GetTutoPresetSubfolder() const { return mTutoPresetSubfolder; }
    /// The folder the editor writes tutorials into: the player's folder of the author's own
    /// tutorials (never the bundle's); empty without a player.
    std::string GetTutorialsFolder() const;
    /// Where the author's version of a tutorial file lives: the path itself for a file of the
    /// author's folder or outside the shipped one, the same place in the author's folder for a
    /// shipped file; empty when there is no author's folder.
    std::string GetOwnPath(const std::string& path) const;
    bool HasSpellChecker() const { return mSpellChecker != nullptr; }
    /// The reason of the last refusal or failure.
    const std::string& GetLastMessage() const { return mLastMessage; }
    /// Called with every failure to show (the window shows it); it is always logged too.
    void SetMessageHandler(std::function<void(const std::string&)> handler) { mMessageHandler = std::move(handler); }

    /// "%d-%B_%H-%M-%S" of the local time in the classic locale ("07-March_14-05-09").
    static std::string GetTimeStampString();
    static std::string GetTimeStampString(const std::tm& time);

    int mEditMode = kEditNone;
    int mSelectedRow = 0;
    bool mMigrationAllowed = false;
    /// The step editor's title when there is no step.
    juce::String mNoStepTitle;
    std::vector<std::string> mSpellWarnings;

private:
    /// Runs `body`; a thrown exception becomes a failure that is logged and shown.
    bool Guarded(const char* operation, const std::function<bool()>& body);
    bool Fail(const char* operation, const std::string& message);
    void ReloadOverlay();
    void StoreOverlayZones();
    void SetOutline(SmartComponent* component, bool on);
    void ClearAllOutlines();
    void ResetLoaded();
    StepList::iterator FindStep(int id);
    std::optional<std::size_t> FindTutoIndex(const std::string& path) const;
    /// The name of the current step's preset: its own name when it has one of this tutorial,
    /// else "<stem>_Step<n>" from its id, n moved on past names that other steps or files use.
    std::string ChooseStepPresetName(const StepController& step) const;
    bool SaveTutoUnguarded();
    void FinishParse(TutoParserRun::Result result, const std::string& outputFolder, const ParseDone& done);

    IPresetManager* mPresetManager;
    std::string mXmlText;
    std::unique_ptr<Document> mDocument;
    Node* mRootNode = nullptr;
    TutorialAction* mTutoAction;
    juce::Component::SafePointer<TutoZoneSelection> mZoneOverlay;
    StepList mSteps;
    std::vector<juce::Component::SafePointer<SmartComponent>> mStepComponents;
    std::map<int, ListenerRow> mListenerRows;
    StepList::iterator mCurrentStep;
    std::string mCurrentPath;
    std::optional<std::size_t> mTutoIndex;
    /// The id the next added step takes: past every id given since the load.
    int mNextStepId = 0;
    std::string mTutoPresetSubfolder;
    std::string mTutoPresetFolder;
    bool mLoaded = false;
    std::unique_ptr<HunspellSpeller> mSpellChecker;
    std::vector<TutoCompObserver*> mObservers;
    DeclarativeUI::SShared* mShared;
    juce::Component::SafePointer<SmartComponent> mRoot;
    juce::Component::SafePointer<SmartComponent> mTopBar;
    juce::Component::SafePointer<SmartComponent> mMainViewport;
    juce::Component::SafePointer<SmartComponent> mBottomBar;
    std::string mLastMessage;
    std::string mLastBackupFolder;
    std::function<void(const std::string&)> mMessageHandler;
    int mParserTimeoutMs = 120000;
    /// The running parser's own output folder, removed however the run ends.
    std::string mParserOutput;
    std::unique_ptr<TutoParserRun> mParser;
    /// Expires with the controller: the parser's result posted back holds it weakly.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Korvane::JuceKorvaneLib::TutoEditor
