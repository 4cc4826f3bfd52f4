#include "PresetBrowser/toolbar/SimpleBrowserToolbarPreset.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "dialogs/MessagePopup.h"
#include "widgets/buttons/Button.h"
#include "widgets/MenuRunner.h"

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

void SimpleBrowserToolbarPreset::Register()
{
    ComponentFactory::AddComponent("simple_browser_toolbar_preset",
                                   [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                                       return Create(c.node, c.title, c.shared, &c.builder,
                                                     [](const std::string& name, IPresetManager& manager,
                                                        const std::string& extension, bool standalone, int32_t host,
                                                        unsigned slot) -> std::unique_ptr<BrowserToolbarPreset> {
                                                         return std::make_unique<SimpleBrowserToolbarPreset>(
                                                             name, manager, extension, standalone, host, slot);
                                                     });
                                   });
}

juce::PopupMenu SimpleBrowserToolbarPreset::BuildPresetListMenu(std::vector<std::string>& banks,
                                                                 std::vector<std::string>& types)
{
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    banks = controller.GetPackNames(2, 2, 48);
    const auto& packSelection = controller.GetPacksController().mSelectedItems;
    const std::string selectedBank = packSelection.empty() ? std::string() : *packSelection.begin();
    types = controller.GetTypeNames(2, "", 2, 48);
    const auto& typeSelection = controller.GetTypesController().mSelectedItems;
    const std::string selectedType = typeSelection.empty() ? std::string() : *typeSelection.begin();

    juce::PopupMenu bankMenu;
    int id = 2;
    for (const std::string& bank : banks)
        bankMenu.addItem(id++, bank, true, mListFilterMode == 1 && bank == selectedBank);
    juce::PopupMenu typeMenu;
    for (const std::string& type : types)
        typeMenu.addItem(id++, type, true, mListFilterMode == 2 && type == selectedType);

    juce::PopupMenu menu;
    menu.addItem(1, "ALL", true, mListFilterMode == 0 || (types.empty() && banks.empty()));
    menu.addSeparator();
    menu.addSubMenu("Banks", bankMenu);
    menu.addSubMenu("Types", typeMenu);
    if (mInlineDelete)
    {
        menu.addItem(kDeleteCurrentId, "Delete current", CanDeleteCurrent());
        menu.addSeparator();
    }
    return menu;
}

bool SimpleBrowserToolbarPreset::CanDeleteCurrent() const
{
    // A preset marked as not deletable, or one the library does not hold, is never deleted.
    const PresetDataId id = GetConcernedId();
    return !id.mRuntimeFlag2 && !mPresetManager.GetPresetBrowserController().FindLibraryPresetFile(id).empty();
}

void SimpleBrowserToolbarPreset::OpenPresetList()
{
    std::vector<std::string> banks;
    std::vector<std::string> types;
    const juce::PopupMenu menu = BuildPresetListMenu(banks, types);
    juce::PopupMenu::Options options;
    if (mPresetButton != nullptr)
    {
        options = options.withTargetComponent(mPresetButton)
                      .withMinimumWidth(mPresetButton->getWidth())
                      .withMaximumNumColumns(5);
        mPresetButton->SetToggleState(true);
    }
    juce::Component::SafePointer<SimpleBrowserToolbarPreset> alive(this);
    ShowPopupMenuAsync(menu, options, [alive, banks, types](int chosen) {
        if (alive == nullptr)
            return;
        if (alive->mPresetButton != nullptr)
            alive->mPresetButton->SetToggleState(false);
        alive->ApplyPresetListChoice(chosen, banks, types);
    });
}

void SimpleBrowserToolbarPreset::ApplyPresetListChoice(int chosen, const std::vector<std::string>& banks,
                                                       const std::vector<std::string>& types)
{
    if (chosen == 0)
        return;
    if (chosen < 0)
    {
        ConfirmDeleteCurrent();
        return;
    }
    PresetBrowserController& controller = mPresetManager.GetPresetBrowserController();
    const int lastBank = 1 + static_cast<int>(banks.size());
    if (chosen == 1)
    {
        controller.GetPacksController().SetSelectedItems({}, false);
        controller.GetTypesController().SetSelectedItems({}, false);
        mListFilterMode = 0;
    }
    else if (chosen <= lastBank)
    {
        controller.GetPacksController().SetSelectedItems({banks[static_cast<std::size_t>(chosen - 2)]}, false);
        controller.GetTypesController().SetSelectedItems({}, false);
        mListFilterMode = 1;
    }
    else if (static_cast<std::size_t>(chosen - lastBank - 1) < types.size())
    {
        controller.GetPacksController().SetSelectedItems({}, false);
        controller.GetTypesController().SetSelectedItems({types[static_cast<std::size_t>(chosen - lastBank - 1)]}, false);
        mListFilterMode = 2;
    }
    else
        return;
    controller.RunFilterQuery(1, true);
}

void SimpleBrowserToolbarPreset::ConfirmDeleteCurrent()
{
    if (mMessagePopup == nullptr)
        return;
    const PresetDataId id = GetConcernedId();
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Delete Presets");
    if ((id.mIsFactory && !mPresetManager.IsSoundDesignMode()) || !CanDeleteCurrent())
    {
        mMessagePopup->SetMessage("You are not allowed to delete the selected preset");
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Open();
        return;
    }
    mMessagePopup->SetMessage("Are you sure you want to delete preset " + id.mName + "?");
    juce::Component::SafePointer<SimpleBrowserToolbarPreset> alive(this);
    mMessagePopup->SetButton(0, "Ok", [alive, id] {
        if (alive == nullptr)
            return true;
        PresetBrowserController& controller = alive->mPresetManager.GetPresetBrowserController();
        const std::string path = controller.FindLibraryPresetFile(id);
        if (!path.empty())
            controller.DeletePreset(controller.GetPresetKeyByFilePath(path), path);
        controller.RunFilterQuery(1, true);
        return true;
    }, true, true);
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Open();
}
} // namespace Korvane::JuceKorvaneLib
