#include "hardware/QuartonyxHardwareComponentList.h"

#include "gui/LibrarianQuestions.h"
#include "hardware/QuartonyxHardwareController.h"
#include "hardware/QuartonyxPresetBrowserController.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "dialogs/MessagePopup.h"
#include "UserPresets/PlaylistController.h"
#include "widgets/lists/ZoomableComponent.h"

#include <set>
#include <stdexcept>

#include <CLog.h>
#include <ThreadAssert.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::DeclarativeUI::SmartComponent;

namespace
{
/// An answer that runs once, whichever button (or both, through a stale popup) calls it.
template <typename... Args>
std::function<void(Args...)> Once(std::function<void(Args...)> answer)
{
    auto pending = std::make_shared<std::function<void(Args...)>>(std::move(answer));
    return [pending](Args... args) {
        if (!*pending)
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        run(args...);
    };
}
} // namespace

QuartonyxHardwareComponentList::QuartonyxHardwareComponentList(const std::string& name,
                                                               JuceKorvaneLib::IPlaylistController* controller,
                                                               juce::Colour odd, juce::Colour even, int rowMargin)
    : QuartonyxProjectComponentList(name, controller, odd, even, rowMargin)
{
    for (const char* signal : {"load-preset-requested", "save-preset-requested", "erase-preset-requested",
                               "load-preset-source-changed", "send-to-right-panel"})
        RegisterSignal(signal, JuceKorvaneLib::DeclarativeUI::e_void_int, &mSignals[signal]);
    RegisterSlot<void()>("LoadPresetsList", JuceKorvaneLib::DeclarativeUI::e_void_void, [this] { LoadPresetsList(); });
    RegisterSlot<void()>("UnloadPresetsList", JuceKorvaneLib::DeclarativeUI::e_void_void, [this] { UnloadPresetsList(); });
    RegisterSlot<void(int)>("LoadPresetOnHardware", JuceKorvaneLib::DeclarativeUI::e_void_int, [this](int slot) {
        if (auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController))
            memory->LoadProgramOnHardware(slot);
    });
}

QuartonyxHardwareComponentList::~QuartonyxHardwareComponentList()
{
    if (auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController);
        memory != nullptr && memory->GetHardwareList() == this)
        memory->SetHardwareList(nullptr);
}

std::unique_ptr<QuartonyxHardwareComponentList>
QuartonyxHardwareComponentList::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                       JuceKorvaneLib::DeclarativeUI::SShared& shared,
                                       JuceKorvaneLib::PresetBrowserController* browser)
{
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto& product = dynamic_cast<QuartonyxPresetBrowserController&>(*browser);
    const RowLook look = ReadRowLook(node, shared);
    auto list = std::make_unique<QuartonyxHardwareComponentList>(name, product.GetHardwareController(), look.odd,
                                                                 look.even, look.margin);
    list->ReadListAttributes(node, shared);
    return list;
}

void QuartonyxHardwareComponentList::SetPlaylistController(JuceKorvaneLib::IPlaylistController* controller)
{
    if (controller == mController)
        return;
    if (mController != nullptr)
        mController->RemoveView(this);
    mController = controller;
    if (mController != nullptr)
        mController->AddView(this);
}

void QuartonyxHardwareComponentList::LoadPresetsList()
{
    if (mController != nullptr && mController->GetCurrentPlaylistName() != kMemoryName)
        mController->SetPlaylist(kMemoryName);
}

void QuartonyxHardwareComponentList::UnloadPresetsList()
{
    if (mController != nullptr && !mController->GetCurrentPlaylistName().empty())
        mController->SetPlaylist("");
}

QuartonyxHardwareComponentList::IntSignal* QuartonyxHardwareComponentList::GetSignal(const std::string& name)
{
    if (name == "SwitchPage")
        return &SwitchPageSignal();
    const auto found = mSignals.find(name);
    return found == mSignals.end() ? nullptr : &found->second;
}

void QuartonyxHardwareComponentList::Emit(const std::string& name, int value)
{
    if (IntSignal* signal = GetSignal(name))
        (*signal)(value);
}

void QuartonyxHardwareComponentList::InitAfterAllGUILoaded()
{
    UserPresetsViewBase::InitAfterAllGUILoaded();
    setVisible(true);
    SmartComponent& root = JuceKorvaneLib::GetGuiRoot(*this);
    mZoomable = dynamic_cast<JuceKorvaneLib::ZoomableComponent*>(root.GetChildComponent(GetName() + " Zoomable", true));
    if (mZoomable == nullptr)
        throw std::runtime_error("Mandatory component Playlist Zoomable not found");
    mInfoLabel = root.GetChildComponent(GetName() + " Info", true);
    if (mController != nullptr)
        RefreshItems();
    // The slots' menu saves through the layout's save form (none when the layout has no such form).
    if (auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController))
        if (QuartonyxPresetBrowserController* browser = memory->GetPresetBrowserOwner())
            browser->GetPopupMenuHelper().SetSavePopup(
                dynamic_cast<JuceKorvaneLib::PresetSavePopup*>(root.GetChildComponent("PresetSavePopup", true)));
}

