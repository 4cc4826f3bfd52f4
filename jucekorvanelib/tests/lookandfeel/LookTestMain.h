#pragma once
// Shared helpers of the look and drawing tests.

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <string>

namespace LookTest
{
/// JUCE's GUI state for the whole test program: created on first use, shut down by the test
/// environment after the last test (never by static destruction, whose order is unknown).
void EnsureJuce();

/// A parsed XML snippet that keeps its text alive.
struct Xml
{
    explicit Xml(std::string text) : buffer(std::move(text))
    {
        buffer.push_back('\0');
        doc.parse<0>(buffer.data());
    }
    rapidxml::xml_node<char>* Root() { return doc.first_node(); }
    std::string buffer;
    rapidxml::xml_document<char> doc;
};

/// Pixel of an image as ARGB.
inline juce::uint32 Pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}
} // namespace LookTest
