// The tutorial player: creation from the layout, start-up, the list of tutorials, and moving
// through the steps of the running tutorial.

#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/manager/IPresetManager.h"
#include "Preset/vocabulary/ProductInstrumentKind.h"
#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoListComponent.h"
#include "Tutorials/TutoTextDisplay.h"
#include "Utils/XMLUtils.h"
#include "actions/animation/MultipleStepComponentAnimator.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/lists/ZoomableComponent.h"
#include "widgets/windows/ATopLevelComponent.h"

#include <atomic>
#include <CException.h>
#include <CLog.h>
#include <Resources.h>
#include <xml/XMLUtils.h>
#include <xml/xml_tools.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kStartOnLaunch = "StartTutoOnLaunch";
/// Whether an instance of this process asked the first-start question: the user is asked once,
/// not once per instance (each instance read the stored answer when it started).
std::atomic<bool> gFirstStartQuestionAsked {false};
constexpr const char* kSourceFile = "jucekorvanelib/src/Tutorials/TutorialAction";

void PlayerLog(const char* operation, const std::string& message)
{
    KLOG("gui", kLogError, "TutorialAction [", operation, "] ", message);
}

/// The smallest integer rectangle holding `r` scaled by `zoom`.
juce::Rectangle<int> ScaleOut(const juce::Rectangle<int>& r, float zoom)
{
    auto clampToInt = [](double v) {
        return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    };
    const double left = std::floor(r.getX() * static_cast<double>(zoom));
    const double top = std::floor(r.getY() * static_cast<double>(zoom));
    const double right = std::ceil(r.getRight() * static_cast<double>(zoom));
    const double bottom = std::ceil(r.getBottom() * static_cast<double>(zoom));
    const int x = clampToInt(left);
    const int y = clampToInt(top);
    return {x, y, clampToInt(right - left), clampToInt(bottom - top)};
}

template <typename T>
T* FindComponentAs(SShared& shared, const std::string& name)
{
    return dynamic_cast<T*>(shared.FindComponent(name));
}

MessagePopupBase& MandatoryPopup(SShared& shared, const std::string& name)
{
    auto* popup = FindComponentAs<MessagePopupBase>(shared, name);
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    return *popup;
}
} // namespace

juce::Rectangle<int> TutoScaleRectangle(const juce::Rectangle<int>& r, float zoom) { return ScaleOut(r, zoom); }

TutorialAction::TutorialAction(const std::string& name, std::string listTitle, IPresetManager* presetManager,
                               std::vector<uint32_t> paramIds, std::vector<Tutorial> tutorials, SShared& shared,
                               std::string folder, bool categoryFound)
    : ISmartComponentListener(name),
      IViewControlled(shared.mGenerator, paramIds, nullptr),
      mListTitle(std::move(listTitle)),
      mPrefix(name),
      mFolder(std::move(folder)),
      mUserFolder(GetUserTutorialsFolder()),
      mCategoryFound(categoryFound),
      mTutorials(std::move(tutorials)),
      mShared(&shared),
      mPresetManager(presetManager),
      mBoundParamIds(std::move(paramIds))
{
    RegisterSignal("TutoLaunched", e_void_int, &mTutoLaunched);
    RegisterSignal("TutoLaunchedVoid", e_void_void, &mTutoLaunchedVoid);
    RegisterSignal("TutoClosedVoid", e_void_void, &mTutoClosedVoid);
    RegisterSignal("TutoHelpLaunched", e_void_void, &mTutoHelpLaunched);
    RegisterSlot<void()>("LoadTutoHelp", e_void_void, [this] {
        Guarded("LoadTutoHelp", [this] {
            const int i = GetTutoIdFromName(mHostName);
            if (i != -1 && i != mCurrentTutorialIndex)
            {
                CloseTuto();
                LoadTuto(i);
            }
            return true;
        });
    });
    RegisterSlot<void()>("CloseTutoHelp", e_void_void, [this] {
        Guarded("CloseTutoHelp", [this] {
            const int i = GetTutoIdFromName(mHostName);
            if (i != -1 && i == mCurrentTutorialIndex)
                CloseTuto();
            return true;
        });
    });
    RegisterSlot<void()>("CloseTuto", e_void_void, [this] {
        Guarded("CloseTuto", [this] { return mCurrentTutorial ? CloseTuto() : true; });
    });
}

