#pragma once
// The text layout ("text-layout"): runs of text written as mark-up in the element ("content" with
// text, "font", "br" and "param" children), each with its own colour, typeface and size, word
// wrapped in the text area and laid out again whenever one of its parameters changes.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// A "param" run names its parameter through the GUI's parameter resolver; a name the resolver
/// does not know is logged and its run shows nothing (never another parameter's text).
/// Message thread only.
class TextLayout : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    /// One run: a text or the position of a parameter in the widget's list, and what it sets.
    struct AttributedString
    {
        std::variant<std::string, uint32_t> content;
        std::optional<juce::Colour> colour;
        std::optional<juce::Font> font;
        std::optional<float> size;
    };

    /// Throws CException on unknown mark-up, children under "param" or "br", a "param" without
    /// its name, or a GUI without a parameter resolver.
    static std::unique_ptr<TextLayout> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    static void Register();
    /// Appends the runs of the "content" children of the element and their parameter ids.
    static void GetAttributedStringFromXML(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                           std::vector<AttributedString>& runs, std::vector<uint32_t>& ids);
    /// A text node's text: without a line feed unchanged; otherwise its leading spaces, then its
    /// lines without their leading white space, joined.
    static std::string NormaliseText(const std::string& text);

    TextLayout(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& ids, std::vector<AttributedString> runs);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintContent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    const std::vector<AttributedString>& GetRuns() const { return mRuns; }
    /// The text of a run as it is shown.
    std::string RunText(const AttributedString& run);
    const juce::TextLayout& GetLayout() const { return mLayout; }

private:
    static void RecursiveParseXML(const rapidxml::xml_node<char>& node, DeclarativeUI::SShared& shared,
                                  std::vector<AttributedString>& runs, std::vector<uint32_t>& ids,
                                  const AttributedString& style);
    void BuildLayout();

    std::vector<AttributedString> mRuns;
    juce::TextLayout mLayout;
};

} // namespace Korvane::JuceKorvaneLib
