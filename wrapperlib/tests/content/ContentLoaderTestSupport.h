#pragma once
// Test helpers of the content loader: documents in a temporary folder, one instrument id and
// one path per load (a path is read once per process), and the log lines of the read.

#include "KorvaneProcessor/content/ContentLoader.h"
#include "KorvaneProcessor/content/ProcessorDescriptors.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include "testing/LogCapture.h"
#include "testing/UniqueFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace ContentLoaderTesting
{
using namespace Korvane::WrapperLib;

/// The shared log capture with "description", "parameters", "gui" and "internal" enabled.
class LogCapture : public QnxTest::LogCapture
{
public:
    LogCapture() : QnxTest::LogCapture({"description", "parameters", "gui", "internal"}) {}
};

/// A fresh processor list, a temporary folder and a fresh instrument id for every test.
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests run several cases, each from a fresh start.
        if (!mFolder.empty())
        {
            std::error_code ec;
            std::filesystem::remove_all(mFolder, ec);
        }
        ProcessorDescriptors::DestroyInstance();
        mFolder = QnxTest::UniqueTempFolder("qnx-loader-");
        std::filesystem::create_directories(mFolder);
        mInstrumentId = NextInstrumentId();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
        mFolder.clear();
        ProcessorDescriptors::DestroyInstance();
    }

    static uint32_t NextInstrumentId()
    {
        static std::atomic<uint32_t> id {5000};
        return ++id;
    }

    /// Writes a file below the test's folder and answers its path.
    std::string Write(const std::string& relativePath, const std::string& text)
    {
        const auto path = mFolder / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    /// A complete parameter document with one processor "Engine" and the mandatory controls.
    static std::string Doc(const std::string& vst, const std::string& internal, const std::string& extra = "",
                           const std::string& rootAttributes = "version=\"1.0.0\"")
    {
        return "<rootnode " + rootAttributes + ">\n"
               "  <processor instance=\"Engine\" libname=\"engine\" libpath=\"Processors\"/>\n" + extra
               + "\n  <vst>\n" + vst
               + "\n    <param name=\"VST3_CtrlAllSoundsOff\" vstnoflag=\"1\"/>"
                 "\n    <param name=\"VST3_CtrlAllNotesOff\" vstnoflag=\"1\"/>\n  </vst>\n  <internal>\n"
               + internal + "\n  </internal>\n</rootnode>\n";
    }

    /// Loads a document text from a new file; answers the load result.
    int32_t LoadText(const std::string& text, bool mainContent = true)
    {
        return LoadPath(Write("doc" + std::to_string(mLoads++) + ".xml", text), mainContent);
    }

    int32_t LoadPath(const std::string& path, bool mainContent = true)
    {
        ContentLoader loader(mInstrumentId, mainContent, {});
        return loader.Load(path, "");
    }

    /// Loads and hands back the loader, whose parsing context outlives the read.
    std::unique_ptr<ContentLoader> LoadKeepingLoader(const std::string& text, int32_t& result)
    {
        auto loader = std::make_unique<ContentLoader>(mInstrumentId, true, std::vector<std::string> {});
        result = loader->Load(Write("doc" + std::to_string(mLoads++) + ".xml", text), "");
        return loader;
    }

    ParameterDescriptors& Table() { return InstrumentParamDescArray::GetDescriptors(mInstrumentId); }

    /// The descriptor of a name, or null.
    const ParamDescriptor* Find(const std::string& name)
    {
        auto it = Table().mNameToId.find(name);
        return it == Table().mNameToId.end() ? nullptr : &Table().GetDescriptor(it->second);
    }

    /// Loads a document holding one vst parameter element and answers it (null when the read
    /// failed; the log then holds the reason).
    const ParamDescriptor* LoadVstParam(const std::string& element, const std::string& extra = "")
    {
        if (LoadText(Doc(element, "", extra)) != 1)
            return nullptr;
        return &Table().mVstParamDescriptors.front();
    }
    const ParamDescriptor* LoadInternalParam(const std::string& element, const std::string& extra = "",
                                             const std::string& rootAttributes = "version=\"1.0.0\"")
    {
        if (LoadText(Doc("", element, extra, rootAttributes)) != 1)
            return nullptr;
        return &Table().mInternalParamDescriptors.front();
    }

    std::filesystem::path mFolder;
    uint32_t mInstrumentId = 0;
    int mLoads = 0;
};
} // namespace ContentLoaderTesting
