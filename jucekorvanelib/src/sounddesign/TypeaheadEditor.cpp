#include "sounddesign/TypeaheadEditor.h"

#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/toolbar/PresetTextHelpers.h"

#include <algorithm>
#include <cctype>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
constexpr int kMaxPopupRows = 15;
// The list is a window of its own, opaque: it paints every pixel itself, rows in the window's
// colours with light text.
const juce::Colour kListBackground(0xFF2D323B);
const juce::Colour kRowText(0xFFE6E8EC);
const juce::Colour kSelectedRow(0xFFE6E8EC);
const juce::Colour kSelectedText(0xFF1B1D22);
} // namespace

TypeaheadPopupMenu::TypeaheadPopupMenu()
{
    // The window's title: the list of the parameters that match the field.
    setName("Parameters");
    mListBox.setModel(this);
    mListBox.setColour(juce::ListBox::backgroundColourId, kListBackground);
    addAndMakeVisible(mListBox);
}

void TypeaheadPopupMenu::paint(juce::Graphics& g)
{
    g.fillAll(kListBackground);
}

TypeaheadPopupMenu::~TypeaheadPopupMenu()
{
    mListBox.setModel(nullptr);
}

void TypeaheadPopupMenu::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    g.fillAll(selected ? kSelectedRow : kListBackground);
    g.setColour(selected ? kSelectedText : kRowText);
    g.setFont(juce::Font(static_cast<float>(height) * 0.6f));
    g.drawText(juce::String::fromUTF8(mItems[static_cast<std::size_t>(row)].c_str()), 4, 0, width - 8, height,
               juce::Justification::centredLeft, true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (!mOnSelect || row < 0 || row >= getNumRows())
        return;
    const std::string entry = mItems[static_cast<std::size_t>(row)];
    if (entry != mIgnoredText)
        mOnSelect(entry);
}

void TypeaheadPopupMenu::returnKeyPressed(int lastRowSelected)
{
    if (!mOnSelect || lastRowSelected < 0 || lastRowSelected >= getNumRows())
        return;
    mOnSelect(mItems[static_cast<std::size_t>(lastRowSelected)]);
}

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController* controller) : mController(controller)
{
    controller->AddObserver(this);
    addAndMakeVisible(mEditor);
    mEditor.addListener(this);
    mEditor.addMouseListener(this, true);
    mEditor.addKeyListener(this);
    mEditor.setTextToShowWhenEmpty("Parameters", juce::Colours::white);
}

TypeaheadEditor::~TypeaheadEditor()
{
    ClosePopup();
    mEditor.removeKeyListener(this);
    mEditor.removeMouseListener(this);
    mEditor.removeListener(this);
    auto& observers = mController->mObservers;
    observers.erase(std::remove(observers.begin(), observers.end(), this), observers.end());
}

void TypeaheadEditor::GatherCandidates()
{
    mController->SetStatus(Working, "Retrieving parameters");
    mCandidates.clear();
    if (IPresetManager* manager = mController->mPresetManager)
        for (uint32_t id : manager->GetPresetParameterIds(mSlotSelector))
            mCandidates.push_back(manager->GetParameterName(id));
}

void TypeaheadEditor::mouseDown(const juce::MouseEvent& event)
{
    juce::Component* pressed = event.originalComponent;
    const bool inField = pressed != nullptr && (pressed == this || isParentOf(pressed));
    const bool inPopup = pressed != nullptr && mPopup != nullptr && (pressed == mPopup.get() || mPopup->isParentOf(pressed));
    if (inPopup)
        return; // the list handles its own rows
    if (inField)
    {
        PressedInField();
        return;
    }
    ClosePopup();
}

void TypeaheadEditor::PressedInField()
{
    if (mController->mSameInstrument)
    {
        GatherCandidates();
        ShowMenu();
        return;
    }
    mCandidates = {mPressCheckText};
    mController->SetStatus(Error, mPressCheckText);
    mController->RefreshInfoBar();
}

