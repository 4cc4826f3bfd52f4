#include "UpdateManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace QnxTest
{
namespace
{
/// Before any test: HOME and the XDG folders below a temporary root, trusting the test authority.
class UserFoldersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestRoot(); }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(TestRoot(), ec);
    }
};

[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new UserFoldersEnvironment);
} // namespace

const std::string& TestRoot()
{
    static const std::string root = [] {
        const std::string folder = MakeTemporaryFolder("qnx-um-home");
        setenv("HOME", folder.c_str(), 1);
        UseTestUserFolders(folder);
        return folder;
    }();
    return root;
}

} // namespace QnxTest
