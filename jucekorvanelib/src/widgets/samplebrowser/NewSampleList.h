#pragma once
// The sample list of the sample browser: the sample files of the shown bank (one level, by
// extension, in byte order), optionally headed by the layout's default sample. It marks the
// loaded sample and, in cue mode, the cued one; activations, confirmed removals and double clicks
// go to its owner, which deletes. Message thread only.

#include "widgets/samplebrowser/NewSampleBrowserList.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// "newsamplelist".
class NewSampleList : public NewSampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void OnFocusBankList() = 0;
        virtual void OnSampleSelected(const std::string& path, bool isDefault, std::size_t depth) = 0;
        virtual void OnSampleCued(const std::string& path, std::size_t depth) = 0;
        virtual void OnSampleRemoved(const std::string& path) = 0;
        virtual void OnSampleDoubleClicked(const std::string& path) = 0;

    protected:
        ~Owner() = default;
    };

    NewSampleList(const std::string& name, DeclarativeUI::SShared& shared);

    /// "wildcard" ("*.wav", ';'-separated), "sample-type", "use-cue-item", "highlight-last-line",
    /// "close-on-item-double-click"; an "item-height" of 0 becomes 30.
    static std::unique_ptr<NewSampleList> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultSample(const std::string& text) { mDefaultSample = text; }
    void SetExplorerView(bool explorer) { mExplorerView = explorer; }
    /// Which rows the next fill makes: factory rows (no remove button), a default row first.
    void SetFillFlags(bool factoryItems, bool defaultItemFirst);
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }
    bool UsesCue() const { return mUseCueItem; }

    /// Marks the loaded row (`cue` false) or the cued row (`cue` true).
    void SelectItemByName(const std::string& name, bool cue);
    void SelectItemByName(const std::string& name) override { SelectItemByName(name, false); }
    std::size_t GetCuedIndex() const { return mCuedIndex; }
    void SetCuedIndex(std::size_t index) { mCuedIndex = index; }
    /// Reports a row to the owner: loads it, or cues it in cue mode unless `load`.
    virtual void ActivateSample(NewSampleBrowserItem* row, bool load);

    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void PaintContent(juce::Graphics& g) override;
    std::string GetRemoveConfirmationText(const std::string& name) const override;

    /// The accepted extensions of a wildcard text: '*' removed, lower case, split at ';'.
    static std::vector<std::string> ParseWildcard(const std::string& wildcard);
    /// The sample files of `folder` (one level) with an accepted extension, in byte order.
    static std::vector<std::string> ListSamples(const std::string& folder, const std::vector<std::string>& extensions);

protected:
    /// The attributes of Create on this list.
    void ReadSampleListAttributes(const rapidxml::xml_node<char>& node);
    /// A row of a sample or folder path: removable unless factory or in the explorer view.
    std::unique_ptr<NewSampleBrowserItem> MakeSampleRow(const std::string& path, const std::string& text, bool factory);
    bool FactoryItems() const { return mFactoryItems; }
    Owner* GetOwner() const { return mOwner; }
    void FillItems() override;
    int LayoutItems() override;
    void RemoveItem(const std::string& name) override;
    void ActivateItem(NewSampleBrowserItem* row) override { ActivateSample(row, false); }

private:
    Owner* mOwner = nullptr;
    std::string mDefaultSample;
    std::vector<std::string> mExtensions;
    std::string mSampleType = "sample";
    std::string mCuedName;
    std::size_t mCuedIndex = kNone;
    bool mUseCueItem = false;
    bool mHighlightLastLine = true;
    bool mExplorerView = false;
    bool mCloseOnItemDoubleClick = false;
    bool mFactoryItems = false;
    bool mDefaultItemFirst = false;
};
} // namespace Korvane::JuceKorvaneLib
