// The sample descriptions that preset export and import carry sample files with.

#include "VST3/BaseController.h"

#include "actions/SampleExportHelper.h"
#include "actions/SamplesManager.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "Preset/FileToExport.h"
#include "Preset/FileToImport.h"
#include "Preset/InstrumentNames.h"

#include <CLog.h>
#include <Resources.h>
#include <xml/xml_tools.h>

namespace Korvane::WrapperLib
{
namespace
{
/// The product's own instrument: always the one of slot 0.
constexpr uint32_t kSlotZeroInstrument = 48;
} // namespace

// The sample export description of an instrument: the live one of the slot that holds it
// (48 always means slot 0), else the one read from the instrument's actions file. False when
// there is none (a broken actions file is logged).
bool BaseController::GetSampleExportDescription(uint32_t instrumentId, SampleExportHelper& description) const
{
    auto fromSlot = [&](uint32_t slot) {
        const auto* manager = dynamic_cast<const SamplesManager*>(mSlots[slot].mActions.mSamplesManager.get());
        if (manager == nullptr)
            return false;
        description = SampleExportHelper::ConvertToParamNames(*manager);
        return true;
    };
    if (instrumentId == kSlotZeroInstrument)
        return fromSlot(0);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (mSlots[slot].mInstrumentId == instrumentId)
            return fromSlot(slot);

    std::string name = GetInstrumentName(instrumentId);
    if (name.empty())
        name = JuceKorvaneLib::GetInstrumentName(instrumentId, true);
    std::string path;
    if (name.empty() || !Resources::GetInstance()->FindFile(name + "_actions.xml", path, false, false) || path.empty())
        return false;
    try
    {
        std::unique_ptr<XmlTools::Document> document;
        std::string buffer;
        const XmlTools::Node* root = XmlTools::LoadRootNode(path, document, buffer, false);
        if (root == nullptr)
            return false;
        JuceKorvaneLib::DeclarativeUI::SShared shared;
        auto found = SampleExportHelper::GetSampleExportHelperFromXML(*root, shared, instrumentId);
        if (!found)
            return false;
        description = std::move(*found);
        return true;
    }
    catch (const std::exception& e)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path, " : ", e.what());
    }
    catch (...)
    {
        KLOG("description", kLogError, "[XML] Error on parse file ", path);
    }
    return false;
}

// Adds the sample files of an exported preset to the bundle's files (and makes the preset
// name them inside the bundle); `inApp` marks the sound designers' in-app export.
void BaseController::ExportPresetSamples(JuceKorvaneLib::PresetData& preset,
                                         std::vector<JuceKorvaneLib::FileToExport>& files, bool inApp) const
{
    SampleExportHelper description;
    if (GetSampleExportDescription(static_cast<uint32_t>(preset.mId.mInstrumentId), description))
        SamplesManager::ExportSamplesToArchive(preset, files, description, std::string(), inApp);
}

// Places the sample files of an imported preset in the samples folder and points the preset
// at them. `inApp` has no effect on an import.
void BaseController::ImportPresetSamples(JuceKorvaneLib::PresetData& preset,
                                         std::vector<JuceKorvaneLib::FileToImport>& files, bool) const
{
    SampleExportHelper description;
    if (GetSampleExportDescription(static_cast<uint32_t>(preset.mId.mInstrumentId), description))
        SamplesManager::ImportSamplesFromArchive(preset, files, description, std::string());
}
} // namespace Korvane::WrapperLib
