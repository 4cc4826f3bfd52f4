#pragma once
// The firmware package: a ZIP archive holding "info.json" and the images it lists, unpacked into a
// private folder and checked whole before any image goes to the device.
//
// info.json: {"productid": 1030 | "0x406", "method": "dfu" | "bulk",
//             "images": [{"productid": ..., "image_num": 0, "file_name": "main.bin",
//                         "size": 12345, "sha256": "..."}]}
// "productid" and "method" are optional; each image needs "image_num" and "file_name"; "size" and
// "sha256", when given, must match the file.

#include "UpdateResult.h"

#include <device/FirmwareImage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane::DFUUpdater
{
enum class UpdateMethod
{
    Dfu = 0,
    Bulk = 1
};

struct FirmwareImage
{
    int32_t imageNumber = -1;
    /// The image's path inside the package.
    std::string fileName;
    /// The image's header, read when the package was checked.
    USB::FirmwareImageHeader header;
};

/// An unpacked package. Its extraction folder (mode 0700, in the system's temporary folder) goes
/// with the object. Move-only.
struct FirmwarePackage
{
    FirmwarePackage() = default;
    ~FirmwarePackage();
    FirmwarePackage(FirmwarePackage&& other) noexcept;
    FirmwarePackage& operator=(FirmwarePackage&& other) noexcept;
    FirmwarePackage(const FirmwarePackage&) = delete;
    FirmwarePackage& operator=(const FirmwarePackage&) = delete;

    /// The image's file in the extraction folder.
    std::string ImagePath(const FirmwareImage& image) const { return extractionFolder + "/" + image.fileName; }
    /// Removes the extraction folder now.
    void RemoveExtractionFolder();

    UpdateMethod method = UpdateMethod::Dfu;
    std::string extractionFolder;
    /// The images for the device, by increasing image number.
    std::vector<FirmwareImage> images;
};

/// The product id of a text: "0x" and hexadecimal digits, else decimal; leading blanks and a sign
/// are taken, reading stops at the first other character (536abc is 536; 0X406 is 0).
int32_t ParseProductId(const std::string& text);

/// The product id a package without "productid" is taken for: the device's own when it is one of
/// the maker's firmware targets (536, 1537 and the two synthesizer models), else -1.
int32_t DefaultPackageProductId(int32_t deviceProductId);

/// Unpacks the package at `path` for a device of `deviceProductId` and checks it: a ZIP whose
/// entries all stay inside the folder and pass their size and CRC, an "info.json" at its root,
/// and for each image of the device a safe relative file name of the package, an image number
/// of the device (0 to 7, each once), the size and SHA-256 of info.json when given, and the
/// image's own header (this product, this image number, its length and CRC). The failure texts
/// are the user's messages of the update. Any thread; never throws.
UpdateResult ReadFirmwarePackage(const std::string& path, int32_t deviceProductId, FirmwarePackage& package);
} // namespace Korvane::DFUUpdater
