#include "widgets/presets/MsegPresetBrowser.h"
#include "widgets/presets/LocalPresetWidgets.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/IParameterController.h"
#include "Preset/manager/IPresetManager.h"
#include "Undo/IUndoSystem.h"
#include "Undo/IUndoSystemGetter.h"
#include "Utils/XMLUtils.h"
#include "dialogs/MessagePopup.h"

#include <CException.h>
#include <CLog.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

MsegPresetBrowser::MsegPresetBrowser(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                                     IPresetManager* presetManager)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mPresetManager(presetManager),
      mPresetLoaded(std::make_shared<VoidSignal>())
{
    RegisterSignal("PresetLoaded", e_void_void, mPresetLoaded.get());
}

MsegPresetBrowser::~MsegPresetBrowser() { StopListening(); }

void MsegPresetBrowser::StopListening()
{
    for (SmartComponent* button : mPresetButtons)
        button->RemoveListener(this);
    if (mScrollLeft != nullptr)
        mScrollLeft->RemoveListener(this);
    if (mScrollRight != nullptr)
        mScrollRight->RemoveListener(this);
}

void MsegPresetBrowser::Register()
{
    ComponentFactory::AddComponent("msegpresetbrowser", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<MsegPresetBrowser> MsegPresetBrowser::Create(const Node& node, const std::string& name, SShared& shared)
{
    const uint32_t id = ParametersAttributes::GetBoundParameterId(node, "msegpresetbrowser", name, shared);
    const int step = XMLUtils::ReadBoundedIntAttributeNoConstants("scroll-step", &node, nullptr, 1, INT_MAX);
    const bool atZero = XMLUtils::ReadBoolAttribute("index-at-zero", &node, nullptr, false, shared.mNumericConstants);
    auto browser = std::make_unique<MsegPresetBrowser>(name, shared.mGenerator, id, shared.mPresetManager);
    browser->mScrollStep = static_cast<std::size_t>(std::max(step, 0));
    browser->mIndexAtZero = atZero;
    return browser;
}

void MsegPresetBrowser::UpdateViewFromModel(uint32_t paramId)
{
    const int item = LocalPresetWidgets::ItemIndex(*this, paramId);
    if (item < 0)
        return;
    mTarget = static_cast<int64_t>(item) + (mIndexAtZero ? 1 : 0) - 1;
}

void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string& name = GetComponentName();
    mScrollLeft = GetChildComponent(name + "_ScrollLeft", false);
    if (mScrollLeft == nullptr)
        KORVANE_THROW("Mseg Preset Browser : No left scroll button defined");
    mScrollRight = GetChildComponent(name + "_ScrollRight", false);
    if (mScrollRight == nullptr)
        KORVANE_THROW("Mseg Preset Browser : No right scroll button defined");
    mScrollLeft->AddListener(this);
    mScrollRight->AddListener(this);
    mSlots.clear();
    for (int n = 1; auto* slot = GetChildComponent(name + "_Slot" + std::to_string(n), false); ++n)
        mSlots.push_back(slot);
    mPresetButtons.clear();
    for (int n = 1; auto* button = GetChildComponent(name + "_Preset" + std::to_string(n), false); ++n)
    {
        mPresetButtons.push_back(button);
        button->AddListener(this);
    }
}

void MsegPresetBrowser::InitAfterAllGUILoaded()
{
    SmartComponent::InitAfterAllGUILoaded();
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        KORVANE_THROW("Mseg Preset Browser : no manager linked.");
    if (mPresetButtons.size() != manager->GetFactoryNames().size())
        KORVANE_THROW("Mseg Preset Browser : Number of buttons and presets don't match.");
    mMessagePopup = dynamic_cast<MessagePopup*>(LocalPresetWidgets::GuiRoot(*this).GetChildComponent("MessagePopup", true));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    UpdateVisiblePresets();
}

void MsegPresetBrowser::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (!mSlots.empty() && !mPresetButtons.empty() && mScrollLeft != nullptr && mScrollRight != nullptr)
        UpdateVisiblePresets();
}

