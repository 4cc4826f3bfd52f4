#include "sounddesign/TabUtils.h"

#include "Preset/vocabulary/InstrumentNames.h"
#include "Preset/vocabulary/InstrumentTable.h"
#include "PresetBrowser/controller/PresetBrowserController.h"

#include <StringFunctions.h>

#include <algorithm>
#include <set>

namespace Korvane::JuceKorvaneLib::SoundDesignManager
{
namespace
{
constexpr int kOperatorIds[] = {1, 2, 3, 4, 5, 6, 7, 8};
const char* const kOperatorTexts[] = {"==", ">=", "<=", ">", "<", "!=", "=", "New"};

void Colour(juce::TextButton& button, uint32_t colour, SDLookAndFeel& look)
{
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(colour));
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setLookAndFeel(&look);
}
} // namespace

TabUtils::TabUtils(SoundDesignerModeController* controller) : mController(controller), parameterNameEditor(controller)
{
    controller->AddObserver(this);
    affixPositionBox.addItem("Prefix", 1);
    affixPositionBox.addItem("Suffix", 2);
    affixPositionBox.setSelectedId(1, juce::dontSendNotification);
    affixActionBox.addItem("Add", 1);
    affixActionBox.addItem("Remove", 2);
    affixActionBox.setSelectedId(1, juce::dontSendNotification);
    operatorBox.addSectionHeading("Get");
    for (int i = 0; i < 6; ++i)
        operatorBox.addItem(kOperatorTexts[i], kOperatorIds[i]);
    operatorBox.addSeparator();
    operatorBox.addSectionHeading("Set");
    operatorBox.addItem(kOperatorTexts[6], kOperatorIds[6]);
    operatorBox.addItem(kOperatorTexts[7], kOperatorIds[7]);
    operatorBox.setSelectedId(1, juce::dontSendNotification);
    operatorBox.addListener(this);
    // The part of multi presets the parameter filter addresses.
    partBox.addItem("Part 1", 1);
    partBox.addItem("Part 2", 2);
    partBox.setSelectedId(1, juce::dontSendNotification);
    // The names offered are those of every slot that holds an instrument.
    parameterNameEditor.mSlotSelector = 0;
    valueField.setInputRestrictions(0, "0123456789.-e");
    instrumentBox.setTextWhenNothingSelected("Instrument");
    for (uint32_t id = 0; id < 102; ++id)
    {
        const std::string name = GetInstrumentBaseName(id);
        if (!name.empty())
            instrumentBox.addItem(name, static_cast<int>(id) + 1);
    }
    for (juce::ComboBox* box : {&affixPositionBox, &affixActionBox, &operatorBox, &partBox, &instrumentBox, &designerBox})
        box->setJustificationType(juce::Justification::centred);
    for (std::size_t i = 0; i < renameButtons.size(); ++i)
    {
        resetButtons[i].setButtonText(i == 0 ? "All" : std::to_string(i));
        Colour(resetButtons[i], 0xFF008000, mLookAndFeel);
        renameButtons[i].setButtonText(i == 0 ? "All" : std::to_string(i));
        Colour(renameButtons[i], 0xFF008000, mLookAndFeel);
    }
    // The copy into a variation is offered only for an effect whose variations the browser does
    // not show as instruments of their own.
    VariationInfo variations;
    std::string reason;
    if (controller->GetConvertibleVariations(variations, reason))
    {
        int id = 1;
        for (const std::string& name : variations.mNames)
            variationBox.addItem(juce::String::fromUTF8(name.c_str()), id++);
        for (juce::Component* c : std::initializer_list<juce::Component*> {&variationLabel, &variationBox, &convertButton})
            addAndMakeVisible(c);
        convertButton.addListener(this);
    }
    for (juce::TextButton* button : {&okButton, &formatButton, &getSetButton, &instrumentSetButton})
        Colour(*button, 0xFF008000, mLookAndFeel);
    Colour(checkButton, 0xFF47464D, mLookAndFeel);
    Colour(resetListButton, 0xFFFFA500, mLookAndFeel);
    designerBox.addItem("ALL", 1);
    designerBox.addSeparator();
    try
    {
        std::set<std::string> designers;
        for (const PresetDataId& id : controller->GetAllPresets())
            if (!id.mSoundDesigner.empty())
                designers.insert(id.mSoundDesigner);
        int id = 2;
        for (const std::string& designer : designers)
            designerBox.addItem(designer, id++);
    }
    catch (const std::exception& e)
    {
        controller->SetStatus(Error, e.what());
    }
    designerBox.addListener(this);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &affixLabel, &affixField, &affixPositionBox, &affixActionBox, &okButton, &formatLabel, &formatButton,
             &checkButton, &parameterLabel, &parameterNameEditor, &operatorBox, &partBox, &valueField, &getSetButton,
             &resetListButton, &instrumentLabel, &instrumentBox, &instrumentSetButton, &resetLabel, &renameLabel, &designerLabel,
             &designerBox})
        addAndMakeVisible(c);
    for (juce::TextButton& button : resetButtons)
        addAndMakeVisible(button);
    for (juce::TextButton& button : renameButtons)
        addAndMakeVisible(button);
    for (juce::TextButton* button : {&okButton, &formatButton, &checkButton, &getSetButton, &resetListButton,
                                     &instrumentSetButton})
        button->addListener(this);
    for (juce::TextButton& button : resetButtons)
        button.addListener(this);
    for (juce::TextButton& button : renameButtons)
        button.addListener(this);
}