TutorialAction::~TutorialAction() = default;

std::unique_ptr<TutorialAction> TutorialAction::Create(const Node& node, const std::string& name,
                                                       IPresetManager* presetManager, SShared& shared)
{
    const std::string folder = Resources::GetInstance()->GetResourcesFolder() + "gui_xml/tutorials";
    const auto* launch = XMLUtils::FindAttributeWithFallback("launch-first-time", &node, nullptr);
    const bool launchFirstTime =
        launch != nullptr && XmlTools::GetBoolAttribute(launch, XMLUtils::NodeName(node), shared.mNumericConstants);
    if (presetManager != nullptr)
    {
        // Automated runs that do not look at the welcome question set QUARTONYX_NO_WELCOME.
        if (const char* noWelcome = std::getenv("QUARTONYX_NO_WELCOME"); noWelcome != nullptr && *noWelcome != '\0')
            presetManager->mSuppressFirstStartQuestion = 1;
        float stored = 0.0f;
        if (!presetManager->GetSlotStateValue(kStartOnLaunch, stored, 0))
            presetManager->SetSlotStateValue(kStartOnLaunch, launchFirstTime ? 1.0f : 0.0f, 0);
    }
    const std::string listTitle =
        std::string("Explore The ") + (ProductInstrumentKind == 5 ? "Effect" : "Instrument");

    auto files = ListTutorialFiles(folder, GetUserTutorialsFolder());
    std::vector<Tutorial> tutorials;
    bool categoryFound = false;
    std::vector<uint32_t> ids;
    GetTutosAndParams(files, tutorials, categoryFound, ids, shared);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    uint32_t hostId = kNoParam;
    if (node.first_attribute("param") != nullptr)
        hostId = ParametersAttributes::GetParametersAttributes(node, name, shared, "param").id;
    if (hostId == kNoParam && shared.mSlotIndex != 0)
        hostId = 0;
    std::vector<uint32_t> bound;
    if (hostId != kNoParam)
        bound.push_back(hostId);
    bound.insert(bound.end(), ids.begin(), ids.end());
    return std::make_unique<TutorialAction>(name, listTitle, presetManager, std::move(bound), std::move(tutorials),
                                            shared, folder, categoryFound);
}

bool TutorialAction::Guarded(const char* operation, const std::function<bool()>& body)
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        PlayerLog(operation, std::string("Tutorials - ") + e.what());
    }
    catch (...)
    {
        PlayerLog(operation, "Tutorials - unknown error");
    }
    return false;
}

void TutorialAction::FindComponents()
{
    const bool mainSlot = mShared->mSlotIndex == 0;
    auto require = [&](auto* found, const std::string& message) {
        if (found == nullptr && mainSlot)
            throw CException(message, kSourceFile, __LINE__);
        return found;
    };
    mFocus = require(FindComponentAs<TutoFocusComponent>(*mShared, mPrefix + "_Focus"),
                     "TutoFocusComponent " + mPrefix + "_Focus not found .");
    mMain = require(mShared->FindComponent(mPrefix + "_Main"), "Tuto_ " + mPrefix + " not found .");
    mList = require(FindComponentAs<TutoListComponent>(*mShared, "Tuto_List"), "Tuto_List not found .");
    mTextDisplay = require(FindComponentAs<TutoTextDisplay>(*mShared, mPrefix + "_TextDisplay"),
                           "TutoTextDisplay " + mPrefix + "_TextDisplay not found.");
    mTitleComponent =
        require(mShared->FindComponent(mPrefix + "_Title"), "TutoTitle " + mPrefix + "_Title not found.");
    mTextViewport = require(FindComponentAs<ZoomableComponent>(*mShared, "Tuto Text Viewport"),
                            "Tuto Text Viewport from tuto-gui-generated not found.");
}

