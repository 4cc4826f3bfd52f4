#include "Preset/manager/PresetPopupMenu.h"

#include "PresetBrowser/toolbar/PresetTextHelpers.h"
#include "Preset/records/PresetData.h"
#include "Preset/records/PresetMultiParts.h"
#include "Preset/vocabulary/PresetVocabulary.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "widgets/MenuRunner.h"

#include <CLog.h>
#include <StringFunctions.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace Korvane::JuceKorvaneLib
{
namespace
{
constexpr uint32_t kAnyInstrument = 102;


void SortByLowerCase(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return PresetText::Lower(a) < PresetText::Lower(b); });
}

/// Pieces of `text` split at any character of `separators`; no empty piece.
std::vector<std::string> Pieces(const std::string& text, const char* separators)
{
    return SplitString(text, separators, false);
}

std::string PlusToSpace(std::string text)
{
    std::replace(text.begin(), text.end(), '+', ' ');
    return text;
}

bool SameTypeNamePack(const PresetDataId& a, const PresetDataId& b)
{
    return a.mType == b.mType && a.mName == b.mName && a.mPackName == b.mPackName;
}

PresetBrowserController& ControllerOf(IPresetManager* manager)
{
    // The manager throws "The preset Browser Controller hasn't been created yet" without one.
    return manager->GetPresetBrowserController();
}
} // namespace

