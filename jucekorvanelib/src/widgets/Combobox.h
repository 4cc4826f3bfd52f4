#pragma once
// The combo box: shows the current item of one discrete parameter and lets the user pick
// another from a drop-down menu.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
class SShared;
}

/// The "combobox" element. Its text is the parameter's current item (kept in step with the
/// parameter); a click opens the drop-down menu of the items, and picking one writes the
/// parameter as one gesture of the host. The tooltip managers hide their tooltip when a combo
/// box is clicked, since its menu covers it. Message thread only.
class Combobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;

    /// The accessibility handler of combo boxes: the component handler under the combo-box role.
    class ComboboxAH : public SmartComponentAH
    {
    public:
        explicit ComboboxAH(Combobox& box) : SmartComponentAH(box, juce::AccessibilityRole::comboBox) {}
    };

    /// Reads "param" (required, a discrete parameter of the GUI), "header" (true), "header-name",
    /// "show-popup" (true) and "item-height" (-1). Throws CException naming the combo box for a
    /// missing, unknown or continuous parameter.
    static std::unique_ptr<Combobox> Create(const Node* node, const std::string& title,
                                            IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
    /// Registers "combobox" with the component factory (once).
    static void Register();

    Combobox(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Combobox() override;

    uint32_t GetParamId() const { return GetParamIdFromIdx(0); }
    /// The parameter's items, in parameter order.
    std::vector<std::string> GetItems();
    /// The parameter's current item: the value times the item count, truncated (0 without items).
    int GetSelectedIndex();
    /// Writes item `index` to the parameter as one gesture; an index outside the items is ignored.
    void SelectItem(int index);
    /// Opens the drop-down menu; a pick selects its item.
    virtual void ShowPopupMenu();
    bool IsMenuOpen() const { return mMenuOpen; }

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const AttributesMap& GetAttributesMap() const override;

    bool mHeader = true;
    std::string mHeaderName;
    bool mShowPopup = true;
    bool mUsesIcon = false;
    juce::Colour mBgActiveColour {kUnsetColour};
    int mItemHeight = -1;

private:
    void ShowCurrentItem();

    IMidiAssignmentManager* mMidiManager = nullptr;
    bool mMenuOpen = false;
};

} // namespace Korvane::JuceKorvaneLib
