#pragma once
// The state of browsing presets by colour tag: the tags the list shows, the tag being browsed, the
// edit mode in which the user chooses the tags of the menus; tagging and untagging of presets.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IPresetManager;
class PresetBrowserController;
class TagsListComponent;

/// One per preset browser controller (`TagsController::Of`). Message thread only; the refreshes it
/// posts find the list it has when they run, and nothing once the controller is gone.
class TagsController
{
public:
    /// One tag as the list shows it.
    struct TagEntry
    {
        std::string name;         ///< the tag's name, the key of its row
        std::string display_name; ///< the text shown
        std::string color;        ///< hexadecimal colour text
        bool show_in_menu = false;
    };
    /// The favourites entry of the list ("Liked Sounds Button").
    static constexpr const char* kLiked = "Liked";

    explicit TagsController(PresetBrowserController& browser);
    ~TagsController();
    TagsController(const TagsController&) = delete;
    TagsController& operator=(const TagsController&) = delete;

    /// The tags controller of the manager's browser controller, made on first use and kept by
    /// the manager (it outlives the editors). Throws std::runtime_error "The preset Browser
    /// Controller hasn't been created yet" without a browser controller.
    static std::shared_ptr<TagsController> Of(IPresetManager& manager);

    /// Reloads the listed tags: all in edit mode, else those shown in menus, in their order. The
    /// first load after a list attached makes the rows of the built-in tags from their files.
    void LoadMenuTags();
    /// The row reader of `LoadMenuTags` (name, display name, colour, shown-in-menu text).
    static int OnMenuTagRow(void* context, int columns, char** texts, char** names);
    /// Attaches the list (null detaches it); with a tag browsed, a refresh is posted.
    void SetView(TagsListComponent* view);
    TagsListComponent* GetView() const { return mView; }
    /// Reloads the tags, posts a rebuild of the list, rebuilds the favourites filter.
    void Reload();
    /// Browses tag `name` ("Liked" for the liked presets, empty for none) and posts a refresh of
    /// the list; with `focus` the result list then takes the keyboard focus.
    void SetCurrentTag(const std::string& name, bool focus);
    /// Browses `name` and posts a refresh of the list only.
    void SetCurrentTag(const std::string& name);
    const std::string& GetCurrentTag() const { return mCurrentTag; }
    /// "Liked", the display name of the listed tag browsed, or empty.
    std::string GetCurrentTagDisplayName() const;
    /// Highlights the entry of the tag (none for an unknown or empty name).
    void SetHighlightedTag(const std::string& name);
    /// Tags the preset files; the first preset of a tag hidden from menus shows it (the list is
    /// rebuilt). True when the tag was saved.
    bool AddPresetsToTag(const std::vector<std::string>& files, const std::string& tagName);
    /// Untags the preset files. True when the tag was saved.
    bool RemovePresetsFromTag(const std::vector<std::string>& files, const std::string& tagName);
    /// Flips whether the tag shows in menus: its file first, then its row. False (nothing
    /// changed) when the file could not be written.
    bool ToggleShowInMenu(const std::string& tagName);
    /// Renames the tag's display name (the rename popup's check): false with the user's message
    /// in `error` ("This tag does not exist", "This tag already exists", the name rules' message).
    /// The same name changes nothing and answers true.
    bool RenameTag(const std::string& tagName, const std::string& oldDisplayName, const std::string& newDisplayName,
                   std::string& error);
    /// A 100 x 100 icon of the colour: a filled disc, or a ring of thickness 10 inside (15, 15,
    /// 70, 70).
    static juce::Image CreateTagIcon(const std::string& colour, bool filled);

    bool IsEditMode() const { return mEditMode; }
    void SetEditMode(bool on) { mEditMode = on; }
    const std::vector<TagEntry>& GetMenuTags() const { return mMenuTags; }
    PresetBrowserController& GetBrowser() const { return mBrowser; }
    /// Re-runs the browser's query when it browses a tag.
    void RefreshBrowsedTag();

private:
    /// Posts `task` with the list attached when it runs; nothing without one, or once the
    /// controller is gone.
    void Post(std::function<void(TagsListComponent&)> task);

    bool mEditMode = false;
    bool mDefaultTagsReady = false;
    PresetBrowserController& mBrowser;
    TagsListComponent* mView = nullptr;
    std::vector<TagEntry> mMenuTags;
    std::string mCurrentTag;
    std::shared_ptr<TagsController*> mAlive;
};
} // namespace Korvane::JuceKorvaneLib
