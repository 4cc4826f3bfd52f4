#include "PresetBrowser/panel/PresetInfoViewer.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "PresetBrowser/controller/BrowserPanelLink.h"
#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/filters/FilterControllers.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"
#include "PresetBrowser/controller/PresetInfoModel.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/filters/SmartFilledComponent.h"
#include "Utils/XMLUtils.h"
#include "actions/keyboard/TabStops.h"
#include "dialogs/MessagePopupBase.h"
#include "widgets/text/TextBox.h"

#include <CLog.h>

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace InfoNames = PresetBrowserNames::InfoViewerNames;

namespace
{
constexpr const char* kNoInfoController = "The preset Browser Controller hasn't been created yet";
constexpr int32_t kShortNameInstrument = 66;

std::vector<std::string> Concatenated(const std::map<std::string, std::vector<std::string>>& map)
{
    std::vector<std::string> all;
    for (const auto& [type, names] : map)
        all.insert(all.end(), names.begin(), names.end());
    return all;
}

void SortCaseInsensitive(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return juce::String::fromUTF8(a.c_str()).toUpperCase().compare(juce::String::fromUTF8(b.c_str()).toUpperCase()) < 0;
    });
}

SmartComponent& GuiRoot(SmartComponent& component)
{
    SmartComponent* root = &component;
    for (juce::Component* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            root = smart;
    return *root;
}

TextBox* FindEditBox(SmartComponent& selector)
{
    if (auto* box = dynamic_cast<TextBox*>(&selector))
        return box;
    std::vector<SmartComponent*> children;
    selector.CollectChildComponents(children, true);
    for (SmartComponent* child : children)
        if (auto* box = dynamic_cast<TextBox*>(child))
            return box;
    return nullptr;
}

std::string EditorText(const TextBox* box)
{
    if (box == nullptr)
        return {};
    return box->GetEditorText().toStdString();
}
} // namespace

// ----- Selector -----

std::string InfoSelector::GetText() const { return EditorText(editBox); }

void InfoSelector::SetText(const std::string& text)
{
    if (editBox != nullptr)
        editBox->SetTextBoxText(text);
}

void InfoSelector::SetValue(const std::string& text)
{
    value = text;
    storedSelection = text;
    if (combobox != nullptr)
        combobox->mChosenType = text;
}

std::string InfoSelector::GetValue() const
{
    if (combobox != nullptr && !combobox->mChosenType.empty())
        return combobox->mChosenType;
    return value;
}

// ----- Construction -----

PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager& presetManager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(presetManager),
      mInfoModel(presetManager)
{
    mPresetManager.AddListener(this);
    // Loading a preset by its path waits while an edit re-runs the library's query.
    Controller().GetHooks().mIsInfoEditPending = [alive = juce::Component::SafePointer<PresetInfoViewer>(this)] {
        return alive != nullptr && alive->mInfoEditPending;
    };
}

PresetInfoViewer::~PresetInfoViewer() { mPresetManager.RemoveListener(this); }

std::unique_ptr<PresetInfoViewer> PresetInfoViewer::Create(const Node* node, const std::string& name,
                                                           IPresetManager& presetManager, SShared& shared)
{
    auto viewer = std::make_unique<PresetInfoViewer>(name, presetManager);
    if (node != nullptr)
    {
        const auto* style = UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
        viewer->mEditableCharacteristics =
            XMLUtils::ReadBoolAttribute(InfoNames::kEditableCharacteristics, node, style, true, shared.mNumericConstants);
    }
    return viewer;
}

void PresetInfoViewer::Register()
{
    ComponentFactory::AddComponent(InfoNames::kPresetViewer, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        if (c.shared.mPresetManager == nullptr || c.shared.mPresetManager->FindPresetBrowserController() == nullptr)
            return std::make_unique<SmartComponent>(c.title);
        return Create(&c.node, c.title, *c.shared.mPresetManager, c.shared);
    });
}

PresetBrowserController& PresetInfoViewer::Controller() const
{
    PresetBrowserController* controller = mPresetManager.FindPresetBrowserController();
    if (controller == nullptr)
        throw std::runtime_error(kNoInfoController);
    return *controller;
}

std::vector<int> PresetInfoViewer::SelectedRows() const
{
    const PresetBrowserController* controller = mPresetManager.FindPresetBrowserController();
    const IBrowserPanelLink* panel = FindBrowserPanelLink(controller);
    return panel != nullptr ? panel->GetSelectedRows() : std::vector<int> {};
}

