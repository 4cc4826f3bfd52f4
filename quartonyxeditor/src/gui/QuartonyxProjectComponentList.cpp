#include "gui/QuartonyxProjectComponentList.h"

#include "gui/GuiRoot.h"
#include "gui/LibrarianQuestions.h"
#include "hardware/QuartonyxHardwareComponentList.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "Preset/manager/IPresetManager.h"
#include "dialogs/MessagePopup.h"
#include "widgets/MenuRunner.h"

#include <CLog.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <typeinfo>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::IPlaylistController;
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::SPlaylistItem;
using JuceKorvaneLib::SSongPresetInfo;
using JuceKorvaneLib::DeclarativeUI::e_void_int;
using JuceKorvaneLib::DeclarativeUI::e_void_string;
using JuceKorvaneLib::DeclarativeUI::e_void_void;

// ----- the row -----

QuartonyxPresetsDetailComponent::QuartonyxPresetsDetailComponent(const std::string& componentName,
                                                                 const SSongPresetInfo& preset, juce::Colour text,
                                                                 juce::Colour odd, juce::Colour even,
                                                                 juce::Colour hoverText)
    : PresetsDetailComponent(componentName, preset, text), mOdd(odd), mEven(even), mHoverText(hoverText)
{
    // The row paints its own background: all of it takes the mouse.
    mAlphaHitTest = false;
}

QuartonyxPresetsDetailComponent::Columns QuartonyxPresetsDetailComponent::LayOut(int width, int height, int inset)
{
    const int third = (width - 2 * inset - kNumberWidth) / 3;
    return {{inset, 0, kNumberWidth, height},
            {inset + kNumberWidth, 0, 2 * third, height},
            {inset + kNumberWidth + 2 * third, 0, third, height}};
}

juce::Colour QuartonyxPresetsDetailComponent::StateColour() const
{
    if (GetToggleState())
        return GetTextColourOn();
    if (IsHovered())
        return mHoverText;
    return mGrey;
}

void QuartonyxPresetsDetailComponent::PaintContent(juce::Graphics& g)
{
    Button::PaintContent(g);
    const bool on = GetToggleState();
    const bool hovered = IsHovered();
    if (!on && !hovered && mBackgroundColour != GetHoverColour())
        FillBackground(g, false, false, RowColour(), false);
    const juce::Colour state = StateColour();
    const Columns columns = LayOut(getWidth(), getHeight(), static_cast<int>(mTextX));
    const juce::Justification justification(mJustification);
    g.setFont(mFont);
    g.setColour(state);
    g.drawText(SlotLabel(mPreset.idx), columns.number, justification, true);
    // An empty slot's texts are italic and in the state colour; a preset's upright.
    juce::Font font = mFont;
    font.setBold(mFont.getTypefaceStyle().contains("Bold"));
    font.setItalic(mPreset.placeholder);
    g.setFont(font);
    g.setColour(mPreset.placeholder ? state : GetTextColour());
    g.drawText(mPreset.name, columns.name, justification, true);
    g.drawText(mPreset.type, columns.type, justification, true);
}

// ----- the list -----

QuartonyxProjectComponentList::QuartonyxProjectComponentList(const std::string& name, IPlaylistController* controller,
                                                             juce::Colour odd, juce::Colour even, int rowMargin)
    : PlaylistComponent(name, controller), mRowMargin(rowMargin), mOdd(odd), mEven(even)
{
    RegisterSignal("SwitchPage", e_void_int, &mSwitchPage);
    RegisterSlot<void(int)>("SwitchPage", e_void_int, [this](int page) { ShowPage(page); });
    RegisterSlot<void(const std::string&)>("SetCurrentPlaylist", e_void_string, [this](const std::string& project) {
        if (mController != nullptr)
            mController->SetPlaylist(project);
    });
    RegisterSlot<void()>("SendCurrentPlaylistToHardware", e_void_void, [this] { SendCurrentPlaylistToHardware(); });
}

QuartonyxProjectComponentList::~QuartonyxProjectComponentList()
{
    if (auto* project = dynamic_cast<QuartonyxProjectController*>(mController);
        project != nullptr && project->GetProjectView() == this)
        project->SetProjectView(nullptr);
}

