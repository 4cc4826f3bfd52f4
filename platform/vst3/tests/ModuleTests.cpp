// The test instrument's module as a VST3 host loads it: entry points, factory, compatibility.

#include "ProcessThreads.h"

#include "vst3/IPluginCompatibility.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <thread>

using namespace Steinberg;

namespace
{
class Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHandle = dlopen(QNX_TEST_SYNTH_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mHandle, "ModuleEntry"));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry(mHandle));
        mGetFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mHandle, "GetPluginFactory"));
        ASSERT_NE(mGetFactory, nullptr);
    }
    void TearDown() override
    {
        if (auto exit = reinterpret_cast<bool (*)()>(dlsym(mHandle, "ModuleExit")))
        {
            EXPECT_TRUE(exit());
        }
        dlclose(mHandle);
    }
    void* mHandle = nullptr;
    IPluginFactory* (*mGetFactory)() = nullptr;
};
} // namespace

TEST_F(Module, GetPluginFactoryAnswersOneFactoryWithTwoClasses)
{
    IPluginFactory* first = mGetFactory();
    IPluginFactory* second = mGetFactory();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->countClasses(), 2);
    EXPECT_EQ(first->addRef(), 3u) << "one reference per call";
    first->release();
    second->release();
    PClassInfo info {};
    ASSERT_EQ(first->getClassInfo(1, &info), kResultOk);
    EXPECT_STREQ(info.category, "Plugin Compatibility Class");
    EXPECT_EQ(FUID::fromTUID(info.cid), IPluginCompatibility::iid);
    EXPECT_EQ(first->release(), 0u);
}

TEST_F(Module, CompatibilityClassWritesItsJson)
{
    IPluginFactory* factory = mGetFactory();
    IPluginCompatibility* compatibility = nullptr;
    ASSERT_EQ(factory->createInstance(IPluginCompatibility::iid.toTUID(), IPluginCompatibility::iid.toTUID(),
                                      reinterpret_cast<void**>(&compatibility)), kResultOk);
    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kResultFalse);
    MemoryStream stream;
    ASSERT_EQ(compatibility->getCompatibilityJSON(&stream), kResultOk);
    const std::string json(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    EXPECT_EQ(json.substr(0, 10), "[{\"New\": \"");
    EXPECT_EQ(json.substr(json.size() - 6), "\"],},]");
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(compatibility->queryInterface(IPluginFactory::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    compatibility->release();
    factory->release();
}

#include "TestStreams.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

TEST_F(Module, StateFailuresAreReportedAndChangeNothing)
{
    IPluginFactory* factory = mGetFactory();
    Vst::IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance("KorvTESTQtnxProc", Vst::IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(controller);
    controller->setParamNormalized(0, 0.25);

    MemoryStream good;
    ASSERT_EQ(component->getState(&good), kResultOk);
    LimitedStream tooSmall(good.getSize() - 1);
    EXPECT_EQ(component->getState(&tooSmall), kResultFalse) << "a short write is a failed save";

    controller->setParamNormalized(0, 0.75);
    const std::string full(good.getData(), static_cast<std::size_t>(good.getSize()));
    for (const std::string& bad : {full.substr(0, full.size() / 2), full.substr(0, 31) + "4000000000 0 7"})
    {
        MemoryStream stream(const_cast<char*>(bad.data()), static_cast<TSize>(bad.size()));
        EXPECT_EQ(component->setState(&stream), kResultFalse);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.75) << "a bad state changes nothing";
    }
    MemoryStream empty;
    EXPECT_EQ(component->setState(&empty), kResultOk);
    EXPECT_EQ(component->setState(nullptr), kResultOk);
    good.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(component->setState(&good), kResultOk);
    EXPECT_NEAR(controller->getParamNormalized(0), 0.25, 1e-7);

    component->terminate();
    component->release();
    factory->release();
}

namespace
{
/// The threads of this process: id and name.
std::set<std::string> Threads()
{
    std::set<std::string> threads;
    for (const auto& thread : QnxTest::ProcessThreads())
        threads.insert(thread.first + " " + thread.second);
    return threads;
}
} // namespace

// A host loads the module, runs an instance, releases it and unloads the module: no thread the
// module started (its message thread, JUCE's timer thread, its workers) is left to run on in
// unmapped code.
TEST(ModuleUnload, NoThreadOfTheModuleOutlivesIt)
{
    // A runtime may start a thread of its own at the process's first thread start and keep it to
    // the end (ThreadSanitizer's background thread): one thread started and joined here brings
    // it in before the list is taken, whether or not an earlier test of the process did.
    std::thread([] {}).join();
    const std::set<std::string> before = Threads();
    void* handle = dlopen(QNX_TEST_SYNTH_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && exit != nullptr && getFactory != nullptr);
    ASSERT_TRUE(entry(handle));
    IPluginFactory* factory = getFactory();
    Vst::IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance("KorvTESTQtnxProc", Vst::IComponent::iid, reinterpret_cast<void**>(&component)),
              kResultOk);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_GT(Threads().size(), before.size()) << "the instance runs threads of the module";
    EXPECT_EQ(component->terminate(), kResultOk);
    component->release();
    factory->release();
    EXPECT_TRUE(exit());
    dlclose(handle);

    // Joined threads leave the kernel's list as they end; a thread left running never does.
    std::set<std::string> left;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do
    {
        const std::set<std::string> now = Threads();
        left.clear();
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(left, left.end()));
        if (left.empty())
            break;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < end);
    std::string names;
    for (const std::string& thread : left)
        names += thread + "; ";
    EXPECT_TRUE(left.empty()) << "left running: " << names;
}
