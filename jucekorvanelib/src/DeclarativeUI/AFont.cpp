#include "DeclarativeUI/AFont.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"
#include <MappedBlock.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace Korvane::JuceKorvaneLib
{
namespace
{
/// Whether FreeType can open the data as a font with a character map. The toolkit does not check
/// this itself and crashes on a damaged or foreign file.
bool IsUsableFontData(const void* data, std::size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool usable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0,
                                           &face) == 0 &&
                        face != nullptr && face->num_charmaps > 0;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return usable;
}

/// A font asked for as ".ttf" may ship as ".otf" and the other way round (both are OpenType files
/// the loader reads alike): the file of the same name with the other extension, when there is one.
bool FindOtherOpenTypeFile(const std::string& fileName, std::string& path)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = juce::String(fileName.substr(dot)).toLowerCase().toStdString();
    const char* other = extension == ".ttf" ? ".otf" : extension == ".otf" ? ".ttf" : nullptr;
    if (other == nullptr || !Resources::GetInstance()->FindFile("fonts/" + fileName.substr(0, dot) + other, path, false, true))
        return false;
    KLOG("gui", kLogInfo, "Font ", fileName, " read from ", path);
    return true;
}
} // namespace

AFont::AFont()
{
    mTypefaceAliases.max_load_factor(1.0f);
}

bool AFont::IsAvailableName(const std::string& name) const
{
    // The toolkit lists the installed families by opening every font file of the system: that
    // waits for the first look-up, which only a window makes.
    if (!mAvailableNamesListed)
    {
        mAvailableNames = juce::Font::findAllTypefaceNames();
        mAvailableNames.add("<Sans-Serif>");
        mAvailableNames.add("<Serif>");
        mAvailableNames.add("<Monospaced>");
        mAvailableNamesListed = true;
    }
    return mAvailableNames.contains(juce::String(name), false);
}

juce::Font AFont::GetFont(const std::string& name)
{
    const auto cached = mFonts.find(name);
    if (cached != mFonts.end())
        return cached->second;
    juce::Font font;
    if (IsAvailableName(name))
        font.setTypefaceName(juce::String(name));
    else
    {
        KLOG("gui", kLogInfo, "Font ", name, " not available on the system");
        font = juce::Font(LoadFont(name)).withHeight(14.0f).withHorizontalScale(1.0f);
    }
    const std::string family = font.getTypefaceName().toStdString();
    mTypefaceAliases.emplace(family, name);
    mFonts[name] = font;
    return font;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& fileName)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile("fonts/" + fileName, path, false, true)
        && !FindOtherOpenTypeFile(fileName, path))
        throw CException("Font " + fileName + " not existing on folder fonts/", "LoadFont", __LINE__);
    CheckOnce(path);
    if (const auto made = mTypefacesByFile.find(path); made != mTypefacesByFile.end())
        return made->second;
    // The file is read into a block mapped for it alone (the typeface keeps a copy of its own):
    // font files are hundreds of KiB, and a block that large, taken from the heap and freed
    // while the editor builds, would stay there, free.
    juce::FileInputStream in{juce::File(juce::String(path))};
    const juce::int64 length = in.openedOk() ? in.getTotalLength() : -1;
    if (length < 0 || length > std::numeric_limits<int>::max())
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    const std::size_t size = static_cast<std::size_t>(length);
    const std::unique_ptr<char, std::function<void(char*)>> data(
        static_cast<char*>(MapBlock(std::max<std::size_t>(size, 1))),
        [size](char* block) { UnmapBlock(block, std::max<std::size_t>(size, 1)); });
    if (size > 0 && in.read(data.get(), static_cast<int>(size)) != static_cast<int>(size))
        throw CException("Failed to open file " + path, "LoadFont", __LINE__);
    if (!IsUsableFontData(data.get(), size))
        throw CException("Font " + fileName + " is not a font file: " + path, "LoadFont", __LINE__);
    juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(data.get(), size);
    if (typeface == nullptr)
        throw CException("Font " + fileName + " is not a font file: " + path, "LoadFont", __LINE__);
    mTypefacesByFile.emplace(path, typeface);
    return typeface;
}

std::string AFont::GetRegisteredName(const std::string& typefaceName) const
{
    const auto found = mTypefaceAliases.find(typefaceName);
    return found == mTypefaceAliases.end() ? std::string() : found->second;
}

} // namespace Korvane::JuceKorvaneLib