bool PresetInfoViewer::RegisterSignalImpl(const std::string& name)
{
    const auto make = [this, &name](auto& signal, int32_t type) {
        signal = std::make_unique<typename std::decay_t<decltype(signal)>::element_type>();
        RegisterSignal(name, type, signal.get());
        return true;
    };
    if (name == InfoNames::kSave)
        return make(mSaveSignal, e_void_void);
    if (name == InfoNames::kSaveAs)
        return make(mSaveAsSignal, e_void_void);
    if (name == InfoNames::kDisableEdit)
        return make(mDisableEditSignal, e_void_void);
    if (name == InfoNames::kTogglePresetInfoMenu)
        return make(mTogglePresetInfoMenuSignal, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool PresetInfoViewer::RegisterSlotImpl(const std::string& name)
{
    using TextIntSlot = void(const std::string&, int);
    if (name == InfoNames::kAddOrRemoveCharacteristicsView)
        RegisterSlot<TextIntSlot>(name, e_void_string_int,
                                  [this](const std::string& text, int add) { AddOrRemoveCharacteristicsView(text, add); });
    else if (name == InfoNames::kAddOrRemoveCharacteristicsSet)
        RegisterSlot<TextIntSlot>(name, e_void_string_int,
                                  [this](const std::string& text, int add) { AddOrRemoveCharacteristicsSet(text, add); });
    else if (name == InfoNames::kUpdateInfo)
        RegisterSlot<void()>(name, e_void_void, [this] { UpdateInfo(); });
    else if (name == InfoNames::kComponentEvent)
        RegisterSlot<TextIntSlot>(name, e_void_string_int, [this](const std::string&, int) { UpdateInfo(); });
    else if (name == InfoNames::kSaveChanges)
        RegisterSlot<void()>(name, e_void_void, [this] { SaveChanges(); });
    else if (name == InfoNames::kSavePreset)
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { SavePreset(value); });
    else if (name == InfoNames::kDeletePreset)
        RegisterSlot<void()>(name, e_void_void, [this] { DeletePreset(); });
    else if (name == InfoNames::kSaveAndLoadNextPreset)
        RegisterSlot<void()>(name, e_void_void, [this] { SaveAndLoadNextPreset(); });
    else if (name == InfoNames::kToggleEdit)
        RegisterSlot<void(int)>(name, e_void_int, [this](int value) { SetEditable(value != 0); });
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

// ----- Children -----

void PresetInfoViewer::BindEditor(TextBox*& editor, std::string_view name, std::string_view allowed, int maxLength,
                                  bool enabled, bool optional)
{
    editor = dynamic_cast<TextBox*>(GetChildComponent(std::string(name), true));
    if (editor == nullptr)
    {
        if (optional)
            return;
        throw std::runtime_error("Mandatory component " + std::string(name) + " not found");
    }
    editor->SetInputRestriction(maxLength, std::string(allowed));
    editor->mStartEditingOnOpen = false;
    editor->SetEnabled(enabled);
    // Return and Escape end the field's edit; they do not reach the page (where Return loads the
    // selected row).
    editor->SetEscapeAndReturnKeysConsumed(true);
    editor->AddListener(static_cast<ISmartComponentListener*>(this));
    TabStops::SetStop(editor, editor->IsEditable());
}

void PresetInfoViewer::BindSelector(InfoSelector& selector, std::string_view name, std::string_view allowed,
                                    int maxLength)
{
    selector.component = GetChildComponent(std::string(name), true);
    if (selector.component == nullptr)
        throw std::runtime_error("Mandatory component " + std::string(name) + " not found");
    selector.component->AddListener(static_cast<ISmartComponentListener*>(this));
    selector.component->setEnabled(false);
    selector.combobox = dynamic_cast<BrowserCombobox*>(selector.component);
    selector.editBox = selector.combobox != nullptr && selector.combobox->GetTextBox() != nullptr
                           ? selector.combobox->GetTextBox()
                           : FindEditBox(*selector.component);
    if (selector.combobox != nullptr)
        selector.refreshItems = [combobox = juce::Component::SafePointer<BrowserCombobox>(selector.combobox)] {
            if (combobox != nullptr)
                combobox->LoadItems();
        };
    if (selector.editBox != nullptr)
    {
        selector.editBox->SetInputRestriction(maxLength, std::string(allowed));
        selector.editBox->SetEscapeAndReturnKeysConsumed(true);
        if (selector.editBox != selector.component)
            selector.editBox->AddListener(static_cast<ISmartComponentListener*>(this));
    }
    // A stop while the selector is enabled (the toolkit's order passes over a disabled one).
    TabStops::SetStop(selector.editBox != nullptr ? static_cast<juce::Component*>(selector.editBox) : selector.component);
}

void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mCharacteristicsView = dynamic_cast<SmartFilledComponent*>(GetChildComponent(std::string(InfoNames::kCharacteristicsView), true));
    if (mCharacteristicsView == nullptr)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics not found");
    BindEditor(mCommentsEditor, InfoNames::kCommentsEditor, InfoNames::kTextSet, 250, true, false);
    BindEditor(mNameEditor, InfoNames::kNameEditor, InfoNames::kNameSet, 20, true, false);
    // A click on the name selects it to be typed over, as the Save form's name is when it opens.
    mNameEditor->mSelectAllOnFocus = true;
    BindEditor(mDesignerEditor, InfoNames::kDesignerEditor, InfoNames::kNameSet, 30, true, false);
    BindEditor(mArtistEditor, InfoNames::kArtistEditor, InfoNames::kNameSet, 30, mPresetManager.IsSoundDesignMode(), true);
    BindSelector(mTypeSelector, InfoNames::kTypeSelector, InfoNames::kTextSet, 20);
    BindSelector(mPackSelector, InfoNames::kPackSelector, InfoNames::kNameSet, 24);
    mPlaylistTitle = GetChildComponent(std::string(InfoNames::kPlaylistTitle), true);
}

void PresetInfoViewer::ReloadKnownCharacteristics()
{
    mKnownCharacteristics.clear();
    if (Controller().HasDatabase())
    {
        std::map<std::string, std::vector<std::string>> byType;
        Controller().GetCharacteristicsByType(byType);
        for (auto& [set, names] : byType)
            mKnownCharacteristics.emplace(set, FilterItemNames(std::move(names)));
    }
}

void PresetInfoViewer::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    SmartComponent& root = GuiRoot(*this);
    mMessagePopup = dynamic_cast<MessagePopupBase*>(root.GetChildComponent(std::string(InfoNames::kMessagePopup), true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    mCharacteristicSets.clear();
    for (const std::string_view set : InfoNames::kCharacteristicSets)
    {
        auto* list = dynamic_cast<SmartFilledComponent*>(
            root.GetChildComponent(std::string(InfoNames::kCharacteristicSetPrefix) + std::string(set), true));
        if (list == nullptr)
            throw std::runtime_error("Mandatory component Characteristics Set " + std::string(set)
                                     + " for the characteristics not found");
        list->SetItemEditRestriction(16, std::string(InfoNames::kNameSet));
        mCharacteristicSets.emplace_back(std::string(set), list);
    }
    mInfoModel.LoadCharacteristicKeys();
    ReloadKnownCharacteristics();
}

void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    UpdateInfo();
    UpdateEditState();
    OnInfoShown();
}

// ----- Showing -----

bool PresetInfoViewer::IsFactoryMultiSelection() const
{
    return ShownCount() > 1 && mInfoModel.GetRecord().factory && !mPresetManager.IsSoundDesignMode();
}

bool PresetInfoViewer::ShownPresetsEditable() const
{
    // Several presets shown are the selected rows, not the loaded preset: what may be done with
    // them depends on them alone (the record is a factory one when any of them is).
    if (ShownCount() > 1)
        return !IsFactoryMultiSelection();
    return Controller().IsCurrentPresetEditable();
}

void PresetInfoViewer::SetInfoEditable(bool editable)
{
    if (editable == mInfoEditable)
        return;
    mInfoEditable = editable;
    UpdateEditState();
}

void PresetInfoViewer::UpdateInfo()
{
    PresetBrowserController& controller = Controller();
    if (FindBrowserPanelLink(&controller) == nullptr || !controller.IsInfoViewEnabled() || !controller.HasDatabase())
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() > 1)
    {
        mInfoModel.SetInfoFromRows(std::vector<int32_t>(rows.begin(), rows.end()));
        ShowInfo(mInfoModel.GetRecord());
    }
    else
    {
        const PresetData& current = mPresetManager.GetCurrentPreset();
        const PresetDataId& id = current.mId;
        PresetInfoRecord record;
        record.name = id.mName;
        record.instrumentId = std::to_string(id.mInstrumentId);
        if (IsTwoPartInstrument(id.mInstrumentId) && id.mMode != 1)
            record.instrumentId = current.mChildren.size() >= 2 ? std::to_string(current.mChildren[0].mInstrumentId) : "0";
        record.comment = id.mComment;
        record.typeName = id.mType;
        PresetDatabase& database = controller.GetDatabase();
        record.typeKey = database.GetTypeKey(record.typeName);
        record.subtypeName = id.mSubtype;
        record.subtypeKey = database.GetSubtypeKey(record.subtypeName, record.typeName);
        record.pack = id.mPackName;
        record.packKey = database.GetPackKey(record.pack, id.mIsFactory || mPresetManager.IsSoundDesignMode());
        record.favorite = id.mIsLiked ? "1" : "0";
        record.soundDesigner = id.mSoundDesigner;
        record.artist = id.mArtist;
        record.factory = id.mIsFactory;
        record.hiddenInBrowser = false;
        record.characteristics = id.mCharacteristics;
        mInfoModel.SetCurrentInfo(record);
        // Init lies in no bank of the library, whatever bank its record names (the start-up
        // sound's names the factory one, the synthesizer's Init the user's): it shows none.
        if (mInfoModel.GetRecord().presetKeys.empty() && (id.mIsInitPreset == 1 || id.mName == controller.GetInitPresetName()))
        {
            record.pack.clear();
            record.packKey.clear();
            mInfoModel.SetCurrentInfo(record);
        }
        ShowInfo(mInfoModel.GetRecord());
    }
    SetInfoEditable(ShownPresetsEditable());
    UpdateEditState();
}

