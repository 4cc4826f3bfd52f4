#include "gui/QuartonyxPageButtons.h"

#include "gui/GuiRoot.h"

#include "gui/LibrarianComponents.h"
#include "gui/LibrarianQuestions.h"
#include "gui/QuartonyxMatrixView.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "hardware/QuartonyxHardwareComponentList.h"
#include "gui/QuartonyxPlaylistsMenu.h"
#include "gui/QuartonyxProjectComponentList.h"
#include "hardware/ModalProgressBar.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxProjectController.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "dialogs/MessagePopup.h"
#include "dialogs/TextInputPopup.h"

#include <CLog.h>
#include <xml/XMLUtils.h>

#include <climits>
#include <cmath>
#include <set>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::PresetData;
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
constexpr int kSlots = QuartonyxProjectController::kProgramsPerPage;

std::set<int32_t> SlotItemsOfPage(int page)
{
    std::set<int32_t> items;
    for (int slot = 0; slot < kSlots; ++slot)
        items.insert(QuartonyxHardwareController::ItemOfProgram(page, slot));
    return items;
}

/// A page of entries as the presets a controller writes: an empty entry becomes an Init preset
/// (the slot is emptied).
std::vector<PresetData> PresetsOfPage(const PageButton::Page& page)
{
    std::vector<PresetData> presets;
    presets.reserve(page.size());
    for (const auto& entry : page)
    {
        if (entry.has_value())
        {
            presets.push_back(*entry);
            continue;
        }
        PresetData init;
        init.mId.mName = "Init";
        init.mId.mIsInitPreset = 1;
        presets.push_back(std::move(init));
    }
    return presets;
}

PageButton::Page EntriesOf(const std::vector<PresetData>& presets)
{
    PageButton::Page page;
    page.reserve(presets.size());
    for (const PresetData& preset : presets)
        page.push_back(preset.mId.mIsInitPreset == 1 ? std::nullopt : std::optional<PresetData>(preset));
    return page;
}
} // namespace

PageButton::PageButton(const std::string& name) : Button(name, 1)
{
    RegisterSignal("PageSelected", JuceKorvaneLib::DeclarativeUI::e_void_int, &mPageSelected);
}

PageButton::~PageButton()
{
    stopTimer();
}

void PageButton::ReadAttributes(const rapidxml::xml_node<char>& node, JuceKorvaneLib::DeclarativeUI::SShared& shared)
{
    const rapidxml::xml_node<char>* style = JuceKorvaneLib::DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    SetToggleAttributes(*this, GetToggleAttribute(node, shared));
    ApplyIconAndSwitch(*this, node, shared, false);
    mHoverDelayMs = XMLUtils::ReadIntAttribute("drag-duration-for-click", &node, style, kDefaultHoverDelayMs,
                                               shared.mNumericConstants, INT_MAX);
    if (mPaged)
        mPageIndex = static_cast<int>(XMLUtils::ReadRequiredUIntAttribute("page-index", &node, style,
                                                                          shared.mNumericConstants, 8,
                                                                          GetComponentName()));
}

void PageButton::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    SmartComponent* root = GuiRootOf(*this);
    mMessagePopup = dynamic_cast<JuceKorvaneLib::MessagePopup*>(root->GetChildComponent("MessagePopup", true));
}

void PageButton::SetToggleState(bool state)
{
    // The shown page stays shown when its button is clicked again; another page button turns it off.
    if (!state && GetToggleState() && !mTurningOff)
        state = true;
    const bool was = GetToggleState();
    Button::SetToggleState(state);
    if (!state || was)
        return;
    if (juce::Component* parent = getParentComponent())
        for (juce::Component* child : parent->getChildren())
            if (auto* other = dynamic_cast<PageButton*>(child); other != nullptr && other != this &&
                                                               other->GetController() == GetController() &&
                                                               other->GetToggleState())
            {
                other->mTurningOff = true;
                other->SetToggleState(false);
                other->mTurningOff = false;
            }
    mPageSelected(mPageIndex);
}

