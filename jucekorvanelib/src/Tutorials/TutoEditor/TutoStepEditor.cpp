#include "Tutorials/TutoEditor/TutoStepEditor.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoZoneSelection.h"

#include <CLog.h>
#include <GuiSharedConstants.h>
#include <SharedConstants.h>

#include <cmath>
#include <exception>

namespace Korvane::JuceKorvaneLib::TutoEditor
{
namespace
{
int TextWidth(const juce::Label& label)
{
    return static_cast<int>(std::ceil(label.getFont().getStringWidthFloat(label.getText())));
}

constexpr int kEditNone = TutoEditorController::kEditNone;
constexpr int kEditComponents = TutoEditorController::kEditComponents;
constexpr int kEditZones = TutoEditorController::kEditZones;
constexpr int kEditListenerRow = TutoEditorController::kEditListenerRow;
} // namespace

TutoStepEditor::TutoStepEditor(TutoEditorController& controller)
    : mController(controller), mBackgroundColour(juce::Colour::fromString("FF27272d"))
{
    mTitleLabel.setText("Step Title ", juce::dontSendNotification);
    mTitleEditor.setMultiLine(false);
    mTitleEditor.addListener(this);
    mSavePresetButton.setButtonText("Save current state as preloaded preset");
    mSubstepViewport.setScrollBarThickness(5);
    mSubstepViewport.setViewedComponent(&mSubstepList, false);
    mAddTextButton.setButtonText("Add Text");
    mAddTextButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    mAddTextButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::green);
    mWarningViewport.setScrollBarThickness(4);
    mWarningViewport.setScrollBarsShown(true, false);
    mWarningViewport.setViewedComponent(&mWarningList, false);
    mWarningTitle.setText("Spell warnings:", juce::dontSendNotification);
    mComponentSelectionButton.setButtonText("Component Selection");
    mZonesButton.setButtonText("Zones Editor");
    for (juce::TextButton* button : {&mComponentSelectionButton, &mZonesButton})
    {
        button->setClickingTogglesState(true);
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    }
    mCheckSpellButton.setButtonText("Check Spell");
    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
        button->setLookAndFeel(&mLookAndFeel);
    for (int row = 0; row < kListenerRows; ++row)
    {
        auto select = std::make_unique<juce::TextButton>("Select Component");
        select->setClickingTogglesState(true);
        select->setColour(juce::TextButton::buttonColourId, juce::Colours::darkgreen);
        select->setLookAndFeel(&mLookAndFeel);
        select->addListener(this);
        addAndMakeVisible(*select);
        mSelectButtons[row] = std::move(select);
        auto box = std::make_unique<juce::ComboBox>();
        for (int id : {1, 2})
            box->addItem(SwitchStateNames.at(id), id);
        box->setSelectedId(1, juce::dontSendNotification);
        box->addListener(this);
        addChildComponent(*box);
        mSwitchBoxes[row] = std::move(box);
    }
    for (juce::TextButton* button :
         {&mAddTextButton, &mSavePresetButton, &mComponentSelectionButton, &mZonesButton, &mCheckSpellButton})
        button->addListener(this);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &mTitleLabel, &mTitleEditor, &mPresetLabel, &mSavePresetButton, &mSubstepViewport, &mAddTextButton,
             &mWarningViewport, &mWarningTitle, &mComponentSelectionButton, &mZonesButton, &mCheckSpellButton})
        addAndMakeVisible(*c);
    mSubstepList.setVisible(true);
    mWarningList.setVisible(true);
    controller.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    mController.RemoveObserver(this);
    while (!mSubsteps.empty())
        mSubsteps.pop_back();
    while (!mWarningLabels.empty())
        mWarningLabels.pop_back();
    mSwitchBoxes.clear();
    for (auto& [row, button] : mSelectButtons)
        button->setLookAndFeel(nullptr);
    mSelectButtons.clear();
    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
        button->setLookAndFeel(nullptr);
}