std::map<std::string, std::vector<std::string>> PresetInfoViewer::ShownCharacteristics()
{
    if (ShownCount() < 2)
        return mInfoModel.GetRecord().characteristics;
    std::map<std::string, std::vector<std::string>> selection;
    mInfoModel.GetCharacteristicsOfSelection(selection);
    return selection;
}

void PresetInfoViewer::ShowInfo(const PresetInfoRecord& record)
{
    const std::size_t n = record.presetKeys.size();
    const std::vector<TextBox*> boxes {mNameEditor, mDesignerEditor, mArtistEditor, mCommentsEditor,
                                       mTypeSelector.editBox, mPackSelector.editBox};
    std::map<std::string, std::vector<std::string>> characteristics;
    if (n < 2)
    {
        for (TextBox* box : boxes)
            if (box != nullptr)
                box->SetEmptyText("");
        characteristics = record.characteristics;
    }
    else
    {
        for (TextBox* box : boxes)
            if (box != nullptr)
                box->SetEmptyText(box == mNameEditor ? std::string(InfoNames::kMultipleSelection) + " (" + std::to_string(n) + ")"
                                                     : std::string(InfoNames::kMultipleSelection));
        mInfoModel.GetCharacteristicsOfSelection(characteristics);
    }
    ShowCharacteristics(characteristics);
    ShowCharacteristicSets(characteristics);
    // A refresh of the presets shown already leaves the text being typed alone. The same keys
    // over other files are other presets (a deleted preset's key is reused by the next one added).
    const bool samePresets = record.presetKeys == mShownKeys && record.presetPaths == mShownPaths;
    mShownKeys = record.presetKeys;
    mShownPaths = record.presetPaths;
    const auto typing = [samePresets](const TextBox* box) { return samePresets && box->IsEditing(); };
    if (mNameEditor != nullptr && !typing(mNameEditor))
    {
        mNameEditor->SetTextBoxText(record.name);
        mNameEditor->UpdateLayout();
        mNameEditor->repaint();
    }
    for (auto [box, text] : {std::pair {mDesignerEditor, &record.soundDesigner}, std::pair {mArtistEditor, &record.artist},
                             std::pair {mCommentsEditor, &record.comment}})
        if (box != nullptr && !typing(box))
        {
            box->SetTextBoxText(*text);
            box->repaint();
        }
    if ((record.mixedFields & (PresetInfoField::kTypeKey | PresetInfoField::kSubtypeKey)) != 0)
    {
        mTypeSelector.SetText("");
        mTypeSelector.SetValue("");
    }
    else
    {
        mTypeSelector.SetText(!record.subtypeName.empty() ? record.subtypeName : record.typeName);
        mTypeSelector.SetValue(record.typeName);
    }
    mPackSelector.SetText((record.mixedFields & PresetInfoField::kPackKey) != 0 ? std::string() : record.pack);
}