TabUtils::~TabUtils()
{
    for (juce::TextButton* button : {&okButton, &formatButton, &checkButton, &getSetButton, &resetListButton,
                                     &instrumentSetButton})
        button->setLookAndFeel(nullptr);
    for (juce::TextButton& button : resetButtons)
        button.setLookAndFeel(nullptr);
    for (juce::TextButton& button : renameButtons)
        button.setLookAndFeel(nullptr);
    auto& observers = mController->mObservers;
    observers.erase(std::remove(observers.begin(), observers.end(), this), observers.end());
}

void TabUtils::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(mBackgroundColour));
    const float w = static_cast<float>(getWidth());
    const float y = static_cast<float>(getHeight()) / 8.0f;
    g.setColour(juce::Colours::white);
    g.drawLine(0.0f, y, w, y, static_cast<float>(mLineThickness));
}

void TabUtils::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int colW = W / 5;
    const int tenth = W / 10;
    const int rowH = std::max(1, H / 32);
    int y = 0;
    const auto row = [&](std::initializer_list<std::pair<juce::Component*, int>> items) {
        int x = 0;
        for (const auto& [component, width] : items)
        {
            const int clamped = std::max(0, std::min(width, W - x));
            component->setBounds(x, y, clamped, rowH);
            x += clamped;
        }
        y += 2 * rowH;
    };
    row({{&affixLabel, colW}, {&affixField, colW + tenth}, {&affixPositionBox, colW}, {&affixActionBox, colW},
         {&okButton, tenth}});
    row({{&formatLabel, colW}, {&formatButton, colW}, {&checkButton, tenth}});
    row({{&instrumentLabel, colW}, {&instrumentBox, 2 * colW}, {&instrumentSetButton, tenth}});
    row({{&resetLabel, W / 4}, {&resetButtons[0], W / 20}, {&resetButtons[1], W / 20}, {&resetButtons[2], W / 20},
         {&resetButtons[3], W / 20}, {&resetButtons[4], W / 20}});
    row({{&renameLabel, W / 4}, {&renameButtons[0], W / 20}, {&renameButtons[1], W / 20}, {&renameButtons[2], W / 20},
         {&renameButtons[3], W / 20}, {&renameButtons[4], W / 20}});
    row({{&parameterLabel, W}});
    y -= rowH;
    row({{&parameterNameEditor, colW}, {&operatorBox, colW}, {&partBox, tenth}, {&valueField, colW},
         {&getSetButton, tenth}, {&resetListButton, tenth}});
    row({{&variationLabel, colW}, {&variationBox, colW + tenth}, {&convertButton, colW}});
    row({{&designerLabel, colW}, {&designerBox, colW}});
}

void TabUtils::UpdateParameterFace()
{
    const juce::String op = operatorBox.getText();
    const bool set = op == "=" || op == "New";
    getSetButton.setButtonText(set ? "SET" : "GET");
    valueField.setInputRestrictions(0, set ? juce::String() : juce::String("0123456789.-e"));
}