std::unique_ptr<QuartonyxProjectComponentList>
QuartonyxProjectComponentList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                      JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                      JuceKorvaneLib::PresetBrowserController* browser)
{
    const rapidxml::xml_node<char>* style = JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    bool second = false;
    if (const auto* attribute = XMLUtils::FindAttributeWithFallback("uses-second-controller", &node, style))
        second = XmlTools::GetBoolAttribute(attribute, kElement, shared.mNumericConstants);
    const RowLook look = ReadRowLook(node, shared);
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto& product = dynamic_cast<QuartonyxPresetBrowserController&>(*browser);
    QuartonyxProjectController* controller = second ? product.GetSecondProjectController() : product.GetProjectController();
    auto list = std::make_unique<QuartonyxProjectComponentList>(name, controller, look.odd, look.even, look.margin);
    list->ReadListAttributes(node, shared);
    return list;
}

QuartonyxProjectComponentList::RowLook QuartonyxProjectComponentList::ReadRowLook(const rapidxml::xml_node<char>& node,
                                                                                  JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    const rapidxml::xml_node<char>* style = JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* odd = XMLUtils::FindAttributeWithFallback("bg-color-odd", &node, style);
    const auto* even = XMLUtils::FindAttributeWithFallback("bg-color-even", &node, style);
    if (odd == nullptr || even == nullptr)
        throw std::runtime_error(kMissingColours);
    return {XMLUtils::ReadIntAttribute("row-margin", &node, style, 0, shared.mNumericConstants, INT_MAX),
            JuceKorvaneLib::AColour::GetColourFromAttribute(odd, shared),
            JuceKorvaneLib::AColour::GetColourFromAttribute(even, shared)};
}

QuartonyxPresetBrowserController* QuartonyxProjectComponentList::GetProductBrowser() const
{
    return mController != nullptr ? dynamic_cast<QuartonyxPresetBrowserController*>(mController->GetPresetBrowserController())
                                  : nullptr;
}

ILibrarianPreferences* QuartonyxProjectComponentList::GetPreferences() const
{
    return mPreferences != nullptr ? mPreferences : GetProductBrowser();
}

void QuartonyxProjectComponentList::RefreshItems()
{
    ClearItems();
    if (mController == nullptr)
        return;
    ShowPlaylistLabels();
    for (const SPlaylistItem& item : mController->GetItems())
    {
        const std::string rowName = GetName() + "_Item_" + std::to_string(mItems.size());
        if (item.isSong)
            AddItem(std::make_unique<JuceKorvaneLib::SongDetailComponent>(rowName, item.song));
        else
            AddItem(std::make_unique<QuartonyxPresetsDetailComponent>(rowName, item.preset, mTextGreyColour, mOdd, mEven,
                                                                      mTextHoverColour));
        // Page headers never show; slots only on the page shown.
        mItems.back()->setVisible(!item.isSong && item.preset.songIdx == mCurrentPage);
    }
    SetPlayedItem(mController->GetCurrentItem());
    ShowSelection();
    UpdateLayout();
    // The other project controller follows this one's project list.
    if (QuartonyxPresetBrowserController* browser = GetProductBrowser();
        browser != nullptr && dynamic_cast<QuartonyxProjectController*>(mController) != nullptr)
        browser->OnProjectListChanged(mController);
}

void QuartonyxProjectComponentList::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    const float zoom = GetZoomFactor();
    const int height = static_cast<int>(static_cast<float>(mItemHeight) * zoom);
    const int margin = static_cast<int>(static_cast<float>(mRowMargin) * zoom);
    int y = 0;
    int page = 0;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        JuceKorvaneLib::Button& row = *mItems[i];
        if (!row.isVisible())
            continue;
        auto* slot = dynamic_cast<QuartonyxPresetsDetailComponent*>(&row);
        row.mTextX = mTextX;
        const float scale = slot != nullptr ? zoom : zoom * 1.3f;
        row.mFont = mFont.withHeight(std::clamp(mFont.getHeight() * scale, 0.1f, 10000.0f));
        row.setBounds(0, y, getWidth(), height);
        row.repaint();
        if (slot != nullptr)
            page = slot->mPreset.songIdx;
        y += height;
        // A gap after every eighth slot of a page.
        if (i != 0 && (static_cast<int>(i) - page) % 8 == 0)
            y += margin;
    }
    const int minimum = mMinimumHeightChild != nullptr ? mMinimumHeightChild->getHeight() : 10;
    if (const int total = std::max(y, minimum); total != getHeight())
        setSize(getWidth(), total);
    repaint();
}