void PresetInfoViewer::ShowCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    if (mCharacteristicsView == nullptr)
        return;
    std::vector<std::string> all = Concatenated(characteristics);
    SortCaseInsensitive(all);
    const auto names = std::make_shared<const std::vector<std::string>>(std::move(all));
    mCharacteristicsView->FillWithSharedNames(names, IsMultiSelection(), true);
    mCharacteristicsView->SetSelectedNames(*names, true);
}

void PresetInfoViewer::ShowCharacteristicSets(const std::map<std::string, std::vector<std::string>>& characteristics)
{
    const std::vector<std::string> selected = Concatenated(characteristics);
    for (auto& [set, list] : mCharacteristicSets)
    {
        const auto known = mKnownCharacteristics.find(set);
        if (known == mKnownCharacteristics.end())
            continue;
        FilterItemNames& names = known->second;
        const std::string plus = list->GetAdditionalElementText();
        if (mEditableCharacteristics && (names.empty() || names.back() != plus))
            names.push_back(plus);
        list->FillWithSharedNames(names.Snapshot(), IsMultiSelection(), true);
        list->SetSelectedNames(selected, true);
    }
}

void PresetInfoViewer::UpdateEditState()
{
    PresetBrowserController& controller = Controller();
    const bool readOnly = controller.IsInfoReadOnly();
    // A preset the library does not hold (its bank was deleted, it was never saved) has no file
    // and no row an edit could be written to.
    const bool inLibrary = ShownCount() != 0;
    const bool editable = inLibrary && ShownPresetsEditable() && !readOnly;
    SetEditable(editable);
    if (mTogglePresetInfoMenuSignal)
        (*mTogglePresetInfoMenuSignal)(readOnly ? 0 : 1);
    if (mInfoModel.GetRecord().hiddenInBrowser && mPackSelector.component != nullptr)
        mPackSelector.component->setEnabled(false);
}

