#pragma once
// The list of tutorials (a title, one header per category, one button per tutorial) and the
// navigation buttons and step counter of the tutorial text box.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Tutorials/TutoTextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class Button;
class TutorialAction;

/// Layout element "tuto-list". Message thread only.
class TutoListComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct CategoryEntry
    {
        DeclarativeUI::SmartComponent* header = nullptr; ///< a child of the list
        std::vector<Button*> buttons;                    ///< children of the list
    };

    TutoListComponent(const std::string& name, DeclarativeUI::SShared& shared);
    ~TutoListComponent() override;
    static std::unique_ptr<TutoListComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                     DeclarativeUI::SShared& shared);

    /// Fills one category: a header and one button per tutorial ("Routing Help" keeps only the
    /// current host's tutorial, else "Unknown Host", else goes).
    void AddCategory(const std::string& category, const std::vector<std::string>& names);
    /// Removes every category.
    void ClearCategories();
    /// Lays the title, headers and buttons out from the top; the list's height follows.
    void RefreshList();

    const std::vector<CategoryEntry>& GetEntries() const { return mEntries; }
    DeclarativeUI::SmartComponent* GetTextBox() const { return mTextBox.getComponent(); }
    DeclarativeUI::SmartComponent* GetNextButton() const { return mNextButton.getComponent(); }
    DeclarativeUI::SmartComponent* GetPrevButton() const { return mPrevButton.getComponent(); }
    DeclarativeUI::SmartComponent* GetCloseButton() const { return mCloseButton.getComponent(); }
    DeclarativeUI::SmartComponent* GetStepsText() const { return mStepsText.getComponent(); }
    DeclarativeUI::SmartComponent* GetTitle() const { return mTitle; }
    const std::string& GetNextText() const { return mNextText; }

    void InitAfterAllGUILoaded() override;
    void UpdateLayout() override { RefreshList(); }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    TutoTextStyle::Styles mStyles;

private:
    using SafeSmart = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    void AddTutorialButton(CategoryEntry& entry, const std::string& name);
    void RemoveEntry(std::size_t index);

    std::vector<CategoryEntry> mEntries;
    DeclarativeUI::SShared* mShared;
    SafeSmart mTextBox, mNextButton, mPrevButton, mCloseButton, mStepsText;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    std::string mNextText;
    TutorialAction* mTutorialAction = nullptr;
};
} // namespace Korvane::JuceKorvaneLib
