#include "widgets/midi/KorvaneToolbarMidiConfig.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Midi/BasicMidiAssignmentManager.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/WindowFocusWait.h"
#include "widgets/FileChooserRunner.h"
#include "widgets/GuiRoot.h"
#include "widgets/MenuRunner.h"
#include "widgets/WidgetGuard.h"
#include "widgets/buttons/Button.h"
#include "widgets/choices/Combobox.h"
#include "widgets/midi/MidiWidgetNames.h"
#include "widgets/text/TextBox.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <algorithm>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;
namespace MidiNames = MidiWidgetNames;

namespace
{
constexpr const char* kGuard = "midi configuration toolbar";

template <typename T>
T* FindChild(SmartComponent& root, std::string_view name, bool recursive = true)
{
    return dynamic_cast<T*>(root.GetChildComponent(std::string(name), recursive));
}
} // namespace

const std::array<MidiControllerModel, 16>& GetMidiControllerModels()
{
    static const std::array<MidiControllerModel, 16> models {{
        {"Generic MIDI Controller", true}, {"Generic 9 Knobs", false}, {"Generic 9 Knobs + 9 Faders", false},
        {"Sorvique", false},              {"Quartonyx VST", true},    {"Clavix mk3", true},
        {"Clavix mkII", true},            {"Clavix", true},           {"Clavix Essential mk3", true},
        {"Clavix Essential", true},       {"Pellorn 3", true},        {"Pellorn mkII", true},
        {"Pellorn", true},                {"Brevane", true},          {"Factory", false},
        {"Atelion", false},
    }};
    return models;
}

const std::array<const char*, 3>& GetFactoryDefaultConfigNames()
{
    static const std::array<const char*, 3> names {"Generic", "Pellorn 3", "Clavix"};
    return names;
}

KorvaneToolbarMidiConfig::KorvaneToolbarMidiConfig(const std::string& name, IMidiAssignmentManager& manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   std::string extension)
    : SmartComponent(name),
      IViewControlled(generator, manager.GetAssignmentChangedParamIds(), this),
      ISmartComponentListener(name + "_Listener"),
      mExtension(std::move(extension)),
      mManager(manager)
{
    RegisterSignal(MidiNames::kShowHideFader, DeclarativeUI::e_void_int, &mShowHideFader);
    RegisterSignal(MidiNames::kShowHideMidiAssign, DeclarativeUI::e_void_int, &mShowHideMidiAssign);
    mManager.AddListener(this);
}

KorvaneToolbarMidiConfig::~KorvaneToolbarMidiConfig()
{
    mManager.RemoveListener(this);
    for (SmartComponent* component : std::initializer_list<SmartComponent*> {
             mMenuButton.getComponent(), mOkButton.getComponent(), mCancelButton.getComponent(),
             mDiscardButton.getComponent(), mControllerCombobox.getComponent()})
        if (component != nullptr)
            component->RemoveListener(this);
    if (mSaveNameEditor != nullptr)
        mSaveNameEditor->RemoveListener(static_cast<juce::TextEditor::Listener*>(this));
}

std::unique_ptr<KorvaneToolbarMidiConfig> KorvaneToolbarMidiConfig::Create(const rapidxml::xml_node<char>& node,
                                                                           const std::string& name,
                                                                           IMidiAssignmentManager* manager,
                                                                           DeclarativeUI::SShared& shared)
{
    if (manager == nullptr)
        manager = BasicMidiAssignmentManager::GetInstance();
    const auto* attribute = node.first_attribute(MidiNames::kExtension.data(), MidiNames::kExtension.size());
    const std::string extension =
        attribute != nullptr ? LookupOrSubstitute(XMLUtils::AttributeText(attribute), shared.mStringConstants) : "";
    return std::make_unique<KorvaneToolbarMidiConfig>(name, *manager, shared.mGenerator, extension);
}

void KorvaneToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mMenuButton = FindChild<Button>(*this, MidiNames::kMenuButton);
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigNameLabel = GetChildComponent(std::string(MidiNames::kConfigNameLabel), true);
}