void PresetInfoViewer::SetEditable(bool on)
{
    mEditOn = on;
    const bool hidden = mInfoModel.GetRecord().hiddenInBrowser;
    if (mNameEditor != nullptr)
        mNameEditor->SetEnabled(on && ShownCount() == 1 && !hidden);
    if (mPackSelector.component != nullptr)
        mPackSelector.component->setEnabled(on && !hidden);
    if (mPackSelector.editBox != nullptr)
        mPackSelector.editBox->SetEnabled(on && !hidden);
    // The type selector first: a combo box that becomes enabled sets its own text box (one that
    // takes no typing), and the panel's own choice for that box comes after it, whether the
    // selector was disabled before (a preset that could not be edited) or not.
    if (mTypeSelector.component != nullptr)
        mTypeSelector.component->setEnabled(on);
    for (TextBox* box : {mCommentsEditor, mDesignerEditor, mArtistEditor, mTypeSelector.editBox})
        if (box != nullptr)
            box->SetEnabled(on);
    // Tab goes through the fields that take an edit, in reading order, before it leaves the
    // panel: none of them is a stop while it takes none.
    for (TextBox* box : {mNameEditor, mCommentsEditor, mDesignerEditor, mArtistEditor})
        if (box != nullptr)
            TabStops::SetStop(box, box->IsEditable());
    // The sets of every known characteristic edit the shown presets as the chips do: a preset
    // that is not edited (Init, a factory preset) takes no clicks there either.
    for (const auto& [set, list] : mCharacteristicSets)
        list->setEnabled(on);
    if (mCharacteristicsView != nullptr)
    {
        mCharacteristicsView->setEnabled(on);
        if (mCharacteristicsView->GetData().lastElement != on)
        {
            mCharacteristicsView->SetLastElement(on);
            const auto shown = ShownCharacteristics();
            ShowCharacteristics(shown);
            ShowCharacteristicSets(shown);
        }
    }
    const int32_t instrument = std::atoi(mInfoModel.GetRecord().instrumentId.c_str());
    if (!on)
    {
        if (mDisableEditSignal)
            (*mDisableEditSignal)();
        return;
    }
    if (mNameEditor != nullptr)
        mNameEditor->SetInputRestriction(instrument == kShortNameInstrument ? 13 : 20, std::string(InfoNames::kNameSet));
    if (mPackSelector.editBox != nullptr)
        mPackSelector.editBox->SetInputRestriction(instrument == kShortNameInstrument ? 20 : 24,
                                                   std::string(InfoNames::kNameSet));
}

void PresetInfoViewer::OnCurrentPresetModified(const PresetDataId& element, int, int)
{
    if (IsMultiSelection() || mNameEditor == nullptr)
        return;
    mNameEditor->SetInputRestriction(element.mInstrumentId == kShortNameInstrument ? 14 : 21,
                                     std::string(InfoNames::kNameSet) + "*");
    mNameEditor->SetTextBoxText(mPresetManager.GetCurrentPreset().mId.mName);
    mNameEditor->repaint();
}

void PresetInfoViewer::OnCurrentPresetChanged()
{
    OnCurrentPresetModified(mPresetManager.GetCurrentPreset().mId, 0, 0);
    // Another preset is current: the name box alone would pair its name with the bank, type and
    // comment read for the one before whenever the read that follows a load does not come (a
    // load report passed over for a newer request, a selection that did not change). The panel
    // reads the whole record of the current preset at once.
    if (!IsMultiSelection())
        UpdateInfo();
}

// ----- Editing -----

void PresetInfoViewer::ShowRefusal(const std::string& message)
{
    MessagePopupBase* popup = mMessagePopup.getComponent();
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle("Operation canceled");
    popup->SetMessage(message);
    popup->FitToText();
    popup->SetButton(0, "Ok", [] { return true; }, true, true);
    popup->Open();
}

void PresetInfoViewer::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    auto* box = dynamic_cast<TextBox*>(component);
    if (box == nullptr || box->IsEditable()
        || (box != mNameEditor && box != mDesignerEditor && box != mArtistEditor && box != mCommentsEditor))
        return;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused != this && !isParentOf(focused))
        focused->giveAwayKeyboardFocus();
}

void PresetInfoViewer::FocusResultListFromViewer()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && !isParentOf(focused)))
        return;
    // An edit ended by the focus moving into another box of the panel leaves the focus there:
    // the user is typing into that box now.
    if (mEndedBox != nullptr)
        for (juce::Component* c = focused; c != nullptr && c != this; c = c->getParentComponent())
            if (auto* box = dynamic_cast<TextBox*>(c); box != nullptr && box != mEndedBox && !mEndedBox->isParentOf(box))
                return;
    if (IBrowserPanelLink* panel = FindBrowserPanelLink(&Controller()))
        panel->FocusResultList();
}

bool PresetInfoViewer::SaveChanges() { return SaveEdit(nullptr); }

const std::string* PresetInfoViewer::SetOfCharacteristic(const std::string& name) const
{
    for (const auto& [set, list] : mCharacteristicSets)
    {
        const std::vector<std::string> names = list->GetNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            return &set;
    }
    return nullptr;
}

