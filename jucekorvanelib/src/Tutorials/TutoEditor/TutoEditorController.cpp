// The controller's construction, its attachment to the GUI, the clicks on the panel, the edits of
// the current step, the spell check, the step presets and the loading of a tutorial file.

#include "Tutorials/TutoEditor/TutoEditorController.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/files/PresetFolders.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "widgets/buttons/Button.h"

#include <CLog.h>
#include <spelling/HunspellSpeller.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>

namespace fs = std::filesystem;

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
constexpr const char* kEditorLogCategory = "gui";
/// The instrument whose preset folder holds the step presets.
constexpr uint32_t kProductInstrumentId = 48;
} // namespace

TutoEditorController::TutoEditorController(IPresetManager* presetManager, TutorialAction* tutoAction,
                                           TutoZoneSelection* zoneOverlay, DeclarativeUI::SShared* shared,
                                           bool migrationAllowed)
    : SmartComponent("Tuto Editor"),
      mMigrationAllowed(migrationAllowed),
      mPresetManager(presetManager),
      mDocument(std::make_unique<Document>()),
      mTutoAction(tutoAction),
      mZoneOverlay(zoneOverlay),
      mCurrentStep(mSteps.end()),
      mShared(shared)
{
    mListenerName = "Tuto Editor Listener";
    try
    {
        mSpellChecker = HunspellSpeller::CreateFromResources();
    }
    catch (const std::exception& e)
    {
        KLOG(kEditorLogCategory, kLogError, "[TutoEditorController] No spell checker: ", e.what());
    }
    mTutoPresetSubfolder = "/" + GetInstrumentName(kProductInstrumentId, true) + "/" + "Tutorials";
    mTutoPresetFolder = GetPresetsRootFolder() + mTutoPresetSubfolder;
}

TutoEditorController::~TutoEditorController()
{
    mParser.reset();
    if (!mParserOutput.empty())
    {
        std::error_code ignored;
        fs::remove_all(mParserOutput, ignored);
    }
    ClearAllOutlines();
    if (TutoZoneSelection* overlay = mZoneOverlay.getComponent())
        overlay->setVisible(false);
}

// ----- Attachment -----

void TutoEditorController::InitAfterAllGUILoaded(SmartComponent* root)
{
    mRoot = root;
    mTopBar = root != nullptr ? root->GetChildComponent("Toolbar_Container", true) : nullptr;
    mMainViewport = root != nullptr ? root->GetChildComponent("Main Viewport", true) : nullptr;
    mBottomBar = root != nullptr ? root->GetChildComponent("Toolbar_bottom_BG", true) : nullptr;
}

void TutoEditorController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mLoaded || component == nullptr)
        return;
    Guarded("onSmartComponentClicked", [&] {
        const std::string name = component->GetComponentName();
        StepController* step = GetCurrentStep();
        if (mEditMode == kEditComponents && step != nullptr)
        {
            const auto found = std::find(mStepComponents.begin(), mStepComponents.end(), component);
            if (found == mStepComponents.end())
            {
                SetOutline(component, true);
                const bool named = std::count(step->mComponents.begin(), step->mComponents.end(), name) != 0
                    || std::count(step->mListeners.begin(), step->mListeners.end(), name) != 0;
                if (!named)
                    step->mComponents.push_back(name);
                mStepComponents.emplace_back(component);
            }
            else
            {
                SetOutline(component, false);
                step->mComponents.erase(std::remove(step->mComponents.begin(), step->mComponents.end(), name),
                                        step->mComponents.end());
                step->mListeners.erase(std::remove(step->mListeners.begin(), step->mListeners.end(), name),
                                       step->mListeners.end());
                mStepComponents.erase(found);
            }
        }
        else if (mEditMode == kEditListenerRow && dynamic_cast<Button*>(component) != nullptr)
        {
            const int row = mSelectedRow;
            const auto existing = mListenerRows.find(row);
            bool assign = true;
            if (existing != mListenerRows.end() && existing->second.component != nullptr)
            {
                SmartComponent* previous = existing->second.component.getComponent();
                SetOutline(previous, false);
                if (previous == component)
                {
                    mListenerRows.erase(existing);
                    RemoveListener(name);
                    assign = false;
                }
            }
            if (assign)
                for (const auto& entry : mListenerRows)
                    if (entry.second.component.getComponent() == component)
                        assign = false;
            if (assign)
            {
                mListenerRows[row] = ListenerRow {name, StepController::kSwitchOn, component};
                SetListenerAction(name, StepController::kSwitchOn);
            }
        }
        ApplyEditMode();
        NotifyObservers();
        return true;
    });
}

