#include "actions/ModMatrixManager.h"

#include "actions/IParamActionHost.h"
#include "actions/ParamActionHelpers.h"
#include "actions/ParamActionRegistry.h"

#include "CException.h"
#include "xml/XMLUtils.h"
#include "xml/xml_tools.h"

#include "DeclarativeUI/Builder/SShared.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::WrapperLib
{
using namespace InternalParamIds;
namespace H = ParamActionHelpers;

namespace
{
/// The matrix names its parameters as they are written: no constant substitution.
std::string ParamName(const H::Node& node)
{
    const auto* attribute = node.first_attribute("param");
    RequireAttribute(attribute, KORVANE_FILE, __LINE__, "param");
    return std::string(attribute->value(), attribute->value_size());
}
} // namespace

ModMatrixManager::ModMatrixManager(IParamActionHost& host, uint32_t rows, uint32_t columns, uint32_t sources,
                                   uint32_t destinations)
    : mHost(host), mRows(rows), mColumns(columns), mSources(sources), mDestinations(destinations),
      mRowSelections(rows), mColumnSelections(columns)
{
}

ModMatrixManager::~ModMatrixManager()
{
    if (mListening)
        mHost.RemovePresetListener(this);
}

std::unique_ptr<IParamAction> ModMatrixManager::Create(const ParamActionCreateArgs& args)
{
    const auto& constants = args.shared.mNumericConstants;
    // Bounds that keep a typo from allocating and registering without end.
    constexpr unsigned kMaxCount = 4096;
    auto count = [&](const char* name) {
        return XMLUtils::ReadRequiredUIntAttribute(name, &args.node, nullptr, constants, kMaxCount, "modmatrixmanager");
    };
    const uint32_t rows = count("nb-rows"), columns = count("nb-cols"), sources = count("engine-src"),
                   destinations = count("engine-dest");
    auto firstOf = [&](const char* child, const char* missing) {
        const H::Node* node = args.node.first_node(child);
        if (node == nullptr)
            KORVANE_THROW(missing);
        const uint32_t id = args.nameToId(ParamName(*node));
        if (id == kNoParamId)
            KORVANE_THROW(std::string("[ModMatrixManager] unknown param of ") + child);
        return id;
    };
    auto manager = std::make_unique<ModMatrixManager>(args.host, rows, columns, sources, destinations);
    manager->mFirstAmount = firstOf("first_amount", "[ModMatrixManager] node first_amount missing");
    manager->mFirstSource = firstOf("first_gui_src", "[ModMatrixManager] node first_gui_src missing");
    manager->mFirstDestination = firstOf("first_gui_dest", "[ModMatrixManager] node first_gui_dest missing");
    const H::Node* amounts = args.node.first_node("gui_amounts");
    if (amounts == nullptr)
        KORVANE_THROW("[ModMatrixManager] must declare at least one gui_amounts node");
    uint32_t row = 0, column = 0;
    for (bool first = true; amounts != nullptr; amounts = amounts->next_sibling("gui_amounts"), first = false)
    {
        if (!first)
            ++row;
        const uint32_t n = XMLUtils::ReadRequiredUIntAttribute("nb_amounts", amounts, nullptr, constants, kMaxCount * kMaxCount, "gui_amounts");
        const uint32_t a = args.nameToId(ParamName(*amounts));
        if (a == kNoParamId)
            KORVANE_THROW("[ModMatrixManager] unknown param of gui_amounts");
        row = XMLUtils::ReadUIntAttribute("source_index", amounts, nullptr, row, constants, kMaxCount);
        column = XMLUtils::ReadUIntAttribute("dest_index", amounts, nullptr, column, constants, kMaxCount);
        for (uint32_t k = 0; k < n; ++k)
        {
            manager->mAmountCells.emplace(a + k, std::make_pair(row, column));
            manager->mCellAmounts.emplace(row * columns + column, a + k);
            if (++column >= columns)
            {
                column = 0;
                ++row;
            }
        }
    }
    for (uint32_t r = 0; r < rows; ++r)
        args.host.AddParamListener(manager->mFirstSource + r, manager.get());
    for (uint32_t c = 0; c < columns; ++c)
        args.host.AddParamListener(manager->mFirstDestination + c, manager.get());
    for (const auto& entry : manager->mAmountCells)
        args.host.AddParamListener(entry.first, manager.get());
    manager->mListening = args.host.AddPresetListener(manager.get());
    for (uint64_t id = manager->mFirstAmount; id < manager->mFirstAmount + uint64_t {sources} * destinations; ++id)
        if ((args.host.GetParamDescriptor(static_cast<uint32_t>(id)).mFlags & kSavedInPreset) != 0)
            KORVANE_THROW("[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1");
    manager->mReady = true;
    return manager;
}

void ModMatrixManager::Register(ParamActionRegistry& registry)
{
    registry.Register("modmatrixmanager", ParamActionPlacement::ActionList, &ModMatrixManager::Create);
}

uint32_t ModMatrixManager::GetEngineAmountParamId(uint32_t source, uint32_t destination) const
{
    if (source >= mSources)
        KORVANE_THROW("[ModMatrixManager] out of range src index.");
    if (destination >= mDestinations)
        KORVANE_THROW("[ModMatrixManager] out of range dest index.");
    return mFirstAmount + source + destination * mSources;
}

ModMatrixManager::Selection ModMatrixManager::Select(float value, uint32_t count) const
{
    const float scaled = static_cast<float>(count + 1) * value;
    // Below item 1 (or not a number): no selection.
    if (!(scaled >= 1.0f))
        return {};
    const auto k = static_cast<uint32_t>(std::min(scaled, static_cast<float>(count)));
    return Selection {k - 1, true};
}

void ModMatrixManager::Write(uint32_t id, float value)
{
    ParamValue written(value);
    mHost.SetParamValue(2, id, written);
}

float ModMatrixManager::ShownAmount(uint32_t id) const
{
    ParamValue value;
    if (!mHost.GetParamValue(id, value))
        return 0.0f;
    const ParamDescriptor& descriptor = mHost.GetParamDescriptor(id);
    return descriptor.mMapping.MapPosition(value.IsFloat() ? value.GetFloat() : 0.0f);
}

void ModMatrixManager::UpdateEngineAmount(uint32_t row, uint32_t column)
{
    if (row >= mRows || column >= mColumns || !mRowSelections[row].mValid || !mColumnSelections[column].mValid)
        return;
    const uint32_t s = mRowSelections[row].mIndex;
    const uint32_t d = mColumnSelections[column].mIndex;
    float sum = 0.0f;
    for (uint32_t j = 0; j < mRows; ++j)
        for (uint32_t i = 0; i < mColumns; ++i)
            if (mRowSelections[j].mValid && mRowSelections[j].mIndex == s && mColumnSelections[i].mValid
                && mColumnSelections[i].mIndex == d)
                if (const auto cell = mCellAmounts.find(j * mColumns + i); cell != mCellAmounts.end())
                    sum += ShownAmount(cell->second);
    Write(GetEngineAmountParamId(s, d), std::clamp(0.5f + 0.5f * sum, 0.0f, 1.0f));
}

void ModMatrixManager::OnRowSourceChanged(uint32_t row, float value)
{
    const Selection old = mRowSelections[row];
    mRowSelections[row] = Select(value, mSources);
    const bool stillSelected = old.mValid && std::any_of(mRowSelections.begin(), mRowSelections.end(), [&](const Selection& s) {
        return s.mValid && s.mIndex == old.mIndex;
    });
    for (uint32_t c = 0; c < mColumns; ++c)
    {
        if (!mColumnSelections[c].mValid)
            continue;
        if (old.mValid && stillSelected)
        {
            for (uint32_t j = 0; j < mRows; ++j)
                if (mRowSelections[j].mValid && mRowSelections[j].mIndex == old.mIndex)
                    UpdateEngineAmount(j, c);
        }
        else if (old.mValid)
            Write(GetEngineAmountParamId(old.mIndex, mColumnSelections[c].mIndex), 0.5f);
        UpdateEngineAmount(row, c);
    }
}

void ModMatrixManager::OnColumnDestinationChanged(uint32_t column, float value)
{
    const Selection old = mColumnSelections[column];
    mColumnSelections[column] = Select(value, mDestinations);
    const bool stillSelected = old.mValid
        && std::any_of(mColumnSelections.begin(), mColumnSelections.end(),
                       [&](const Selection& s) { return s.mValid && s.mIndex == old.mIndex; });
    for (uint32_t r = 0; r < mRows; ++r)
    {
        if (!mRowSelections[r].mValid)
            continue;
        if (old.mValid && stillSelected)
        {
            for (uint32_t i = 0; i < mColumns; ++i)
                if (mColumnSelections[i].mValid && mColumnSelections[i].mIndex == old.mIndex)
                    UpdateEngineAmount(r, i);
        }
        else if (old.mValid)
            Write(GetEngineAmountParamId(mRowSelections[r].mIndex, old.mIndex), 0.5f);
        UpdateEngineAmount(r, column);
    }
}

void ModMatrixManager::ParamChangedNotification(uint32_t id, const ParamValue& value, int origin)
{
    if (!mReady || mHost.IsLoading() || origin == 1 || origin == 4)
        return;
    const float v = H::FloatOf(value);
    if (id >= mFirstSource && id - mFirstSource < mRows)
        OnRowSourceChanged(id - mFirstSource, v);
    else if (id >= mFirstDestination && id - mFirstDestination < mColumns)
        OnColumnDestinationChanged(id - mFirstDestination, v);
    else if (const auto cell = mAmountCells.find(id); cell != mAmountCells.end())
        UpdateEngineAmount(cell->second.first, cell->second.second);
}

void ModMatrixManager::Resynchronize()
{
    for (uint32_t s = 0; s < mSources; ++s)
        for (uint32_t d = 0; d < mDestinations; ++d)
            Write(GetEngineAmountParamId(s, d), 0.5f);
    for (uint32_t r = 0; r < mRows; ++r)
        mRowSelections[r] = Select(mHost.GetParamFloatValue(mFirstSource + r), mSources);
    for (uint32_t c = 0; c < mColumns; ++c)
        mColumnSelections[c] = Select(mHost.GetParamFloatValue(mFirstDestination + c), mDestinations);
    for (const auto& entry : mAmountCells)
        UpdateEngineAmount(entry.second.first, entry.second.second);
}

} // namespace Korvane::WrapperLib
