#pragma once
// Small malformed files that a reader must refuse or survive without a crash or lost data, kept
// in the test data of the library whose code reads them ("<library>/tests/data/hostile/").

#include "testing/TestPaths.h"

#include <fstream>
#include <iterator>
#include <string>

namespace QnxTest
{
inline std::string HostileInputPath(const std::string& name)
{
    return std::string(qnx::testing::TestDataDir()) + "/hostile/" + name;
}

/// The bytes of the reproducer; empty when it is missing.
inline std::string ReadHostileInput(const std::string& name)
{
    std::ifstream in(HostileInputPath(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace QnxTest
