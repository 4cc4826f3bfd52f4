// The preset toolbar's heavy paths on generated libraries: one quick-search refresh (the four
// category queries with their limits) over 50,000 presets, painting a 10,000-row result list
// through a 40-row viewport, building the preset menu of 20 packs by 15 types over 10,000
// presets, and exporting a bank of 2,000 presets.

#include "Preset/manager/IPresetManager.h"
#include "Preset/records/PresetData.h"
#include "Preset/files/PresetFiles.h"
#include "Preset/manager/PresetPopupMenu.h"
#include "PresetBrowser/controller/PresetBrowserController.h"
#include "PresetBrowser/database/PresetDatabase.h"
#include "PresetBrowser/panel/PresetsResultList.h"
#include "PresetBrowser/controller/SearchFilters.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Korvane::JuceKorvaneLib;
namespace fs = std::filesystem;

namespace
{
fs::path Folder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("qnx-toolbar-bench-" + std::to_string(::getpid())) / name;
    fs::create_directories(folder);
    return folder;
}

/// A database of `presets` rows of the library's instrument, written directly: `packs` user
/// packs, `types` types of three subtypes each, 25 designers and two of 30 characteristics each.
std::string MakeDatabase(const std::string& name, int presets, int packs, int types)
{
    const std::string path = (Folder(name) / "db.db3").string();
    PresetDatabase database(path);
    database.CreateTables();
    database.InsertInstrument(48);
    database.RunInTransaction([&] {
        for (int p = 0; p < packs; ++p)
            database.execute("INSERT INTO Packs (key_id, name, factory) VALUES (?, ?, 0)",
                             {int64_t {p + 1}, "Pack " + std::to_string(p)});
        for (int t = 0; t < types; ++t)
        {
            database.execute("INSERT INTO Types_V2 (key_id, name) VALUES (?, ?)", {int64_t {t + 1}, "Type " + std::to_string(t)});
            for (int s = 0; s < 3; ++s)
                database.execute("INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (?, ?, ?)",
                                 {int64_t {t * 3 + s + 1}, "Sub " + std::to_string(t) + "." + std::to_string(s), int64_t {t + 1}});
        }
        for (int d = 0; d < 25; ++d)
            database.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (?, ?)",
                             {int64_t {d + 1}, "Designer " + std::to_string(d)});
        for (int c = 0; c < 30; ++c)
            database.execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (?, ?, 1)",
                             {int64_t {c + 1}, "Character " + std::to_string(c)});
        for (int i = 0; i < presets; ++i)
        {
            const int type = i % types;
            database.execute(
                "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                "file_path, time_last_save) VALUES (?, ?, ?, ?, 48, ?, ?, ?, '0')",
                {int64_t {i + 1}, "Preset " + std::to_string(i), int64_t {type + 1}, int64_t {type * 3 + i % 3 + 1},
                 int64_t {i % 25 + 1}, int64_t {(i / types) % packs + 1}, "/bench/preset/" + std::to_string(i)});
            for (int c : {i % 30, (i * 7 + 3) % 30})
                database.execute("INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (?, ?)",
                                 {int64_t {i + 1}, int64_t {c + 1}});
        }
    });
    return path;
}

/// A browser over the database as written (no scan of a library folder), its filters set up.
std::unique_ptr<PresetBrowserController> Browser(const std::string& path)
{
    auto browser = std::make_unique<PresetBrowserController>(path, std::vector<std::string> {"Quartonyx Connect"});
    browser->Initialize(false, false, false);
    browser->CompleteInitialization();
    return browser;
}

/// One refresh of the quick search: four category queries with their limits.
void BM_QuickSearchRefresh(benchmark::State& state)
{
    static const std::string path = MakeDatabase("search", 50000, 20, 15);
    auto browser = Browser(path);
    using Category = SearchFilters::FiltersCategories;
    const std::pair<Category, int> queries[] = {{Category::Type, 3}, {Category::Subtype, 2}, {Category::Style, 3}, {Category::Bank, 2}};
    for (auto _ : state)
        for (const auto& [category, limit] : queries)
        {
            SqlText query = SearchFilters::BuildCategoryQuery(category, "pe 1", browser.get());
            query += SqlText(" LIMIT " + std::to_string(limit));
            benchmark::DoNotOptimize(browser->GetDatabase().QueryTexts(query));
        }
}
BENCHMARK(BM_QuickSearchRefresh)->Unit(benchmark::kMillisecond);

