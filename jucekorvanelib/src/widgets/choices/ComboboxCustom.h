#pragma once
// A combo box whose drop-down is a panel of the layout holding one button per item.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "widgets/choices/Combobox.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
namespace DeclarativeUI
{
class UIBuilder;
}

/// "combobox-custom": a mouse-down opens the component named by "custom-comp" (defined earlier in
/// the layout, a reference-position handler such as a top-level panel) at the combo box's
/// reference position; its buttons "<comp>_Item1", "<comp>_Item2", ... (or "<comp>_<item text>"
/// with "item-use-text-array") select the items and "<comp>_Close" closes it. The combo box
/// forgets the panel and its buttons when any of them is deleted. Message thread only.
class ComboboxCustom : public Combobox,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::ReferencePositionHandler
{
public:
    ComboboxCustom(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId);
    ~ComboboxCustom() override;

    /// The creator of "combobox-custom". Throws CException when "custom-comp" is missing, not built
    /// yet, or no reference-position handler.
    static std::unique_ptr<ComboboxCustom> Create(const Node* node, const std::string& title,
                                                  DeclarativeUI::UIBuilder& builder, DeclarativeUI::SShared& shared);
    static void Register();

    void OpenCustomComp();
    void BuildItems();
    void RefreshItems();
    /// Writes item `index` (a parameter item) as one gesture and emits its value.
    void SelectCustomItem(int index);

    bool IsOpen() const { return mIsOpen; }
    DeclarativeUI::SmartComponent* GetCustomComp() const { return mCustomComp; }
    const std::vector<Button*>& GetItemButtons() const { return mItems; }

    std::string mCustomCompText;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    bool mItemUseTextArray = false;

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void CloseCustomComp();
    void ForgetItems();
    /// Stops listening to the panel and its buttons and forgets them.
    void Detach();

    DeclarativeUI::SmartComponent* mCustomComp = nullptr;
    DeclarativeUI::ReferencePositionHandler* mCustomCompPositionHandler = nullptr;
    bool mIsOpen = false;
    std::vector<Button*> mItems;
    Button* mCloseButton = nullptr;
};

} // namespace Korvane::JuceKorvaneLib