void QuartonyxHardwareComponentList::SetShown(bool shown)
{
    QuartonyxProjectComponentList::SetShown(shown);
    if (auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController); memory != nullptr && shown)
        memory->ViewShown(*this);
}

void QuartonyxHardwareComponentList::PlayItem(int index)
{
    auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController);
    if (memory == nullptr)
        return;
    memory->SetHardwareList(this);
    memory->SetCurrentItem(index, false);
    Emit("load-preset-source-changed", 2);
}

void QuartonyxHardwareComponentList::AutoScrollToIndex(int32_t index)
{
    if (mController == nullptr || index <= 0 || index >= static_cast<int32_t>(mController->GetItems().size()))
        return;
    const JuceKorvaneLib::SPlaylistItem& item = mController->GetItems()[static_cast<std::size_t>(index)];
    if (!item.isSong && item.preset.songIdx == mCurrentPage)
        QuartonyxProjectComponentList::AutoScrollToIndex(index);
}

std::vector<JuceKorvaneLib::PresetData> QuartonyxHardwareComponentList::GetDraggedPresets()
{
    return mCachedPresetsValid ? mCachedPresets : std::vector<JuceKorvaneLib::PresetData> {};
}

void QuartonyxHardwareComponentList::WithDraggedPresets(std::function<void(std::vector<JuceKorvaneLib::PresetData>)> take)
{
    mDragPresets.With(*this, dynamic_cast<QuartonyxHardwareController*>(mController), SelectedItems(), std::move(take));
}

void QuartonyxHardwareComponentList::CacheDraggedPresets()
{
    mDragPresets.Cache(*this, dynamic_cast<QuartonyxHardwareController*>(mController), SelectedItems());
}

void QuartonyxHardwareComponentList::itemDragMove(const SourceDetails& details)
{
    dragOver = true;
    if (auto* source = dynamic_cast<JuceKorvaneLib::IPresetDragSource*>(details.sourceComponent.get()))
        HighlightTargetSlots(details, source->CountDraggedPresets());
    if (mZoomable != nullptr)
        mZoomable->AutoScrollOnDrag(mZoomable->getLocalPoint(this, details.localPosition).y);
    repaint();
}

void QuartonyxHardwareComponentList::MoveItems(int target)
{
    auto* memory = dynamic_cast<QuartonyxHardwareController*>(mController);
    if (target < -1 || memory == nullptr || mSelection.empty())
        return;
    const std::vector<JuceKorvaneLib::SSongPresetInfo> items =
        memory->GetItemsAt(std::set<int32_t>(mSelection.begin(), mSelection.end()));
    const int count = static_cast<int>(items.size());
    if (!FitsInPage(target, count))
    {
        KLOG("gui", kLogInfo, GetName(), ": the moved presets do not fit in the page; nothing moved");
        return;
    }
    // The memory and the target are those of the drop; "Ok" moves them, whatever shows by then.
    const std::string project = memory->GetCurrentPlaylistName();
    juce::Component::SafePointer<QuartonyxHardwareComponentList> self(this);
    ConfirmOverwrite(mMessagePopup, GetPreferences(), AreTargetsFree(target, count), count, false,
                     [self, memory, items, project, target] {
                         if (self != nullptr)
                             memory->MoveDroppedPresets(items, project, target);
                     },
                     GetName());
}

void QuartonyxHardwareComponentList::ShowPresetLoadFailedPopup(bool readFailed, Utils::InstanceState state,
                                                               std::function<void()> retry)
{
    if (!readFailed)
        return;
    KLOG("Preset Transfer", kLogError, "Reading the Quartonyx memory failed");
    auto again = Once<>(std::move(retry));
    ShowInTurn([state, again](JuceKorvaneLib::MessagePopup& popup) {
        popup.SetTitle(kLoadFailedTitle);
        if (state == Utils::InstanceState::ActiveConnected)
        {
            popup.SetMessage("Click Retry to try again. If the issue persists, please unplug / replug your "
                             "device and restart the software.");
            popup.SetButton(1, "Cancel", [] { return true; }, true, true);
            popup.SetButton(0, "Retry", [again] {
                again();
                return true;
            }, true, true);
        }
        else
        {
            popup.SetMessage(QuartonyxHardwareController::kDisconnectedMessage);
            popup.SetButton(0, "Ok", [] { return true; }, true, true);
        }
    });
}

void QuartonyxHardwareComponentList::ShowRefusal(const char* title, const char* message) const
{
    ShowInTurn([title, message](JuceKorvaneLib::MessagePopup& popup) {
        popup.SetTitle(title);
        popup.SetMessage(message);
        popup.SetButton(0, "Ok", [] { return true; }, true, true);
    });
}

void QuartonyxHardwareComponentList::ShowInTurn(MessageTurns::Fill fill) const
{
    if (mMessagePopup != nullptr)
        mTurns.Show(*mMessagePopup, std::move(fill), GetName());
}

QuartonyxHardwareComponentList::MessageTurns::~MessageTurns()
{
    *mAlive = false;
    Watch(nullptr);
}