void KorvaneToolbarMidiConfig::InitAfterAllGUILoaded()
{
    SmartComponent* root = FindGuiRoot(*this);
    mSavePopup = root->GetChildComponent(std::string(MidiNames::kSavePopup), true);
    if (mSavePopup == nullptr)
        throw std::runtime_error("Mandatory component midiconfig save popup not found");
    mSaveNameFocusWait = std::make_unique<WindowFocusWait>(*mSavePopup, [this] { FocusSaveName(); });
    mSaveNameEditor = FindChild<TextBox>(*mSavePopup, MidiNames::kSaveNameEditor);
    if (mSaveNameEditor != nullptr)
        mSaveNameEditor->AddListener(static_cast<juce::TextEditor::Listener*>(this));
    mOkButton = FindChild<Button>(*mSavePopup, MidiNames::kSaveOk);
    mCancelButton = FindChild<Button>(*mSavePopup, MidiNames::kSaveCancel);
    mDiscardButton = FindChild<Button>(*mSavePopup, MidiNames::kSaveDiscard);
    for (Button* button : {mOkButton.getComponent(), mCancelButton.getComponent(), mDiscardButton.getComponent()})
        if (button != nullptr)
            button->AddListener(this);
    mSaveNameLabel = mSavePopup->GetChildComponent(std::string(MidiNames::kSaveNameLabel), false);
    mSaveTitleLabel = mSavePopup->GetChildComponent(std::string(MidiNames::kSaveTitle), false);
    if (mSaveNameLabel != nullptr)
        mSaveNameDefault = mSaveNameLabel->GetText();
    if (mSaveTitleLabel != nullptr)
        mSaveTitleDefault = mSaveTitleLabel->GetText();

    mControllerCombobox = FindChild<Combobox>(*root, MidiNames::kControllerCombobox);
    if (mControllerCombobox != nullptr)
    {
        mControllerCombobox->AddListener(this);
        mControllerCombobox->mShowPopup = false;
        const std::vector<std::string> items = mControllerCombobox->GetItems();
        if (items.size() >= 2 && GetInstrumentInfo(kOwnInstrumentId).mCategory != kInstrumentCategoryEffect)
        {
            // A model without an entry is left out (and said), never a reason to stop the GUI.
            std::vector<int> order;
            for (const MidiControllerModel& model : GetMidiControllerModels())
            {
                if (!model.listed)
                    continue;
                const auto found = std::find(items.begin(), items.end(), model.name);
                if (found == items.end())
                {
                    KLOG("gui", kLogWarning, "The MIDI Controller expected name ", model.name,
                         " has no controller definition: left out of the chooser");
                    continue;
                }
                order.push_back(static_cast<int>(found - items.begin()));
            }
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
                if (std::find(order.begin(), order.end(), i) == order.end())
                {
                    KLOG("gui", kLogWarning, "Controller definition ", items[static_cast<std::size_t>(i)],
                         " is not a known MIDI controller model: listed last");
                    order.push_back(i);
                }
            mControllerCombobox->SetDisplayOrder(order);
        }
    }
    mMessagePopup = FindChild<MessagePopup>(*root, MidiNames::kMessagePopup);
    if (mMessagePopup == nullptr)
    {
        const std::string text = "Mandatory component MessagePopup not found in KorvaneToolbarMidiConfig";
        KLOG("gui", kLogError, text);
        throw std::runtime_error(text);
    }
    UpdateConfigNameLabel();
    PublishAllAssignments();
    OnMIDILayoutChanged();
}

void KorvaneToolbarMidiConfig::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mMenuButton.getComponent())
        onMidiConfigsButtonClicked();
    else if (component == mCancelButton.getComponent())
        CloseSavePopup();
    else if (component == mOkButton.getComponent())
    {
        // A refused name: the user types the next one at once, where it was.
        if (!SaveFromPopupThenContinue())
            FocusSaveName();
    }
    else if (component == mDiscardButton.getComponent())
    {
        if (mSavePopup != nullptr)
            mSavePopup->Close();
        auto then = std::move(mAfterSaveAction);
        mAfterSaveAction = [] {};
        then();
    }
    else if (component == mControllerCombobox.getComponent())
    {
        if (!mManager.GetCurrentMIDIConfig(false).modified)
            ShowControllerMenu();
        else
        {
            Safe<KorvaneToolbarMidiConfig> self(this);
            OpenPopupSaveConfig([self] {
                if (self != nullptr)
                    self->ShowControllerMenu();
            });
        }
    }
    else
        KLOG("gui", kLogError, "onSmartComponentClicked: No widgets contains the event");
}