void TutorialAction::onAllGUILoaded()
{
    FindComponents();
    mAnimators.clear();
    for (auto& [name, action] : mShared->mActions)
        if (auto* animator = dynamic_cast<MultipleStepComponentAnimator*>(action.get()))
            mAnimators.push_back(animator);
    ReloadTutorials(*mShared);
    if (mFocus != nullptr && mShared->mRootComponent != nullptr)
        mFocus->CollectAndWatchTopLevelComponents(*mShared->mRootComponent);
    Guarded("onAllGUILoaded", [this] {
        AskFirstStartQuestion();
        return true;
    });
}

void TutorialAction::AskFirstStartQuestion()
{
    float value = 0.0f;
    if (mPresetManager == nullptr || !mPresetManager->GetSlotStateValue(kStartOnLaunch, value, 0) || value <= 0.0f ||
        mPresetManager->mSuppressFirstStartQuestion != 0)
        return;
    if (gFirstStartQuestionAsked.load())
    {
        // Another instance asked already: this one stores the answer too, so that its end does
        // not write the question back.
        mPresetManager->SetSlotStateValue(kStartOnLaunch, 0.0f, 0);
        return;
    }
    MessagePopupBase& popup = MandatoryPopup(*mShared, "First Start MessagePopup");
    popup.Reset();
    popup.SetTitle("Welcome");
    popup.SetMessage("Hello! Thank you for installing this Korvane plugin. Would you like to take a quick tour of "
                     "some of its features?");
    SShared* shared = mShared;
    popup.SetButton(0, "Yes", [shared] {
        if (auto* toolbar = FindComponentAs<BrowserToolbarPreset>(*shared, "ToolbarPreset"))
            toolbar->EmitTutoClicked();
        return true;
    }, true, true);
    popup.SetButton(1, "No", [] { return true; }, true, true);

    SmartComponent* ancestor = nullptr;
    for (auto* parent = popup.getParentComponent(); parent != nullptr && ancestor == nullptr;
         parent = parent->getParentComponent())
        ancestor = dynamic_cast<SmartComponent*>(parent);
    if (ancestor == nullptr)
        return;
    mPresetManager->SetSlotStateValue(kStartOnLaunch, 0.0f, 0);
    // Stored at once: a host that ends without closing the instance (a crash) asks no more.
    mPresetManager->StoreSlotStateNow(0);
    gFirstStartQuestionAsked = true;
    KLOG("gui", kLogNotice, "TutorialAction [onAllGUILoaded] Tutorials - the first-start question is asked");
    popup.Open();
    popup.setTopLeftPosition((ancestor->getWidth() - popup.getWidth()) / 2,
                             (ancestor->getHeight() - popup.getHeight()) / 2);
    ancestor->UpdateRelativeBounds();
}

void TutorialAction::ReloadTutorials(SShared& shared)
{
    // The running tutorial's steps are copies, but the list changes under it: close it first.
    if (mCurrentTutorialIndex != -1)
        CloseTuto();
    mCurrentTutorial.reset();
    mTutorials.clear();
    auto files = ListTutorialFiles(mFolder, mUserFolder);
    std::vector<uint32_t> ignored;
    GetTutosAndParams(files, mTutorials, mCategoryFound, ignored, shared);
    if (mList != nullptr)
    {
        mList->ClearCategories();
        for (const CategoryGroup& group : GroupByCategory(mTutorials))
            mList->AddCategory(group.category, group.names);
        mList->RefreshList();
    }
}

void TutorialAction::UpdateViewFromModel(uint32_t paramId)
{
    if (mBoundParamIds.empty())
    {
        KLOG("gui", kLogError, "IViewControlled [GetParamIdFromIdx] Cannot find index ", 0,
             " on the parameter controller list (size:", 0, ")");
        if (paramId != kNoParam)
            return;
    }
    else if (paramId != mBoundParamIds.front())
        return;
    IParameterController* controller = mBoundParamIds.empty() ? nullptr : GetParamController(mBoundParamIds.front());
    if (controller == nullptr)
        return;
    const auto items = controller->GetItemList();
    const int index = controller->GetDiscreteIndex();
    std::string host = index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                            : std::string();
    for (const char* known : {"Ableton Live", "Cakewalk", "Steinberg Cubase"})
        if (host.find(known) != std::string::npos)
        {
            host = known;
            break;
        }
    mHostName = host;
    if (mList == nullptr)
        return;
    for (const CategoryGroup& group : GroupByCategory(mTutorials))
        if (group.category == "Routing Help")
            mList->AddCategory(group.category, group.names);
    mList->RefreshList();
}

