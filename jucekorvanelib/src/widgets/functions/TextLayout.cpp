#include "widgets/functions/TextLayout.h"

#include "lookandfeel/AColour.h"
#include "DeclarativeUI/AFont.h"
#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "StringFunctions.h"
#include "Utils/XMLUtils.h"
#include "widgets/WidgetGuard.h"

#include <CException.h>
#include <CLog.h>

#include <cctype>
#include <cfloat>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kTextLayoutSource = "jucekorvanelib/src/widgets/TextLayout";

std::string NodeNameOf(const rapidxml::xml_node<char>& node) { return std::string(node.name(), node.name_size()); }

void RequireNoChildren(const rapidxml::xml_node<char>& node)
{
    const auto* child = node.first_node();
    if (child == nullptr)
        return;
    const std::string found = child->type() == rapidxml::node_data ? std::string(child->value(), child->value_size())
                                                                    : NodeNameOf(*child);
    throw CException("[TextLayout] node <" + NodeNameOf(node) + "> can't have child nodes ! (Found " + found + ")",
                     kTextLayoutSource, __LINE__);
}
} // namespace

void TextLayout::Register()
{
    ComponentFactory::AddComponent("text-layout", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(c.node, c.title, c.shared);
    });
}

std::unique_ptr<TextLayout> TextLayout::Create(const rapidxml::xml_node<char>& node, const std::string& name, SShared& shared)
{
    std::vector<AttributedString> runs;
    std::vector<uint32_t> ids;
    GetAttributedStringFromXML(node, shared, runs, ids);
    auto layout = std::make_unique<TextLayout>(name, shared.mGenerator, ids, std::move(runs));
    return layout;
}

std::string TextLayout::NormaliseText(const std::string& text)
{
    if (text.find('\n') == std::string::npos)
        return text;
    std::string result;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        result += text[i++];
    std::size_t start = i;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::size_t from = start;
        while (from < end && std::isspace(static_cast<unsigned char>(text[from])) != 0)
            ++from;
        result.append(text, from, end - from);
        start = end + 1;
    }
    return result;
}

void TextLayout::GetAttributedStringFromXML(const rapidxml::xml_node<char>& node, SShared& shared,
                                            std::vector<AttributedString>& runs, std::vector<uint32_t>& ids)
{
    UIBuilderUtils::PreprocessNode(node, shared, "content", 7,
                                   [&](const rapidxml::xml_node<char>& content) {
                                       RecursiveParseXML(content, shared, runs, ids, AttributedString {});
                                   },
                                   0);
}

