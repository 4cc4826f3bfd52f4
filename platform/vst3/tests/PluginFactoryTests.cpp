// The class factory and the single-component effect as a host sees them.

#include "vst3/IPluginCompatibility.h"
#include "vst3/PluginFactory.h"
#include "vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
class TestEffect : public SingleComponentEffect
{
public:
    static int sLive;
    TestEffect() { ++sLive; }
    ~TestEffect() override { --sLive; }
    static FUnknown* Create(void*) { return static_cast<IAudioProcessor*>(new TestEffect()); }
};
int TestEffect::sLive = 0;

PClassInfo2 MakeInfo(const char* cid16, const char* category, const char* name)
{
    PClassInfo2 info {};
    std::memcpy(info.cid, cid16, 16);
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, category);
    std::strcpy(info.name, name);
    std::strcpy(info.subCategories, "Instrument|Synth");
    std::strcpy(info.version, "3.1.1.1188");
    std::strcpy(info.sdkVersion, "VST 3.7.5");
    return info;
}

struct FactoryFixture : ::testing::Test
{
    FactoryFixture()
    {
        PFactoryInfo info("Korvane", "https://www.korvane.example", "mailto:contact@korvane.example", PFactoryInfo::kUnicode);
        factory = new CPluginFactory(info);
        const PClassInfo2 effect = MakeInfo("KorvAVISQtnxProc", "Audio Module Class", "Quartonyx Connect");
        EXPECT_TRUE(factory->registerClass(&effect, &TestEffect::Create));
    }
    ~FactoryFixture() override { factory->release(); }
    CPluginFactory* factory;
};
} // namespace

TEST_F(FactoryFixture, ListsItsClassesInEightBitAndUtf16Form)
{
    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo2 info2 {};
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_STREQ(info2.name, "Quartonyx Connect");
    EXPECT_STREQ(info2.subCategories, "Instrument|Synth");
    PClassInfoW infoW {};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(infoW.name[0], u'Q');
    EXPECT_EQ(infoW.name[16], u't');
    EXPECT_EQ(infoW.name[17], 0);
    EXPECT_EQ(std::memcmp(infoW.cid, "KorvAVISQtnxProc", 16), 0);
    PClassInfo info {};
    EXPECT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    EXPECT_TRUE(factory->isClassRegistered(FUID(0x4B6F7276, 0x41564953, 0x51746E78, 0x50726F63)));
}

TEST_F(FactoryFixture, RefusalsLeaveNullInTheOutPointer)
{
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance("UnknownClassId!!", IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance("KorvAVISQtnxProc", IPluginCompatibility::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(TestEffect::sLive, 0) << "the refused instance is released";

    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryFixture, OneObjectIsComponentProcessorAndController)
{
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance("KorvAVISQtnxProc", IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(TestEffect::sLive, 1);

    FUnknown* identity = nullptr;
    component->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity));
    for (const FUID* iid : {&IAudioProcessor::iid, &IEditController::iid, &IUnitInfo::iid,
                            &IProcessContextRequirements::iid, &IPluginBase::iid, &IConnectionPoint::iid})
    {
        FUnknown* face = nullptr;
        ASSERT_EQ(component->queryInterface(iid->toTUID(), reinterpret_cast<void**>(&face)), kResultOk);
        FUnknown* faceIdentity = nullptr;
        face->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&faceIdentity));
        EXPECT_EQ(faceIdentity, identity);
        faceIdentity->release();
        face->release();
    }
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(component->queryInterface(IPluginCompatibility::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);

    TUID controllerClass {};
    EXPECT_EQ(component->getControllerClassId(controllerClass), kNotImplemented);
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    identity->release();
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(TestEffect::sLive, 0);
}

TEST_F(FactoryFixture, ReferenceCountOfTheFactory)
{
    EXPECT_EQ(factory->addRef(), 2u);
    EXPECT_EQ(factory->release(), 1u);
}
