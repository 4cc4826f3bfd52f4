#include "FirmwarePackage.h"

#include <digest/FileDescriptorMd5.h>
#include <installhelper/ArchiveExtractor.h>

#include <CLog.h>
#include <FileContents.h>
#include <JsonTreeFile.h>
#include <device/UsbTypes.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane::DFUUpdater
{
namespace
{
using Tree = boost::property_tree::ptree;

constexpr const char* kInfoFile = "info.json";
/// A package is a few images: anything far larger is refused before it is unpacked.
constexpr uint64_t kMaxPackageBytes = uint64_t(8) * USB::kMaxFirmwareImageBytes;

/// Closes a descriptor on every path.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

/// A new folder of this user alone in the system's temporary folder.
std::string MakePrivateFolder(std::string& error)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qxfw-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr)
    {
        error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return {};
    }
    return buffer.data();
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    const FileContents contents = ReadFileContents(path);
    if (contents.status == FileContents::Status::ReadFailed)
        KLOG("usb", kLogError, contents.error);
    bytes.assign(contents.bytes.begin(), contents.bytes.end());
    return contents.Ok();
}

/// One element of "images" as info.json gives it.
struct Listed
{
    int32_t productId = -1;
    bool hasProductId = false;
    int32_t imageNumber = -1;
    std::string fileName;
    bool hasSize = false;
    uint64_t size = 0;
    std::string sha256;
};
} // namespace

FirmwarePackage::~FirmwarePackage() { RemoveExtractionFolder(); }

FirmwarePackage::FirmwarePackage(FirmwarePackage&& other) noexcept
    : method(other.method), extractionFolder(std::move(other.extractionFolder)), images(std::move(other.images))
{
    other.extractionFolder.clear();
}

FirmwarePackage& FirmwarePackage::operator=(FirmwarePackage&& other) noexcept
{
    if (this != &other)
    {
        RemoveExtractionFolder();
        method = other.method;
        extractionFolder = std::move(other.extractionFolder);
        images = std::move(other.images);
        other.extractionFolder.clear();
    }
    return *this;
}