bool PresetInfoViewer::SaveEdit(const CharacteristicClick* click)
{
    PresetBrowserController& controller = Controller();
    IBrowserPanelLink* panel = FindBrowserPanelLink(&controller);
    const PresetInfoRecord shown = mInfoModel.GetRecord();
    if (panel == nullptr || shown.presetKeys.empty() || !controller.HasDatabase())
        return false;
    for (TextBox* box : {mNameEditor, mTypeSelector.editBox, mPackSelector.editBox, mDesignerEditor, mArtistEditor,
                         mCommentsEditor})
        if (box != nullptr && box->IsEditing())
            box->StopEditing();

    std::string pack = mPackSelector.GetText();
    std::string name = EditorText(mNameEditor);
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    boost::algorithm::trim(pack);
    boost::algorithm::trim(name);

    std::string type = mTypeSelector.GetValue();
    std::string typed = mTypeSelector.GetText();
    if (type.empty() && !typed.empty())
    {
        std::string found;
        if (FindTypeOfSubtype(kOwnBrowserInstrumentId, typed, found))
        {
            type = found;
            mTypeSelector.SetValue(type);
        }
    }
    if (typed == type)
        typed.clear();

    PresetDatabase& database = controller.GetDatabase();
    const bool multi = panel->GetSelectedRows().size() > 1;
    PresetInfoRecord record;
    record.name = name;
    record.comment = EditorText(mCommentsEditor);
    record.typeName = type;
    record.typeKey = database.GetTypeKey(type);
    record.subtypeName = typed;
    record.subtypeKey = database.GetSubtypeKey(typed, type);
    record.pack = pack;
    record.packKey = database.GetPackKey(pack, mPresetManager.IsSoundDesignMode());
    record.soundDesigner = EditorText(mDesignerEditor);
    if (mArtistEditor != nullptr)
    {
        record.artist = EditorText(mArtistEditor);
        record.artistCleared = mArtistCleared;
        mArtistCleared = false;
    }
    record.favorite = mPresetManager.GetCurrentPreset().mId.mIsLiked ? "1" : "0";
    using namespace PresetInfoField;
    const std::pair<uint64_t, const std::string*> fields[] {
        {kName, &record.name},         {kComment, &record.comment},     {kTypeName, &record.typeName},
        {kTypeKey, &record.typeName},  {kSubtypeName, &record.subtypeName}, {kSubtypeKey, &record.subtypeName},
        {kPack, &record.pack},         {kPackKey, &record.pack},        {kSoundDesigner, &record.soundDesigner},
        {kArtist, &record.artist}};
    for (const auto& [bit, text] : fields)
        if ((shown.mixedFields & bit) != 0 && text->empty())
            record.mixedFields |= bit;

    std::string message;
    if (!controller.UpdatePresetsInfo(record, shown, message))
    {
        // A refused edit writes nothing: no bank, type or subtype is left behind.
        ShowRefusal(message);
        ShowInfo(shown);
        return false;
    }
    // Accepted: the bank, type and subtype rows are made together, then the keys are known.
    database.RunInTransaction([&] {
        if (!pack.empty())
            record.packKey = std::to_string(database.GetOrCreatePackKey(pack, mPresetManager.IsSoundDesignMode()));
        if (!type.empty())
        {
            database.AddType(type);
            if (!typed.empty())
                database.AddSubtype(typed, type);
        }
    });
    record.typeKey = database.GetTypeKey(type);
    record.subtypeKey = database.GetSubtypeKey(typed, type);
    if (record.subtypeKey.empty())
    {
        record.subtypeName.clear();
        record.subtypeKey = database.GetSubtypeKey("", type);
    }
    if (multi && record.subtypeKey.empty())
    {
        record.typeName.clear();
        record.typeKey.clear();
    }
    if (record.packKey == "0")
        record.packKey.clear();
    if (mPackSelector.refreshItems)
        mPackSelector.refreshItems();
    if (mTypeSelector.editBox != nullptr)
        mTypeSelector.editBox->SetEnabled(false);
    if (mTypeSelector.editEnded)
        mTypeSelector.editEnded();
    if (mTypeSelector.refreshItems)
        mTypeSelector.refreshItems();
    mTypeSelector.SetText(typed.empty() ? type : typed);
    mPackSelector.SetText(pack);

    bool withCharacteristics = false;
    std::map<std::string, std::vector<std::string>> items;
    std::size_t total = 0;
    for (const auto& [set, list] : mCharacteristicSets)
    {
        items.emplace(set, list->GetNames());
        total += list->GetNames().size();
    }
    if (multi && total != 0)
    {
        // The lists of several presets show their characteristics together, and that union is
        // no preset's own: each preset keeps its own characteristics, given or losing only the
        // one clicked.
        const std::string* set = click != nullptr ? SetOfCharacteristic(click->name) : nullptr;
        if (set != nullptr && mInfoModel.AddOrRemoveCharacteristic(*set, click->name, click->add))
            ReloadKnownCharacteristics();
        if (click != nullptr)
        {
            const auto together = ShownCharacteristics();
            ShowCharacteristics(together);
            ShowCharacteristicSets(together);
        }
        withCharacteristics = true;
    }
    else if (!multi)
    {
        std::map<std::string, std::vector<std::string>> selected;
        for (const auto& [set, list] : mCharacteristicSets)
            selected.emplace(set, list->GetSelectedNames());
        if (mInfoModel.SaveCharacteristics(selected, items))
        {
            ReloadKnownCharacteristics();
            ShowCharacteristics(selected);
            ShowCharacteristicSets(selected);
        }
        withCharacteristics = true;
    }
    std::vector<UneditedPreset> unedited;
    try
    {
        for (std::size_t i = 0; i < shown.presetKeys.size(); ++i)
        {
            std::string whyNot;
            if (controller.ApplyInfoToPreset(record, shown.presetKeys[i], withCharacteristics, &whyNot))
                continue;
            const std::string& path = i < shown.presetPaths.size() ? shown.presetPaths[i] : std::string();
            const std::string name = !path.empty() ? std::filesystem::path(path).filename().string()
                                                   : "The preset " + shown.presetKeys[i];
            KLOG("preset", kLogWarning, "The edit did not reach ", name, " (", path, "): ", whyNot);
            unedited.push_back({name, whyNot});
        }
    }
    catch (const std::exception& e)
    {
        KLOG("preset", kLogError, "The preset information could not be written: ", e.what());
        ShowRefusal("The preset information could not be written.");
        ShowInfo(shown);
        return false;
    }
    database.DeleteUnusedLookupRows(false);
    const PresetDataId before = mPresetManager.GetCurrentPreset().mId;
    if (!multi && shown.presetKeys.size() == 1)
        AdoptWrittenInfo(shown.presetKeys.front(), shown.name);
    else
        // A selection holding the loaded preset rewrote its file too: the loaded preset takes
        // it, or the panel, the toolbar and a later save would bring back what it held before.
        for (std::size_t i = 0; i < shown.presetKeys.size() && i < shown.presetPaths.size(); ++i)
            if (controller.IsCurrentPresetFile(shown.presetPaths[i]))
            {
                AdoptWrittenInfo(shown.presetKeys[i], before.mName);
                break;
            }
    const PresetDataId& after = mPresetManager.GetCurrentPreset().mId;
    const bool currentRenamed = after.mName != before.mName || after.mPackName != before.mPackName;

    controller.UpdateSmartFilledControllers(false);
    if ((record.mixedFields & kName) == 0)
    {
        {
            // Loading by path waits while the query runs; the flag ends with the query, thrown or not.
            const juce::ScopedValueSetter<bool> editing(mInfoEditPending, true);
            // The rows edited together stay selected: the list's selection follows its presets
            // into the new rows, and only a single edit selects the loaded preset's row.
            controller.RunFilterQuery(1, !multi);
        }
        mPresetManager.NotifyCurrentPresetChanged();
    }
    else
        controller.RunFilterQuery(1, !multi);
    // The keyboard's screen shows the current preset as a load shows it: under its new name.
    if (currentRenamed && !controller.IsHardwareBrowsing())
        controller.ForwardCurrentPresetToHardware(true);

    if (!mInfoModel.GetRecord().hiddenInBrowser)
    {
        if (!pack.empty() && controller.GetPacksController().mSelectedItems.empty())
            controller.UpdateActiveFilters();
        panel->ShowEditedPreset(multi);
    }
    else
    {
        mPresetManager.MarkCurrentPresetModified(0);
    }
    FocusResultListFromViewer();
    // Every preset shown gets the edit, or the user learns which did not and why.
    if (!unedited.empty())
        ShowRefusal(DescribeUneditedPresets(unedited, shown.presetKeys.size()));
    return true;
}