void MsegPresetBrowser::UpdateVisiblePresets()
{
    if (mScrollLeft == nullptr || mScrollRight == nullptr)
        return;
    const std::size_t p = mScrollPosition;
    const std::size_t s = mSlots.size();
    const std::size_t n = mPresetButtons.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        SmartComponent* button = mPresetButtons[i];
        if (i >= p && i < p + s)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - p]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    mScrollLeft->setEnabled(p != 0);
    mScrollRight->setEnabled(p < LastScrollPosition());
}

void MsegPresetBrowser::ScrollLeft()
{
    if (mScrollPosition == 0)
        return;
    mScrollPosition = mScrollPosition < mScrollStep ? 0 : mScrollPosition - mScrollStep;
    UpdateVisiblePresets();
}

void MsegPresetBrowser::ScrollRight()
{
    const std::size_t last = LastScrollPosition();
    if (mScrollPosition >= last)
        return;
    mScrollPosition = std::min(last, mScrollPosition + mScrollStep);
    UpdateVisiblePresets();
}

std::size_t MsegPresetBrowser::LastScrollPosition() const
{
    // With fewer buttons than slots all are shown: there is nothing to scroll to.
    const std::size_t s = mSlots.size();
    const std::size_t n = mPresetButtons.size();
    return n > s ? n - s : 0;
}

IUndoSystem* MsegPresetBrowser::UndoSystem() const
{
    IUndoSystemGetter* getter = mPresetManager != nullptr ? mPresetManager->GetUndoSystemGetter() : nullptr;
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

void MsegPresetBrowser::LoadPresetOfButton(std::size_t index)
{
    LocalPresetManager* manager = GetManager();
    if (manager == nullptr)
        return;
    IUndoSystem* undo = UndoSystem();
    const bool ownTransaction = undo != nullptr && !undo->IsTransactionOpen();
    if (ownTransaction)
    {
        undo->BeginTransaction(kTransactionName, false);
        // The history outlives the editor: it reaches the widget's signal through a weak handle,
        // empty once the widget is gone.
        std::weak_ptr<VoidSignal> handle = mPresetLoaded;
        auto announce = [handle] {
            if (auto signal = handle.lock())
                (*signal)();
            return true;
        };
        undo->AddLambdaChange(announce, announce, {});
    }
    const bool loaded = mTarget >= 0 && manager->LoadPreset(index, static_cast<std::size_t>(mTarget));
    if (loaded)
        (*mPresetLoaded)();
    else if (mMessagePopup != nullptr)
    {
        // A target below 0 is one the manager does not have.
        LocalPresetWidgets::ShowError(*mMessagePopup, mTarget < 0 ? 1 : manager->GetLastError());
    }
    if (ownTransaction)
        undo->EndTransaction(true);
}

void MsegPresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mScrollLeft)
        ScrollLeft();
    else if (component == mScrollRight)
        ScrollRight();
    else if (const auto found = std::find(mPresetButtons.begin(), mPresetButtons.end(), component);
             found != mPresetButtons.end())
        LoadPresetOfButton(static_cast<std::size_t>(found - mPresetButtons.begin()));
}

void MsegPresetBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    // A child going first: stop listening to the others and stop placing buttons.
    for (SmartComponent* button : mPresetButtons)
        if (button != component)
            button->RemoveListener(this);
    mPresetButtons.clear();
    if (mScrollLeft != nullptr && mScrollLeft != component)
        mScrollLeft->RemoveListener(this);
    if (mScrollRight != nullptr && mScrollRight != component)
        mScrollRight->RemoveListener(this);
    mScrollLeft = nullptr;
    mScrollRight = nullptr;
}
} // namespace Korvane::JuceKorvaneLib