void KorvaneToolbarMidiConfig::onSmartComponentDeleted(SmartComponent* component)
{
    (void)component; // the safe pointers forget deleted children by themselves
}

void KorvaneToolbarMidiConfig::ShowControllerMenu()
{
    if (mControllerCombobox == nullptr)
        return;
    const std::vector<std::string> items = mControllerCombobox->GetItems();
    std::vector<int> order = mControllerCombobox->GetDisplayToParam();
    if (order.empty())
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            order.push_back(i);
    juce::PopupMenu menu;
    const std::string current = mControllerCombobox->GetText();
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const int index = order[k];
        if (index < 0 || index >= static_cast<int>(items.size()))
            continue;
        const std::string& item = items[static_cast<std::size_t>(index)];
        menu.addItem(index + 1, juce::String::fromUTF8(item.c_str()), true, item == current);
    }
    Safe<KorvaneToolbarMidiConfig> self(this);
    ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(mControllerCombobox.getComponent()),
                       [self, items](int chosen) {
                           if (self == nullptr || chosen <= 0 || chosen > static_cast<int>(items.size()))
                               return;
                           RunWidgetGuarded(kGuard, self->GetComponentName(), "controller choice", [&] {
                               if (self->mControllerCombobox != nullptr)
                                   self->mControllerCombobox->SelectItem(chosen - 1);
                               self->mManager.SelectControllerConfig(items[static_cast<std::size_t>(chosen - 1)]);
                               self->UpdateConfigNameLabel();
                               self->PublishAllAssignments();
                           });
                       });
}

juce::PopupMenu KorvaneToolbarMidiConfig::BuildConfigMenu()
{
    for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            int32_t paramId = -1, takeover = 0;
            float min = 0.0f, max = 1.0f;
            bool relative = false;
            mManager.GetCCAssignment(cc, channel, false, paramId, min, max, relative, takeover);
            if (paramId != -1)
                KLOG("midi", kLogNotice, "[Current midi config] CC", cc, "-Ch", channel, ":", mManager.GetParamName(paramId));
        }
    const bool saveAs = IsSaveAsRequired();
    const int32_t count = mManager.GetMIDIConfigCount();
    // The model of the keyboard the instance plays: choosing another model's configuration
    // (Generic) never takes that keyboard's own configuration out of the menu.
    const int32_t model = mManager.GetControllerModel();
    const std::string remembered = mManager.GetModelConfigName(model);
    const MidiAssignmentConfig& current = mManager.GetCurrentMIDIConfig(false);
    const std::string currentName = current.GetName();

    juce::PopupMenu menu;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAs, "Save Current Config As... ", true, false);
    menu.addItem(kSave, "Save Current Config", current.modified && !saveAs, false);
    menu.addItem(kDelete, "Delete Current Config", count > 0 && !saveAs, false);
    menu.addSeparator();
    Safe<KorvaneToolbarMidiConfig> self(this);
    auto setRemembered = [self, model](std::string name) {
        return [self, model, name] {
            if (self != nullptr)
                self->mManager.SetModelConfigName(model, name);
        };
    };
    menu.addItem("Set User Config As Default", !saveAs && remembered != currentName, false, setRemembered(currentName));
    menu.addItem("Reset Factory Default Config", !remembered.empty(), false, setRemembered(std::string()));
    menu.addSeparator();
    menu.addItem(kImport, "Import Config", true, false);
    menu.addItem(kExport, "Export Current Config", count > 0, false);
    menu.addSeparator();
    const std::string factoryDefault = GetFactoryDefaultConfigNames()[static_cast<std::size_t>(model)];
    for (const bool factory : {true, false})
    {
        const std::vector<std::string> names = mManager.GetMIDIConfigNames(factory);
        if (names.empty())
            continue;
        menu.addSectionHeader(factory ? "Factory" : "User");
        for (const std::string& name : names)
        {
            if (factory && name != factoryDefault && name != "Generic" && name != "Empty")
                continue;
            const bool isDefault = factory ? (remembered.empty() && name == factoryDefault) : name == remembered;
            const bool ticked = name == currentName && current.factory == factory;
            const MidiConfigKey key {name, factory};
            menu.addItem(juce::String::fromUTF8((name + (isDefault ? " (default)" : "")).c_str()), true, ticked,
                         [self, key] {
                             if (self == nullptr)
                                 return;
                             if (self->mManager.GetCurrentMIDIConfig(false).modified)
                                 self->OpenPopupSaveConfig([self, key] {
                                     if (self != nullptr)
                                         self->SelectConfigFromMenu(key);
                                 });
                             else
                                 self->SelectConfigFromMenu(key);
                         });
        }
    }
    return menu;
}

