#pragma once

namespace Korvane::JuceKorvaneLib
{
/// Content of the side file that keeps the liked flag of a factory preset.
struct PresetDataFactoryModified
{
    bool mIsLiked = false;
};
} // namespace Korvane::JuceKorvaneLib