void TabUtils::comboBoxChanged(juce::ComboBox* box)
{
    SoundDesignerModeController* c = mController;
    if (box == &operatorBox)
        UpdateParameterFace();
    else if (box == &designerBox)
    {
        const std::string designer = designerBox.getText().toStdString();
        c->RunTask([c, designer] { c->FilterByDesigner(designer); }, true);
    }
}

void TabUtils::OnSelectionChanged()
{
    try
    {
        (void)mController->GetSelectedPresets();
    }
    catch (const std::exception& e)
    {
        mController->SetStatus(Error, e.what());
    }
}

void TabUtils::RunParameterRow()
{
    SoundDesignerModeController* c = mController;
    const std::string op = operatorBox.getText().toStdString();
    const std::string parameter = parameterNameEditor.Editor().getText().toStdString();
    const std::string value = valueField.getText().toStdString();
    if (op == "=" || op == "New")
    {
        const bool addMissing = op == "New";
        c->RunTask([c, parameter, value, addMissing] { c->SetParameterValue(parameter, value, addMissing); }, true);
        return;
    }
    if (value.empty() || !IsFloatString(value))
    {
        c->SetStatus(Error, "Wrong value");
        c->RefreshInfoBar();
        return;
    }
    float number = 0.0f;
    try
    {
        number = std::stof(value);
    }
    catch (const std::exception&)
    {
        c->SetStatus(Error, "Wrong value");
        c->RefreshInfoBar();
        return;
    }
    const std::pair<const char*, ParameterComparison> table[] = {{"==", Equal}, {">=", GreaterOrEqual},
                                                                  {"<=", LessOrEqual}, {">", Greater},
                                                                  {"<", Less},   {"!=", NotEqual}};
    const int part = partBox.getSelectedId() == 2 ? 2 : 1;
    for (const auto& [text, comparison] : table)
        if (op == text)
        {
            const ParameterComparison chosen = comparison;
            c->RunTask([c, part, parameter, chosen, number] { c->FilterByParameterValue(part, parameter, chosen, number); },
                       true);
            return;
        }
}

void TabUtils::buttonClicked(juce::Button* button)
{
    SoundDesignerModeController* c = mController;
    try
    {
        if (button == &okButton)
        {
            const bool prefix = affixPositionBox.getSelectedId() != 2;
            const bool add = affixActionBox.getSelectedId() != 2;
            const std::string affix = affixField.getText().toStdString();
            c->RunTask([c, prefix, add, affix] { c->ChangeAffix(prefix, add, affix); }, true);
        }
        else if (button == &formatButton)
            c->RunTask([c] { c->FormatPresetNames(); }, true);
        else if (button == &checkButton)
        {
            c->CheckSameInstrument();
            if (c->mSameInstrument)
                c->SetStatus(Success, "All presets shared the same instrument");
            else
                c->SetStatus(Error, "All presets doesnt share the same instrument");
            c->RefreshInfoBar();
        }
        else if (button == &instrumentSetButton)
        {
            const int instrument = instrumentBox.getSelectedId() > 0 ? instrumentBox.getSelectedId() - 1 : 0;
            c->RunTask([c, instrument] { c->SetInstrumentId(instrument); }, true);
        }
        else if (button == &getSetButton)
        {
            c->Browser().RunFilterQuery(0, false);
            RunParameterRow();
        }
        else if (button == &resetListButton)
            c->Browser().RunFilterQuery(0, false);
        else if (button == &convertButton)
        {
            const std::string variation = variationBox.getText().toStdString();
            c->RunTask([c, variation] { c->ConvertToVariation(variation); }, true);
        }
        else
            for (std::size_t i = 0; i < renameButtons.size(); ++i)
            {
                const int index = i == 0 ? 0 : static_cast<int>(i) - 1;
                const bool onlyOne = i != 0;
                // The editor rebuilds the macros: the reset runs at once on the message thread.
                if (button == &resetButtons[i])
                    c->RunTask([c, index, onlyOne] { c->ResetMacros(index, onlyOne); }, false);
                else if (button == &renameButtons[i])
                    c->RunTask([c, index, onlyOne] { c->RenameMacros(index, onlyOne); }, true);
            }
    }
    catch (const std::exception& e)
    {
        c->SetStatus(Error, e.what());
        c->RefreshInfoBar();
    }
}
} // namespace Korvane::JuceKorvaneLib::SoundDesignManager
