#pragma once

// Folders of the checkout and the build that tests and benchmarks read fixtures from.
// Each test program gets a small generated source that defines them, so that the
// object files of the tests themselves carry no absolute path and can be shared by
// the compiler cache between checkouts.
namespace qnx::testing {
const char* SourceDir();
const char* BinaryDir();
const char* TestDataDir();
// A path the build added for this program (qnx_test_path), or "" when it has none.
const char* Path(const char* name);
}  // namespace qnx::testing