void TypeaheadEditor::ShowMenu()
{
    mMatches.clear();
    const std::string typed = PresetText::Lower(mEditor.getText().toStdString());
    for (const std::string& candidate : mCandidates)
        if (typed.empty() || PresetText::Lower(candidate).find(typed) != std::string::npos)
            mMatches.push_back(candidate);
    if (mMatches.empty())
    {
        ClosePopup();
        return;
    }
    if (mPopup == nullptr)
    {
        mPopup = std::make_unique<TypeaheadPopupMenu>();
        mPopup->mIgnoredText = mPressCheckText;
        mPopup->setAlwaysOnTop(true);
        mPopup->setOpaque(true);
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        juce::Component::SafePointer<TypeaheadEditor> self(this);
        mPopup->mOnSelect = [self](std::string entry) {
            if (self != nullptr)
                self->Accept(entry);
        };
        mPopup->addKeyListener(this);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        mListening = true;
        startTimer(200);
    }
    const juce::Rectangle<int> field = getScreenBounds();
    const int rows = std::min(static_cast<int>(mMatches.size()), kMaxPopupRows);
    mPopup->setBounds(field.getX(), field.getBottom(), static_cast<int>(field.getWidth() * 2.5),
                      mPopup->mListBox.getRowHeight() * rows);
    mPopup->mItems = mMatches;
    mPopup->mListBox.updateContent();
    mPopup->mListBox.repaint();
}

void TypeaheadEditor::Accept(const std::string& entry)
{
    mEditor.setText(juce::String::fromUTF8(entry.c_str()), false);
    // The list may hold the keyboard focus: it goes back to the field (and to its window).
    if (mEditor.isShowing())
        mEditor.grabKeyboardFocus();
    // Deleting the list inside its own callback would pull the rug: it goes right after.
    juce::Component::SafePointer<TypeaheadEditor> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->ClosePopup();
    });
    if (mPopup != nullptr)
        mPopup->setVisible(false);
}

void TypeaheadEditor::ClosePopup()
{
    stopTimer();
    if (mListening)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        mListening = false;
    }
    if (mPopup != nullptr)
        mPopup->removeKeyListener(this);
    mPopup.reset();
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &mEditor)
    {
        if (key.getKeyCode() != juce::KeyPress::downKey || key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (mPopup != nullptr && mPopup->isVisible())
        {
            mPopup->toFront(true);
            mPopup->mListBox.selectRow(0);
            mPopup->mListBox.grabKeyboardFocus();
        }
        return true;
    }
    if (mPopup != nullptr && (origin == mPopup.get() || mPopup->isParentOf(origin)))
    {
        mEditor.grabKeyboardFocus();
        return mEditor.keyPressed(key);
    }
    return false;
}

void TypeaheadEditor::focusOfChildComponentChanged(FocusChangeType)
{
    if (mPopup == nullptr)
        return;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == this || isParentOf(focused)))
        return;
    if (focused == mPopup.get() || (focused != nullptr && mPopup->isParentOf(focused)))
        return;
    ClosePopup();
}

void TypeaheadEditor::timerCallback()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool ours = focused != nullptr
        && (focused == this || isParentOf(focused)
            || (mPopup != nullptr && (focused == mPopup.get() || mPopup->isParentOf(focused))));
    if (!juce::Process::isForegroundProcess() || !ours)
        ClosePopup();
}

void TypeaheadEditor::OnTaskFinished(const int& currentTab)
{
    if (currentTab != 1 || !mController->mSameInstrument)
        return;
    const std::vector<PresetDataId> presets = mController->GetSelectedPresets();
    PresetBrowserController& browser = mController->Browser();
    if (presets.empty() || mController->mPresetManager == nullptr)
        return;
    const std::string path = mController->FindPresetFile(presets.front());
    if (!path.empty() && mController->mPresetManager->GetCurrentPreset().mId.mName != presets.front().mName)
        browser.LoadPresetFromPath(0, false, path, 3);
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