void KorvaneToolbarMidiConfig::onMidiConfigsButtonClicked()
{
    const juce::PopupMenu menu = BuildConfigMenu();
    Safe<KorvaneToolbarMidiConfig> self(this);
    auto options = juce::PopupMenu::Options();
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton.getComponent());
    ShowPopupMenuAsync(menu, options, [self](int chosen) {
        if (self != nullptr && chosen > 0)
            RunWidgetGuarded(kGuard, self->GetComponentName(), "menu", [&] { self->ApplyMenuChoice(chosen); });
    });
}

void KorvaneToolbarMidiConfig::OpenSavePopupForName()
{
    RestoreMidiSavePopupDefaultState();
    const auto open = [this] {
        if (mSavePopup != nullptr)
            mSavePopup->Open();
        if (mSaveNameEditor != nullptr)
            mSaveNameEditor->SetTextBoxText(mManager.GetCurrentMIDIConfig(false).GetName());
        // The name holds the keyboard as the form shows: keys typed at once go to it, and nothing
        // takes the keyboard back later from where the user has gone.
        FocusSaveName();
    };
    // Opened from the Configs menu, the name takes the keyboard back once from the control the
    // editor's window gives it to on its return from the menu's window.
    if (mSaveNameFocusWait != nullptr)
        mSaveNameFocusWait->Open(open);
    else
        open();
}

void KorvaneToolbarMidiConfig::FocusSaveName()
{
    if (mSaveNameEditor == nullptr || !mSaveNameEditor->isShowing())
        return;
    mSaveNameEditor->SetEditable(true);
    mSaveNameEditor->StartEditing();
    // The release of the click that opened the form (or refused its name) is no click outside.
    mSaveNameEditor->KeepEditingThroughOpeningClick();
}

void KorvaneToolbarMidiConfig::ApplyMenuChoice(int choice)
{
    Safe<KorvaneToolbarMidiConfig> self(this);
    const std::string pattern = mExtension.empty() ? "*" : "*." + mExtension;
    switch (choice)
    {
    case kSaveAs:
        OpenSavePopupForName();
        break;
    case kSave:
    {
        const MidiAssignmentConfig copy = mManager.GetCurrentMIDIConfig(false);
        if (!mManager.SaveMIDIConfig(copy, false))
            TellError("Save Current Config", "The MIDI config could not be saved.");
        UpdateConfigNameLabel();
        break;
    }
    case kDelete:
        if (mMessagePopup == nullptr)
            return;
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Delete Current Config");
        mMessagePopup->SetMessage("Are you sure you want to delete this config?");
        mMessagePopup->SetButton(0, "Ok", [self] { return self == nullptr || self->DeleteCurrentConfig(); }, true, true);
        mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
        mMessagePopup->Open();
        break;
    case kImport:
    {
        FileChooserRequest request {"Import MIDI Configuration File ", juce::File(), pattern,
                                    FileChooserRequest::Mode::OpenFile};
        LaunchFileChooserAsync(request, [self](const std::vector<juce::File>& files) {
            if (self == nullptr || files.empty())
                return;
            if (!self->mManager.ImportMIDIConfigFromFile(files.front().getFullPathName().toStdString()))
                self->TellError("Import Config", "The MIDI config could not be imported.");
            self->UpdateConfigNameLabel();
        });
        break;
    }
    case kExport:
    {
        const std::string name = mManager.GetCurrentMIDIConfig(false).GetName();
        const juce::File start = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                     .getChildFile(juce::String::fromUTF8((name + "." + mExtension).c_str()));
        FileChooserRequest request {"Export MIDI Configuration", start, pattern, FileChooserRequest::Mode::Save};
        LaunchFileChooserAsync(request, [self](const std::vector<juce::File>& files) {
            if (self != nullptr && !files.empty())
                self->ExportTo(files.front());
        });
        break;
    }
    default:
        break;
    }
}