void QuartonyxHardwareComponentList::MessageTurns::Show(JuceKorvaneLib::MessagePopup& popup, Fill fill,
                                                         const std::string& owner)
{
    if (!KORVANE_ASSERT_THREAD(juce::MessageManager::existsAndIsCurrentThread(),
                               "The memory view's messages are shown on the message thread"))
        return;
    mOwner = owner;
    if (mPopup.getComponent() != &popup)
        Watch(&popup);
    mWaiting.push_back(std::move(fill));
    // What the popup shows is the reader's until it is closed, unless this comes of its answer.
    if (popup.isVisible() && !popup.IsAnswering())
    {
        KLOG("gui", kLogInfo, mOwner, ": a message waits until the one shown is closed (", mWaiting.size(),
             " waiting)");
        return;
    }
    OpenFirst(popup);
}

void QuartonyxHardwareComponentList::MessageTurns::ShowNext()
{
    auto* popup = dynamic_cast<JuceKorvaneLib::MessagePopup*>(mPopup.getComponent());
    if (popup != nullptr && !popup->isVisible())
        OpenFirst(*popup);
}

void QuartonyxHardwareComponentList::MessageTurns::OpenFirst(JuceKorvaneLib::MessagePopup& popup)
{
    if (mWaiting.empty())
        return;
    Fill fill = std::move(mWaiting.front());
    mWaiting.pop_front();
    popup.Reset();
    fill(popup);
    popup.FitToText();
    popup.Open();
}

void QuartonyxHardwareComponentList::MessageTurns::Watch(juce::Component* popup)
{
    if (auto* watched = mPopup.getComponent())
        watched->removeComponentListener(this);
    mPopup = popup;
    if (popup != nullptr)
        popup->addComponentListener(this);
}

void QuartonyxHardwareComponentList::MessageTurns::componentVisibilityChanged(juce::Component& component)
{
    if (component.isVisible() || mWaiting.empty())
        return;
    // The next message opens once the click (or key) that closed the popup has been handled.
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync([this, alive] {
        if (const auto flag = alive.lock(); flag != nullptr && *flag)
            ShowNext();
    });
}

void QuartonyxHardwareComponentList::MessageTurns::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    if (!mWaiting.empty())
        KLOG("gui", kLogWarning, mOwner, ": the message popup went with ", mWaiting.size(),
             " message(s) still waiting to be shown");
    mWaiting.clear();
    mPopup = nullptr;
}

void QuartonyxHardwareComponentList::ShowMemoryProtectError() const
{
    KLOG("Preset Transfer", kLogError, kMemoryProtectMessage);
    ShowRefusal(kMemoryProtectTitle, kMemoryProtectMessage);
}

void QuartonyxHardwareComponentList::ShowTransferRunningError() const
{
    KLOG("Preset Transfer", kLogWarning, kTransferRunningMessage);
    ShowRefusal(kTransferRunningTitle, kTransferRunningMessage);
}

void QuartonyxHardwareComponentList::ShowUnansweredWriteError(bool programSent) const
{
    const char* message = programSent ? kUnansweredWriteMessage : kUnansweredUnchangedMessage;
    KLOG("Preset Transfer", kLogError, message);
    ShowRefusal(kUnansweredWriteTitle, message);
}

void QuartonyxHardwareComponentList::ShowSaveNotWrittenError(bool unanswered) const
{
    const char* message = unanswered ? kUnansweredUnchangedMessage : kUnwrittenSaveMessage;
    KLOG("Preset Transfer", kLogError, message);
    ShowRefusal(kUnansweredWriteTitle, message);
}

void QuartonyxHardwareComponentList::ShowUnansweredLoadError(bool sent) const
{
    const char* message = sent ? kUnansweredLoadMessage : kUnsentLoadMessage;
    KLOG("Preset Transfer", kLogError, message);
    ShowRefusal(kLoadFailedTitle, message);
}

void QuartonyxHardwareComponentList::ShowQX12Warning(bool withCancel, std::function<void(bool)> answer)
{
    auto reply = Once<bool>(std::move(answer));
    if ((GetPreferences() != nullptr && !GetPreferences()->IsWarned(kWarnAboutQX12Preset)) || mMessagePopup == nullptr)
    {
        reply(true);
        return;
    }
    juce::Component::SafePointer<QuartonyxHardwareComponentList> self(this);
    ShowInTurn([withCancel, reply, self](JuceKorvaneLib::MessagePopup& popup) {
        popup.SetTitle(kQX12Title);
        popup.SetMessage(kQX12Message);
        if (withCancel)
            popup.SetButton(1, "Cancel", [reply] {
                reply(false);
                return true;
            }, true, true);
        popup.SetButton(0, "Ok", [reply] {
            reply(true);
            return true;
        }, true, true);
        popup.SetCheckbox("Do not warn me again", [self] {
            if (self != nullptr && self->GetPreferences() != nullptr)
                self->GetPreferences()->SetPreference(kWarnAboutQX12Preset, 0.0f);
            return true;
        }, {0}, false);
    });
    // Without cancel the transfer does not wait for the reader.
    if (!withCancel)
        reply(true);
}
} // namespace Korvane::QuartonyxEditor
