#include "UserPresets/TagsController.h"

#include "lookandfeel/AColour.h"
#include "Json/TagFile.h"
#include "Preset/manager/IPresetManager.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "UserPresets/TagsListComponent.h"

#include <CException.h>
#include <CLog.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr const char* kTagsControllerKey = "TagsController";

/// What the manager keeps: the controller and the browser it was made for.
struct KeptTagsController
{
    PresetBrowserController* browser = nullptr;
    std::shared_ptr<TagsController> controller;
};
} // namespace

TagsController::TagsController(PresetBrowserController& browser)
    : mBrowser(browser), mAlive(std::make_shared<TagsController*>(this))
{
}

// Every list holds a share of its controller: none is attached any more when it goes.
TagsController::~TagsController() = default;

std::shared_ptr<TagsController> TagsController::Of(IPresetManager& manager)
{
    PresetBrowserController* browser = manager.FindPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto kept = std::static_pointer_cast<KeptTagsController>(manager.GetActionState(kTagsControllerKey));
    if (kept == nullptr || kept->browser != browser || kept->controller == nullptr)
    {
        kept = std::make_shared<KeptTagsController>();
        kept->browser = browser;
        kept->controller = std::make_shared<TagsController>(*browser);
        manager.KeepActionState(kTagsControllerKey, kept);
    }
    return kept->controller;
}

int TagsController::OnMenuTagRow(void* context, int columns, char** texts, char**)
{
    if (columns < 4 || context == nullptr)
        return 0;
    const auto text = [&](int i) { return texts[i] != nullptr ? std::string(texts[i]) : std::string(); };
    TagEntry entry {text(0), text(1), text(2), false};
    try
    {
        entry.show_in_menu = std::stoi(text(3)) != 0;
    }
    catch (const std::exception&)
    {
        entry.show_in_menu = false;
    }
    static_cast<std::vector<TagEntry>*>(context)->push_back(std::move(entry));
    return 0;
}

void TagsController::LoadMenuTags()
{
    mMenuTags.clear();
    if (!mBrowser.HasDatabase())
        return;
    try
    {
        if (!mDefaultTagsReady)
        {
            // Each built-in tag from its file (made when missing): its row and its presets' rows
            // are rewritten from it (the database is a cache of the files).
            TagFile::InitDefaultTags(mBrowser);
            mDefaultTagsReady = true;
        }
        mBrowser.GetDatabase().execute(std::string("SELECT DISTINCT t.name, t.display_name, t.color, t.show_in_menu "
                                                   "FROM Tags_V2 t ")
                                           + (mEditMode ? "" : "WHERE t.show_in_menu = 1 ") + "ORDER BY t.idx",
                                       &TagsController::OnMenuTagRow, &mMenuTags);
    }
    catch (const std::exception& e)
    {
        KLOG("GUI", kLogError, "The tags could not be read: ", e.what());
    }
}

void TagsController::Post(std::function<void(TagsListComponent&)> task)
{
    std::weak_ptr<TagsController*> alive = mAlive;
    juce::MessageManager::callAsync([alive, task = std::move(task)] {
        const auto controller = alive.lock();
        if (controller == nullptr || (*controller)->mView == nullptr)
            return;
        task(*(*controller)->mView);
    });
}

void TagsController::SetView(TagsListComponent* view)
{
    mView = view;
    // A list that attaches (a GUI was built) reads the tags from their files again.
    if (view != nullptr)
        mDefaultTagsReady = false;
    if (view != nullptr && !mCurrentTag.empty())
        Post([](TagsListComponent& list) { list.Refresh(false); });
}

void TagsController::Reload()
{
    LoadMenuTags();
    Post([](TagsListComponent& list) { list.Refresh(true); });
    mBrowser.RebuildMyFavoritesFilter();
}

void TagsController::SetCurrentTag(const std::string& name, bool focus)
{
    mCurrentTag = name;
    if (name != kLiked)
        mBrowser.mCurrentTagName = name;
    if (mView == nullptr)
        return;
    Post([focus](TagsListComponent& list) {
        list.Refresh(false);
        if (focus)
            list.FocusResultList();
    });
}