bool KorvaneToolbarMidiConfig::ExportTo(const juce::File& path)
{
    // The chosen file is replaced only by a complete export: the old one stays when it fails.
    const juce::File temporary = path.getSiblingFile("." + path.getFileName() + ".exporting");
    temporary.deleteFile();
    const std::string name = path.getFileNameWithoutExtension().toStdString();
    const bool written = mManager.ExportCurrentMIDIConfigOnFile(temporary.getFullPathName().toStdString(), name);
    if (!written || !temporary.moveFileTo(path))
    {
        temporary.deleteFile();
        KLOG("gui", kLogError, "Cannot export the MIDI config to ", path.getFullPathName().toStdString());
        TellError("Export Current Config", "The MIDI config could not be exported to " +
                                               path.getFullPathName().toStdString() + ".");
        return false;
    }
    return true;
}

void KorvaneToolbarMidiConfig::TellError(const std::string& title, const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(title);
    mMessagePopup->SetMessage(message);
    mMessagePopup->Open();
}

bool KorvaneToolbarMidiConfig::IsSaveAsRequired() const
{
    const MidiAssignmentConfig& current = mManager.GetCurrentMIDIConfig(false);
    return current.factory || !mManager.HasMIDIConfig({current.GetName(), false});
}

void KorvaneToolbarMidiConfig::OpenPopupSaveConfig(std::function<void()> then)
{
    if (mMessagePopup == nullptr)
        return;
    const bool saveAs = IsSaveAsRequired();
    const std::string name = mManager.GetCurrentMIDIConfig(false).GetName();
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    Safe<KorvaneToolbarMidiConfig> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Unsaved changes on the current MIDI config will be lost.");
    mMessagePopup->SetMessage("Would you like to save your current MIDI config ?");
    mMessagePopup->SetButton(2, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(1, "Discard", [pending] {
        (*pending)();
        return true;
    }, true, true);
    mMessagePopup->SetButton(0, saveAs ? "Save As" : "Save", [self, pending, saveAs, name] {
        if (self == nullptr)
            return true;
        if (!saveAs)
        {
            MidiAssignmentConfig copy = self->mManager.GetCurrentMIDIConfig(false);
            copy.SetName(name);
            copy.factory = false;
            self->mManager.AddMIDIConfig({name, false}, copy, false);
            (*pending)();
        }
        else if (self->mSavePopup != nullptr && self->mSaveNameEditor != nullptr)
        {
            self->OpenSavePopupForName();
            // The switch the user asked for still happens once the new name is saved.
            self->mAfterSaveAction = *pending;
        }
        return true;
    }, true, true);
    mMessagePopup->Open();
}

void KorvaneToolbarMidiConfig::RestoreMidiSavePopupDefaultState()
{
    if (mSaveTitleLabel != nullptr)
        mSaveTitleLabel->SetText(mSaveTitleDefault);
    if (mSaveNameLabel != nullptr)
        mSaveNameLabel->SetText(mSaveNameDefault);
    if (mSaveNameEditor != nullptr)
        mSaveNameEditor->SetTextBoxText("");
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    mAfterSaveAction = [] {};
}

std::string KorvaneToolbarMidiConfig::EditorText() const
{
    if (mSaveNameEditor == nullptr)
        return {};
    mSaveNameEditor->ApplyEditorText();
    return mSaveNameEditor->GetText();
}

bool KorvaneToolbarMidiConfig::TrySaveFromPopup()
{
    const std::string name = EditorText();
    if (name.empty())
    {
        if (mSaveNameLabel != nullptr)
        {
            mSaveNameLabel->SetText("Please enter a name for this config");
            mSaveNameLabel->repaint();
        }
        return false;
    }
    if (!mManager.HasMIDIConfig({name, false}))
        return SaveAsFromEditor();
    if (mMessagePopup == nullptr)
        return false;
    Safe<KorvaneToolbarMidiConfig> self(this);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Save Current Config As... ");
    mMessagePopup->SetMessage("This config name is already in use. Overwrite ?");
    mMessagePopup->SetButton(0, "Overwrite", [self] {
        if (self == nullptr)
            return true;
        if (self->SaveAsFromEditor())
        {
            self->CloseSavePopup();
            auto then = std::move(self->mAfterSaveAction);
            self->mAfterSaveAction = [] {};
            then();
        }
        return true;
    }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Open();
    return false;
}

bool KorvaneToolbarMidiConfig::SaveAsFromEditor()
{
    // The current configuration is copied first and the user file is not read back: reading it
    // would make its default current and lose what is unsaved.
    MidiAssignmentConfig copy = mManager.GetCurrentMIDIConfig(false);
    const std::string name = EditorText();
    copy.SetName(name);
    copy.factory = false;
    copy.modified = false;
    mManager.AddMIDIConfig({name, false}, copy, false);
    mManager.SelectMIDIConfig({name, false});
    const bool saved = mManager.SaveAllMIDIConfigs();
    if (saved)
        UpdateConfigNameLabel();
    else
    {
        KLOG("gui", kLogError, "Cannot save MIDI configs");
        TellError("Save Current Config As... ", "The MIDI configs could not be saved.");
    }
    return saved;
}

bool KorvaneToolbarMidiConfig::DeleteCurrentConfig()
{
    ClearAllAssignmentDisplays();
    const std::string name = mManager.GetCurrentMIDIConfig(false).GetName();
    mManager.DeleteMIDIConfig({name, false});
    const bool saved = mManager.SaveAllMIDIConfigs();
    SelectConfigFromMenu({"", false});
    if (!saved)
    {
        KLOG("gui", kLogError, "Cannot save MIDI configs after deleting ", name);
        TellError("Delete Current Config", "The MIDI configs could not be saved: \"" + name +
                                               "\" comes back at the next start.");
        return false;
    }
    return true;
}

void KorvaneToolbarMidiConfig::SelectConfigFromMenu(const MidiConfigKey& key)
{
    ClearAllAssignmentDisplays();
    if (!key.name.empty())
        mManager.SelectMIDIConfig(key);
    else
        mManager.SelectControllerConfig(mManager.GetControllerModelName());
    UpdateConfigNameLabel();
    PublishAllAssignments();
}

void KorvaneToolbarMidiConfig::UpdateConfigNameLabel()
{
    if (mConfigNameLabel == nullptr)
        return;
    const MidiAssignmentConfig& current = mManager.GetCurrentMIDIConfig(false);
    mConfigNameLabel->SetText(current.GetName() + (current.modified ? "*" : ""));
    mConfigNameLabel->repaint();
}

void KorvaneToolbarMidiConfig::PublishRecord(const MidiAssignmentChangedRecord& record)
{
    SetAllParamsData(&record, sizeof(record), true);
}

void KorvaneToolbarMidiConfig::PublishAllAssignments()
{
    for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            MidiAssignmentChangedRecord record;
            bool relative = false;
            int32_t takeover = 0;
            mManager.GetCCAssignment(cc, channel, false, record.paramId, record.min, record.max, relative, takeover);
            if (record.paramId == -1)
                continue;
            record.controller = cc;
            record.channel = channel;
            record.relative = relative ? 1 : 0;
            PublishRecord(record);
        }
    mManager.NotifyListeners();
}

void KorvaneToolbarMidiConfig::ClearAllAssignmentDisplays()
{
    for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        {
            MidiAssignmentChangedRecord record;
            float min = 0.0f, max = 1.0f;
            bool relative = false;
            int32_t takeover = 0;
            mManager.GetCCAssignment(cc, channel, false, record.paramId, min, max, relative, takeover);
            if (record.paramId != -1)
                PublishRecord(record);
        }
    PublishRecord(MidiAssignmentChangedRecord {});
}

void KorvaneToolbarMidiConfig::OnMIDILayoutChanged()
{
    const std::string layout = mManager.GetCurrentMIDILayoutName();
    mShowHideFader(layout == "Brevane" || layout == "Pellorn" || layout == "Pellorn mkII" ? 0 : 1);
}

void KorvaneToolbarMidiConfig::CloseSavePopup()
{
    if (mSaveNameEditor != nullptr)
        mSaveNameEditor->SetTextBoxText("");
    if (mSavePopup != nullptr)
        mSavePopup->Close();
}

void KorvaneToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor&)
{
    RunWidgetGuarded(kGuard, GetComponentName(), "return", [&] { SaveFromPopupThenContinue(); });
}

bool KorvaneToolbarMidiConfig::SaveFromPopupThenContinue()
{
    if (!TrySaveFromPopup())
        return false;
    if (mSavePopup != nullptr)
        mSavePopup->Close();
    auto then = std::move(mAfterSaveAction);
    mAfterSaveAction = [] {};
    then();
    return true;
}

void KorvaneToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CloseSavePopup();
}
} // namespace Korvane::JuceKorvaneLib