int TutorialAction::GetTutoIdFromName(const std::string& name) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].name == name)
            return static_cast<int>(i);
    PlayerLog("GetTutoIdFromName", "Tutorials - [GetTutoIdFromName] Couldn't load Tutorial " + name);
    return -1;
}

std::vector<std::string> TutorialAction::GetTutoNames() const
{
    std::vector<std::string> names;
    for (const Tutorial& t : mTutorials)
        names.push_back(t.name);
    return names;
}

std::vector<TutorialAction::TutorialFile> TutorialAction::GetTutoFiles() const
{
    std::vector<TutorialFile> files;
    for (const Tutorial& t : mTutorials)
        files.push_back({t.name, t.path});
    return files;
}

bool TutorialAction::LoadTuto(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
        return false;
    mTutoLaunched(1);
    mTutoLaunchedVoid();
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->SetPaused(true);
    const Tutorial& tutorial = mTutorials[static_cast<std::size_t>(index)];
    mCurrentTutorial = static_cast<std::size_t>(index);
    mCurrentCloseAction = tutorial.closeAction;
    mCurrentTutorialIndex = index;
    mSteps = tutorial.actions;
    mCurrentStep.reset();
    const int help = mHostName.empty() ? -1 : GetTutoIdFromName(mHostName);
    if (help != -1 && help == index)
        mTutoHelpLaunched();
    if (!tutorial.preset.empty() && !LoadPreset(tutorial.preset, "LoadTuto"))
        return false;
    if (mMain != nullptr && mFocus != nullptr && mList != nullptr && mTitleComponent != nullptr)
    {
        mFocus->setVisible(true);
        mFocus->setWantsKeyboardFocus(true);
        mMain->setVisible(true);
        mTitleComponent->SetText(GetDisplayTitle(tutorial.name));
        mTitleComponent->repaint();
    }
    return GoToStep(1);
}

bool TutorialAction::GoToStep(int direction)
{
    if (mFocus == nullptr || mMain == nullptr || mList == nullptr || mTextViewport == nullptr)
        return false;
    mTextViewport->GetViewport().setViewPosition(0, 0);
    mFocus->CloseOpenTopLevelComponents();
    if (mSteps.empty())
        return CloseTuto();
    const int64_t index = !mCurrentStep ? 0 : (direction == 1 ? mStepIndex + 1 : mStepIndex - 1);
    mStepIndex = index;
    if (index < 0 || static_cast<uint64_t>(index) >= mSteps.size())
        return CloseTuto();
    mCurrentStep = static_cast<std::size_t>(index);
    const bool last = static_cast<std::size_t>(index) + 1 == mSteps.size();
    if (SmartComponent* next = mList->GetNextButton())
    {
        next->SetText(last ? "Close" : mList->GetNextText());
        next->repaint();
    }
    // The step is a copy of its own: slot calls that reload the list leave it whole.
    const Action step = mSteps[static_cast<std::size_t>(index)];
    if (!ExecuteAction(&step))
        return false;

    const float zoom = mFocus->GetZoomFactor();
    std::vector<Zone> zones = step.screen.zones;
    for (Zone& zone : zones)
    {
        zone.zoomedRect = ScaleOut(zone.rect, zoom);
        if (zone.parent.empty())
            zone.parentComponent = mFocus->GetViewport();
        else if (mShared->mRootComponent != nullptr)
            zone.parentComponent = mShared->mRootComponent->GetChildComponent(zone.parent, true);
    }
    TooltipMap tooltips = step.screen.tooltips;
    for (auto& [id, list] : tooltips)
        for (Tooltip& tooltip : list)
            tooltip.zoomedRect = ScaleOut(tooltip.rect, zoom);

    std::vector<SmartComponent*> focused;
    for (const std::string& piece : SplitValueText(step.screen.components, ';'))
        if (SmartComponent* component = mShared->FindComponent(piece))
            focused.push_back(component);
    mFocus->SetStep(std::move(zones), std::move(tooltips), focused);

    if (SmartComponent* next = mList->GetNextButton())
        next->setVisible(step.screen.condition == Next);
    if (SmartComponent* previous = mList->GetPrevButton())
        previous->setVisible(index != 0);
    SmartComponent* textBox = mList->GetTextBox();
    if (textBox != nullptr)
        textBox->setVisible(false);
    if (mTextDisplay != nullptr)
        mTextDisplay->SetTexts(step.screen.texts);
    if (textBox != nullptr)
        textBox->setVisible(true);
    const std::string counter = std::to_string(index + 1) + "/" + std::to_string(mSteps.size());
    if (SmartComponent* steps = mList->GetStepsText())
        steps->SetText(counter);
    KLOG("gui", kLogNotice, "TutorialAction [GoToStep] Tutorials - ",
         mCurrentTutorial ? mTutorials[*mCurrentTutorial].name : std::string(), " step ", counter,
         last ? " (next button: Close)" : "");
    return true;
}

