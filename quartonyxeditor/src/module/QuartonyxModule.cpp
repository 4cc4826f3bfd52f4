// The module's classes: the instrument "Quartonyx Connect" and its compatibility class.

#include "controller/QuartonyxController.h"

#include "VST3/host/PluginCompatibility.h"
#include "VST3/host/PluginIdentity.h"

#include "vst2/Vst2EntryInfo.h"
#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"

#include <cstring>

// The block code section (basictools/AudioBlockCode.h) starts on a page: a block asks for every
// line of it, and each page those lines lie in costs a walk of the page tables. The module's first
// object asks for the alignment and adds no code (left to the code before it, the section crossed
// one page more than its size needs whenever that code moved).
asm(".pushsection qnx_audio_block_code,\"ax\",@progbits\n.balign 4096\n.popsection");

using namespace Steinberg;
namespace Identity = Korvane::WrapperLib::PluginIdentity;

namespace
{
PClassInfo2 MakeClassInfo(const TUID cid, const char* category)
{
    PClassInfo2 info {};
    std::memcpy(info.cid, cid, sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    std::strncpy(info.category, category, PClassInfo::kCategorySize - 1);
    std::strncpy(info.name, Identity::kPluginName, PClassInfo::kNameSize - 1);
    info.classFlags = 0;
    std::strncpy(info.subCategories, Identity::kSubCategories, PClassInfo2::kSubCategoriesSize - 1);
    std::strncpy(info.version, Identity::kVersion, PClassInfo2::kVersionSize - 1);
    std::strncpy(info.sdkVersion, Identity::kSdkVersion, PClassInfo2::kVersionSize - 1);
    return info;
}
} // namespace

namespace Korvane::Platform
{
IPluginFactory* CreateModuleFactory()
{
    PFactoryInfo info(Identity::kVendor, Identity::kVendorUrl, Identity::kVendorEmail, PFactoryInfo::kUnicode);
    auto* factory = new CPluginFactory(info);
    static const PClassInfo2 effect = MakeClassInfo(Identity::GetAudioModuleClassId(), "Audio Module Class");
    static const PClassInfo2 compatibility =
        MakeClassInfo(IPluginCompatibility::iid.toTUID(), kPluginCompatibilityClass);
    factory->registerClass(&effect, &Korvane::QuartonyxEditor::QuartonyxController::CreateInstance);
    factory->registerClass(&compatibility, &Korvane::WrapperLib::PluginCompatibility::Create);
    return factory;
}

Vst2EntryInfo GetVst2EntryInfo()
{
    Vst2EntryInfo info {};
    std::memcpy(info.classId, Identity::GetAudioModuleClassId(), 16);
    info.uniqueId = Identity::kVst2UniqueId;
    return info;
}
} // namespace Korvane::Platform