void QuartonyxProjectComponentList::ShowPage(int page)
{
    mCurrentPage = page;
    for (const auto& row : mItems)
        if (auto* slot = dynamic_cast<QuartonyxPresetsDetailComponent*>(row.get()))
            slot->setVisible(slot->mPreset.songIdx == page);
    ShowSelection();
    UpdateLayout();
}

bool QuartonyxProjectComponentList::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

int QuartonyxProjectComponentList::GetItemIndexAt(juce::Point<int> position, bool) const
{
    return PlaylistComponent::GetItemIndexAt(position, false);
}

std::vector<PresetData> QuartonyxProjectComponentList::GetDraggedPresets()
{
    std::vector<PresetData> presets;
    auto* project = dynamic_cast<QuartonyxProjectController*>(mController);
    if (selectionKind != kPresets || project == nullptr)
        return presets;
    // A slot whose file cannot be read stops the drag (nothing lands), rather than travelling as
    // an empty slot that would empty its target.
    if (!project->ReadItemPresets(std::set<int32_t>(mSelection.begin(), mSelection.end()), presets))
        presets.clear();
    return presets;
}

bool QuartonyxProjectComponentList::AreTargetsFree(int32_t first, int count) const
{
    return mController != nullptr && AreSlotsFree(mController->GetItems(), first, count);
}

bool QuartonyxProjectComponentList::FitsInPage(int32_t first, int count)
{
    const auto [page, slot] = QuartonyxProjectController::PageAndSlotOfItem(first);
    return count > 0 && page >= 0 && page < QuartonyxProjectController::kPages
           && std::max(slot, 0) + count <= QuartonyxProjectController::kProgramsPerPage;
}

void QuartonyxProjectComponentList::DropPresets(const SourceDetails& details, JuceKorvaneLib::IPresetDragSource& source)
{
    const int target = GetDropIndex(details);
    if (target < -1 || mController == nullptr)
        return;
    const std::string project = mController->GetCurrentPlaylistName();
    if (project.empty())
        return;
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    source.WithDraggedPresets([self, project, target](std::vector<PresetData> presets) {
        if (self != nullptr)
            self->WriteDroppedPresets(std::move(presets), project, target);
    });
}

void QuartonyxProjectComponentList::WriteDroppedPresets(std::vector<PresetData> dropped, const std::string& project,
                                                        int target)
{
    auto presets = std::make_shared<std::vector<PresetData>>(std::move(dropped));
    const int count = static_cast<int>(presets->size());
    if (mController == nullptr || count == 0)
        return;
    if (!FitsInPage(target, count))
    {
        KLOG("gui", kLogInfo, GetName(), ": ", count, " presets do not fit in the page from item ", target,
             "; nothing written");
        return;
    }
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    ConfirmOverwrite(mMessagePopup, GetPreferences(), AreTargetsFree(target, count), count, false,
                     [self, presets, project, target] {
                         if (self == nullptr || self->mController == nullptr)
                             return;
                         self->mController->InsertPresets(*presets, project, target);
                         self->mController->RecordPlaylistEdit(project);
                     },
                     GetName());
}

void QuartonyxProjectComponentList::PasteItems(int index)
{
    if (index < -1 || mController == nullptr)
        return;
    const int count = static_cast<int>(mController->GetClipboard().size());
    const std::string project = mController->GetCurrentPlaylistName();
    if (count > 0 && !FitsInPage(index, count))
    {
        KLOG("gui", kLogInfo, GetName(), ": the copied presets do not fit in the page; nothing pasted");
        return;
    }
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    // The paste runs after the question has closed, into the project it was asked for.
    auto paste = [self, index, project] {
        juce::MessageManager::callAsync([self, index, project] {
            if (self == nullptr || self->mController == nullptr
                || self->mController->GetCurrentPlaylistName() != project)
                return;
            self->mController->PasteCopiedElements(index, std::string());
            self->mController->RecordPlaylistEdit(project);
        });
    };
    ConfirmOverwrite(mMessagePopup, GetPreferences(), count == 0 || AreTargetsFree(index, count), count, true, paste,
                     GetName());
}