void FirmwarePackage::RemoveExtractionFolder()
{
    if (extractionFolder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(extractionFolder, ec);
    if (ec)
        KLOG("usb", kLogWarning, "The firmware package's folder ", extractionFolder, " could not be removed: ",
             ec.message());
    extractionFolder.clear();
}

int32_t ParseProductId(const std::string& text)
{
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x')
        return static_cast<int32_t>(std::strtol(text.c_str() + 2, nullptr, 16));
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

int32_t DefaultPackageProductId(int32_t deviceProductId)
{
    switch (deviceProductId)
    {
    case 536:
    case 1537:
    case USB::kQuartonyx6ProductId:
    case USB::kQuartonyx12ProductId:
        return deviceProductId;
    default:
        return -1;
    }
}

UpdateResult ReadFirmwarePackage(const std::string& path, int32_t deviceProductId, FirmwarePackage& package)
{
    try
    {
        package = FirmwarePackage();
        Descriptor file;
        file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
            return UpdateResult::Failure("Invalid Firmware file.");
        if (static_cast<uint64_t>(info.st_size) > kMaxPackageBytes)
            return UpdateResult::Failure("Invalid Firmware file: the package is larger than " +
                                         std::to_string(kMaxPackageBytes) + " bytes.");
        if (Platform::DetectArchiveKind(file.fd) != Platform::ArchiveKind::Zip)
            return UpdateResult::Failure("Invalid Firmware file.");

        std::string error;
        package.extractionFolder = MakePrivateFolder(error);
        if (package.extractionFolder.empty())
            return UpdateResult::Failure("Invalid Firmware file: " + error);
        Platform::ArchiveLimits limits;
        limits.maxEntries = 64;
        limits.maxEntrySize = USB::kMaxFirmwareImageBytes;
        limits.maxTotalSize = kMaxPackageBytes;
        // Every entry is confined to the folder and checked against its size and CRC.
        if (!Platform::ExtractArchive(file.fd, Platform::ArchiveKind::Zip, package.extractionFolder, limits, error))
            return UpdateResult::Failure("Invalid Firmware file: " + error);

        const std::string infoPath = package.extractionFolder + "/" + kInfoFile;
        if (!IsRegularFile(infoPath))
            return UpdateResult::Failure("Invalid Firmware file.");
        Tree root;
        try
        {
            ReadJsonFile(infoPath, root);
        }
        catch (const boost::property_tree::json_parser_error& e)
        {
            return UpdateResult::Failure("Invalid JSON: " + e.message());
        }

        const auto rootProduct = root.get_optional<std::string>("productid");
        const int32_t packageProductId =
            rootProduct ? ParseProductId(*rootProduct) : DefaultPackageProductId(deviceProductId);
        if (const auto method = root.get_optional<std::string>("method"))
        {
            if (*method == "dfu")
                package.method = UpdateMethod::Dfu;
            else if (*method == "bulk")
                package.method = UpdateMethod::Bulk;
            else
                return UpdateResult::Failure("Invalid value \"method\" in JSON");
        }

        const Tree* images = nullptr;
        try
        {
            images = &root.get_child("images");
        }
        catch (const boost::property_tree::ptree_bad_path& e)
        {
            return UpdateResult::Failure(std::string("Invalid JSON: ") + e.what());
        }

        std::set<int32_t> numbers;
        std::vector<Listed> listed;
        for (const auto& [unused, element] : *images)
        {
            (void)unused;
            Listed entry;
            if (const auto product = element.get_optional<std::string>("productid"))
            {
                entry.hasProductId = true;
                entry.productId = ParseProductId(*product);
                if (entry.productId == -1)
                    entry.productId = packageProductId;
                if (entry.productId == -1)
                {
                    KLOG("usb", kLogError, "Invalid info.json in firmware package. Image productid unknown.");
                    return UpdateResult::Failure("Invalid FW File");
                }
                if (entry.productId != deviceProductId)
                    continue;
            }
            for (const auto& [member, value] : element)
            {
                if (member == "image_num")
                {
                    const auto number = value.get_value_optional<int32_t>();
                    if (!number)
                        return UpdateResult::Failure("Invalid FW File: image_num \"" + value.data() +
                                                     "\" is not a number");
                    entry.imageNumber = *number;
                }
                else if (member == "file_name")
                {
                    entry.fileName = value.data();
                    // A name that leaves the package (absolute, "..") never reaches the device.
                    if (!Platform::IsSafeArchiveEntryName(entry.fileName))
                        return UpdateResult::Failure("Invalid FW File: unsafe image file name " + entry.fileName);
                    if (!IsRegularFile(package.extractionFolder + "/" + entry.fileName))
                        return UpdateResult::Failure("Missing update image file: " + entry.fileName);
                }
                else if (member == "size")
                {
                    const auto size = value.get_value_optional<uint64_t>();
                    if (!size)
                        return UpdateResult::Failure("Invalid FW File: size \"" + value.data() + "\" is not a number");
                    entry.hasSize = true;
                    entry.size = *size;
                }
                else if (member == "sha256")
                    entry.sha256 = value.data();
            }
            if (entry.fileName.empty() || entry.imageNumber == -1)
                continue;
            if (entry.imageNumber < 0 || entry.imageNumber > USB::kMaxFirmwareImageNumber)
                return UpdateResult::Failure("Invalid FW File: image number " + std::to_string(entry.imageNumber) +
                                             " is not one of the device's");
            if (!numbers.insert(entry.imageNumber).second)
                return UpdateResult::Failure("Invalid FW File: image " + std::to_string(entry.imageNumber) +
                                             " is listed twice");
            listed.push_back(entry);
        }
        if (listed.empty())
            return UpdateResult::Refused(UpdateResult::Refusal::ForeignPackage, "Corrupted file: " + path);
        std::sort(listed.begin(), listed.end(),
                  [](const Listed& a, const Listed& b) { return a.imageNumber < b.imageNumber; });

        // Every image is checked before the device hears of the update.
        for (const Listed& entry : listed)
        {
            std::vector<uint8_t> bytes;
            if (!ReadWhole(package.extractionFolder + "/" + entry.fileName, bytes))
                return UpdateResult::Failure("Missing update image file: " + entry.fileName);
            if (bytes.empty())
                return UpdateResult::Failure("Invalid FW File: image " + entry.fileName + " is empty");
            if (entry.hasSize && entry.size != bytes.size())
                return UpdateResult::Failure("Invalid FW File: image " + entry.fileName + " holds " +
                                             std::to_string(bytes.size()) + " bytes, info.json says " +
                                             std::to_string(entry.size));
            if (!entry.sha256.empty() &&
                !Platform::SameHexDigest(Platform::Sha256Hex(bytes.data(), bytes.size()), entry.sha256))
                return UpdateResult::Failure("Invalid FW File: image " + entry.fileName + " fails its SHA-256 digest");
            FirmwareImage image;
            image.imageNumber = entry.imageNumber;
            image.fileName = entry.fileName;
            std::string reason;
            const USB::FirmwareImageVerdict verdict =
                USB::CheckFirmwareImage(bytes.data(), bytes.size(), static_cast<uint16_t>(deviceProductId),
                                        static_cast<uint16_t>(entry.imageNumber), image.header, reason);
            if (verdict != USB::FirmwareImageVerdict::Good)
                return UpdateResult::Refused(verdict == USB::FirmwareImageVerdict::WrongTarget
                                                 ? UpdateResult::Refusal::ForeignPackage
                                                 : UpdateResult::Refusal::Package,
                                             "Invalid FW File: image " + entry.fileName + ": " + reason);
            package.images.push_back(image);
        }
        return UpdateResult::Ok();
    }
    catch (const std::exception& e)
    {
        return UpdateResult::Failure(std::string("Invalid Firmware file: ") + e.what());
    }
}
} // namespace Korvane::DFUUpdater
