#pragma once
// Where the installed product keeps what a new preset library starts with.

#include <string>

namespace Korvane::JuceKorvaneLib
{
/// The installed product's resources folder (the one holding "descriptions.xml" and the factory
/// library "library"); empty when the product's resources are not found.
std::string FindProductResourcesFolder();
} // namespace Korvane::JuceKorvaneLib
