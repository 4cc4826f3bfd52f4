#pragma once
// The combo box: shows the current item of one discrete parameter and lets the user pick another
// from a drop-down menu.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
class SShared;
struct SParameterAttribute;
}

/// The look of a combo box: its text (cut to "nb-char-max" characters, or a fixed "default-text"),
/// the text colour on hover and the drop-down glyph. Base of the combo box and of the preset and
/// file choosers. Message thread only.
class ComboboxView : public DeclarativeUI::SmartComponent
{
public:
    using Node = rapidxml::xml_node<char>;

    explicit ComboboxView(const std::string& name);

    /// Reads the view's attributes (the drop-down ones only with "display-drop-down"). Throws
    /// CException for "dropdown-icon-offset-x" together with "responsive-drop-down".
    void SetUpDropDown(const Node& node, DeclarativeUI::SShared& shared);
    /// The first `count` characters of `text` (whole UTF-8 characters); all of it for a negative count.
    static std::string CutToCharacters(const std::string& text, int count);

    /// Shows `text` cut to "nb-char-max" characters (or the default text) and emits "TextChanged"
    /// with the cut text.
    void SetText(std::string_view text) override;
    void SetTextColour(const juce::Colour& colour) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;

    std::string mDefaultText;
    int mNbCharMax = -1;
    bool mTextDisplayed = true;
    bool mDisplayDropDown = false;
    std::string mDropDownIcon;
    int mDropDownIconOffsetX = 0;
    int mDropDownIconOffsetY = 0;
    juce::Colour mDropDownColour {kUnsetColour};
    juce::Colour mDropDownHoverColour {kUnsetColour};
    juce::Font mDropDownFont;
    bool mDropDownOnLeft = false;
    float mDropDownSize = -1.0f;
    bool mResponsiveDropDown = false;
    juce::Colour mTextColourHover {kUnsetColour};
    juce::Colour mTextColourNormal {kUnsetColour};

protected:
    void PaintContent(juce::Graphics& g) override;
    /// Painted over the box after the glyph (the assignment overlay of a bound box).
    virtual void PaintOverlay(juce::Graphics& g) = 0;
    void DrawDropDown(juce::Graphics& g);
    /// Narrows the text area so that the glyph has room.
    void MakeRoomForDropDown();
};

/// The "combobox" element. Its text is the parameter's current item (kept in step with the
/// parameter); a click opens the drop-down menu of the displayed items (display order, exclusions,
/// disabled items, replacement texts, sub-menus, an optional on/off second parameter), and picking
/// one writes the parameter as one gesture of the host. Every value it writes lies within 0 ... 1.
/// The menu runs asynchronously: the box may go while it is open. Message thread only.
class Combobox : public ComboboxView, public DeclarativeUI::IViewControlled
{
public:
    struct SubMenu
    {
        std::string title;
        std::vector<int> entries;
        bool enabled = true;
    };

    /// The accessibility handler of combo boxes: the component handler under the combo-box role.
    class ComboboxAH : public SmartComponentAH
    {
    public:
        explicit ComboboxAH(Combobox& box) : SmartComponentAH(box, juce::AccessibilityRole::comboBox) {}
    };