void TutoEditorController::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == nullptr)
        return;
    if (static_cast<juce::Component*>(component) == static_cast<juce::Component*>(mZoneOverlay.getComponent()))
        mZoneOverlay = nullptr;
    for (auto it = mListenerRows.begin(); it != mListenerRows.end();)
        it = it->second.component.getComponent() == component ? mListenerRows.erase(it) : std::next(it);
    mStepComponents.erase(std::remove_if(mStepComponents.begin(), mStepComponents.end(),
                                         [component](const auto& p) { return p.getComponent() == component; }),
                          mStepComponents.end());
}

// ----- Observers -----

void TutoEditorController::AddObserver(TutoCompObserver* observer) { mObservers.push_back(observer); }

void TutoEditorController::RemoveObserver(TutoCompObserver* observer)
{
    std::replace(mObservers.begin(), mObservers.end(), observer, static_cast<TutoCompObserver*>(nullptr));
}

void TutoEditorController::NotifyObservers()
{
    // An observer may register or take off observers while it is told: walk over a copy.
    const std::vector<TutoCompObserver*> observers = mObservers;
    for (TutoCompObserver* observer : observers)
        if (observer != nullptr && std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
            observer->OnTutoChanged();
}

// ----- Outlines and edit mode -----

void TutoEditorController::SetOutline(SmartComponent* component, bool on)
{
    if (component == nullptr || component->mSelectionOutline == on)
        return;
    component->mSelectionOutline = on;
    component->repaint();
}

void TutoEditorController::ClearAllOutlines()
{
    for (const auto& component : mStepComponents)
        SetOutline(component.getComponent(), false);
    for (const auto& entry : mListenerRows)
        SetOutline(entry.second.component.getComponent(), false);
}

void TutoEditorController::SetEditMode(int mode, int selectedRow)
{
    mEditMode = mode;
    mSelectedRow = selectedRow;
    ApplyEditMode();
}

void TutoEditorController::ApplyEditMode()
{
    if (mEditMode < kEditNone || mEditMode > kEditListenerRow)
        return;
    for (const auto& component : mStepComponents)
        SetOutline(component.getComponent(), mEditMode == kEditComponents);
    for (const auto& [row, entry] : mListenerRows)
        SetOutline(entry.component.getComponent(), mEditMode == kEditListenerRow && row == mSelectedRow);
    if (TutoZoneSelection* overlay = mZoneOverlay.getComponent())
        overlay->setVisible(mEditMode == kEditZones);
}

// ----- Listener rows -----

DeclarativeUI::SmartComponent* TutoEditorController::GetListenerComponent(int row) const
{
    const auto found = mListenerRows.find(row);
    return found != mListenerRows.end() ? found->second.component.getComponent() : nullptr;
}

int TutoEditorController::GetListenerAction(int row) const
{
    const auto found = mListenerRows.find(row);
    return found != mListenerRows.end() ? found->second.action : StepController::kSwitchOn;
}

void TutoEditorController::SetListenerAction(const std::string& name, int action)
{
    for (auto& entry : mListenerRows)
        if (entry.second.name == name)
            entry.second.action = action;
    if (StepController* step = mLoaded ? GetCurrentStep() : nullptr)
        step->mSignals[name] = action;
}

void TutoEditorController::RemoveListener(const std::string& name)
{
    if (StepController* step = mLoaded ? GetCurrentStep() : nullptr)
        step->mSignals.erase(name);
}

// ----- Edits of the current step -----

void TutoEditorController::SetStepTitle(const juce::String& title)
{
    StepController* step = mLoaded ? GetCurrentStep() : nullptr;
    if (step == nullptr)
        return;
    step->mTitle = title.toStdString();
    if (step->mScreenNode == nullptr)
        return;
    // The document gets its own copy: it never points into the step's strings.
    if (auto* attribute = step->mScreenNode->first_attribute("title"))
        attribute->value(mDocument->allocate_string(step->mTitle.c_str(), step->mTitle.size() + 1),
                         step->mTitle.size());
}

void TutoEditorController::CheckSpell(const std::string& text)
{
    if (mSpellChecker == nullptr)
        return;
    std::istringstream stream(text);
    static const std::string kTrailing = "?,;:!+&-;.";
    std::string word;
    while (stream >> word)
    {
        if (kTrailing.find(word.back()) != std::string::npos)
            word.pop_back();
        if (mSpellChecker->Spell(word))
            continue;
        std::string line = word + " -> ";
        for (const std::string& suggestion : mSpellChecker->Suggest(word))
            line += suggestion + " ";
        mSpellWarnings.push_back(std::move(line));
    }
}

std::string TutoEditorController::ChooseStepPresetName(const StepController& step) const
{
    const std::string stem = fs::path(mCurrentPath).stem().string();
    const std::string prefix = stem + "_Step";
    const std::string ownPrefix = mTutoPresetSubfolder + "/" + prefix;
    // A step that has a preset of this tutorial keeps its name: saving again replaces its file.
    if (step.mPreset.size() > ownPrefix.size() && step.mPreset.compare(0, ownPrefix.size(), ownPrefix) == 0)
    {
        const std::string number = step.mPreset.substr(ownPrefix.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return prefix + number;
    }
    // Otherwise the name follows the step's id, never one that another step or file uses, so a
    // moved step never overwrites another step's preset.
    for (int n = std::max(step.mId, 0) + 1;; ++n)
    {
        const std::string name = prefix + std::to_string(n);
        const std::string relative = mTutoPresetSubfolder + "/" + name;
        const bool used = std::any_of(mSteps.begin(), mSteps.end(), [&](const StepController& other) {
            return &other != &step && other.mPreset == relative;
        });
        std::error_code error;
        if (!used && !fs::exists(mTutoPresetFolder + "/" + name, error))
            return name;
    }
}

bool TutoEditorController::SaveCurrentStateAsPreset()
{
    return Guarded("SaveCurrentStateAsPreset", [&] {
        StepController* step = mLoaded ? GetCurrentStep() : nullptr;
        if (step == nullptr)
            return Fail("SaveCurrentStateAsPreset", "No step to save a preset for.");
        if (mPresetManager == nullptr)
            return Fail("SaveCurrentStateAsPreset", "No preset manager.");
        std::string temporary;
        if (!mPresetManager->SaveCurrentPresetToTempFile(temporary) || temporary.empty())
            return Fail("SaveCurrentStateAsPreset", "The current preset could not be written.");
        fs::create_directories(mTutoPresetFolder);
        const std::string name = ChooseStepPresetName(*step);
        const fs::path target = fs::path(mTutoPresetFolder) / name;
        // Written beside the target first, then renamed over it: the old preset stays whole
        // until the new one is complete.
        const fs::path staged = fs::path(mTutoPresetFolder) / ("." + name + ".tmp");
        std::error_code ignored;
        try
        {
            fs::copy_file(temporary, staged, fs::copy_options::overwrite_existing);
            fs::rename(staged, target);
        }
        catch (const std::exception&)
        {
            fs::remove(staged, ignored);
            fs::remove(temporary, ignored);
            throw;
        }
        fs::remove(temporary, ignored);

        step->mPreset = mTutoPresetSubfolder + "/" + name;
        if (step->mScreenNode != nullptr)
        {
            auto* attribute = step->mScreenNode->first_attribute("preset");
            if (attribute == nullptr)
            {
                attribute = XmlTools::AllocateAttributeCopy(*mDocument, "preset", step->mPreset);
                step->mScreenNode->append_attribute(attribute);
            }
            else
                attribute->value(mDocument->allocate_string(step->mPreset.c_str(), step->mPreset.size() + 1),
                                 step->mPreset.size());
        }
        return true;
    });
}

// ----- Loading -----

std::optional<std::size_t> TutoEditorController::FindTutoIndex(const std::string& path) const
{
    if (mTutoAction == nullptr)
        return std::nullopt;
    const auto& tutorials = mTutoAction->GetTutorials();
    for (std::size_t i = 0; i < tutorials.size(); ++i)
        if (tutorials[i].path == path)
            return i;
    return std::nullopt;
}

bool TutoEditorController::LoadTutoFromPath(const std::string& path)
{
    return Guarded("LoadTutoFromPath", [&] {
        std::error_code error;
        if (!fs::exists(path, error))
            return Fail("LoadTutoFromPath", "The tutorial file " + path + " does not exist.");
        // Parsed into a document of its own first: a malformed file leaves the loaded tutorial,
        // its steps and their elements as they were.
        std::unique_ptr<Document> document = std::make_unique<Document>();
        std::string text;
        Node* root = nullptr;
        try
        {
            if (XmlTools::ParseFile(path, document, text, true))
                root = document->first_node("rootnode");
        }
        catch (const std::exception& e)
        {
            return Fail("LoadTutoFromPath", std::string("[LoadTutoFromPath] Failed to load tutorial") + path + " : "
                            + e.what());
        }

        StepList steps;
        int index = 0;
        if (root != nullptr)
            for (Node* screen = root->first_node(); screen != nullptr; screen = screen->next_sibling())
            {
                if (screen->type() != rapidxml::node_element || std::string_view(screen->name(), screen->name_size()) != "screen")
                    continue;
                try
                {
                    steps.emplace_back(screen, index, mZoneOverlay.getComponent());
                }
                catch (const std::exception& e)
                {
                    KLOG(kEditorLogCategory, kLogError, "[LoadTutoFromPath] Failed to load tutorial", path, " : ", e.what());
                }
                ++index;
            }

        ClearAllOutlines();
        mStepComponents.clear();
        mListenerRows.clear();
        mSteps = std::move(steps);
        mDocument = std::move(document);
        mXmlText = std::move(text);
        mRootNode = root;
        mCurrentPath = path;
        mTutoIndex = FindTutoIndex(path);
        mNextStepId = index;
        mLoaded = true;
        mCurrentStep = mSteps.begin();
        ReloadOverlay();
        UpdateStepComponents();
        NotifyObservers();
        return true;
    });
}

bool TutoEditorController::LoadTutoFromName(const std::string& name)
{
    if (mTutoAction == nullptr)
    {
        KLOG(kEditorLogCategory, kLogError, "[LoadTutoFromName] mTutoAction is null");
        return false;
    }
    const auto& tutorials = mTutoAction->GetTutorials();
    if (tutorials.empty())
        return false;
    const int index = mTutoAction->GetTutoIdFromName(name);
    const std::size_t position = index >= 0 && static_cast<std::size_t>(index) < tutorials.size()
        ? static_cast<std::size_t>(index)
        : 0;
    return LoadTutoFromPath(tutorials[position].path);
}

// ----- State -----

StepController* TutoEditorController::GetCurrentStep()
{
    return mCurrentStep != mSteps.end() ? &*mCurrentStep : nullptr;
}

const StepController* TutoEditorController::GetCurrentStep() const
{
    return mCurrentStep != mSteps.end() ? &*mCurrentStep : nullptr;
}

std::optional<std::size_t> TutoEditorController::GetCurrentStepPosition() const
{
    if (mCurrentStep == mSteps.end())
        return std::nullopt;
    return static_cast<std::size_t>(std::distance(mSteps.begin(), StepList::const_iterator(mCurrentStep)));
}

std::string TutoEditorController::GetTutoName() const
{
    return mLoaded ? fs::path(mCurrentPath).stem().string() : std::string();
}

std::string TutoEditorController::GetTutorialsFolder() const
{
    return mTutoAction != nullptr ? mTutoAction->mUserFolder : std::string();
}

std::string TutoEditorController::GetTimeStampString(const std::tm& time)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::put_time(&time, "%d-%B_%H-%M-%S");
    return stream.str();
}

std::string TutoEditorController::GetTimeStampString()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return GetTimeStampString(local);
}

// ----- Failures -----

bool TutoEditorController::Fail(const char* operation, const std::string& message)
{
    mLastMessage = message;
    KLOG("TutoEditor", kLogError, "[", operation, "] ", message);
    if (mMessageHandler)
        mMessageHandler(message);
    return false;
}

bool TutoEditorController::Guarded(const char* operation, const std::function<bool()>& body)
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        return Fail(operation, e.what());
    }
    catch (...)
    {
        return Fail(operation, "unknown error");
    }
}

} // namespace Korvane::JuceKorvaneLib::TutoEditor
