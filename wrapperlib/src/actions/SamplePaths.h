#pragma once
// Paths of sample files: the lexical normal form that makes differently spelt paths comparable,
// numbered file names for files that must not overwrite others, and an instrument's samples
// folder.

#include <filesystem>
#include <string>

namespace Korvane::WrapperLib
{
/// The lexical normal form of a path, without asking the file system: "." and empty components
/// go, each ".." removes the component before it, ".." that remove nothing
/// stay in front, except above the root, which nothing climbs over. a/./b/../c gives a/c, ../x
/// stays ../x, a/b/ gives a/b, "." stays ".", /a/../../b gives /b.
std::filesystem::path NormalizePath(const std::filesystem::path& path);
std::string NormalizePathString(const std::string& path);

/// The absolute form of a path: the part that exists resolved (links, "." and ".."; relative
/// paths from the working folder), the missing tail put below it in its lexical normal form. Never
/// throws: a part that cannot be resolved keeps its lexical absolute form.
std::filesystem::path MakeAbsolutePath(const std::filesystem::path& path);
std::string MakeAbsolutePathString(const std::string& path);

/// The path with "_" and n put in front of its extension: x.wav becomes x_2.wav for n = 2.
std::filesystem::path MakeNumberedFileName(const std::filesystem::path& path, int n);

/// The samples folder of an instrument (its folder name; empty for the samples root itself):
/// below the maker's program-data folder, or below the plug-in's own "data/sample" folder when
/// the former is missing, empty or unreadable and the latter exists. Empty (logged) when there is
/// neither.
std::string GetSamplesFolder(const std::string& instrumentName);
} // namespace Korvane::WrapperLib