void PresetInfoViewer::AdoptWrittenInfo(const std::string& presetKey, const std::string& shownName)
{
    // The single preset shown is the current one: it takes what its file now holds, so that the
    // panel, the toolbar and a later save show and keep the edit.
    PresetDatabase& database = Controller().GetDatabase();
    const std::string path = database.GetPresetFilePath(std::strtoll(presetKey.c_str(), nullptr, 10));
    PresetDataId written;
    if (path.empty() || !ReadPresetId(path, written, 0))
        return;
    PresetDataId& current = mPresetManager.GetCurrentPreset().mId;
    if (current.mName != shownName)
        return;
    TakeLibraryInfo(current, written);
    mPresetManager.SetCurrentPresetFilePath(path);
}

bool PresetInfoViewer::RestoreCharacteristicsUnlessEditing()
{
    if (mEditOn)
        return false;
    // A click that reached a list while the shown presets are not edited changes nothing: the
    // lists show the stored characteristics again.
    const auto shown = ShownCharacteristics();
    ShowCharacteristics(shown);
    ShowCharacteristicSets(shown);
    return true;
}

void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& name, int add)
{
    if (RestoreCharacteristicsUnlessEditing())
        return;
    if (mCharacteristicsView != nullptr)
    {
        mCharacteristicsView->SetNameSelected(add > 0, name, true, false);
        std::vector<std::string> all;
        for (const auto& [set, list] : mCharacteristicSets)
        {
            const std::vector<std::string> selected = list->GetSelectedNames();
            all.insert(all.end(), selected.begin(), selected.end());
        }
        SortCaseInsensitive(all);
        const auto names = std::make_shared<const std::vector<std::string>>(std::move(all));
        mCharacteristicsView->FillWithSharedNames(names, IsMultiSelection(), false);
        mCharacteristicsView->SetSelectedNames(*names, false);
    }
    const CharacteristicClick click {name, add > 0};
    SaveEdit(&click);
}