void TutoStepEditor::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void TutoStepEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = mMargin, r = mRowHeight, hw = mHeaderWidth, bb = mBottomBarHeight;
    mBottomButtonWidth = w / 6;
    const int bw = mBottomButtonWidth;

    const int titleWidth = TextWidth(mTitleLabel) + m;
    mTitleLabel.setBounds(m, 0, titleWidth, r);
    mTitleEditor.setBounds(2 * m + titleWidth, 0, hw, r);
    mPresetLabel.setBounds((w - hw) / 2, 0, hw, r);
    mSavePresetButton.setBounds(w - hw, 0, hw, r);

    const int y1 = 2 * m + r;
    int k = 0;
    for (auto& [row, button] : mSelectButtons)
        button->setBounds(2 * m + k++ * (m + w / 8), y1, w / 8, 30);
    k = 0;
    for (auto& [row, box] : mSwitchBoxes)
        box->setBounds(2 * m + k++ * (m + w / 8), y1 + 30, w / 8, 30);

    const int ys = y1 + mSubstepGap + 60;
    const int substepsHeight =
        static_cast<int>(static_cast<double>(h) * 0.8333333) - (y1 + mSubstepGap + 2 * m + 60 + bb);
    mSubstepViewport.setBounds(2 * m, ys, w - 3 * m, substepsHeight);
    mSubstepList.setSize(w - 4 * m, static_cast<int>(mSubsteps.size()) * (mSubstepGap + mSubstepHeight));
    int y = 0;
    for (auto& row : mSubsteps)
    {
        row->setBounds(0, y, w - 4 * m, mSubstepHeight);
        y += mSubstepHeight + mSubstepGap;
    }

    const int yb = ys + mSubstepViewport.getHeight();
    const int warningTitleWidth = TextWidth(mWarningTitle);
    mWarningTitle.setBounds(0, yb + m, warningTitleWidth, 20);
    mCheckSpellButton.setBounds(m + warningTitleWidth, yb + m, warningTitleWidth, 20);
    mWarningViewport.setBounds(0, yb + m + 20, w - 2 * m, h - yb - 2 * m - bb - 20);
    mWarningList.setSize(w, static_cast<int>(mWarningLabels.size()) * mWarningHeight);
    y = 0;
    for (auto& label : mWarningLabels)
    {
        label->setBounds(0, y, w - 4 * m, mWarningHeight);
        y += mWarningHeight;
    }

    mAddTextButton.setBounds(0, h - bb, bw, bb);
    mComponentSelectionButton.setBounds(w - 2 * bw, h - bb, bw, bb);
    mZonesButton.setBounds(w - bw, h - bb, bw, bb);
}

void TutoStepEditor::Post(std::function<void(TutoEditorController&)> operation)
{
    juce::Component::SafePointer<TutoStepEditor> alive(this);
    juce::MessageManager::callAsync([alive, operation = std::move(operation)] {
        if (alive != nullptr)
            alive->Guarded("Text", [&] { operation(alive->mController); });
    });
}

void TutoStepEditor::Guarded(const char* what, const std::function<void()>& operation)
{
    try
    {
        operation();
    }
    catch (const std::exception& error)
    {
        KLOG("TutoEditor", kLogError, "[TutoStepEditor] ", what, ": ", error.what());
        mPresetLabel.setText(juce::String(what) + " failed: " + juce::String::fromUTF8(error.what()),
                             juce::dontSendNotification);
    }
}

void TutoStepEditor::OnTutoChanged()
{
    while (!mSubsteps.empty())
        mSubsteps.pop_back();
    const StepController* step = mController.GetCurrentStep();
    if (step != nullptr)
    {
        juce::Component::SafePointer<TutoStepEditor> alive(this);
        auto post = [alive](std::function<void(TutoEditorController&)> operation) {
            if (alive != nullptr)
                alive->Post(std::move(operation));
        };
        for (std::size_t i = 0; i < step->mSubsteps.size(); ++i)
        {
            auto row = std::make_unique<SubstepComponent>(static_cast<int>(i), mController, post);
            row->GetTextEditor().setText(juce::String::fromUTF8(step->mSubsteps[i].text.c_str()), true);
            row->GetStyleBox().setSelectedId(step->mSubsteps[i].style, juce::sendNotificationAsync);
            row->setSize(getWidth(), mSubstepHeight);
            row->setName("Substep " + juce::String(static_cast<int>(i)));
            mSubstepList.addAndMakeVisible(*row);
            mSubsteps.push_back(std::move(row));
        }
    }
    resized();
    const juce::String title =
        step != nullptr ? juce::String::fromUTF8(step->mTitle.c_str()).removeCharacters("\r").removeCharacters("\n")
                        : juce::String();
    mTitleEditor.setText(title, true);
    mTitleLabel.setText("Step " + juce::String(static_cast<int>(mController.GetCurrentStepPosition().value_or(0) + 1)) + " title ",
                        juce::dontSendNotification);
    const std::string preset = step != nullptr ? step->mPreset : std::string();
    mPresetLabel.setText(preset.empty() ? juce::String() : "Preload preset: " + juce::String::fromUTF8(preset.c_str()),
                         juce::dontSendNotification);
    RefreshListenerRows();
}