void PageButton::mouseDrag(const juce::MouseEvent& event)
{
    Button::mouseDrag(event);
    if (std::lround(event.getDistanceFromDragStart()) <= 6)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container != nullptr && mPressDrag.Claim(event))
        container->startDragging(kDragDescription, this);
}

void PageButton::itemDragEnter(const SourceDetails& details)
{
    if (!GetToggleState())
    {
        mDragSource = details.sourceComponent.get();
        startTimer(mHoverDelayMs);
    }
    repaint();
}

void PageButton::itemDragMove(const SourceDetails&)
{
    if (!GetToggleState() && mDragSource != nullptr)
        startTimer(mHoverDelayMs);
}

void PageButton::itemDragExit(const SourceDetails&)
{
    stopTimer();
    mDragSource = nullptr;
    repaint();
}

void PageButton::itemDropped(const SourceDetails& details)
{
    itemDragExit(details);
    auto* source = dynamic_cast<PageButton*>(details.sourceComponent.get());
    if (source != nullptr && source != this)
        AskPageCopy(source);
}

void PageButton::timerCallback()
{
    stopTimer();
    // The click changes the view the drag started from: its presets are taken now.
    if (auto* presets = dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(mDragSource.getComponent()))
        if (mDragSource->getName() != getName())
            presets->CacheDraggedPresets();
    if (mDragSource != nullptr)
        SetToggleState(true);
}

void PageButton::AskPageCopy(PageButton* source)
{
    if (source == nullptr || GetController() == nullptr || source->GetController() == nullptr)
        return;
    if (mMessagePopup == nullptr)
    {
        KLOG("gui", kLogError, GetComponentName(), ": no message popup to confirm the page copy; nothing copied");
        return;
    }
    juce::Component::SafePointer<PageButton> self(this);
    juce::Component::SafePointer<PageButton> from(source);
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(kCopyTitle);
    mMessagePopup->SetMessage(kCopyMessage);
    mMessagePopup->FitToText();
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->SetButton(0, "Ok", [self, from] {
        if (self == nullptr || from == nullptr)
            return true;
        if (self->mMessagePopup != nullptr)
            self->mMessagePopup->Close();
        self->GetController()->StoreSelectedItems({});
        from->GetController()->StoreSelectedItems({});
        // The source is read whole before anything of the target changes.
        from->CopyPage([self, source = from->GetComponentName()](Page presets) {
            if (self == nullptr)
                return;
            if (presets.size() != static_cast<std::size_t>(kSlots))
            {
                KLOG("gui", kLogError, source, ": the page could not be read; nothing copied");
                return;
            }
            self->PastePage(presets);
        });
        return true;
    }, true, true);
    mMessagePopup->Open();
}

// ----- the synthesizer's banks -----

HardwarePageButton::HardwarePageButton(const std::string& name, QuartonyxHardwareController* controller)
    : PageButton(name), mController(controller)
{
    mPaged = true;
}

// A page still being sent ends before the button goes (its end is not reported any more).
HardwarePageButton::~HardwarePageButton() = default;

bool HardwarePageButton::IsSendingPage() const
{
    return mSending;
}

JuceKorvaneLib::PlaylistController* HardwarePageButton::GetController() const
{
    return mController;
}

void HardwarePageButton::CopyPage(std::function<void(Page)> done)
{
    const auto received = [done](std::vector<PresetData> presets) {
        // A page read in part would land its presets in the wrong slots.
        done(presets.size() == static_cast<std::size_t>(kSlots) ? EntriesOf(presets) : Page {});
    };
    if (mController == nullptr || mController->GetItems().empty()
        || !mController->ReadPresetsFromHardware(SlotItemsOfPage(mPageIndex), received))
        done({});
}