void TagsController::SetCurrentTag(const std::string& name) { SetCurrentTag(name, false); }

std::string TagsController::GetCurrentTagDisplayName() const
{
    if (mCurrentTag.empty())
        return {};
    if (mCurrentTag == kLiked)
        return kLiked;
    for (const TagEntry& tag : mMenuTags)
        if (tag.name == mCurrentTag)
            return tag.display_name;
    return {};
}

void TagsController::SetHighlightedTag(const std::string& name)
{
    if (mView == nullptr)
        return;
    std::optional<int> position;
    for (std::size_t i = 0; i < mMenuTags.size(); ++i)
        if (!name.empty() && mMenuTags[i].name == name)
            position = static_cast<int>(i);
    mView->SetHighlight(position);
}

void TagsController::RefreshBrowsedTag()
{
    if (mBrowser.GetBrowseMode() == 2)
        mBrowser.RunFilterQuery(1, false);
}

bool TagsController::AddPresetsToTag(const std::vector<std::string>& files, const std::string& tagName)
{
    bool saved = false;
    bool shownNow = false;
    bool shownBefore = true;
    try
    {
        TagFile tag(tagName, &mBrowser);
        shownBefore = tag.GetData().show_in_menu;
        for (const std::string& file : files)
            tag.AddPreset(file);
        saved = tag.Save(true);
        shownNow = tag.GetData().show_in_menu;
    }
    catch (const std::exception& e)
    {
        KLOG("GUI", kLogError, "The presets could not be tagged ", tagName, ": ", e.what());
        return false;
    }
    if (saved && !shownBefore && shownNow)
        Reload();
    RefreshBrowsedTag();
    return saved;
}

bool TagsController::RemovePresetsFromTag(const std::vector<std::string>& files, const std::string& tagName)
{
    bool saved = false;
    try
    {
        TagFile tag(tagName, &mBrowser);
        for (const std::string& file : files)
            tag.RemovePreset(file);
        saved = tag.Save(true);
    }
    catch (const std::exception& e)
    {
        KLOG("GUI", kLogError, "The presets could not be untagged ", tagName, ": ", e.what());
        return false;
    }
    RefreshBrowsedTag();
    return saved;
}

bool TagsController::ToggleShowInMenu(const std::string& tagName)
{
    try
    {
        TagFile tag(tagName, &mBrowser);
        const bool shown = !tag.GetData().show_in_menu;
        tag.GetData().show_in_menu = shown;
        // The file first: the row follows only what was written.
        if (!tag.Save(false))
            return false;
        mBrowser.GetDatabase().SetTagShowInMenu(tagName, shown);
        for (TagEntry& entry : mMenuTags)
            if (entry.name == tagName)
                entry.show_in_menu = shown;
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("GUI", kLogError, "The tag ", tagName, " could not be changed: ", e.what());
        return false;
    }
}

bool TagsController::RenameTag(const std::string& tagName, const std::string& oldDisplayName,
                               const std::string& newDisplayName, std::string& error)
{
    if (newDisplayName == oldDisplayName)
        return true;
    try
    {
        if (!TagFile::RenameDisplayName(mBrowser, tagName, oldDisplayName, newDisplayName, error))
            return false;
    }
    catch (const std::exception& e)
    {
        error = "The tag " + newDisplayName + " could not be saved.";
        KLOG("GUI", kLogError, "Renaming the tag ", tagName, " failed: ", e.what());
        return false;
    }
    Reload();
    return true;
}

juce::Image TagsController::CreateTagIcon(const std::string& colour, bool filled)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics g(image);
    g.setColour(AColour::ParseHexColour(colour));
    if (filled)
        g.fillEllipse(0.0f, 0.0f, 100.0f, 100.0f);
    else
        g.drawEllipse(15.0f, 15.0f, 70.0f, 70.0f, 10.0f);
    return image;
}
} // namespace Korvane::JuceKorvaneLib