void TutoStepEditor::RefreshListenerRows()
{
    for (auto& [row, button] : mSelectButtons)
    {
        DeclarativeUI::SmartComponent* component = mController.GetListenerComponent(row);
        juce::ComboBox& box = *mSwitchBoxes.at(row);
        if (component != nullptr)
        {
            button->setButtonText(component->getName());
            box.setVisible(true);
            box.setSelectedId(mController.GetListenerAction(row), juce::sendNotificationAsync);
        }
        else
        {
            button->setButtonText("Select Component");
            box.setVisible(false);
        }
    }
}

void TutoStepEditor::SaveZones()
{
    StepController* step = mController.GetCurrentStep();
    TutoZoneSelection* overlay = mController.GetZoneOverlay();
    if (step == nullptr || overlay == nullptr || &step->mZones == &overlay->GetZones())
        return;
    step->mZones = overlay->GetZones();
}

void TutoStepEditor::SetZonesButtonOff()
{
    mZonesButton.setButtonText("Zones Selection");
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

void TutoStepEditor::buttonClicked(juce::Button* button)
{
    for (auto& [row, select] : mSelectButtons)
    {
        if (select.get() != button)
        {
            select->setToggleState(false, juce::dontSendNotification);
            continue;
        }
        const int mode = mController.mEditMode;
        const int next = mode != kEditListenerRow ? kEditListenerRow
                         : mController.mSelectedRow == row ? kEditNone
                                                              : kEditListenerRow;
        mController.SetEditMode(next, row);
        mController.ApplyEditMode();
        mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
        SaveZones();
        SetZonesButtonOff();
        RefreshListenerRows();
    }
    if (button == &mAddTextButton)
    {
        mController.AddText();
        OnTutoChanged();
    }
    else if (button == &mComponentSelectionButton)
    {
        mController.SetEditMode(mController.mEditMode != kEditComponents ? kEditComponents : kEditNone, 0);
        mController.ApplyEditMode();
        for (auto& [row, select] : mSelectButtons)
            select->setToggleState(false, juce::dontSendNotification);
        RefreshListenerRows();
        SaveZones();
        SetZonesButtonOff();
    }
    else if (button == &mSavePresetButton)
    {
        Guarded("Preset", [this] { mController.SaveCurrentStateAsPreset(); });
        OnTutoChanged();
    }
    else if (button == &mZonesButton)
    {
        const bool on = mZonesButton.getToggleState();
        mController.SetEditMode(mController.mEditMode != kEditZones ? kEditZones : kEditNone, 0);
        mController.ApplyEditMode();
        if (on)
        {
            mZonesButton.setButtonText("Save Zones");
            mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
            for (auto& [row, select] : mSelectButtons)
                select->setToggleState(false, juce::dontSendNotification);
            RefreshListenerRows();
        }
        else
        {
            SaveZones();
            SetZonesButtonOff();
        }
    }
    else if (button == &mCheckSpellButton)
        CheckSpell();
}

void TutoStepEditor::CheckSpell()
{
    mController.mSpellWarnings.clear();
    for (juce::Component* child : mSubstepList.getChildren())
        if (auto* row = dynamic_cast<SubstepComponent*>(child))
            mController.CheckSpell(row->GetTextEditor().getText().toStdString());
    while (!mWarningLabels.empty())
        mWarningLabels.pop_back();
    for (const std::string& line : mController.mSpellWarnings)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText(juce::String::fromUTF8(line.c_str()), juce::dontSendNotification);
        label->setFont(juce::Font(static_cast<float>(mWarningHeight), juce::Font::plain));
        mWarningList.addAndMakeVisible(*label);
        mWarningLabels.push_back(std::move(label));
    }
    resized();
    repaint();
}

void TutoStepEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &mTitleEditor)
        return;
    const std::string text = mTitleEditor.getText().toStdString();
    if (!HasOnlyNameCharacters(text))
    {
        mTitleEditor.setText(kWrongTitleText, false);
        return;
    }
    mController.SetStepTitle(mTitleEditor.getText());
}

void TutoStepEditor::comboBoxChanged(juce::ComboBox* box)
{
    for (auto& [row, switchBox] : mSwitchBoxes)
    {
        if (switchBox.get() != box)
            continue;
        DeclarativeUI::SmartComponent* component = mController.GetListenerComponent(row);
        if (component == nullptr)
            continue;
        const std::string name = component->getName().toStdString();
        const std::string text = box->getText().toStdString();
        const int id = box->getSelectedId();
        if (id == 0 || text.empty())
            continue;
        const auto action = SwitchStateValues.find(text);
        if (action == SwitchStateValues.end())
            continue;
        mController.RemoveListener(name);
        mController.SetListenerAction(name, action->second);
    }
}
} // namespace Korvane::JuceKorvaneLib::TutoEditor
