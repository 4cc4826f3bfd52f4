#pragma once
// What the local and mini preset managers share of their files: the samples folder that sample
// paths are kept relative to, and the two forms of such a path.

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "Samples/ISamplesManager.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace Korvane::JuceKorvaneLib::PresetActionFiles
{
/// Sample paths of these files hold at most this many bytes.
constexpr std::size_t kMaxSamplePathBytes = 256;

/// The samples folder of the GUI's samples manager (an action declared before), ending in "/";
/// empty without one.
inline std::string SamplesFolder(const DeclarativeUI::SShared& shared)
{
    for (const auto& [name, action] : shared.mActions)
        if (const auto* samples = dynamic_cast<const ISamplesManager*>(action.get()))
        {
            std::string root = samples->GetSamplesRoot();
            if (!root.empty() && root.back() != '/')
                root += '/';
            return root;
        }
    return {};
}

/// The stored form of a sample path: the part after the base folder when it lies there;
/// otherwise the path itself, or with `outsideAsEmpty` nothing.
inline std::string StoredSamplePath(const std::string& path, const std::string& base, bool outsideAsEmpty)
{
    if (!base.empty() && path.rfind(base, 0) == 0)
        return path.substr(base.size());
    return outsideAsEmpty ? std::string() : path;
}

/// The path a stored sample path stands for: "\" read as "/", below the base folder, cut to
/// the bytes a sample path holds.
inline std::string LoadedSamplePath(std::string stored, const std::string& base)
{
    std::replace(stored.begin(), stored.end(), '\\', '/');
    if (!stored.empty())
        stored = base + stored;
    if (stored.size() > kMaxSamplePathBytes)
        stored.resize(kMaxSamplePathBytes);
    return stored;
}
} // namespace Korvane::JuceKorvaneLib::PresetActionFiles