void TextLayout::RecursiveParseXML(const rapidxml::xml_node<char>& node, SShared& shared,
                                   std::vector<AttributedString>& runs, std::vector<uint32_t>& ids,
                                   const AttributedString& style)
{
    // The mark-up's own for, if and with constructs expand in place, text nodes included.
    const auto handle = [&](const rapidxml::xml_node<char>& item) {
        const auto* child = &item;
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
        {
            AttributedString run = style;
            run.content = LookupOrSubstitute(NormaliseText(std::string(child->value(), child->value_size())),
                                             shared.mStringConstants);
            runs.push_back(std::move(run));
            return;
        }
        if (child->type() != rapidxml::node_element)
            return;
        const std::string name = NodeNameOf(*child);
        if (name == "font")
        {
            const auto* fallbackAttribute = child->first_attribute("style");
            if (fallbackAttribute == nullptr)
                fallbackAttribute = child->first_attribute("predefined-style");
            const auto* fallback = fallbackAttribute != nullptr
                ? UIBuilderUtils::GetPredefinedStyle(fallbackAttribute, shared.mPredefinedStyles, shared.mStringConstants)
                : nullptr;
            AttributedString inner = style;
            if (auto colour = AColour::GetOptionalColourAttribute("text-color", child, fallback, shared))
                inner.colour = *colour;
            if (XMLUtils::FindAttributeWithFallback("font", child, fallback) != nullptr)
            {
                const std::string typeface = LookupOrSubstitute(
                    XMLUtils::GetRawAttributeString("font", child, fallback), shared.mStringConstants);
                inner.font = AFont::GetInstance()->GetFont(typeface);
            }
            if (XMLUtils::FindAttributeWithFallback("fontsize", child, fallback) != nullptr)
                inner.size = XMLUtils::ReadFloatAttribute("fontsize", child, fallback, shared.mNumericConstants, 0.0f, FLT_MAX);
            RecursiveParseXML(*child, shared, runs, ids, inner);
        }
        else if (name == "param")
        {
            RequireNoChildren(*child);
            const std::string param = XMLUtils::GetRequiredAttributeString("param", child, nullptr, shared.mStringConstants,
                                                                           "TextLayout");
            if (!shared.mParamIdLookup)
                throw CException("[TextLayout] no parameter resolver for <param param=\"" + param + "\">",
                                 kTextLayoutSource, __LINE__);
            bool internal = false;
            const uint32_t id = shared.mParamIdLookup("TextLayout", param, internal);
            if (id == kNoParam)
                KLOG("parameters", kLogError, "[TextLayout] unknown parameter ", param, ": its run shows nothing");
            AttributedString run = style;
            run.content = static_cast<uint32_t>(ids.size());
            ids.push_back(id);
            runs.push_back(std::move(run));
        }
        else if (name == "br")
        {
            RequireNoChildren(*child);
            AttributedString run = style;
            run.content = std::string("\n");
            runs.push_back(std::move(run));
        }
        else
            throw CException("[TextLayout] found unknown node <" + name + "> !", kTextLayoutSource, __LINE__);
    };
    UIBuilderUtils::PreprocessNode(node, shared, "", 0, handle, PreprocessFlags::KeepText);
}

TextLayout::TextLayout(const std::string& name, IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                       std::vector<AttributedString> runs)
    : SmartComponent(name), IViewControlled(generator, ids, this), mRuns(std::move(runs))
{
}

std::string TextLayout::RunText(const AttributedString& run)
{
    if (const auto* text = std::get_if<std::string>(&run.content))
        return *text;
    const int position = static_cast<int>(std::get<uint32_t>(run.content));
    const auto& entries = GetEntries();
    if (position < 0 || position >= static_cast<int>(entries.size()) || entries[static_cast<std::size_t>(position)].paramId == kNoParam
        || entries[static_cast<std::size_t>(position)].controller == nullptr)
        return {};
    const auto& entry = entries[static_cast<std::size_t>(position)];
    if (entry.controller->GetData().first != nullptr)
        return entry.controller->GetDataAsString();
    return GetParamValueText(entry.paramId);
}

void TextLayout::BuildLayout()
{
    juce::AttributedString text;
    text.setLineSpacing(0.0f);
    text.setWordWrap(juce::AttributedString::byWord);
    const juce::Font base = GetFont();
    const float zoom = GetZoomFactor();
    for (const auto& run : mRuns)
    {
        juce::Font font = run.font.value_or(base);
        const float height = run.size ? *run.size * zoom : base.getHeight();
        font.setHeight(std::max(0.1f, height));
        text.append(juce::String::fromUTF8(RunText(run).c_str()), font, run.colour.value_or(GetTextColour()));
    }
    text.setJustification(juce::Justification(mJustification));
    const auto area = GetTextArea();
    mLayout.createLayout(text, static_cast<float>(area.getWidth()), static_cast<float>(area.getHeight()));
}

void TextLayout::UpdateAfterChildrenLoading()
{
    mTextDisplay = false;
    RunWidgetGuarded("TextLayout", GetComponentName(), "layout", [&] { BuildLayout(); });
}

void TextLayout::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    RunWidgetGuarded("TextLayout", GetComponentName(), "layout", [&] { BuildLayout(); });
}

void TextLayout::UpdateViewFromModel(uint32_t)
{
    RunWidgetGuarded("TextLayout", GetComponentName(), "layout", [&] { BuildLayout(); });
    repaint();
}

void TextLayout::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    mLayout.draw(g, GetTextArea().toFloat());
}

} // namespace Korvane::JuceKorvaneLib
