#pragma once
// Loads a private copy of the built processor library, so each test starts with the library's
// process-wide tables fresh.

#include <Processor/IProcessor.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include "testing/UniqueFolder.h"

namespace ProcessorTest
{
class LibraryCopy
{
public:
    LibraryCopy()
    {
        mFolder = QnxTest::UniqueTempFolder("qnx_processor_");
        std::filesystem::create_directories(mFolder);
        mPath = (mFolder / "libquartonyxeditorProcessor.so").string();
        std::filesystem::copy_file(QNX_PROCESSOR_LIBRARY, mPath, std::filesystem::copy_options::overwrite_existing);
        mHandle = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle != nullptr)
            mGetFactory = reinterpret_cast<Korvane::Processor::GetProcessorFactoryFunction>(
                dlsym(mHandle, Korvane::Processor::kGetProcessorFactoryName));
    }
    ~LibraryCopy()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    bool IsLoaded() const { return mHandle != nullptr && mGetFactory != nullptr; }
    void* Handle() const { return mHandle; }
    const std::string& Path() const { return mPath; }
    std::unique_ptr<Korvane::Processor::IProcessorFactory> MakeFactory() const
    {
        return std::unique_ptr<Korvane::Processor::IProcessorFactory>(mGetFactory());
    }

private:
    std::filesystem::path mFolder;
    std::string mPath;
    void* mHandle = nullptr;
    Korvane::Processor::GetProcessorFactoryFunction mGetFactory = nullptr;
};
} // namespace ProcessorTest
