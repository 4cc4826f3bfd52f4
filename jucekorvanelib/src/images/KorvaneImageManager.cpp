#include "images/KorvaneImageManager.h"

#include "CLog.h"
#include "images/ImageStripFile.h"
#include "FileContents.h"
#include "images/SafeImageLoader.h"
#include "images/SvgDrawingCheck.h"
#include "PathFunctions.h"
#include "Resources.h"
#include "StringFunctions.h"
#include "xml/OutsideXml.h"
#include "xml/xml_tools.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace Korvane::JuceKorvaneLib
{
namespace bfs = boost::filesystem;

namespace
{
/// The bytes the toolkit's SVG reader would decode for an "image" element (what its
/// "xlink:href" names: PNG or JPEG data in a "data:" address, or a file); false when it would
/// decode none.
bool ReadSvgImageBytes(const juce::XmlElement& element, juce::MemoryBlock& bytes)
{
    const juce::String link = element.getStringAttribute("xlink:href");
    if (!link.startsWith("data:"))
    {
        const juce::File file = juce::File().getParentDirectory().getChildFile(link);
        return file.existsAsFile() && file.loadFileAsData(bytes);
    }
    const int comma = link.indexOf(",");
    const juce::String format = link.substring(5, comma).trim();
    const int semicolon = format.indexOf(";");
    const juce::String mime = format.substring(0, semicolon).trim();
    if (!format.substring(semicolon + 1).trim().equalsIgnoreCase("base64")
        || !(mime.equalsIgnoreCase("image/png") || mime.equalsIgnoreCase("image/jpeg")))
        return false;
    juce::MemoryOutputStream decoded(bytes, false);
    return juce::Base64::convertFromBase64(decoded, link.substring(comma + 1).removeCharacters("\t\n\r "));
}

/// Removes the "image" elements whose image would not decode: the toolkit's SVG reader hands
/// them to its own decoders, which a damaged image crashes.
/// The toolkit's element of a checked document's element: attributes, child elements and text
/// (character data and CDATA) in their order. The nesting is bounded by the reader.
std::unique_ptr<juce::XmlElement> ToJuceElement(const XmlTools::Node& node)
{
    auto element = std::make_unique<juce::XmlElement>(
        juce::String::fromUTF8(node.name(), static_cast<int>(node.name_size())));
    for (const XmlTools::Attribute* a = node.first_attribute(); a != nullptr; a = a->next_attribute())
        element->setAttribute(juce::Identifier(juce::String::fromUTF8(a->name(), static_cast<int>(a->name_size()))),
                              juce::String::fromUTF8(a->value(), static_cast<int>(a->value_size())));
    for (const XmlTools::Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            element->addChildElement(ToJuceElement(*child).release());
        else if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
            element->addTextElement(juce::String::fromUTF8(child->value(), static_cast<int>(child->value_size())));
    }
    return element;
}

void RemoveUndecodableSvgImages(juce::XmlElement& parent, const std::string& path)
{
    for (juce::XmlElement* child = parent.getFirstChildElement(); child != nullptr;)
    {
        juce::XmlElement* next = child->getNextElement();
        if (child->hasTagNameIgnoringNamespace("image"))
        {
            juce::MemoryBlock bytes;
            std::string error;
            if (ReadSvgImageBytes(*child, bytes) && !IsDecodableImage(bytes.getData(), bytes.getSize(), error))
            {
                KLOG("gui", kLogError, "[KorvaneImageManager] An image of ", path, " is refused: ", error);
                parent.removeChildElement(child, true);
            }
        }
        else
            RemoveUndecodableSvgImages(*child, path);
        child = next;
    }
}

bool IsAbsoluteName(const std::string& s)
{
    return !s.empty() && (s[0] == '/' || s[0] == '~');
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

bool Exists(const std::string& path)
{
    boost::system::error_code error;
    const bfs::file_status status = bfs::status(path, error);
    return !error && status.type() != bfs::file_not_found && status.type() != bfs::status_error;
}

bool IsStripReference(const std::string& s)
{
    return !s.empty() && s.back() == ']' && s.find('[') != std::string::npos;
}

std::string CutIndex(const std::string& s)
{
    return IsStripReference(s) ? s.substr(0, s.rfind('[')) : s;
}
} // namespace

KorvaneImageManager::KorvaneImageManager()
{
    mImages.max_load_factor(1.0f);
    mStrips.max_load_factor(1.0f);
}

KorvaneImageManager::~KorvaneImageManager() = default;

std::string KorvaneImageManager::Substitute(const std::string& name) const
{
    return LookupOrSubstitute(name, mSubstitutions);
}

void KorvaneImageManager::AddLoadTime(std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    mTotalLoadTime += static_cast<int32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000);
}

std::string KorvaneImageManager::SplitStripName(const std::string& name) const
{
    const std::string s = CutIndex(Substitute(name));
    struct stat info {};
    std::string result;
    bool found = false;
    if (::stat(s.c_str(), &info) == 0)
    {
        result = s;
        found = true;
    }
    else
    {
        std::string path;
        found = Resources::GetInstance()->FindFile(s, path, true, false);
        if (found)
            result = path;
        else
            result = IsAbsoluteName(s) ? std::string() : s;
    }
    if (found && !IsAbsoluteName(result))
        result = CurrentFolder() + "/" + result;
    return result;
}

std::string KorvaneImageManager::GetStripFileName(const std::string& s) const
{
    if (GetExtension(s) == ".astr")
        return Substitute(s);
    std::string base = RemoveExtension(s);
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    return Substitute(base + ".astr");
}

bool KorvaneImageManager::ResolveImagePath(const std::string& name, std::string& path, bool tryStripVariants, bool warn)
{
    Resources* resources = Resources::GetInstance();
    const std::string s = Substitute(name);
    const std::string first = resources->GetResourcesFolder();
    const std::vector<std::string>& search = resources->GetSearchPaths();
    std::string folder;
    std::string foundName;
    auto look = [&](const std::string& candidate, bool warnMissing) {
        if (IsAbsoluteName(candidate))
        {
            folder.clear();
            if (!Exists(candidate))
                return false;
            foundName = candidate;
            return true;
        }
        if (!resources->FindFileInPaths(candidate, folder, warnMissing, first, search, false))
            return false;
        foundName = candidate;
        return true;
    };
    bool found = false;
    if (tryStripVariants)
    {
        found = look(GetStripFileName(s), false);
        if (!found)
            found = look(RemoveExtension(s) + "1" + GetExtension(s), warn);
    }
    if (!found)
        found = look(CutIndex(s), warn);
    if (!found)
        return false;
    if (!IsAbsoluteName(folder + foundName))
        folder = CurrentFolder() + "/" + folder;
    path = folder + name;
    CheckOnce(folder + foundName);
    return true;
}

juce::Image KorvaneImageManager::LoadImage(const std::string& name)
{
    KLOG("gui", kLogInfo, "[KorvaneImageManager] Load image from file ", name);
    const std::string path = SplitStripName(name);
    if (path.empty())
        return {};
    if (name.empty() || name.back() != ']')
    {
        const auto start = std::chrono::steady_clock::now();
        juce::Image image = LoadCachedImageFileSafely(path);
        AddLoadTime(start);
        return image;
    }
    const std::size_t bracket = name.rfind('[');
    if (bracket == std::string::npos)
    {
        KLOG("gui", kLogError, "[KorvaneImageManager] Cannot load specific image from strip file defined as \"", name,
             "\" : missing [ ");
        return {};
    }
    const std::string digits = name.substr(bracket + 1);
    char* end = nullptr;
    errno = 0;
    const unsigned long long index = std::strtoull(digits.c_str(), &end, 10);
    if (end == digits.c_str() || errno == ERANGE || index > UINT32_MAX || digits[0] == '-' || digits[0] == '+' ||
        digits[0] == ' ')
    {
        KLOG("gui", kLogError, "[KorvaneImageManager] Cannot load specific image from strip file defined as ", name);
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    juce::Image image = GetImageFromStrip(name.substr(0, bracket), static_cast<uint32_t>(index));
    AddLoadTime(start);
    return image;
}

std::optional<juce::Image> KorvaneImageManager::FindImage(const std::string& name) const
{
    const auto found = mImages.find(name);
    if (found == mImages.end())
        return std::nullopt;
    return found->second;
}

void KorvaneImageManager::ReloadImage(const std::string& name)
{
    if (name.empty())
        return;
    const std::string substituted = Substitute(name);
    try
    {
        mImages[name] = LoadImage(substituted);
    }
    catch (const std::exception&)
    {
        KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [ReloadImage] image was not found : ", substituted, "(",
             name, ")");
    }
}

void KorvaneImageManager::ReloadImageStrip(const std::string& name)
{
    const std::string resolved = Substitute(name);
    try
    {
        StripEntry& entry = mStrips[name];
        entry.resolvedName = resolved;
        entry.images.clear();
    }
    catch (const std::exception&)
    {
        KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [ReloadImageStrip] image was not found : ", resolved, "(",
             name, ")");
    }
}

juce::Image KorvaneImageManager::GetImageFromStrip(const std::string& stripName, uint32_t index)
{
    auto entryIt = mStrips.find(stripName);
    if (entryIt == mStrips.end())
    {
        ReloadImageStrip(stripName);
        entryIt = mStrips.find(stripName);
        if (entryIt == mStrips.end())
            return {};
    }
    StripEntry& entry = entryIt->second;
    const auto cached = entry.images.find(index);
    if (cached != entry.images.end())
        return cached->second;

    const std::string ext = GetExtension(entry.resolvedName);
    const std::string stripFile = GetStripFileName(entry.resolvedName);
    juce::Image image;
    if (ext != ".astr" && !Exists(stripFile))
        image = LoadImage(RemoveExtension(entry.resolvedName) + std::to_string(index) + ext);
    else
    {
        KLOG("gui", kLogInfo, "[KorvaneImageManager] Load image from strip file ", stripFile);
        const std::string path = SplitStripName(stripFile);
        if (!path.empty())
        {
            const auto start = std::chrono::steady_clock::now();
            const uint32_t zeroBased = index - 1u; // index 0 wraps and is refused by the reader
            const std::string key = path + ":" + std::to_string(zeroBased);
            const juce::int64 hash = juce::String(key).hashCode64();
            image = juce::ImageCache::getFromHashCode(hash);
            if (!image.isValid())
            {
                image = ReadImageStripFrame(path, zeroBased);
                if (image.isValid())
                    juce::ImageCache::addImageToCache(image, hash);
            }
            AddLoadTime(start);
        }
    }
    if (image.isValid())
    {
        entry.images[index] = image;
        return image;
    }
    KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [GetImageFromStrip] image was not found : ", stripFile, "(",
         stripName, ")");
    return {};
}

juce::Drawable* KorvaneImageManager::GetDrawable(const std::string& name)
{
    const auto found = mDrawables.find(name);
    if (found != mDrawables.end())
        return found->second.get();
    try
    {
        const std::string path = SplitStripName(name);
        if (path.empty())
            return nullptr;
        std::unique_ptr<juce::Drawable> drawable;
        // The SVG is read through the checked reader (valid UTF-8, bounded nesting and size),
        // then handed to the toolkit as elements once the drawing is checked too (references,
        // numbers, dashes: what the toolkit's SVG reader does not bound).
        FileContents contents = ReadFileContents(path, kMaxOutsideXmlBytes);
        if (!contents.Ok())
            throw std::runtime_error(contents.error);
        const std::unique_ptr<XmlDocument> document = ParseOutsideXml(std::move(contents.bytes), false, path);
        const XmlTools::Node* root = document->root;
        if (root != nullptr && root->type() == rapidxml::node_element && std::string_view(root->name()) == "svg")
        {
            const std::unique_ptr<juce::XmlElement> xml = ToJuceElement(*root);
            RemoveUndecodableSvgImages(*xml, path);
            const std::string hazard = FindSvgDrawingHazard(*xml);
            if (!hazard.empty())
                throw std::runtime_error("the drawing is refused: " + hazard);
            drawable = juce::Drawable::createFromSVG(*xml);
        }
        juce::Drawable* result = drawable.get();
        mDrawables[name] = std::move(drawable);
        return result;
    }
    catch (const std::exception& error)
    {
        // Remembered as missing, so a damaged file is read and reported once.
        KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [GetDrawable] drawable image was not found : ", name,
             " (", error.what(), ")");
        mDrawables[name] = nullptr;
        return nullptr;
    }
}

bool KorvaneImageManager::GetImageSize(const std::string& name, uint32_t index, uint32_t& width, uint32_t& height) const
{
    const std::string ext = GetExtension(name);
    const std::string stripFile = GetStripFileName(name);
    std::optional<std::pair<uint32_t, uint32_t>> size;
    if (ext == ".astr" || Exists(stripFile))
        size = ReadImageFileSize(stripFile);
    else
        size = ReadImageFileSize(SplitStripName(RemoveExtension(name) + std::to_string(index) + ext));
    if (!size)
        return false;
    width = size->first;
    height = size->second;
    return true;
}

void KorvaneImageManager::SetSize(const std::string& size)
{
    mSubstitutions["__SIZE__"] = size;
    if (size == mCurrentSize)
        return;
    mCurrentSize = size;
    for (auto& [key, image] : mImages)
        image = LoadImage(Substitute(key));
    for (auto& [key, entry] : mStrips)
    {
        entry.resolvedName = Substitute(key);
        entry.images.clear();
    }
    juce::ImageCache::releaseUnusedImages();
}

void KorvaneImageManager::InitSharedFolder()
{
    Resources* resources = Resources::GetInstance();
    const std::string resourcesFolder = resources->GetResourcesFolder();
    std::string chosen = resourcesFolder + ".." + "/" + "Shared";
    if (!Exists(chosen))
    {
        chosen = resources->GetProgramDataFolder() + "/" + "Korvane" + "/" + "Shared";
        if (!Exists(chosen))
            chosen = GetParentFolder(resourcesFolder) + "/" + "Shared";
    }
    if (chosen != mSharedFolder)
    {
        mSharedFolder = chosen;
        mSubstitutions["__SHARED__"] = chosen;
    }
}

void KorvaneImageManager::ClearCache()
{
    if (!mImages.empty())
        mImages.clear();
    mStrips.clear();
    juce::ImageCache::releaseUnusedImages();
}

void KorvaneImageManager::RemoveImage(const std::string& name)
{
    const bfs::path target = bfs::path(name).filename();
    for (auto it = mImages.begin(); it != mImages.end();)
    {
        if (bfs::path(it->first).filename() == target)
            it = mImages.erase(it);
        else
            ++it;
    }
}

} // namespace Korvane::JuceKorvaneLib
