#pragma once
// Where the default (init) preset of a product variant is found.

#include <string>

namespace Korvane::WrapperLib
{
struct DefaultPresetSearch
{
    std::string mProductName;      ///< the folder of the product under the presets root
    std::string mVariant;          ///< empty for the product itself
    std::string mUserDefaultPath;  ///< the user's saved default for the variant (may not exist)
    std::string mPresetsRoot;      ///< the presets database folder
    std::string mInstrument60Name; ///< long name of instrument 60
};

/// The init preset path: the user's saved default when it exists; otherwise the first matching
/// item of "<root>/<product>/presets.featured.xml"; otherwise the first regular file of the
/// variant's factory folder (relative to the root). Empty when none is found. A featured item
/// without "path" throws the required-attribute error.
std::string FindInitPresetPath(const DefaultPresetSearch& search);

/// The path that opens for reading: `initPath` itself, else `root`/`initPath` when the root is
/// not empty. Empty when neither opens; `lastTried` receives the last path tried.
std::string ResolveInitPresetFile(const std::string& initPath, const std::string& root, std::string& lastTried);
} // namespace Korvane::WrapperLib
