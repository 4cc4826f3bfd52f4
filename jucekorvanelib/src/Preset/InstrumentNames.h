#pragma once
// Names of instruments as preset folders, menus and the preset database show them, built from the
// instrument table.

#include <cstdint>
#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The instrument's folder and menu name: empty for id 0 and ids without a row; otherwise the
/// row's name and suffix, followed, when `withVersion` is set and the row's version is 2 or more,
/// by the version in decimal. The ids whose names never carry a version (this synthesizer and
/// the preset player among them) never get one.
std::string GetInstrumentName(uint32_t instrumentId, bool withVersion);

struct InstrumentInfo;
/// The rule of GetInstrumentName applied to a given row of the id.
std::string ComposeInstrumentName(const InstrumentInfo& row, uint32_t instrumentId, bool withVersion);

/// The row's display name alone; empty for ids without a row.
std::string GetInstrumentBaseName(uint32_t instrumentId);

} // namespace Korvane::JuceKorvaneLib
