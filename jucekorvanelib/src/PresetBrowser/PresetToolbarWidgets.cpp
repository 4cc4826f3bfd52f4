#include "PresetBrowser/PresetToolbarWidgets.h"

#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/DropPresetComponent.h"
#include "PresetBrowser/FilterItem.h"
#include "PresetBrowser/PresetsResultList.h"
#include "PresetBrowser/PresetsResultListHeader.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "PresetBrowser/SearchResultDialog.h"
#include "PresetBrowser/SimpleBrowserToolbarPreset.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"

namespace Korvane::JuceKorvaneLib
{
void RegisterPresetToolbarWidgets()
{
    BrowserToolbarPreset::Register();
    SimpleBrowserToolbarPreset::Register();
    BrowserCombobox::Register();
    PresetSavePopup::Register();
    DropPresetComponent::Register();
    FilterItem::Register();
    SmartSearchBarPresetBrowser::Register();
    SearchResultDialog::Register();
    DeclarativeUI::UIBuilder::SetCachedComponentCheck(DeclarativeUI::UIBuilder::CachedComponent::SearchBar,
                                                      [](const DeclarativeUI::SmartComponent& component) {
                                                          return dynamic_cast<const SmartSearchBarPresetBrowser*>(&component) != nullptr;
                                                      });
    PresetBrowserResultList::Register();
    PresetBrowserResultListHeader::Register();
    DeclarativeUI::UIBuilder::SetCachedComponentCheck(DeclarativeUI::UIBuilder::CachedComponent::ToolbarPreset,
                                                      [](const DeclarativeUI::SmartComponent& component) {
                                                          return dynamic_cast<const BrowserToolbarPreset*>(&component) != nullptr;
                                                      });
}
} // namespace Korvane::JuceKorvaneLib
