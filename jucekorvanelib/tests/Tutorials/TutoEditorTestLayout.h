#pragma once
// The panel the tutorial editor's tests attach to: the three areas zones take as parents, a few
// components and buttons to pick, and what the tutorial player needs of the layout.

#include <cstdlib>
#include <optional>
#include <string>

namespace TutoEditorTest
{
/// Points $XDG_DATA_HOME (where the author's tutorials live) at a folder for the object's life.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const std::string& folder)
    {
        if (const char* before = std::getenv("XDG_DATA_HOME"))
            mBefore = before;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (mBefore)
            ::setenv("XDG_DATA_HOME", mBefore->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::optional<std::string> mBefore;
};

/// The player's text box (title, counter, text, Close/Prev/Next) as the tests' layouts place it.
inline const std::string kTutorialTextBox = R"(
  <smartcomponent title="Tutorial_Main" x="400" y="200" w="200" h="200" hide="1">
    <smartcomponent title="tuto_TextBox" x="0" y="0" w="200" h="200">
      <smartcomponent title="Tutorial_Title" x="0" y="0" w="150" h="20"/>
      <smartcomponent title="tuto_TextBox_Steps" x="150" y="0" w="50" h="20"/>
      <zoomablecomponent title="Tuto Text Viewport" attached_comp="Tutorial_TextDisplay" x="0" y="20" w="200" h="150">
        <tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="190" h="150"/>
      </zoomablecomponent>
      <button title="tuto_TextBox_Close" x="0" y="175" w="60" h="20" monostable="1" text="Close"/>
      <button title="tuto_TextBox_Prev" x="70" y="175" w="60" h="20" monostable="1" text="Prev"/>
      <button title="tuto_TextBox_Next" x="140" y="175" w="60" h="20" monostable="1" text="Next"/>
    </smartcomponent>
  </smartcomponent>)";

/// The player's list with its styles and its focus veil.
inline const std::string kTutorialListAndFocus = R"(
  <tuto-list title="Tuto_List" x="420" y="0" w="180" h="100" bg-color="FF000000">
    <body font="Inter-Regular.ttf" fontsize="14" text-color="FFFFFFFF" text-y="4" text-x="2"/>
    <maintitle font="Inter-Regular.ttf" fontsize="16" text-color="FFFFFFFF" text-y="4" text-x="0"/>
  </tuto-list>
  <tuto_focus_component title="Tutorial_Focus" x="0" y="0" w="600" h="400" focus-color="FFFFFF00" hide="1"/>)";

inline const std::string kEditorLayout = R"(
  <smartcomponent title="Toolbar_Container" x="0" y="0" w="600" h="40"/>
  <smartcomponent title="Main Viewport" x="0" y="40" w="600" h="320">
    <smartcomponent title="Panel" x="20" y="20" w="200" h="100"/>
    <textbox title="Box" x="300" y="20" w="100" h="24"/>
    <button title="B1" x="0" y="200" w="20" h="20" monostable="1"/>
    <button title="B2" x="30" y="200" w="20" h="20" monostable="1"/>
    <button title="B3" x="60" y="200" w="20" h="20" monostable="1"/>
    <button title="B4" x="90" y="200" w="20" h="20" monostable="1"/>
    <button title="B5" x="120" y="200" w="20" h="20" monostable="1"/>
    <button title="B6" x="150" y="200" w="20" h="20" monostable="1"/>
    <button title="B7" x="180" y="200" w="20" h="20" monostable="1"/>
    <button title="B8" x="210" y="200" w="20" h="20" monostable="1"/>
  </smartcomponent>
  <smartcomponent title="Toolbar_bottom_BG" x="0" y="360" w="600" h="40"/>)" + kTutorialListAndFocus + kTutorialTextBox + R"(
  <tuto_zones_selection title="tuto_zones_selection" x="0" y="0" w="600" h="400" hide="1"/>)";
} // namespace TutoEditorTest