/// The whole preset menu (packs, then each pack's types and presets) built without showing it;
/// the argument: with the Filter section (1) or without (0).
void BM_PresetPopupMenuPacks(benchmark::State& state)
{
    static const std::string path = MakeDatabase("menu", 10000, 20, 15);
    IPresetManager manager;
    manager.SetPresetBrowserController(Browser(path));
    manager.GetCurrentPreset().mId.mInstrumentId = 48;
    manager.GetPresetBrowserController().RunFilterQuery(1, false);
    PresetPopupMenu menu(manager, PresetListMode::All, true);
    // With the Filter section (the current results under every pack's menu, as the toolbar's
    // menu has it) and without it (as the multi loader's child loaders have it).
    menu.mShowFilterSection = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.ShowPopupMenu(PresetPopupMenu::kPackMenu, false));
    state.counters["entries"] = static_cast<double>(menu.mEntries.size());
}
BENCHMARK(BM_PresetPopupMenuPacks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

/// Painting the result list of 10,000 rows seen through a viewport of 40 rows.
void BM_PaintResultList(benchmark::State& state)
{
    // Kept to the end of the process: static destruction would shut JUCE down in an unknown order,
    // after objects its shutdown still uses.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(gui);
    static const std::string path = MakeDatabase("paint", 100, 4, 4);
    auto browser = Browser(path);
    SResultListInfos infos;
    infos.font = "Inter-Regular.ttf";
    infos.fontSize = 13.0f;
    infos.rowHeight = 30.0f;
    infos.paddingX = 0.02f;
    infos.textActiveColour = juce::Colours::white;
    infos.textHoverColour = juce::Colours::lightgrey;
    PresetsResultList list("PRL", std::make_unique<PresetsResultListController>(*browser), infos,
                           PresetsResultList::ColumnsToDisplay::AllColumns);
    std::vector<SBrowserRow> rows(10000);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].mName = "Preset " + std::to_string(i);
        rows[i].mType = "Pad > Ambient Pad";
        rows[i].mThird = "Designer " + std::to_string(i % 25);
        rows[i].mLiked = i % 3 == 0;
        rows[i].mFeatured = i % 7 == 0;
        rows[i].mSelectable = i % 11 != 0;
    }
    list.setSize(600, 400);
    list.UpdateAfterChildrenLoading();
    juce::Viewport viewport;
    viewport.setSize(600, 40 * 30);
    viewport.setViewedComponent(&list, false);
    list.SetRows(std::move(rows));
    list.RowsChanged();
    viewport.setViewPosition(0, 5000 * list.GetRowHeight());
    juce::Image image(juce::Image::ARGB, 600, 40 * 30, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.setOrigin(0, -viewport.getViewPositionY());
        g.reduceClipRegion(viewport.getViewArea());
        list.PaintContent(g);
    }
    viewport.setViewedComponent(nullptr, false);
}
BENCHMARK(BM_PaintResultList)->Unit(benchmark::kMillisecond);

/// A bank of 2,000 presets: each file read, then one export bundle written.
void BM_ExportBank(benchmark::State& state)
{
    static const fs::path library = [] {
        const fs::path root = Folder("bank");
        for (int i = 0; i < 2000; ++i)
        {
            PresetData preset;
            preset.mId.mName = "Preset " + std::to_string(i);
            preset.mId.mPackName = "Bank";
            preset.mId.mInstrumentId = 48;
            preset.mId.mType = "Pad";
            preset.mValues["Mixer_Vco1_Level"] = 0.5f;
            WritePresetFile(root / "Quartonyx Connect" / "User" / "Bank" / preset.mId.mName, preset);
        }
        return root;
    }();
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(library / "Quartonyx Connect" / "User" / "Bank"))
        files.push_back(entry.path().string());
    IPresetManager manager;
    const fs::path bundle = library / "bank.qxb";
    for (auto _ : state)
    {
        std::vector<PresetData> presets;
        for (const std::string& file : files)
        {
            PresetData preset;
            if (ReadPresetFile(file, preset, 3))
                presets.push_back(std::move(preset));
        }
        benchmark::DoNotOptimize(manager.Export(bundle, std::move(presets)));
    }
}
BENCHMARK(BM_ExportBank)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
