#pragma once
// The pop-up menu that shows the NKS2 export's structure: one submenu per page and group.

#include "VST3/NksMetadata.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvane::WrapperLib
{
/// Builds a juce::PopupMenu while the export is written. Message thread.
class Nks2ExportMenu : public INks2MenuSink
{
public:
    void OpenSubmenu() override { mOpen.emplace_back(); }
    void AddItem(int32_t number, const std::string& name) override
    {
        if (!mOpen.empty())
            mOpen.back().addItem(number, juce::String::fromUTF8(name.c_str()));
    }
    void CloseSubmenu(const std::string& name) override
    {
        if (mOpen.empty())
            return;
        juce::PopupMenu closed = std::move(mOpen.back());
        mOpen.pop_back();
        juce::PopupMenu& parent = mOpen.empty() ? mMenu : mOpen.back();
        parent.addSubMenu(juce::String::fromUTF8(name.c_str()), closed);
    }
    const juce::PopupMenu& GetMenu() const { return mMenu; }
    /// Shows the menu without a modal loop (plug-ins have none); the choice is not used.
    void Show() { mMenu.showMenuAsync(juce::PopupMenu::Options()); }

private:
    juce::PopupMenu mMenu;
    std::vector<juce::PopupMenu> mOpen;
};
} // namespace Korvane::WrapperLib
