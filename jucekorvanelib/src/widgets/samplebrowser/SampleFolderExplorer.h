#pragma once
// The sample list shown as a folder tree: the shown folder's sub-folders first, then its sample
// files, each level indented under its folder. Activating a folder opens or closes it; the open
// branch is remembered and opened again when the list is read again. File rows are loaded and
// cued as in the flat sample list. Message thread only.

#include "widgets/samplebrowser/NewSampleList.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
/// "samplefolderexplorer".
class SampleFolderExplorer : public NewSampleList
{
public:
    /// The glyphs of an open and a closed folder row.
    static constexpr const char* kOpenFolderGlyph = "\xEE\xA9\x86";
    static constexpr const char* kClosedFolderGlyph = "\xEE\xA9\x88";

    SampleFolderExplorer(const std::string& name, DeclarativeUI::SShared& shared);

    /// "folder-item-offsetx" (indent per level, default 20) and the sample list's attributes.
    static std::unique_ptr<SampleFolderExplorer> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);

    /// A folder row opens or closes (the owner hears nothing); a file row as in the sample list.
    void ActivateSample(NewSampleBrowserItem* row, bool load) override;
    bool keyPressed(const juce::KeyPress& key) override;

    const std::vector<std::string>& GetOpenFolders() const { return mOpenFolders; }
    std::size_t GetCurrentIndex() const { return mCurrentIndex; }
    float GetFolderOffset() const { return mFolderItemOffsetX; }

protected:
    void FillItems() override;
    int LayoutItems() override;

private:
    /// The folders of `folder` (byte order), then its sample files, from row `position` on.
    /// An unreadable folder gives what was read (logged). The number of rows inserted.
    std::size_t InsertFolderEntries(const std::string& folder, std::size_t position, std::size_t depth, bool factory);
    void Toggle(NewSampleBrowserItem* row);
    void Expand(std::size_t index);
    void Collapse(std::size_t index);
    void Relayout();

    float mFolderItemOffsetX = 20.0f;
    std::size_t mCurrentIndex = kNone;
    std::vector<std::string> mOpenFolders;
};
} // namespace Korvane::JuceKorvaneLib
