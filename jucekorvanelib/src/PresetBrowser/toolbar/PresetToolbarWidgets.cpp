#include "PresetBrowser/toolbar/PresetToolbarWidgets.h"

#include "PresetBrowser/toolbar/BrowserCombobox.h"
#include "PresetBrowser/toolbar/BrowserToolbarPreset.h"
#include "PresetBrowser/toolbar/DropPresetComponent.h"
#include "PresetBrowser/filters/FilterItem.h"
#include "PresetBrowser/panel/PresetsResultList.h"
#include "PresetBrowser/panel/PresetsResultListHeader.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "PresetBrowser/toolbar/PresetSavePopup.h"
#include "PresetBrowser/panel/SearchResultDialog.h"
#include "PresetBrowser/toolbar/SimpleBrowserToolbarPreset.h"
#include "PresetBrowser/panel/SmartSearchBarPresetBrowser.h"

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