    /// The creator of "combobox". Throws CException for a missing, unknown or continuous parameter
    /// and for malformed display attributes.
    static std::unique_ptr<Combobox> Create(const Node* node, const std::string& title,
                                            IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
    static void Register();

    Combobox(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    Combobox(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds);
    ~Combobox() override;

    /// Reads the combo box attributes of `node` (see the class comment).
    void SetComboboxAttributes(const Node& node, DeclarativeUI::SShared& shared,
                               const DeclarativeUI::SParameterAttribute& parameters, bool replaceIds);

    uint32_t GetParamId() const { return GetParamIdFromIdx(0); }
    /// The parameter's items, in parameter order.
    std::vector<std::string> GetItems();
    /// The parameter's current item: the value times the item count, truncated (0 without items).
    int GetSelectedIndex();
    /// Writes item `index` to the parameter as one gesture; an index outside the items is ignored.
    void SelectItem(int index);
    /// Opens the drop-down menu; a pick selects its entry.
    virtual void ShowPopupMenu();
    bool IsMenuOpen() const { return mMenuOpen; }
    /// Applies a menu result (the entry's id, 0 for a dismissed menu) as a pick does.
    void ApplyMenuResult(int result);

    void ResetDisplayMapping();
    void SetDisplayOrder(const std::vector<int>& order);
    void AddSubMenu(const Node& element);
    /// The parameter item of the current entry, -1 when it is not displayed.
    int GetParamIdxDisplayed();
    void AddMainViewReplacementText(const std::string& pairs);
    virtual void UpdateTextValue();
    virtual void ApplyDisplayValue();

    int GetDisplayValue() const { return mDisplayValue; }
    void SetDisplayValue(int value) { mDisplayValue = value; }
    int GetNbDisplayed() const { return mNbDisplayed; }
    std::size_t GetNbMainEntries() const { return mNbMainEntries; }
    const std::vector<int>& GetDisplayToParam() const { return mDisplayToParam; }
    const std::vector<int>& GetParamToDisplay() const { return mParamToDisplay; }
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }
    const std::vector<bool>& GetDisabledItems() const { return mDisabledItems; }
    /// Greys an item out of the drop-down (or offers it again); indexes outside the items are
    /// ignored.
    void SetItemDisabled(int index, bool disabled)
    {
        const int count = GetParamNbDiscreteValues(GetParamId());
        if (index < 0 || index >= count)
            return;
        if (mDisabledItems.size() < static_cast<std::size_t>(count))
            mDisabledItems.resize(static_cast<std::size_t>(count), false);
        mDisabledItems[static_cast<std::size_t>(index)] = disabled;
    }
    bool IsItemDisabled(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < mDisabledItems.size()
            && mDisabledItems[static_cast<std::size_t>(index)];
    }

    /// The displayed entry's text as the menu shows it (texts set by "SetItemText" first).
    std::string EntryText(int displayed);

    // IViewControlled
    void UpdateViewFromModel(uint32_t paramId) override;

    // juce::Component / SmartComponent
    void mouseDown(const juce::MouseEvent& event) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    const AttributesMap& GetAttributesMap() const override;

    bool mHeader = true;
    std::string mHeaderName;
    bool mShowPopup = true;
    bool mUsesIcon = false;
    juce::Colour mBgActiveColour {kUnsetColour};
    int mItemHeight = -1;
    bool mUpdateSelectedText = true;
    bool mForceNotifyParam = false;
    bool mAlignPopupRight = false;
    bool mHasAdditionalParam = false;
    float mItemHeightRatio = 1.0f;
    std::vector<bool> mDisabledItems;
    std::unordered_map<int, std::string> mItemTexts;
    std::unordered_map<std::string, std::string> mMainViewReplacementTexts;

protected:
    void PaintOverlay(juce::Graphics& g) override;
    /// "ClickOnItem", null until a layout connects it.
    DeclarativeUI::IntSignal* ClickOnItemSignal() const { return mClickOnItem.get(); }
    DeclarativeUI::IParameterController* Controller();
    /// The number of items of the bound parameter.
    int ItemCount();
    /// Writes `value` (an item's value) to every bound parameter and emits
    /// "ParameterValueChangedWithParamId".
    void WriteItemValue(float value);

private:
    using IconItems = std::vector<std::unique_ptr<SmartComponent>>;
    void Initialise();
    juce::PopupMenu BuildMenu(std::vector<int>& ids, IconItems& iconItems);

    int mDisplayValue = 0;
    std::vector<int> mParamToDisplay;
    std::vector<int> mDisplayToParam;
    int mNbDisplayed = 0;
    std::size_t mNbMainEntries = 0;
    std::vector<SubMenu> mSubMenus;
    /// The menu id of the additional parameter's entry: after every displayed entry.
    int AdditionalEntryId() const { return mNbDisplayed + 1; }
    bool mMenuOpen = false;
    std::unique_ptr<DeclarativeUI::IntSignal> mSwitchIdx, mClickOnItem;
    std::unique_ptr<DeclarativeUI::StringSignal> mClickOnItemString;
};

/// One entry of an icon drop-down ("uses-icon"): the entry's text on its background, the
/// combo box's hover colour while highlighted, "bg-active-color" for the current entry.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    bool mIsActive = false;

protected:
    void PaintContent(juce::Graphics& g) override;
};

} // namespace Korvane::JuceKorvaneLib