void HardwarePageButton::PastePage(const Page& presets)
{
    if (mController == nullptr || presets.size() != static_cast<std::size_t>(kSlots))
        return;
    if (IsSendingPage())
    {
        KLOG("Preset Transfer", kLogError, GetComponentName(), ": a page is still being sent; nothing sent");
        return;
    }
    QuartonyxHardwareController* controller = mController;
    std::vector<PresetData> page = PresetsOfPage(presets);
    const std::string playlist = controller->GetCurrentPlaylistName();
    const int32_t first = QuartonyxHardwareController::ItemOfProgram(mPageIndex, 0);
    if (controller->IsQX12WarningDue(page))
    {
        // The controller asks on the message thread and sends once the user agreed.
        controller->InsertPresets(std::move(page), playlist, first);
        return;
    }
    juce::Component::SafePointer<HardwarePageButton> self(this);
    // The controller sends on its worker with its progress, hides the bar at the end and reads
    // the memory view again.
    mSending = controller->WritePresets(std::move(page), first, [self](bool) {
        if (self != nullptr)
            self->mSending = false;
    });
}

// ----- the pages of a project -----

ProjectPageButton::ProjectPageButton(const std::string& name, QuartonyxProjectController* controller)
    : PageButton(name), mController(controller)
{
    mPaged = true;
}

JuceKorvaneLib::PlaylistController* ProjectPageButton::GetController() const
{
    return mController;
}

void ProjectPageButton::CopyPage(std::function<void(Page)> done)
{
    if (mController == nullptr || mController->GetCurrentPlaylistName().empty())
    {
        done({});
        return;
    }
    std::vector<PresetData> presets;
    // An unreadable preset file stops the copy: it never travels as an empty slot.
    if (!mController->ReadItemPresets(SlotItemsOfPage(mPageIndex), presets) ||
        presets.size() != static_cast<std::size_t>(kSlots))
        done({});
    else
        done(EntriesOf(presets));
}

void ProjectPageButton::PastePage(const Page& presets)
{
    if (mController == nullptr || presets.size() != static_cast<std::size_t>(kSlots))
        return;
    const std::string project = mController->GetCurrentPlaylistName();
    if (project.empty())
        return;
    mController->AddDraggedPresets(PresetsOfPage(presets), project, QuartonyxProjectController::kItemsPerPage * mPageIndex);
    mController->RecordPlaylistEdit(project);
}
} // namespace Korvane::QuartonyxEditor

namespace Korvane::QuartonyxEditor
{
// ----- the memory's button -----

QuartonyxButton::QuartonyxButton(const std::string& name, QuartonyxHardwareController* controller)
    : Button(name, 1), ISmartComponentListener(name + "_Listener"), mController(controller)
{
    RegisterSignal("OpenHardwareView", JuceKorvaneLib::DeclarativeUI::e_void_void, &mOpenHardwareView);
    RegisterSignal("CloseHardwareView", JuceKorvaneLib::DeclarativeUI::e_void_void, &mCloseHardwareView);
    AddListener(this);
}

QuartonyxButton::~QuartonyxButton()
{
    stopTimer();
    RemoveListener(this);
}

void QuartonyxButton::SelectHardwareProject()
{
    if (mController != nullptr && mController->GetCurrentPlaylistName() != QuartonyxHardwareComponentList::kMemoryName)
        mController->SetPlaylist(QuartonyxHardwareComponentList::kMemoryName);
    else if (mController != nullptr && !mController->IsShown())
        // The memory comes into sight again: what the synthesizer holds now is read (the user may
        // have stored programs on it meanwhile). A click while it shows reads nothing.
        mController->RecordPlaylistEdit(QuartonyxHardwareComponentList::kMemoryName);
    mOpenHardwareView();
}

void QuartonyxButton::InitAfterAllGUILoaded()
{
    setVisible(true);
    Button::InitAfterAllGUILoaded();
}

void QuartonyxButton::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != this)
        return;
    // The page shows the memory: the click closes it, and the next one reads the memory again.
    if (mController != nullptr && mController->IsShown() &&
        mController->GetCurrentPlaylistName() == QuartonyxHardwareComponentList::kMemoryName)
    {
        SetToggleState(false);
        mCloseHardwareView();
        return;
    }
    SelectHardwareProject();
    SetToggleState(true);
}

bool QuartonyxButton::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get()) != nullptr;
}

void QuartonyxButton::itemDragEnter(const SourceDetails&)
{
    mDragOver = true;
    startTimer(kHoverDelayMs);
}

