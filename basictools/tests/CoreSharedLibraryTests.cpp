#include "SharedLibrary.h"

#include <gtest/gtest.h>

using Korvane::SharedLibrary;

namespace
{
template <typename F>
F Function(SharedLibrary& library, const char* name, bool entry = false)
{
    return reinterpret_cast<F>(library.GetFunction(name, entry));
}
} // namespace

TEST(SharedLibrary, LoadsAPlainLibraryAndFindsItsFunctions)
{
    SharedLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    ASSERT_TRUE(library.LoadLib(CORE_TESTLIB_FILE, false)) << library.GetLastError();
    auto answer = Function<int (*)()>(library, "core_testlib_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_EQ(library.GetFunction("no_such_function"), nullptr);
    EXPECT_NE(library.GetLastError().find("no_such_function"), std::string::npos);

    // The bundle-entry flag means nothing for a plain library.
    EXPECT_NE(library.GetFunction("core_testlib_answer", true), nullptr);
    EXPECT_EQ(Function<int (*)()>(library, "core_testlib_entry_calls")(), 0);
}

TEST(SharedLibrary, MissingOrRelativeFilesAreNotLoaded)
{
    SharedLibrary missing;
    EXPECT_FALSE(missing.LoadLib("/no/such/library.so", false));
    EXPECT_FALSE(missing.GetLastError().empty());
    EXPECT_EQ(missing.GetFunction("anything"), nullptr);

    // A relative path would load whatever lies in the working directory.
    SharedLibrary relative;
    EXPECT_FALSE(relative.LoadLib("./CoreTestPlugin.so", false));
    EXPECT_NE(relative.GetLastError().find("absolute"), std::string::npos);
    EXPECT_FALSE(relative.LoadLib("sub/CoreTestPlugin.so", false));
    SharedLibrary relativeBundle;
    EXPECT_FALSE(relativeBundle.LoadLib("CoreTestPlugin.vst3", true));

    SharedLibrary nothing; // destroying an empty object does nothing
}

TEST(SharedLibrary, OpensTheCodeFileInsideABundleAndCallsItsEntry)
{
    EXPECT_EQ(SharedLibrary::BundleCodePath("/p/Name.vst3/"), "/p/Name.vst3/Contents/x86_64-linux/Name.so");
    SharedLibrary bundle;
    ASSERT_TRUE(bundle.LoadLib(CORE_TESTLIB_BUNDLE, true)) << bundle.GetLastError();
    EXPECT_TRUE(bundle.IsBundle());
    auto calls = Function<int (*)()>(bundle, "core_testlib_entry_calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 0);
    EXPECT_NE(bundle.GetFunction("core_testlib_answer", true), nullptr);
    EXPECT_NE(bundle.GetFunction("core_testlib_answer", true), nullptr);
    EXPECT_EQ(calls(), 2); // the entry runs on every look-up made with the flag

    // An entry that fails closes the library.
    Function<void (*)(int)>(bundle, "core_testlib_set_entry_result")(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(bundle.GetFunction("core_testlib_answer", true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FAILED what happened here ??? \n");
    EXPECT_FALSE(bundle.IsLoaded());
}

TEST(SharedLibrary, LoadingAgainClosesThePreviousLibrary)
{
    SharedLibrary library;
    ASSERT_TRUE(library.LoadLib(CORE_TESTLIB_FILE, false));
    EXPECT_FALSE(library.LoadLib("/no/such/library.so", false));
    EXPECT_FALSE(library.IsLoaded());
}
