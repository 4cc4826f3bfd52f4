#include "PresetBrowser/panel/SmartSearchBar.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "PresetBrowser/controller/PresetBrowserNames.h"

#include <xml/XMLUtils.h>

#include <climits>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;
namespace Names = PresetBrowserNames::EditableButtonNames;

SmartSearchBar::SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes) : TextBox(name, attributes)
{
    RegisterSignal(Names::kSearchChanged, e_void_void, &mSearchChanged);
    RegisterSignal(Names::kSearchChangedString, e_void_string, &mSearchChangedString);
    RegisterSignal(Names::kIsEmpty, e_void_int, &mIsEmpty);
    RegisterSlot<void()>(Names::kClearSearchBar, e_void_void, [this] { ClearSearchBar(); });
    AddEditorKeyListener(this);
    SetInputFilter(std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(
        Names::kNameMaxLength, juce::String(std::string(Names::kNameCharacters))));
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer(kSearchTimer);
    RemoveEditorKeyListener(this);
}

std::unique_ptr<SmartSearchBar> SmartSearchBar::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                                       SShared& shared)
{
    STextBoxAttribute attributes;
    GetTextBoxAttribute(attributes, *node, shared);
    attributes.mEditable = true;
    auto bar = std::make_unique<SmartSearchBar>(name, attributes);
    bar->mRefreshDelay =
        XMLUtils::ReadIntAttribute(Names::kRefreshDelay, node, nullptr, 400, shared.mNumericConstants, INT_MAX);
    return bar;
}

void SmartSearchBar::Register()
{
    ComponentFactory::AddComponent(Names::kSmartsearchbar, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

void SmartSearchBar::EncodeText()
{
    if (mClearing)
        return;
    if (isTimerRunning(kSearchTimer))
        stopTimer(kSearchTimer);
    startTimer(kSearchTimer, std::max(1, mRefreshDelay));
    mIsEmpty(GetText().empty() ? 1 : 0);
}

void SmartSearchBar::ClearSearchBar()
{
    ShowSearchCleared();
    startTimer(kSearchTimer, std::max(1, mRefreshDelay));
}

void SmartSearchBar::ShowSearchCleared()
{
    mClearing = true;
    SetTextBoxText("");
    mClearing = false;
    stopTimer(kSearchTimer);
    mIsEmpty(1);
}

void SmartSearchBar::timerCallback(int timerId)
{
    if (timerId != kSearchTimer)
        return;
    // The editor tells of a change through a posted message, which may come after the pause: the
    // text it holds now is announced, and its late notice then changes nothing (it would start the
    // pause again and announce the same search twice).
    ApplyEditorText();
    stopTimer(kSearchTimer);
    OnSearchTimer();
    mSearchChanged();
    mSearchChangedString(GetText());
}

bool SmartSearchBar::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return SmartComponent::keyPressed(key);
}

} // namespace Korvane::JuceKorvaneLib