PresetPopupMenu::PresetPopupMenu(IPresetManager& manager, PresetListMode mode, bool showMultiChildren)
    : mPresetManager(&manager), mListMode(mode), mShowMultiChildren(showMultiChildren)
{
    mPresetManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu() { mPresetManager->RemoveListener(this); }

void PresetPopupMenu::OnPresetManagerStateChanged() { mEntries.clear(); }

int32_t PresetPopupMenu::GetChildCount(int32_t instrumentId) { return GetMultiChildCount(instrumentId); }

void PresetPopupMenu::SetTypesFilter(bool showSubtypes, const std::string& filterText, bool preserveTypeOrder)
{
    mShowSubtypes = showSubtypes;
    mPreserveTypeOrder = preserveTypeOrder;
    mCharacteristicsFilter.clear();
    const std::vector<std::string> parts = Pieces(filterText, "|");
    if (parts.empty())
        return;
    std::vector<std::string> defaults;
    if (parts.size() >= 2)
        defaults = Pieces(parts[1], ";");
    for (const std::string& entryText : Pieces(parts[0], ";"))
    {
        const std::vector<std::string> pieces = Pieces(entryText, "[");
        // An entry made only of "[" has no text: it is skipped.
        if (pieces.empty())
            continue;
        TypesFilterEntry entry;
        entry.mText = pieces.front();
        if (pieces.size() > 1)
            entry.mSubentries.assign(pieces.begin() + 1, pieces.end());
        else
            entry.mSubentries = defaults;
        mCharacteristicsFilter.push_back(std::move(entry));
    }
}

void PresetPopupMenu::ComputeInstrument()
{
    const PresetData& current = mPresetManager->GetCurrentPreset();
    int32_t instrument = current.mId.mInstrumentId;
    const int32_t part = mPresetManager->GetCurrentPart();
    if (IsTwoPartInstrument(instrument) && part >= 1 && part <= static_cast<int32_t>(current.mChildren.size()))
        instrument = current.mChildren[static_cast<std::size_t>(part - 1)].mInstrumentId;
    mInstrument = instrument <= 0 ? kAnyInstrument : static_cast<uint32_t>(instrument);
    mModeFilter = mInstrument == 26 ? 1 : 2;
}

int32_t PresetPopupMenu::ShowPopupMenu(int32_t menuKind, bool show)
{
    mEntries.clear();
    ComputeInstrument();
    // The menu's presets are read once; every pack, type and subtype takes its share of them.
    struct DropPresets
    {
        std::optional<MenuPresets>& presets;
        ~DropPresets() { presets.reset(); }
    } dropPresets {mMenuPresets};
    if (menuKind == kTypeMenu || menuKind == kPackMenu)
    {
        PresetBrowserController& controller = ControllerOf(mPresetManager);
        MenuPresets presets;
        presets.mAll = ToMenuPresets(controller.GetPresets(mModeFilter, static_cast<int32_t>(mInstrument)));
        for (const MenuPreset& preset : presets.mAll)
            presets.mByPack[preset.mId->mPackName].push_back(&preset);
        // Every pack's Filter section lists the same results.
        if (mShowFilterSection)
            presets.mResults = ToMenuPresets(controller.GetResultRows());
        mMenuPresets = std::move(presets);
    }
    juce::PopupMenu menu;
    if (menuKind == kTypeMenu)
    {
        BuildTypesMenu("", 2, menu);
    }
    else if (menuKind == kPackMenu)
    {
        Korvane::CTiming timing("Popup Menu : Pack", kLogInfo, true, "timing", 6);
        PresetBrowserController& controller = ControllerOf(mPresetManager);
        std::vector<std::string> factoryPacks =
            controller.GetPackNames(0, mModeFilter, static_cast<int32_t>(mInstrument));
        std::vector<std::string> userPacks = controller.GetPackNames(1, mModeFilter, static_cast<int32_t>(mInstrument));
        SortByLowerCase(factoryPacks);
        SortByLowerCase(userPacks);
        juce::PopupMenu all;
        BuildTypesMenu("", 2, all);
        if (all.containsAnyActiveItems())
            menu.addSubMenu("All Packs", std::move(all), true, nullptr, false);
        menu.addSeparator();
        for (const std::string& pack : factoryPacks)
        {
            juce::PopupMenu packMenu;
            BuildTypesMenu(pack, 0, packMenu);
            if (packMenu.getNumItems() > 0)
            {
                const bool ticked = pack == mCurrentId.mPackName && mCurrentId.mIsFactory;
                menu.addSubMenu(pack, std::move(packMenu), true, nullptr, ticked);
            }
        }
        menu.addSeparator();
        for (const std::string& pack : userPacks)
        {
            juce::PopupMenu packMenu;
            BuildTypesMenu(pack, 1, packMenu);
            if (packMenu.getNumItems() > 0)
            {
                const bool ticked = pack == mCurrentId.mPackName && !mCurrentId.mIsFactory;
                menu.addSubMenu(pack, std::move(packMenu), true, nullptr, ticked);
            }
        }
    }
    mMenu = std::move(menu);
    if (!show)
        return -1;

    return ResolveChoice(RunPopupMenu(mMenu, MenuOptions()));
}

void PresetPopupMenu::ShowPopupMenuAsync(int32_t menuKind, std::function<void(int32_t result)> chosen)
{
    ShowPopupMenu(menuKind, false);
    // A choice that comes after the table was dropped (the manager's content changed) finds no
    // entry and answers 0; one that comes after this object went is ignored.
    std::weak_ptr<int> alive = mLifetime;
    ::Korvane::JuceKorvaneLib::ShowPopupMenuAsync(mMenu, MenuOptions(),
                                                  [this, alive, chosen = std::move(chosen)](int result) {
        if (alive.expired())
            return;
        const int32_t resolved = ResolveChoice(result);
        if (chosen)
            chosen(resolved);
    });
}

juce::PopupMenu::Options PresetPopupMenu::MenuOptions() const
{
    juce::PopupMenu::Options options;
    if (mAttachComponent != nullptr)
        return options.withTargetComponent(mAttachComponent)
            .withMinimumWidth(mAttachComponent->getWidth())
            .withMaximumNumColumns(5);
    return options.withMousePosition();
}

int32_t PresetPopupMenu::ResolveChoice(int result)
{
    if (result <= 0)
        return result;
    if (result > static_cast<int>(mEntries.size()))
    {
        KLOG("gui", kLogError, "PresetPopupMenu:202 [ShowPopupMenu] could not find the preset from index ", result);
        return 0;
    }
    const PresetMenuEntry& entry = mEntries[static_cast<std::size_t>(result - 1)];
    mCurrentId = *entry.mId;
    mCurrentIndex = entry.mIndex;
    KLOG("gui", kLogNotice, "presetselected on popupmenu : Name [ ", mCurrentId.mName, " ] - Pack [ ",
         mCurrentId.mPackName, " ] - Idx [ ", mCurrentIndex, " ]");
    return result;
}

void PresetPopupMenu::BuildTypesMenu(const std::string& pack, int32_t origin, juce::PopupMenu& out)
{
    Korvane::CTiming timing("Popup Menu : Types", kLogInfo, true, "timing", 6);
    PresetBrowserController& controller = ControllerOf(mPresetManager);
    std::vector<std::string> types = controller.GetTypeNames(mModeFilter, pack, origin, static_cast<int32_t>(mInstrument));
    SortByLowerCase(types);
    const bool noTypeSelected = controller.GetTypesController().mSelectedItems.empty();
    const int32_t browseMode = controller.GetBrowseMode();
    const bool filtered = controller.HasActiveFilters() || browseMode == 1 || browseMode == 2;

    juce::PopupMenu menu;
    juce::PopupMenu allPresets;
    AddPresetItems(pack, origin, "", "", {}, allPresets);
    if (allPresets.containsAnyActiveItems())
        menu.addSubMenu("All Presets", std::move(allPresets), true, nullptr, !filtered && noTypeSelected);
    menu.addSeparator();
    mFirstSectionCount = static_cast<int32_t>(mEntries.size());

    if (mShowFilterSection)
    {
        std::vector<MenuPreset> ownRows;
        const bool read = mMenuPresets.has_value() && mMenuPresets->mResults.has_value();
        if (!read)
            ownRows = ToMenuPresets(controller.GetResultRows());
        const std::vector<MenuPreset>& rows = read ? *mMenuPresets->mResults : ownRows;
        juce::PopupMenu filterMenu;
        int id = static_cast<int>(mEntries.size());
        for (const MenuPreset& row : rows)
        {
            ++id;
            if (!row.mId->mName.empty())
                filterMenu.addItem(id, row.mName, true, row.mCurrent);
            mEntries.push_back({row.mId, -1});
        }
        if (filterMenu.containsAnyActiveItems())
            menu.addSubMenu("Filter", std::move(filterMenu), true, nullptr, filtered);
    }
    menu.addSeparator();
    mFilterSectionCount = static_cast<int32_t>(mEntries.size()) - mFirstSectionCount;

    if (!mCharacteristicsFilter.empty())
        BuildCharacteristicsMenus(pack, origin, noTypeSelected, menu);
    else
        BuildTaxonomyMenus(pack, origin, std::move(types), filtered, !noTypeSelected, menu);
    out = std::move(menu);
}

void PresetPopupMenu::BuildCharacteristicsMenus(const std::string& pack, int32_t origin, bool noTypeSelected,
                                                juce::PopupMenu& out)
{
    for (const TypesFilterEntry& entry : mCharacteristicsFilter)
    {
        const std::vector<std::string> characteristics = Pieces(entry.mText, "+");
        const std::string label = PlusToSpace(entry.mText);
        if (entry.mSubentries.empty())
        {
            juce::PopupMenu presets;
            AddPresetItems(pack, origin, "", "", characteristics, presets);
            if (presets.getNumItems() > 0)
                out.addSubMenu(label, std::move(presets), true, nullptr, false);
            continue;
        }
        juce::PopupMenu group;
        juce::PopupMenu all;
        AddPresetItems(pack, origin, "", "", characteristics, all);
        if (all.getNumItems() > 0)
            group.addSubMenu("All Presets", std::move(all), true, nullptr, noTypeSelected);
        for (const std::string& subentry : entry.mSubentries)
        {
            std::vector<std::string> list = Pieces(subentry, "+");
            list.insert(list.end(), characteristics.begin(), characteristics.end());
            juce::PopupMenu presets;
            AddPresetItems(pack, origin, "", "", list, presets);
            if (presets.getNumItems() > 0)
                group.addSubMenu(PlusToSpace(subentry), std::move(presets), true, nullptr, false);
        }
        if (group.getNumItems() > 0)
            out.addSubMenu(label, std::move(group), true, nullptr, false);
    }
}

void PresetPopupMenu::BuildTaxonomyMenus(const std::string& pack, int32_t origin, std::vector<std::string> types,
                                         bool filtered, bool typeSelected, juce::PopupMenu& out)
{
    struct TypeMenuEntry
    {
        std::string label;
        std::string type;
        std::string subtype;
        bool ticked = false;
    };
    const PresetVocabulary& vocabulary = GetPresetVocabulary(UsesEffectVocabulary(static_cast<int32_t>(mInstrument)));
    std::vector<TypeMenuEntry> entries;
    if (mShowSubtypes)
    {
        for (const std::string& type : types)
        {
            const auto found = vocabulary.mTypes.find(type);
            if (found == vocabulary.mTypes.end())
                continue;
            for (const std::string& subtype : found->second)
                entries.push_back({subtype, type, subtype, false});
        }
    }
    else
    {
        const bool tickable = !filtered && typeSelected;
        for (const std::string& type : mTypesWithSubtypes)
        {
            const auto listed = std::find(types.begin(), types.end(), type);
            if (listed == types.end())
                continue;
            const auto found = vocabulary.mTypes.find(type);
            if (found != vocabulary.mTypes.end())
                for (const std::string& subtype : found->second)
                    entries.push_back({subtype, type, subtype, tickable && subtype == mCurrentId.mSubtype});
            types.erase(listed);
        }
        for (const std::string& type : types)
            entries.push_back({type, type, "", tickable && type == mCurrentId.mType});
    }
    if (!mPreserveTypeOrder)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TypeMenuEntry& a, const TypeMenuEntry& b) { return a.label < b.label; });
    for (const TypeMenuEntry& entry : entries)
    {
        juce::PopupMenu presets;
        AddPresetItems(pack, origin, entry.type, entry.subtype, {}, presets);
        if (presets.getNumItems() > 0)
            out.addSubMenu(entry.label, std::move(presets), true, nullptr, entry.ticked);
    }
}

