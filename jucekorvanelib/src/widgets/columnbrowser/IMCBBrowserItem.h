#pragma once
// The row item of a browser column. An item declared in the layout is a template that is never
// shown: each column it names gets a copy, and the column copies that for every row it makes.
// A copy shows its node's label in four states (plain, pre-selected, selected, both) and can
// carry a sub-menu icon (shown while pre-selected) and a delete icon (shown while hovered, a
// click on it asks the browser to delete the node). Message thread only.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/buttons/Button.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class MCBBrowserListContainer;
class IMCBBrowser;

class IMCBBrowserItem : public Button, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr uint64_t kNoRow = ~uint64_t(0);

    IMCBBrowserItem(const std::string& name, DeclarativeUI::SShared* shared, std::string label);
    ~IMCBBrowserItem() override;

    /// A new item of the same class with the template's settings and the label.
    virtual std::unique_ptr<IMCBBrowserItem> CloneWithLabel(const std::string& label) const = 0;
    virtual void SetItemText(const std::string& label) = 0;
    virtual void SetSelected(bool selected);
    /// Clones the decorations of the template; `deleteAllowed` tells whether a delete icon may be
    /// made (a node that is no factory content, or the sound-design mode).
    virtual void SetUpFromTemplate(const IMCBBrowserItem& itemTemplate, bool deleteAllowed);
    /// Reads "list-names", the toggle description and the pre-selected colours.
    virtual void ReadAttributes(const rapidxml::xml_node<char>& node);

    /// Takes the template's look, name (with "_" and the row unless it is kNoRow) and decorations.
    void CopyFromTemplate(const IMCBBrowserItem& itemTemplate, uint64_t row);
    /// The bounds of the row in a column of `columns` items per row with separators of the sizes.
    static juce::Rectangle<int> PlaceInColumn(uint64_t row, uint64_t columns, int width, int height,
                                              int separatorWidth, int separatorHeight);
    /// 0 plain, 1 pre-selected, 2 selected, 3 selected and pre-selected.
    void ApplyState(const IMCBBrowserItem& itemTemplate, int state);
    /// A child copy of a decoration template under the item's name and the suffix.
    DeclarativeUI::SmartComponent* CloneDecoration(const std::string& suffix,
                                                   const DeclarativeUI::SmartComponent& decoration);

    void SetOwner(MCBBrowserListContainer* column, uint64_t row);
    uint64_t GetRow() const { return mRow; }
    DeclarativeUI::SShared* GetShared() const { return mShared; }
    bool IsSelected() const { return mSelected; }
    const std::string& GetLabel() const { return mLabel; }
    DeclarativeUI::SmartComponent* GetDeleteIcon() const { return mDeleteIcon; }
    DeclarativeUI::SmartComponent* GetSubMenuIcon() const { return mSubMenuIcon; }
    /// The text the item shows for its label.
    const std::string& GetShownText() const { return mShownText; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    std::vector<std::string> mListNames;
    bool mFactory = true;
    bool mHasPreSelectedColours = false;
    juce::Colour mPreSelectedText {kUnsetColour}, mPreSelectedBackground {kUnsetColour},
        mPreSelectedBorder {kUnsetColour};

protected:
    /// Copies what every item class shares into a new clone.
    void CopyTemplateSettingsInto(IMCBBrowserItem& clone) const;
    IMCBBrowser* GetBrowser() const;

    DeclarativeUI::SShared* mShared;
    std::string mLabel;
    ToggleAttribute mToggle;
    /// Set by SetItemText; shown again when the state leaves "selected" (see the active text).
    std::string mShownText;

private:
    uint64_t mRow = kNoRow;
    juce::Component::SafePointer<MCBBrowserListContainer> mColumn;
    bool mSelected = false;
    DeclarativeUI::SmartComponent* mDeleteIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIcon = nullptr;
    const DeclarativeUI::SmartComponent* mSubMenuTemplate = nullptr;
    const DeclarativeUI::SmartComponent* mDeleteTemplate = nullptr;
};
} // namespace Korvane::JuceKorvaneLib