void QuartonyxButton::itemDragMove(const SourceDetails& details)
{
    mDragOver = true;
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void QuartonyxButton::itemDragExit(const SourceDetails& details)
{
    mDragOver = false;
    stopTimer();
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
}

void QuartonyxButton::timerCallback()
{
    stopTimer();
    if (mDragOver)
        SelectHardwareProject();
}

void QuartonyxButton::itemDropped(const SourceDetails& details)
{
    stopTimer();
    if (details.sourceComponent != nullptr)
        details.sourceComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
    const bool over = mDragOver;
    mDragOver = false;
    auto* source = dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get());
    if (!over || source == nullptr)
        return;
    SelectHardwareProject();
    if (mController == nullptr)
        return;
    juce::Component::SafePointer<QuartonyxButton> self(this);
    source->WithDraggedPresets([self](std::vector<PresetData> presets) {
        if (self == nullptr || self->mController == nullptr)
            return;
        self->mController->InsertPresets(std::move(presets), "", -1);
        self->mController->RecordPlaylistEdit(self->mController->GetCurrentPlaylistName());
    });
}

// ----- the new project's button -----

QuartonyxNewPlaylistButton::QuartonyxNewPlaylistButton(const std::string& name, QuartonyxProjectController* controller,
                                                       QuartonyxHardwareController* memory)
    : Button(name, 0), ISmartComponentListener(name + "_Listener"), mController(controller), mMemory(memory)
{
    AddListener(this);
    RegisterSlot<void()>("NewPlaylistFromHardware", JuceKorvaneLib::DeclarativeUI::e_void_void,
                         [this] { NewPlaylistFromHardware(); });
}

QuartonyxNewPlaylistButton::~QuartonyxNewPlaylistButton()
{
    RemoveListener(this);
}

void QuartonyxNewPlaylistButton::InitAfterAllGUILoaded()
{
    Button::InitAfterAllGUILoaded();
    SmartComponent* root = GuiRootOf(*this);
    FindPopups(root);
}

void QuartonyxNewPlaylistButton::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == this)
        CreateNewPlaylist({});
}

void QuartonyxNewPlaylistButton::AskName(std::function<void(const std::string&)> make)
{
    if (mController == nullptr || mTextInputPopup == nullptr)
        return;
    const std::string title = "New " + mController->GetPlaylistWord(false);
    mTextInputPopup->Setup([make](const std::string& name) {
        make(name);
        return true;
    }, title, title, kConfirmGlyph, 32);
    mTextInputPopup->Open();
}

void QuartonyxNewPlaylistButton::CreateNewPlaylist(std::vector<PresetData> presets)
{
    juce::Component::SafePointer<QuartonyxNewPlaylistButton> self(this);
    AskName([self, presets](const std::string& name) {
        if (self != nullptr)
            self->MakeProject(name, presets);
    });
}

void QuartonyxNewPlaylistButton::NewPlaylistFromHardware()
{
    if (mMemory == nullptr)
        return;
    // A memory this instance cannot read gives no project: said before the name is asked.
    if (!SynthesizerReachableOrSaySo(mMemory, *this))
        return;
    juce::Component::SafePointer<QuartonyxNewPlaylistButton> self(this);
    AskName([self](const std::string& name) {
        if (self != nullptr)
            self->MakeProjectFromHardware(name);
    });
}

bool QuartonyxNewPlaylistButton::MakeProjectFromHardware(std::string name)
{
    if (mMemory == nullptr || mController == nullptr)
        return false;
    // The copy runs on the transfer's worker: the editor stays live with its bar, and the new
    // project becomes current once the whole memory is in.
    juce::Component::SafePointer<QuartonyxNewPlaylistButton> self(this);
    // The name made unique is written back before the copy starts.
    auto made = std::make_shared<std::string>(std::move(name));
    QuartonyxHardwareController* memory = mMemory;
    const bool started = mMemory->TransferAllPresetsToPlaylists(*made, [self, made, memory](bool copied) {
        if (!copied)
        {
            KLOG("playlists", kLogError, "Transferring presets from hardware to playlist failed.");
            // The user is told that the project is incomplete, or that none was made.
            if (self != nullptr)
                self->OpenMessagePopup("Error", memory->GetCopyReport(), false);
        }
        else if (self != nullptr && self->mController != nullptr)
            self->mController->SetPlaylist(*made);
    });
    if (!started)
        KLOG("playlists", kLogError, "Transferring presets from hardware to playlist failed.");
    return started;
}

