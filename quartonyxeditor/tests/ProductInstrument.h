#pragma once
// Test helper: the product's parameter XML read into a test's own instrument id.

#include "controller/QuartonyxContentLoader.h"
#include "testing/UniqueFolder.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace QnxTest
{
/// Reads the product's parameter XML into `instrument` and answers the loader's result (1 when
/// read). The loader reads each path once per process, so every call reads its own copy of the
/// file: a suite may load it again after another suite (or its own previous test) dropped the
/// descriptor tables, or under another instrument id.
inline int32_t LoadProductInstrument(uint32_t instrument)
{
    const std::filesystem::path folder = QnxTest::UniqueTempFolder("qnx_product_");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path copy = folder / "Quartonyx Connect.xml";
    std::filesystem::copy_file(std::string(QNX_SOURCE_DIR) + "/resources/Quartonyx Connect.xml", copy,
                               std::filesystem::copy_options::overwrite_existing, error);
    Korvane::QuartonyxEditor::QuartonyxContentLoader loader(instrument, true, {});
    const int32_t result = error ? 2 : loader.Load(copy.string(), "");
    std::filesystem::remove_all(folder, error);
    return result;
}
} // namespace QnxTest