void QuartonyxProjectComponentList::MoveSelectionTo(int index)
{
    auto* project = dynamic_cast<QuartonyxProjectController*>(mController);
    if (index < -1 || project == nullptr || selectionKind != kPresets || mSelection.empty())
        return;
    const std::string name = project->GetCurrentPlaylistName();
    if (dragSourcePlaylist != name)
    {
        // The project changed during the drag: the copied slots are pasted.
        PasteItems(index);
        return;
    }
    const std::set<int32_t> moved(mSelection.begin(), mSelection.end());
    const int count = static_cast<int>(moved.size());
    if (!FitsInPage(index, count))
        return;
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    ConfirmOverwrite(mMessagePopup, GetPreferences(), AreTargetsFree(index, count), count, false,
                     [self, project, moved, name, index] {
                         if (self == nullptr || project->GetCurrentPlaylistName() != name)
                             return;
                         project->MoveItemsTo(moved, index);
                         project->RecordPlaylistEdit(name);
                     },
                     GetName());
}

void QuartonyxProjectComponentList::OpenPlaylistMenu()
{
    if (mController == nullptr)
        return;
    const std::string label = mController->GetPlaylistWord(false);
    juce::PopupMenu menu;
    menu.addItem(1, "Rename " + label);
    menu.addItem(2, "Save " + label + " As");
    menu.addItem(3, "Export " + label);
    menu.addItem(4, "Delete " + label);
    const JuceKorvaneLib::IPresetManager* manager = mController->GetPresetManager();
    if (manager != nullptr && manager->IsValidatorMode())
        menu.addItem(5, "Export " + label + " for production lines");
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    JuceKorvaneLib::ShowPopupMenuAsync(menu, juce::PopupMenu::Options().withTargetComponent(this), [self](int chosen) {
        if (self == nullptr)
            return;
        if (chosen == 1)
            EmitVoidSignalOf(*self, "RenamePlaylist");
        else if (chosen == 3)
            EmitVoidSignalOf(*self, "ExportPlaylist");
        else if (chosen == 4)
            EmitVoidSignalOf(*self, "DeletePlaylist");
        else if (chosen == 2)
            self->OpenPopupDuplicatePlaylist();
        else if (chosen == 5)
            self->ChooseExportFolder();
    });
}

void QuartonyxProjectComponentList::ChooseExportFolder()
{
    juce::Component::SafePointer<QuartonyxProjectComponentList> self(this);
    auto chosen = [self](const juce::File& folder) {
        if (self != nullptr && folder != juce::File())
            self->ExportForProductionLines(folder);
    };
    if (mChooseFolder)
    {
        mChooseFolder(kExportChooserTitle, chosen);
        return;
    }
    mFileChooser = std::make_unique<juce::FileChooser>(kExportChooserTitle);
    mFileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chosen](const juce::FileChooser& chooser) { chosen(chooser.getResult()); });
}

void QuartonyxProjectComponentList::ExportForProductionLines(const juce::File& folder)
{
    auto* project = dynamic_cast<QuartonyxProjectController*>(mController);
    if (project == nullptr)
        return;
    if (!folder.isDirectory())
    {
        KLOG("gui", kLogError, "Directory doesn't exists : ", folder.getFullPathName().toStdString());
        return;
    }
    std::string error;
    if (!project->ExportForProductionLines(folder.getFullPathName().toStdString(), error))
        OpenMessagePopup("Error", error, false);
}

void QuartonyxProjectComponentList::SendCurrentPlaylistToHardware()
{
    ConfirmSendProject(mMessagePopup, GetProductBrowser(), dynamic_cast<QuartonyxProjectController*>(mController), *this);
}
} // namespace Korvane::QuartonyxEditor
