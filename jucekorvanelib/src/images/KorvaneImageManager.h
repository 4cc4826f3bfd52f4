#pragma once
// The process-wide cache of the editor's bitmaps, image strips and SVG drawables.

#include "CSingleton.h"
#include "namechecks/CaseChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{

/// Resolves image names (with the macros "__SIZE__" and "__SHARED__" and strip references
/// "name[index]") to files of the resources, decodes them and keeps them. Images are handed out
/// by value (juce::Image is a shared handle), so a cleared cache never invalidates what a widget
/// holds. Message thread only; creation and destruction are serialised by the singleton.
class KorvaneImageManager : public CSingleton<KorvaneImageManager>, public CaseChecker
{
    friend class CSingleton<KorvaneImageManager>;

public:
    ~KorvaneImageManager() override;

    /// Full path of the file behind a name, without any [index] suffix (empty for a missing
    /// absolute name).
    std::string SplitStripName(const std::string& name) const;

    /// Finds the file of an image name in the resources and runs the case check on it. On success
    /// `path` = folder + name as given (macros and index kept). Throws only from the case check.
    bool ResolveImagePath(const std::string& name, std::string& path, bool tryStripVariants, bool warn);

    /// "skin/knob.png" -> "skin/knob.astr" (an ".astr" name stays), macros substituted.
    std::string GetStripFileName(const std::string& name) const;

    /// Decodes one image from a file or from a strip reference "name[index]".
    juce::Image LoadImage(const std::string& name);

    /// The cached image of a name, or nothing.
    std::optional<juce::Image> FindImage(const std::string& name) const;
    /// (Re)loads one image into the cache.
    void ReloadImage(const std::string& name);
    /// (Re)registers a strip and drops its decoded frames.
    void ReloadImageStrip(const std::string& name);
    /// Frame `index` (from 1) of a strip, decoded on first use; invalid when missing.
    juce::Image GetImageFromStrip(const std::string& stripName, uint32_t index);
    /// SVG drawable of a name (parsed once; null when missing or unparsable). The manager keeps it.
    juce::Drawable* GetDrawable(const std::string& name);
    /// Pixel size of an image (or of the frames of its strip) without decoding.
    bool GetImageSize(const std::string& name, uint32_t index, uint32_t& width, uint32_t& height) const;

    /// Sets "__SIZE__" and reloads the cached images when the value changed.
    void SetSize(const std::string& size);
    /// Chooses the shared folder and sets "__SHARED__".
    void InitSharedFolder();
    /// Empties the caches.
    void ClearCache();
    /// Removes every cached image whose file name equals that of `name`.
    void RemoveImage(const std::string& name);

    /// Microseconds spent decoding since creation.
    int32_t GetTotalLoadTime() const { return mTotalLoadTime; }
    const std::string& GetCurrentSize() const { return mCurrentSize; }
    const std::string& GetSharedFolder() const { return mSharedFolder; }
    std::size_t GetCachedImageCount() const { return mImages.size(); }

private:
    KorvaneImageManager();

    struct StripEntry
    {
        std::string resolvedName;
        std::map<uint32_t, juce::Image> images;
    };

    std::string Substitute(const std::string& name) const;
    void AddLoadTime(std::chrono::steady_clock::time_point start);

    int32_t mTotalLoadTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, juce::Image> mImages;
    std::unordered_map<std::string, StripEntry> mStrips;
    std::string mCurrentSize;
    std::string mSharedFolder;
    std::map<std::string, std::string> mSubstitutions;
};

} // namespace Korvane::JuceKorvaneLib
