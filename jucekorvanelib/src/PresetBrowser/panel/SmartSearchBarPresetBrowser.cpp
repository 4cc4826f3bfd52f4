#include "PresetBrowser/panel/SmartSearchBarPresetBrowser.h"

#include "PresetBrowser/database/DatabaseGuard.h"
#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/controller/SearchFilters.h"
#include "PresetBrowser/panel/SearchResultDialog.h"
#include "PresetBrowser/filters/SimpleFilledComponent.h"
#include "widgets/Announcer.h"
#include "widgets/lists/ResultList.h"

#include <CLog.h>
#include <xml/XMLUtils.h>

#include <climits>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
} // namespace

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name, const STextBoxAttribute& attributes,
                                                         SmartComponent* searchRoot, PresetBrowserController& controller)
    : SmartSearchBar(name, attributes), mSearchRoot(searchRoot), mController(controller)
{
    RegisterSignal("FilterValidatedVoid", e_void_void, &mFilterValidatedVoid);
    RegisterSignal("FilterValidated", e_void_int, &mFilterValidated);
    RegisterSignal("DeleteKeyPressed", e_void_void, &mDeleteKeyPressed);
}

SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser() { stopTimer(kValidationTimer); }

std::unique_ptr<SmartSearchBarPresetBrowser> SmartSearchBarPresetBrowser::Create(const rapidxml::xml_node<char>& node,
                                                                                 const std::string& name, SShared& shared,
                                                                                 IPresetManager* presetManager)
{
    STextBoxAttribute attributes;
    GetTextBoxAttribute(attributes, node, shared);
    attributes.mEditable = true;
    PresetBrowserController* controller = presetManager != nullptr ? presetManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(name, attributes, shared.mRootComponent, *controller);
    bar->mRefreshDelay = XMLUtils::ReadIntAttribute("refresh-delay", &node, nullptr, 400, shared.mNumericConstants, INT_MAX);
    return bar;
}

void SmartSearchBarPresetBrowser::Register()
{
    ComponentFactory::AddComponent("smartsearchbarpresetbrowser",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared, c.shared.mPresetManager);
                                   });
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded()
{
    SmartSearchBar::InitAfterAllGUILoaded();
    SmartComponent* root = mSearchRoot;
    if (root == nullptr)
    {
        root = this;
        for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (auto* smart = dynamic_cast<SmartComponent*>(parent))
                root = smart;
        mSearchRoot = root;
    }
    mResultDialog = dynamic_cast<SearchResultDialog*>(root->GetChildComponent("SearchResultDialog", true));
    if (mResultDialog == nullptr)
        throw std::runtime_error("Mandatory component SearchResultDialog not found.");
    if (mActiveFiltersBar == nullptr)
        mActiveFiltersBar = mController.GetSearchFilters().GetActiveFiltersBar();
    const bool visible = mResultDialog->isVisible();
    root->addChildComponent(mResultDialog);
    mResultDialog->toFront(false);
    mResultDialog->setVisible(visible);
    mResultDialog->mSearchBar = this;
    UpdateLayout();
}

// ----- Suggestions -------------------------------------------------------------------------------

void SmartSearchBarPresetBrowser::OnSearchTimer()
{
    if (mResultDialog == nullptr)
        return;
    const std::string text = GetText();
    if (!text.empty())
    {
        const juce::Point<int> corner = mSearchRoot != nullptr
                                            ? mSearchRoot->getLocalPoint(this, juce::Point<int>(0, getHeight()))
                                            : juce::Point<int>(0, getHeight());
        mResultDialog->ShowResults(text, corner.x, corner.y, getWidth());
        return;
    }
    mResultDialog->CloseDialog();
}

void SmartSearchBarPresetBrowser::CloseResultDialog()
{
    if (mResultDialog != nullptr && mResultDialog->IsOpen())
        mResultDialog->CloseDialog();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    RunGuardingDatabase("SmartSearchBarPresetBrowser::mouseDown", DatabaseCaller::kUser, [&] {
        if (!GetText().empty())
            OnSearchTimer();
        SmartSearchBar::mouseDown(event);
    });
}

void SmartSearchBarPresetBrowser::EmitValidated()
{
    mFilterValidated(1);
    mFilterValidated(0);
    mFilterValidatedVoid();
}

void SmartSearchBarPresetBrowser::FocusResultList()
{
    if (mController.mFocusResultList)
        mController.mFocusResultList();
}

void SmartSearchBarPresetBrowser::ApplyResult(SearchResultComponent& suggestion)
{
    if (mResultDialog != nullptr)
    {
        mResultDialog->mSelection = mResultDialog->GetSuggestions().size();
        mResultDialog->RefreshColours();
        mResultDialog->setVisible(false);
        mResultDialog->SetOpen(false);
    }
    EmitValidated();
    const SearchFilters::Filter filter = suggestion.mFilter;
    filter.mCallback(filter.mValue, &mController);
    SetTextBoxText("");
    SmartSearchBar::timerCallback(kSearchTimer);
}

