// The module's classes: the test instrument and its compatibility class.

#include "TestSynth.h"

#include "vst2/Vst2EntryInfo.h"
#include "vst3/CompatibilityText.h"
#include "vst2/Vst2Types.h"
#include "vst3/IPluginCompatibility.h"
#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"
#include "vst3/StateStream.h"

#include <atomic>
#include <cstring>

using namespace Steinberg;

namespace
{
/// Tells hosts that the test instrument replaces the VST2 plug-in 'QnxT'.
class TestCompatibility final : public IPluginCompatibility
{
public:
    static FUnknown* Create(void*) { return static_cast<IPluginCompatibility*>(new TestCompatibility()); }

    tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) SMTG_OVERRIDE
    {
        if (stream == nullptr)
            return kResultFalse;
        const std::string text = Korvane::Platform::CompatibilityJson(
            Korvane::Platform::ClassIdToHex(Korvane::TestPlugin::TestSynth::cid.toTUID()),
            Korvane::Platform::Vst2ReplacementClassId(Korvane::Vst2::FourCC('Q', 'n', 'x', 'T'), "Qnx Test Synth"));
        return Korvane::Platform::WriteAll(stream, text) ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginCompatibility)
        QUERY_INTERFACE(iid, obj, IPluginCompatibility::iid, IPluginCompatibility)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return ++mRefCount; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE
    {
        const uint32 count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    std::atomic<uint32> mRefCount {1};
};

PClassInfo2 ClassInfo(const TUID cid, const char* category)
{
    PClassInfo2 info {};
    std::memcpy(info.cid, cid, sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    std::strncpy(info.category, category, PClassInfo::kCategorySize - 1);
    std::strncpy(info.name, "Qnx Test Synth", PClassInfo::kNameSize - 1);
    std::strncpy(info.subCategories, "Instrument|Synth", PClassInfo2::kSubCategoriesSize - 1);
    std::strncpy(info.version, "1.0.0.1", PClassInfo2::kVersionSize - 1);
    std::strncpy(info.sdkVersion, "VST 3.7.5", PClassInfo2::kVersionSize - 1);
    return info;
}
} // namespace

namespace Korvane::Platform
{
IPluginFactory* CreateModuleFactory()
{
    PFactoryInfo info("Korvane", "https://www.korvane.example", "mailto:support@korvane.example", PFactoryInfo::kUnicode);
    auto* factory = new CPluginFactory(info);
    static const PClassInfo2 effect = ClassInfo(Korvane::TestPlugin::TestSynth::cid.toTUID(), "Audio Module Class");
    static const PClassInfo2 compatibility = ClassInfo(IPluginCompatibility::iid.toTUID(), kPluginCompatibilityClass);
    factory->registerClass(&effect, &Korvane::TestPlugin::TestSynth::Create);
    factory->registerClass(&compatibility, &TestCompatibility::Create);
    return factory;
}

Vst2EntryInfo GetVst2EntryInfo()
{
    Vst2EntryInfo info {};
    std::memcpy(info.classId, Korvane::TestPlugin::TestSynth::cid.toTUID(), 16);
    info.uniqueId = Korvane::Vst2::FourCC('Q', 'n', 'x', 'T');
    return info;
}
} // namespace Korvane::Platform
