#pragma once
// Layout elements that the popup tests need from widget families built elsewhere: a status bar
// and a component holding an editable text (as the text box does).

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/indicators/ProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace PopupTest
{
class TextEntry : public Korvane::JuceKorvaneLib::DeclarativeUI::SmartComponent
{
public:
    explicit TextEntry(const std::string& name) : SmartComponent(name) { addAndMakeVisible(editor); }
    void resized() override
    {
        SmartComponent::resized();
        editor.setBounds(getLocalBounds());
    }
    juce::TextEditor editor;
};

/// The shared message popup and text-input popup of a test layout (the text entry is a
/// "test-textentry"), to be placed inside its "components".
inline constexpr const char* kSharedPopupsLayout = R"(<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
    <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
    <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
    <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
  </message-popup>
  <text-input-popup title="TextInputPopup" x="0" y="0" w="320" h="140" hide="1">
    <smartcomponent title="TextInputPopup Title" x="10" y="8" w="300" h="22"/>
    <smartcomponent title="TextInputPopup Message" x="10" y="34" w="300" h="20"/>
    <test-textentry title="TextInputPopup Text Entry" x="10" y="60" w="300" h="20"/>
    <button title="TextInputPopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
    <button title="TextInputPopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
  </text-input-popup>)";

/// The shared message popup with two buttons (a question and its answers), to be placed inside
/// a test layout's "components".
inline constexpr const char* kTwoButtonMessagePopupLayout =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="320" h="140" hide="1">
    <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22"/>
    <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40"/>
    <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
    <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
  </message-popup>)";

/// "test-progressbar" and "test-textentry" (once).
inline void RegisterElements()
{
    using namespace Korvane::JuceKorvaneLib;
    using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
    ComponentFactory::AddComponent("test-progressbar", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<ProgressBar>(c.title);
    });
    ComponentFactory::AddComponent("test-textentry", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return std::make_unique<TextEntry>(c.title);
    });
}
} // namespace PopupTest