void SmartSearchBarPresetBrowser::timerCallback(int timerId)
{
    RunGuardingDatabase("SmartSearchBarPresetBrowser::timerCallback", DatabaseCaller::kUser, [&] {
        if (timerId != kValidationTimer)
        {
            SmartSearchBar::timerCallback(timerId);
            return;
        }
        stopTimer(kValidationTimer);
        if (mResultDialog != nullptr && mResultDialog->IsOpen() && mResultDialog->mSelection.has_value())
        {
            const std::size_t index = *mResultDialog->mSelection;
            if (index < mResultDialog->GetSuggestions().size())
            {
                ApplyResult(*mResultDialog->GetSuggestions()[index]);
                FocusResultList();
            }
            return;
        }
        if (mResultDialog != nullptr && mResultDialog->IsOpen())
        {
            mResultDialog->setVisible(false);
            mResultDialog->SetOpen(false);
        }
        EmitValidated();
        mController.SelectFirstResult();
        FocusResultList();
    });
}

void SmartSearchBarPresetBrowser::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    startTimer(kValidationTimer, mRefreshDelay + 5);
    SmartSearchBar::textEditorReturnKeyPressed(editor);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (mResultDialog != nullptr)
        mResultDialog->CloseDialog();
    StartEditing();
    SmartSearchBar::textEditorEscapeKeyPressed(editor);
}

void SmartSearchBarPresetBrowser::SetClickedOutside(bool clicked)
{
    if (clicked)
        CloseResultDialog();
    SmartSearchBar::SetClickedOutside(clicked);
}

// ----- Keys and chips ----------------------------------------------------------------------------

void SmartSearchBarPresetBrowser::FocusChip(bool first)
{
    if (mActiveFiltersBar != nullptr && mActiveFiltersBar->GetCount() > 0)
    {
        mActiveFiltersBar->FocusFirstOrLastItem(first);
        return;
    }
    Announce("No active filter", kAnnounceMedium);
}

bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return keyPressed(key);
}

bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key)
{
    return RunGuardingDatabaseOr("SmartSearchBarPresetBrowser::keyPressed", DatabaseCaller::kUser, true, [&] {
        if (mResultDialog == nullptr)
        {
            KLOG("gui", kLogError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
            return false;
        }
        const int code = key.getKeyCode();
        const bool plain = PresetText::HasNoModifiers(key);
        const bool editing = EditorHasFocus();
        if (!editing)
        {
            if (code == juce::KeyPress::returnKey && plain)
            {
                StartEditing();
                return true;
            }
            if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
            {
                mDeleteKeyPressed();
                return true;
            }
            if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && plain)
            {
                FocusChip(code == juce::KeyPress::rightKey);
                return true;
            }
        }
        else
        {
            juce::TextEditor& editor = GetEditor();
            const int caret = editor.getCaretPosition();
            if (plain && ((code == juce::KeyPress::leftKey && caret == 0) ||
                          (code == juce::KeyPress::rightKey && caret == editor.getTotalNumChars())))
                FocusChip(code == juce::KeyPress::rightKey);
            if (code == juce::KeyPress::tabKey)
            {
                editor.giveAwayKeyboardFocus();
                grabKeyboardFocus();
                return true;
            }
        }
        if (code == juce::KeyPress::escapeKey && plain)
        {
            if (mResultDialog->IsOpen())
            {
                mResultDialog->CloseDialog();
                StartEditing();
                return true;
            }
            return SmartComponent::keyPressed(key);
        }
        if (code == juce::KeyPress::upKey && plain)
            return true;
        if (code == juce::KeyPress::downKey && plain)
        {
            if (mResultDialog->IsOpen())
                mResultDialog->MoveDown();
            else if (editing)
                Announce("No filter found", kAnnounceMedium);
            return true;
        }
        return SmartComponent::keyPressed(key);
    });
}

// ----- Focus and spoken texts --------------------------------------------------------------------

std::string SmartSearchBarPresetBrowser::GetActiveFiltersText(const SimpleFilledComponent* bar)
{
    if (bar == nullptr)
        return "Currently no active filters.";
    const std::set<std::string> texts = bar->GetVisibleNames();
    if (texts.empty())
        return "Currently  no active filters.";
    std::string sentence = "Currently " + std::to_string(texts.size()) + " Active filters : ";
    for (const std::string& text : texts)
        sentence += text + ", ";
    return sentence;
}

void SmartSearchBarPresetBrowser::UpdateEditorTitle()
{
    const std::string text = GetText();
    std::string title = "Search editor, " + GetActiveFiltersText(mActiveFiltersBar);
    if (text.empty())
        title += " Type in to search presets then press Enter to apply filter, use arrow keys to select filters or tab "
                 "to exit the editor. ";
    else
        title += " Press Enter to filter by current name : " + text +
                 ", type in to change it, use arrow keys to select filters or tab to exit the editor. ";
    SetEditorTitle(juce::String::fromUTF8(title.c_str()));
}

void SmartSearchBarPresetBrowser::focusGained(FocusChangeType cause)
{
    CloseResultDialog();
    SetAccessibilityTexts("Preset Searchbar : " + GetActiveFiltersText(mActiveFiltersBar), "", "", false);
    UpdateEditorTitle();
    SmartSearchBar::focusGained(cause);
}

void SmartSearchBarPresetBrowser::focusLost(FocusChangeType)
{
    if (auto* editor = GetLiveEditor(); editor != nullptr && juce::Component::getCurrentlyFocusedComponent() == editor)
        OnSearchTimer();
}
} // namespace Korvane::JuceKorvaneLib