std::vector<std::string> TutorialAction::SplitValueText(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto end = text.find(separator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

bool TutorialAction::CloseTuto()
{
    if (mCurrentTutorial && !ExecuteAction(&mCurrentCloseAction))
    {
        PlayerLog("CloseTuto", "Tutorials - [CloseTuto] Couldn't close tutorial");
        return false;
    }
    mTutoLaunched(0);
    mTutoClosedVoid();
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->SetPaused(false);
    mCurrentStep.reset();
    mSteps.clear();
    if (mMain != nullptr && mFocus != nullptr)
    {
        mFocus->SetStep({}, {}, {});
        mFocus->setVisible(false);
        mMain->setVisible(false);
        mFocus->setWantsKeyboardFocus(false);
    }
    mCurrentTutorialIndex = -1;
    return true;
}

void TutorialAction::SwitchLibraryButtonOff()
{
    if (auto* button = FindComponentAs<Button>(*mShared, "Toolbar_Preset_Lib"))
        button->SetToggleState(false);
}

void TutorialAction::ShowPopup(const std::string& title, const std::string& message,
                               const std::function<bool()>& ok, bool withCancel)
{
    MessagePopupBase& popup = MandatoryPopup(*mShared, "MessagePopup");
    popup.Reset();
    popup.SetTitle(title);
    popup.SetMessage(message);
    popup.SetButton(0, "Ok", ok, true, true);
    if (withCancel)
        popup.SetButton(1, "Cancel", [] { return true; }, true, true);
    popup.Open();
}

void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(const std::string& name)
{
    Guarded("ShouldOverrideCurrentPresetAndLoadTuto", [this, &name] {
        const int index = GetTutoIdFromName(name);
        if (index != -1)
        {
            ShouldOverrideCurrentPresetAndLoadTuto(index);
            return true;
        }
        ShowPopup("Error", "Error while loading Tutorial : " + name, [this] {
            SwitchLibraryButtonOff();
            return true;
        }, false);
        return true;
    });
}

void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(int index)
{
    Guarded("ShouldOverrideCurrentPresetAndLoadTuto", [this, index] {
        if (mPresetManager == nullptr || !mPresetManager->IsModified())
        {
            CloseTuto();
            return LoadTuto(index);
        }
        // The popup's button may outlive this action (a rebuilt GUI): it holds a weak link.
        ShowPopup("Warning",
                  "Launching tutorial will override your current preset. Make sure you have saved your "
                  "modifications before continuing.",
                  [this, index, alive = std::weak_ptr<int>(mAlive)] {
                      if (alive.expired())
                          return true;
                      Guarded("Warning Ok", [this, index] {
                          SwitchLibraryButtonOff();
                          CloseTuto();
                          return LoadTuto(index);
                      });
                      return true;
                  },
                  true);
        return true;
    });
}

} // namespace Korvane::JuceKorvaneLib
