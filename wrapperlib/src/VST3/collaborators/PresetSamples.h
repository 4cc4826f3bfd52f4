#pragma once
// The sample files that preset export and import carry, by the sample descriptions of the
// controller's instruments. The preset manager's export or import thread.

#include <cstdint>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
struct FileToExport;
struct FileToImport;
class PresetData;
} // namespace Korvane::JuceKorvaneLib

namespace Korvane::WrapperLib
{
class BaseController;
struct SampleExportHelper;

/// The sample export description of an instrument: the live one of the slot that holds it (the
/// product's own instrument always means slot 0), else the one read from the instrument's actions
/// file. False when there is none (a broken actions file is logged).
bool GetSampleExportDescription(const BaseController& controller, uint32_t instrumentId,
                                SampleExportHelper& description);
/// Adds the sample files of an exported preset to the bundle's files (and makes the preset name
/// them inside the bundle); `inApp` marks the sound designers' in-app export.
void ExportPresetSamples(const BaseController& controller, JuceKorvaneLib::PresetData& preset,
                         std::vector<JuceKorvaneLib::FileToExport>& files, bool inApp);
/// Places the sample files of an imported preset in the samples folder and points the preset at
/// them.
void ImportPresetSamples(const BaseController& controller, JuceKorvaneLib::PresetData& preset,
                         std::vector<JuceKorvaneLib::FileToImport>& files);
} // namespace Korvane::WrapperLib