void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& name, int add)
{
    if (RestoreCharacteristicsUnlessEditing())
        return;
    if (!mCharacteristicSets.empty())
    {
        const std::vector<std::string> current =
            mCharacteristicsView != nullptr ? mCharacteristicsView->GetSelectedNames() : std::vector<std::string> {};
        for (auto& [set, list] : mCharacteristicSets)
        {
            const std::vector<std::string> names = list->GetNames();
            if (std::find(names.begin(), names.end(), name) != names.end())
                list->SetNameSelected(add > 0, name, true, false);
            list->SetSelectedNames(current, false);
        }
    }
    const CharacteristicClick click {name, add > 0};
    SaveEdit(&click);
}

void PresetInfoViewer::SavePreset(int value)
{
    if (value == 0)
        return;
    if (!mInfoEditable)
    {
        if (mSaveSignal)
            (*mSaveSignal)();
        return;
    }
    if (SaveChanges() && mSaveSignal)
        (*mSaveSignal)();
}

void PresetInfoViewer::SaveAndLoadNextPreset()
{
    SaveChanges();
    PresetBrowserController& controller = Controller();
    controller.GetPresetIdAtStep(1, 0.0f);
    controller.LoadPendingRow();
}

void PresetInfoViewer::DeletePreset()
{
    PresetBrowserController& controller = Controller();
    IBrowserPanelLink* panel = FindBrowserPanelLink(&controller);
    MessagePopupBase* popup = mMessagePopup.getComponent();
    if (panel == nullptr || popup == nullptr)
        return;
    if (mInfoEditable)
    {
        ShowInfo(mInfoModel.GetRecord());
        mInfoEditable = false;
        UpdateEditState();
    }
    popup->Reset();
    popup->SetTitle("Delete Presets");
    const bool allowed = ShownPresetsEditable();
    const std::size_t n = ShownCount();
    if (!allowed)
    {
        popup->SetMessage("You are not allowed to delete the selected presets");
        popup->FitToText();
        popup->SetButton(0, "Ok", [] { return true; }, true, true);
        popup->Open();
        return;
    }
    if (n == 0)
        return;
    popup->SetMessage("Are you sure you want to delete " + std::to_string(n) + " preset" + (n >= 2 ? "s" : "") + "?");
    popup->FitToText();
    // The presets of the rows selected now, each by its key and file: the list may be read again
    // before the answer (another instance's change), and its rows then hold other presets.
    std::vector<int32_t> rows;
    for (const int row : panel->GetSelectedRows())
        rows.push_back(row);
    if (rows.empty() && controller.GetModel().GetSelectedRow() >= 0)
        rows.push_back(controller.GetModel().GetSelectedRow());
    PresetBrowserController* target = &controller;
    juce::Component::SafePointer<PresetInfoViewer> alive(this);
    popup->SetButton(0, "Ok", [alive, target, presets = controller.GetResultRowsAt(rows)] {
        if (alive != nullptr)
            target->DeletePresets(presets);
        return true;
    }, true, true);
    popup->SetButton(1, "Cancel", [] { return true; }, true, true);
    popup->Open();
}

void PresetInfoViewer::OnTextEditFinished(SmartComponent* component, bool accepted)
{
    const juce::ScopedValueSetter<SmartComponent*> ended(mEndedBox, component);
    if (accepted)
    {
        mArtistCleared = component != nullptr && component == mArtistEditor && EditorText(mArtistEditor).empty();
        SaveChanges();
        return;
    }
    Controller();
    // A cancelled entry brings back what the box showed before it: typing writes a box's value as
    // it goes, and the panel saves every box's text at the next validation of any of them.
    const PresetInfoRecord& shown = mInfoModel.GetRecord();
    for (auto [box, text] : {std::pair {mNameEditor, &shown.name}, std::pair {mDesignerEditor, &shown.soundDesigner},
                             std::pair {mArtistEditor, &shown.artist}, std::pair {mCommentsEditor, &shown.comment}})
        if (box != nullptr && box == component)
            box->SetTextBoxText(*text);
    FocusResultListFromViewer();
}

bool PresetInfoViewer::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("PresetInfoViewer::keyPressed", DatabaseCaller::kUser, true, [&] {
        if (!mPresetManager.IsSoundDesignMode() || !isVisible())
            return false;
        PresetBrowserController& controller = Controller();
        const auto editableNow = [&] { return ShownPresetsEditable(); };
        switch (key.getTextCharacter())
        {
        case 'd':
            controller.GetPresetIdAtStep(1, 0.0f);
            controller.LoadPendingRow();
            return true;
        case 'z':
        {
            SaveChanges();
            const bool e = editableNow();
            if (mInfoEditable || e)
            {
                mInfoEditable = false;
                UpdateEditState();
            }
            return true;
        }
        case 'q':
        {
            const bool e = editableNow();
            if (e != mInfoEditable)
            {
                mInfoEditable = e;
                UpdateEditState();
            }
            if (mPackSelector.editBox != nullptr)
                mPackSelector.editBox->SetEditable(false);
            return true;
        }
        default:
            return false;
        }
    });
}

} // namespace Korvane::JuceKorvaneLib
