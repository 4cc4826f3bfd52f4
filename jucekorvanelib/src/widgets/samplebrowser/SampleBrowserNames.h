#pragma once
// The layout vocabulary of the sample browsers.

#include <string_view>

namespace Korvane::JuceKorvaneLib::SampleBrowserNames
{
inline constexpr std::string_view kNewSampleBrowser = "newsamplebrowser";
inline constexpr std::string_view kNewSampleBankList = "newsamplebanklist";
inline constexpr std::string_view kNewSampleList = "newsamplelist";
inline constexpr std::string_view kSampleFolderExplorer = "samplefolderexplorer";
inline constexpr std::string_view kSampleBrowser = "samplebrowser";
inline constexpr std::string_view kSampleBankList = "samplebanklist";
inline constexpr std::string_view kSampleList = "samplelist";
} // namespace Korvane::JuceKorvaneLib::SampleBrowserNames