PresetPopupMenu::MenuPreset PresetPopupMenu::ToMenuPreset(PresetDataId id) const
{
    auto shared = std::make_shared<const PresetDataId>(std::move(id));
    juce::String name(shared->mName);
    const bool current = SameTypeNamePack(*shared, mCurrentId);
    return {std::move(shared), std::move(name), current};
}

std::vector<PresetPopupMenu::MenuPreset> PresetPopupMenu::ToMenuPresets(std::vector<PresetDataId> presets) const
{
    std::vector<MenuPreset> listed;
    listed.reserve(presets.size());
    for (PresetDataId& preset : presets)
        if (preset.mPlaylistPreset == 0)
            listed.push_back(ToMenuPreset(std::move(preset)));
    return listed;
}

std::vector<PresetPopupMenu::MenuPreset> PresetPopupMenu::ToMenuPresets(const std::vector<PresetResultRow>& rows) const
{
    std::vector<MenuPreset> listed;
    listed.reserve(rows.size());
    for (const PresetResultRow& row : rows)
        listed.push_back(ToMenuPreset(row.mId));
    return listed;
}

void PresetPopupMenu::AddPresetItems(const std::string& pack, int32_t origin, const std::string& type,
                                     const std::string& subtype, const std::vector<std::string>& characteristics,
                                     juce::PopupMenu& out)
{
    PresetBrowserController& controller = ControllerOf(mPresetManager);
    const int32_t instrument = static_cast<int32_t>(mInstrument);
    std::vector<MenuPreset> queried;
    std::vector<const MenuPreset*> presets;
    if (mMenuPresets.has_value() && characteristics.empty())
    {
        // The presets of the whole menu, in their order (the browser's sort order), narrowed as
        // the query would: pack name, pack origin (0 factory, 1 user, 2 both), type, subtype.
        const auto keep = [&](const MenuPreset& listed) {
            const PresetDataId& preset = *listed.mId;
            if ((origin == 2 || preset.mIsFactory == (origin == 0)) && (type.empty() || preset.mType == type) &&
                (subtype.empty() || preset.mSubtype == subtype))
                presets.push_back(&listed);
        };
        if (pack.empty())
            std::for_each(mMenuPresets->mAll.begin(), mMenuPresets->mAll.end(), keep);
        else if (const auto found = mMenuPresets->mByPack.find(pack); found != mMenuPresets->mByPack.end())
            for (const MenuPreset* listed : found->second)
                keep(*listed);
    }
    else
    {
        queried = ToMenuPresets(origin == 2 && pack.empty() && type.empty() && subtype.empty() && characteristics.empty()
                                    ? controller.GetPresets(mModeFilter, instrument)
                                    : controller.GetPresetsByTypesAndPacks(mModeFilter, pack, origin, type, instrument,
                                                                           subtype, characteristics, true));
        presets.reserve(queried.size());
        for (const MenuPreset& listed : queried)
            presets.push_back(&listed);
    }

    out = juce::PopupMenu();
    int id = static_cast<int>(mEntries.size()) + 1;
    std::vector<PresetMenuEntry> added;
    added.reserve(presets.size());
    if (mEntries.empty())
        mEntries.reserve(presets.size() * static_cast<std::size_t>(std::max(1, GetChildCount(instrument))));
    for (const MenuPreset* listed : presets)
    {
        const PresetDataId& preset = *listed->mId;
        if (preset.mName.empty())
        {
            added.push_back({listed->mId, 0});
            ++id;
            continue;
        }
        if (mListMode != PresetListMode::Single || preset.mMode != 1)
        {
            out.addItem(id++, listed->mName, true, listed->mCurrent);
            added.push_back({listed->mId, 0});
            continue;
        }
        if (!mShowMultiChildren)
            continue;
        juce::PopupMenu children;
        const int32_t count = GetChildCount(preset.mInstrumentId);
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string label = GetChildPrefixAndName(static_cast<uint32_t>(i), preset.mInstrumentId).second;
            children.addItem(id++, label, true, preset.mName == mCurrentId.mName && i == mCurrentIndex);
            added.push_back({listed->mId, i});
        }
        out.addSubMenu(listed->mName, std::move(children), true, nullptr, preset.mName == mCurrentId.mName);
    }
    mEntries.insert(mEntries.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}
} // namespace Korvane::JuceKorvaneLib