bool QuartonyxNewPlaylistButton::MakeProject(std::string name, const std::vector<PresetData>& presets)
{
    if (mController == nullptr)
        return false;
    std::string error;
    if (!mController->SavePlaylist(name, error, true, presets))
    {
        OpenMessagePopup("Error", error, false);
        return false;
    }
    mController->SetPlaylist(name);
    return true;
}
} // namespace Korvane::QuartonyxEditor

// ----- the librarian's elements -----

namespace Korvane::QuartonyxEditor
{
std::unique_ptr<SmartComponent> CreateLibrarianComponent(const rapidxml::xml_node<char>& node, const std::string& title,
                                                         JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                                         QuartonyxPresetBrowserController* browser)
{
    const std::string element(node.name(), node.name_size());
    if (browser != nullptr && (element == QuartonyxProjectComponentMatrix::kElement ||
                               element == QuartonyxProjectComponentList::kElement ||
                               element == ProjectPageButton::kElement || element == QuartonyxNewPlaylistButton::kElement))
        browser->AdoptProjects();
    QuartonyxHardwareController* memory = browser != nullptr ? browser->GetHardwareController() : nullptr;
    const rapidxml::xml_attribute<char>* second = node.first_attribute("uses-second-controller");
    const bool useSecond = second != nullptr && std::string(second->value(), second->value_size()) == "1";
    QuartonyxProjectController* project =
        browser == nullptr ? nullptr : (useSecond ? browser->GetSecondProjectController() : browser->GetProjectController());
    if (element == QuartonyxHardwareComponentMatrix::kElement)
    {
        auto matrix = QuartonyxHardwareComponentMatrix::Create(node, title, shared, memory);
        matrix->SetPreferences(browser);
        return matrix;
    }
    if (element == QuartonyxProjectComponentMatrix::kElement)
    {
        auto matrix = QuartonyxProjectComponentMatrix::Create(node, title, shared, project, project);
        matrix->SetPreferences(browser);
        return matrix;
    }
    if (element == QuartonyxPlaylistsMenu::kElement)
        return QuartonyxPlaylistsMenu::Create(node, title, shared, browser);
    if (element == QuartonyxProjectComponentList::kElement)
    {
        auto list = QuartonyxProjectComponentList::Create(node, title, shared, browser);
        // The list follows the pages of the selections its controller makes.
        if (auto* controller = dynamic_cast<QuartonyxProjectController*>(list->GetController()))
            controller->SetProjectView(list.get());
        return list;
    }
    if (element == QuartonyxButton::kElement || element == QuartonyxNewPlaylistButton::kElement)
    {
        std::unique_ptr<JuceKorvaneLib::Button> button;
        if (element == QuartonyxButton::kElement)
            button = std::make_unique<QuartonyxButton>(title, memory);
        else
            button = std::make_unique<QuartonyxNewPlaylistButton>(
                title, browser != nullptr ? browser->GetProjectController() : nullptr, memory);
        JuceKorvaneLib::Button::SetToggleAttributes(*button, JuceKorvaneLib::Button::GetToggleAttribute(node, shared));
        JuceKorvaneLib::Button::ApplyIconAndSwitch(*button, node, shared, false);
        return button;
    }
    std::unique_ptr<PageButton> button;
    if (element == HardwarePageButton::kElement)
        button = std::make_unique<HardwarePageButton>(title, memory);
    else if (element == ProjectPageButton::kElement)
        button = std::make_unique<ProjectPageButton>(title, project);
    else if (element == PageButton::kElement)
        button = std::make_unique<PageButton>(title);
    else
        return nullptr;
    button->ReadAttributes(node, shared);
    return button;
}
} // namespace Korvane::QuartonyxEditor
