#pragma once
// Attribute names of the shadow effects of GUI layout nodes (declarative UI).

#include <string_view>

namespace Korvane
{
namespace JuceKorvaneLib
{

inline constexpr std::string_view ShadowKey = "shadow";
inline constexpr std::string_view ShadowColorKey = "shadow-color";
inline constexpr std::string_view ShadowRadiusKey = "shadow-radius";
inline constexpr std::string_view ShadowOffsetKey = "shadow-offset";
inline constexpr std::string_view DropPrefix = "drop-";
inline constexpr std::string_view InnerPrefix = "inner-";
inline constexpr std::string_view DropShadowKey = "drop-shadow";
inline constexpr std::string_view DropShadowAllowApproximationKey = "drop-shadow-allow-approximation";
inline constexpr std::string_view InnerShadowKey = "inner-shadow";
inline constexpr std::string_view InnerShadowOverChildrenKey = "inner-shadow-over-children";
inline constexpr std::string_view InnerShadowAllowApproximationKey = "inner-shadow-allow-approximation";
inline constexpr std::string_view DualInnerShadowKey = "dual-inner-shadow";
inline constexpr std::string_view DualInnerShadowOverChildrenKey = "dual-inner-shadow-over-children";
inline constexpr std::string_view DualInnerShadowAllowApproximationKey = "dual-inner-shadow-allow-approximation";
inline constexpr std::string_view UseCacheKey = "use-cache";
inline constexpr std::string_view OnKey = "on";

} // namespace JuceKorvaneLib
} // namespace Korvane
