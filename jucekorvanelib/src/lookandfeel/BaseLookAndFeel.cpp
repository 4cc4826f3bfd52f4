#include "lookandfeel/BaseLookAndFeel.h"

#include "lookandfeel/AColour.h"
#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/AFont.h"
#include "Resources.h"
#include "StringFunctions.h"
#include "xml/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib
{
const char* const kFontInterRegular = "Inter-Regular.ttf";
const char* const kFontInterSemiBold = "Inter-SemiBold.ttf";
const char* const kFontAwesome = "fontawesome-webfont.ttf";
const char* const kFontKorvane = "Korvane.ttf";

const std::array<int, 28> CopiedColourIds = {
    juce::PopupMenu::backgroundColourId,       juce::PopupMenu::headerTextColourId,
    juce::PopupMenu::textColourId,             juce::PopupMenu::highlightedBackgroundColourId,
    juce::PopupMenu::highlightedTextColourId,  juce::ScrollBar::backgroundColourId,
    juce::ScrollBar::thumbColourId,            juce::TextButton::buttonColourId,
    juce::TextButton::textColourOffId,         juce::TextButton::textColourOnId,
    juce::ComboBox::outlineColourId,           juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,              juce::ComboBox::buttonColourId,
    juce::ComboBox::arrowColourId,             juce::Label::textColourId,
    juce::TextEditor::backgroundColourId,      juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,  juce::TextEditor::shadowColourId,
    juce::TextEditor::highlightColourId,       juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::textColourId,            juce::CaretComponent::caretColourId,
    juce::TooltipWindow::backgroundColourId,   juce::TooltipWindow::textColourId,
    juce::TooltipWindow::outlineColourId,      juce::Slider::textBoxOutlineColourId};

const std::map<std::string, std::vector<int>>& CustomizableColours()
{
    static const std::map<std::string, std::vector<int>> table = {
        {"popupmenu-bg", {juce::PopupMenu::backgroundColourId}},
        {"popupmenu-text", {juce::PopupMenu::textColourId}},
        {"popupmenu-active-bg", {juce::PopupMenu::highlightedBackgroundColourId}},
        {"popupmenu-active-text", {juce::PopupMenu::highlightedTextColourId}},
        {"popupmenu-header-color", {juce::PopupMenu::headerTextColourId}},
        {"popupmenu-separator-color", {PopupMenuSeparatorColourId}},
        {"scrollbar-bg", {juce::ScrollBar::backgroundColourId}},
        {"scrollbar-thumb", {juce::ScrollBar::thumbColourId}},
        {"combobox-bg", {juce::ComboBox::backgroundColourId}},
        {"combobox-text", {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId}},
    };
    return table;
}

namespace
{
constexpr int kMaxIncludeDepth = 16;

bool IsDisabled(const juce::Component& c)
{
    return !c.isEnabled();
}

std::string AttributeText(const rapidxml::xml_attribute<char>* a)
{
    return std::string(a->value(), a->value_size());
}

juce::Font FontOrDefault(const char* file, float fallbackHeight)
{
    try
    {
        return AFont::GetInstance()->GetFont(file);
    }
    catch (const CException& e)
    {
        KLOG("description", kLogError, e.what());
        return juce::Font(juce::Font::getDefaultSansSerifFontName(), fallbackHeight, juce::Font::plain);
    }
}

juce::uint8 Share(juce::Colour c, float share)
{
    return static_cast<juce::uint8>(std::min(255.0f, std::round(c.getAlpha() * share)));
}
} // namespace

BaseLookAndFeel::BaseLookAndFeel(std::string name) : mName(std::move(name))
{
    for (auto& image : mCloseButtonImages)
        image = std::make_unique<juce::DrawableText>();
    setUsingNativeAlertWindows(true);
    BaseLookAndFeel::ApplyColours();
    mConstants = {{"combo-roundedcorner", 5.0f},          {"combo-two-triangles", 0.0f},
                  {"combo-txt-padding", 2.0f},            {"scrollbar-roundedcorner", 0.0f},
                  {"scrollbar-thumbindent", 2.0f},        {"popupmenu-item-height", 32.0f},
                  {"popupmenu-rounded-corner-size", 0.0f}};
    mStrings = {{"popupmenu-submenu-icon", ""}, {"popupmenu-tick-icon", ""}};
    // The glyph's font comes with the first close button: resolving a font makes the toolkit list
    // every font of the system, which a plug-in instance without a window never needs.
    for (auto& image : mCloseButtonImages)
    {
        image->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 60.0f, 60.0f)));
        image->setFontHeight(60.0f);
        image->setText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)));
        image->setColour(juce::Colours::white);
    }
    mCloseButtonImages[1]->setColour(mCloseButtonImages[0]->getColour().darker(0.3f));
    mCloseButtonImages[2]->setColour(mCloseButtonImages[0]->getColour().darker(0.6f));
}

BaseLookAndFeel::BaseLookAndFeel(std::string name, juce::LookAndFeel& other) : BaseLookAndFeel(std::move(name))
{
    for (int id : CopiedColourIds)
        setColour(id, other.findColour(id));
    if (auto* base = dynamic_cast<BaseLookAndFeel*>(&other); base != nullptr && base != this)
    {
        mUseToolkitToggleButton = base->mUseToolkitToggleButton;
        mConstants = base->mConstants;
        mStrings = base->mStrings;
        mPopupMenuFont = base->mPopupMenuFont;
    }
}

BaseLookAndFeel::~BaseLookAndFeel() = default;

void BaseLookAndFeel::ApplyColours()
{
    AColour* colours = AColour::GetInstance();
    setColour(juce::PopupMenu::backgroundColourId, colours->GetColour("popupmenu-bg"));
    setColour(juce::PopupMenu::headerTextColourId, colours->GetColour("popupmenu-header-color"));
    setColour(juce::PopupMenu::textColourId, colours->GetColour("popupmenu-text"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, colours->GetColour("popupmenu-active-bg"));
    setColour(juce::PopupMenu::highlightedTextColourId, colours->GetColour("popupmenu-active-text"));
    setColour(PopupMenuSeparatorColourId, colours->GetColour("popupmenu-separator-color"));
    setColour(juce::ScrollBar::backgroundColourId, colours->GetColour("scrollbar-bg"));
    setColour(juce::ScrollBar::thumbColourId, colours->GetColour("scrollbar-thumb"));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF111111));
    setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TextButton::textColourOnId, juce::Colour(0xFF99B9E7));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::Label::textColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF000000));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF808080));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TextEditor::shadowColourId, juce::Colour(0xFF555555));
    setColour(juce::TextEditor::highlightColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xFF000000));
    setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::CaretComponent::caretColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xFF103D6A));
    setColour(juce::TooltipWindow::textColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xFF9AE6FF));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
}

float BaseLookAndFeel::Constant(const char* name) const
{
    const auto found = mConstants.find(name);
    return found == mConstants.end() ? 0.0f : found->second;
}

std::string BaseLookAndFeel::String(const char* name) const
{
    const auto found = mStrings.find(name);
    return found == mStrings.end() ? std::string() : found->second;
}

juce::Font BaseLookAndFeel::GetIconFont()
{
    return FontOrDefault(kFontKorvane, 15.0f);
}

juce::Font BaseLookAndFeel::GetUnscaledPopupMenuFont()
{
    const float points = Constant("popupmenu-item-height");
    try
    {
        return AFont::GetInstance()->GetFont(kFontInterRegular).withPointHeight(points);
    }
    catch (const CException& e)
    {
        KLOG("description", kLogError, e.what());
        return juce::Font().withPointHeight(points);
    }
}

void BaseLookAndFeel::SetScale(float scale)
{
    juce::Font font = GetUnscaledPopupMenuFont();
    const float height = font.getHeight() * scale;
    font.setHeight(std::isfinite(height) ? juce::jlimit(0.1f, 10000.0f, height) : 0.1f);
    SetPopupMenuFont(font);
}

// ----- Look-and-feel XML -----

bool BaseLookAndFeel::InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared,
                                  const ColourCallback& callback)
{
    std::vector<std::string> chain;
    return InitFromXMLGuarded(node, shared, callback, chain);
}

bool BaseLookAndFeel::InitFromXMLGuarded(const rapidxml::xml_node<char>* node, const SShared& shared,
                                         const ColourCallback& callback, std::vector<std::string>& includeChain)
{
    if (node == nullptr)
        return true;
    for (const auto* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(child->name(), child->name_size());
        const auto* nameAttribute = child->first_attribute("name");
        const auto* valueAttribute = child->first_attribute("value");
        if (element == "xmlfile")
        {
            const auto* fileAttribute = child->first_attribute("filename");
            RequireAttribute(fileAttribute, KORVANE_FILE, __LINE__, "filename");
            const std::string name = LookupOrSubstitute(AttributeText(fileAttribute), shared.mStringConstants);
            std::string path;
            Resources::GetInstance()->FindFile(name, path, true, false);
            KLOG("gui", kLogInfo, "Read xmlfilecomponent ", path);
            if (path.empty())
                continue;
            // A file that includes itself, directly or through others, is refused.
            if (std::find(includeChain.begin(), includeChain.end(), path) != includeChain.end() ||
                includeChain.size() >= static_cast<std::size_t>(kMaxIncludeDepth))
                KORVANE_THROW("[XML] Look and feel file included recursively: " + path);
            std::unique_ptr<XmlTools::Document> document;
            std::string buffer;
            XmlTools::ParseFile(path, document, buffer, false);
            const auto* root = document ? document->first_node("rootnode") : nullptr;
            XmlTools::RequireNode(root, "InitFromXML", __LINE__, "rootnode in file " + path);
            includeChain.push_back(path);
            InitFromXMLGuarded(root->first_node("lookandfeel"), shared, callback, includeChain);
            includeChain.pop_back();
        }
        else if (element == "user_togglebutton")
            mUseToolkitToggleButton = false;
        else if (element == "colour")
        {
            RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
            RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, "value");
            callback(AttributeText(nameAttribute), AColour::GetColourFromAttribute(valueAttribute, shared));
        }
        else if (element == "constants")
        {
            RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
            RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, "value");
            const std::string name = AttributeText(nameAttribute);
            const auto found = mConstants.find(name);
            if (found == mConstants.end())
                throw CException("Attribute " + name + " not initialized on lookandfeel CTOR", "InitFromXML", 188);
            found->second = static_cast<float>(std::atof(AttributeText(valueAttribute).c_str()));
        }
        else if (element == "string")
        {
            RequireAttribute(nameAttribute, KORVANE_FILE, __LINE__, "name");
            RequireAttribute(valueAttribute, KORVANE_FILE, __LINE__, "value");
            const std::string name = AttributeText(nameAttribute);
            const auto found = mStrings.find(name);
            if (found == mStrings.end())
                throw CException("Attribute " + name + " not initialized on lookandfeel <string>", "InitFromXML", 195);
            found->second = AttributeText(valueAttribute);
        }
        else
            KORVANE_THROW("[XML] Invalid Node in LookAndFeel: " + element);
    }
    return true;
}

bool BaseLookAndFeel::InitFromXML(const rapidxml::xml_node<char>* node, const SShared& shared)
{
    return InitFromXML(node, shared, [this](const std::string& name, juce::Colour colour) {
        const auto& table = CustomizableColours();
        const auto found = table.find(name);
        if (found == table.end())
            throw CException("Colour " + name + " is not a part of the colors available for look'n'feel customization.",
                             "operator()", 212);
        for (int id : found->second)
            setColour(id, colour);
    });
}

// ----- Glow -----

void BaseLookAndFeel::DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float T)
{
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const std::pair<float, float> layers[] = {{1.0f, 0.02f}, {0.8f, 0.04f}, {0.65f, 0.06f}, {0.4f, 0.10f}};
    for (const auto& [width, share] : layers)
    {
        g.setColour(colour.withAlpha(Share(colour, share)));
        g.strokePath(path, juce::PathStrokeType(width * T, curved, juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::DrawGradientGlow(juce::Graphics& g, const juce::Path& path, juce::ColourGradient& gradient, float T)
{
    const std::pair<float, float> steps[] = {{0.2f, 0.4f}, {0.5f, 0.65f}, {0.6f, 0.8f}, {0.8f, 1.0f}};
    for (const auto& [factor, width] : steps)
    {
        gradient.multiplyOpacity(factor);
        g.setGradientFill(gradient);
        g.strokePath(path, juce::PathStrokeType(width * T, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::DrawGlowingStroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float L, float T)
{
    DrawGlow(g, path, colour, T);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(L, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BaseLookAndFeel::DrawGradientGlowingStroke(juce::Graphics& g, const juce::Path& path,
                                                const juce::ColourGradient& gradient, float L, float T)
{
    juce::ColourGradient copy = gradient;
    DrawGradientGlow(g, path, copy, T);
    g.setGradientFill(gradient);
    g.strokePath(path, juce::PathStrokeType(L, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BaseLookAndFeel::DrawGlowingStrokeOfType(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                              const juce::PathStrokeType& strokeType, float T)
{
    DrawGlow(g, path, colour, T);
    g.setColour(colour);
    g.strokePath(path, strokeType);
}

void BaseLookAndFeel::DrawGlowingFill(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float T)
{
    DrawGlow(g, path, colour, T);
    g.setColour(colour);
    g.fillPath(path);
}

// ----- Popup menus, combo boxes, scroll bars -----

void BaseLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void BaseLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        const int f = static_cast<int>(w * 0.1), gap = static_cast<int>(h * 0.1);
        g.setColour(findColour(PopupMenuSeparatorColourId));
        g.fillRect(x + f, y + h / 2, std::max(0, w - 2 * f), std::max(1, gap));
        return;
    }
    juce::Colour textColour = textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    const int x1 = x + 1, y1 = y + 1, w1 = std::max(0, w - 2), h1 = std::max(0, h - 2);
    if (isHighlighted)
    {
        const int m = static_cast<int>(w * 0.015);
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        const juce::Rectangle<int> highlight(x1 + m, y1, std::max(0, w1 - 2 * m), h1);
        const float corner = Constant("popupmenu-rounded-corner-size");
        if (corner > 0.0f)
            g.fillRoundedRectangle(highlight.toFloat(), corner * static_cast<float>(h1));
        else
            g.fillRect(highlight);
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!isActive)
        g.setOpacity(0.3f);
    juce::Font font = getPopupMenuFont();
    font.setHeight(juce::jlimit(0.1f, 10000.0f, static_cast<float>(h) / 1.4f));
    g.setFont(font);
    g.setColour(textColour.withMultipliedAlpha(isActive ? 1.0f : 0.3f));

    const int t = h1 / 4;
    const int u = std::min(w1, 5 * h1 / 4);
    const juce::Rectangle<int> iconArea(x1 + t, y1 + t, std::max(0, u - 2 * t), std::max(0, h1 - 2 * t));
    if (icon != nullptr)
    {
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        if (auto* textIcon = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            if (textIcon->getColour() != textColour)
                textIcon->setColour(textColour);
            const juce::Rectangle<float> square(static_cast<float>(iconArea.getX()),
                                                static_cast<float>(iconArea.getY() + (iconArea.getHeight() - iconArea.getWidth()) / 2),
                                                static_cast<float>(iconArea.getWidth()), static_cast<float>(iconArea.getWidth()));
            textIcon->setBoundingBox(juce::Parallelogram<float>(square));
            textIcon->setFontHeight(static_cast<float>(iconArea.getWidth()));
            textIcon->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            copy->replaceColour(juce::Colours::black, textColour);
            copy->drawWithin(g, iconArea.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (isTicked)
    {
        const std::string tick = String("popupmenu-tick-icon");
        if (!tick.empty())
        {
            g.setFont(GetIconFont().withHeight(font.getHeight()));
            g.drawFittedText(juce::String::fromUTF8(tick.c_str()), iconArea, juce::Justification::centredLeft, 1);
            g.setFont(font);
        }
        else
        {
            const juce::Path shape = getTickShape(1.0f);
            g.fillPath(shape, shape.getTransformToScaleToFit(iconArea.toFloat(), true));
        }
    }
    int A = w1 - u;
    if (hasSubMenu)
    {
        const std::string arrow = String("popupmenu-submenu-icon");
        if (!arrow.empty())
        {
            g.setFont(GetIconFont().withHeight(font.getHeight()));
            g.drawFittedText(juce::String::fromUTF8(arrow.c_str()),
                             juce::Rectangle<int>(x1 + u, y1, std::max(0, juce::roundToInt(A * 0.97)), h1),
                             juce::Justification::centredRight, 1);
            g.setFont(font);
        }
        else
        {
            const float e = getPopupMenuFont().getAscent();
            const int aw = std::min(A, static_cast<int>(0.6f * e));
            const float xr = static_cast<float>(x1 + w1 - aw), yc = static_cast<float>(y1) + h1 / 2;
            juce::Path triangle;
            triangle.addTriangle(xr, yc - 0.3f * e, xr, yc + 0.3f * e, xr + 0.36f * e, yc);
            g.fillPath(triangle);
            A -= aw;
        }
    }
    A = std::max(0, A - 3);
    g.drawFittedText(text, x1 + u, y1, A, h1, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font small = font.withHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        g.setFont(small);
        g.drawText(shortcutKeyText, x1 + u, y1, A, h1, juce::Justification::centredRight, true);
    }
}

void BaseLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(0xFF1C1C1C));
}

void BaseLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int, int buttonH,
                                   juce::ComboBox& box)
{
    const float p = Constant("combo-txt-padding");
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(p, p, static_cast<float>(width) - 2 * p, static_cast<float>(height) - 2 * p,
                           Constant("combo-roundedcorner"));
    if (IsDisabled(box))
        return;
    const float bh = static_cast<float>(buttonH), by = static_cast<float>(buttonY);
    juce::Path arrows;
    if (Constant("combo-two-triangles") != 0.0f)
        arrows.addTriangle(0.5f * bh, by + 0.25f * bh, 0.7f * bh, by + 0.45f * bh, 0.3f * bh, by + 0.45f * bh);
    arrows.addTriangle(0.5f * bh, by + 0.75f * bh, 0.7f * bh, by + 0.55f * bh, 0.3f * bh, by + 0.55f * bh);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font BaseLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    return juce::Font(std::max(0.1f, std::min(17.0f, static_cast<float>(box.getHeight()) * 0.85f)));
}

void BaseLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void BaseLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                          int direction, bool, bool, bool isButtonDown)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    juce::Path p;
    switch (direction)
    {
        case 0: p.addTriangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
        case 1: p.addTriangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
        case 2: p.addTriangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
        case 3: p.addTriangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
        default: break;
    }
    const juce::Colour thumb = bar.findColour(juce::ScrollBar::thumbColourId);
    g.setColour(isButtonDown ? thumb.contrasting(0.2f) : thumb);
    g.fillPath(p);
    g.setColour(juce::Colour(0x80000000));
    g.strokePath(p, juce::PathStrokeType(0.5f));
}

void BaseLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                    bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    const float T = static_cast<float>(vertical ? width : height);
    const float I = Constant("scrollbar-thumbindent") * T;
    const float rounding = Constant("scrollbar-roundedcorner");
    const float trackCorner = 0.1f * T * rounding;
    const float thumbCorner = 0.1f * (T - 0.2f * I) * rounding;
    if (thumbSize <= 0)
        return;
    const juce::Colour track = bar.findColour(juce::ScrollBar::backgroundColourId);
    if (track.getAlpha() != 0)
    {
        g.setColour(track);
        g.fillRoundedRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                               static_cast<float>(height), trackCorner);
    }
    juce::Rectangle<float> thumb;
    if (vertical)
        thumb = {x + 0.1f * I, thumbStart + 0.1f * I, width - 0.2f * I, thumbSize - 0.2f * I};
    else
        thumb = {thumbStart + 0.1f * I, y + 0.1f * I, thumbSize - 0.2f * I, height - 0.2f * I};
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    if (thumb.getWidth() > 0.0f && thumb.getHeight() > 0.0f)
        g.fillRoundedRectangle(thumb, thumbCorner);
}

int BaseLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    return std::min(bar.getHeight(), 2 * bar.getWidth());
}

int BaseLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}

// ----- Buttons and windows -----

void BaseLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isOver, bool)
{
    const float w = static_cast<float>(button.getWidth()), h = static_cast<float>(button.getHeight());
    if (isOver)
    {
        g.setColour(juce::Colour(0xFF111116));
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2, h - 2, 2.0f);
        g.setColour(juce::Colour(0xFF00BCFA));
        g.drawRoundedRectangle(0.0f, 0.0f, w, h, 1.0f, 1.0f);
    }
    else
    {
        g.setColour(juce::Colour(0xFF1B1B20));
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2, h - 2, 2.0f);
    }
    g.setColour(juce::Colours::black);
}

void BaseLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    if (IsDisabled(button))
        g.setColour(juce::Colour(0xFF808080));
    else
        g.setColour(button.findColour(isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

void BaseLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isOver, bool isDown)
{
    if (mUseToolkitToggleButton)
    {
        LookAndFeel_V2::drawToggleButton(g, button, isOver, isDown);
        return;
    }
    const int s = std::min(button.getHeight(), 20);
    drawTickBox(g, button, 0.0f, 0.0f, static_cast<float>(s), static_cast<float>(s), button.getToggleState(),
                button.isEnabled(), isOver, isDown);
    g.setColour(juce::Colours::white);
    if (IsDisabled(button))
        g.setOpacity(0.5f);
    g.drawFittedText(button.getButtonText(), s + 8, 0, button.getWidth() - s - 10, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void BaseLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                  bool ticked, bool isEnabled, bool isOver, bool isDown)
{
    if (mUseToolkitToggleButton)
    {
        LookAndFeel_V2::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isOver, isDown);
        return;
    }
    g.setColour(juce::Colour(0xFF2A2A2A));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        g.setColour(AColour::GetInstance()->GetColour("spark-blue"));
        const juce::Path tick = getTickShape(1.0f);
        const juce::Rectangle<float> area =
            juce::Rectangle<float>(13.0f, 11.0f).withCentre({x + w / 2 - 0.5f, y + h / 2 + 0.5f});
        g.fillPath(tick, tick.getTransformToScaleToFit(area, true));
    }
}

int BaseLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

void BaseLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& layout)
{
    LookAndFeel_V2::drawAlertBox(g, window, textArea, layout);
}

void BaseLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                               juce::Colour background, bool isOpen, bool)
{
    const int X = static_cast<int>(area.getX()), Y = static_cast<int>(area.getY());
    const int W = static_cast<int>(area.getWidth()), H = static_cast<int>(area.getHeight());
    g.setColour(background);
    g.drawRoundedRectangle(area.getX(), static_cast<float>(Y + (H - W) / 2), static_cast<float>(W),
                           static_cast<float>(H), 5.0f, 1.0f);
    g.fillRect(X + W / 2 - 4, Y + H / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(X + W / 2 - 1, Y + H / 2 - 4, 2, 8);
}

void BaseLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (IsDisabled(editor))
        return;
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height);
    g.setOpacity(1.0f);
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(shadow.getAlpha() * 0.75f))));
    drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
}

void BaseLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                 const juce::Rectangle<float>& body)
{
    juce::Path p;
    p.addBubble(body.reduced(2.0f), body, tip, 5.0f,
                std::min(15.0f, std::min(body.getWidth() * 0.3f, body.getHeight() * 0.3f)));
    g.setColour(juce::Colours::white);
    g.fillPath(p);
    g.setColour(juce::Colour(0xFF969696));
    g.strokePath(p, juce::PathStrokeType(1.33f));
}

void BaseLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                       float minPosition, float maxPosition, const juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    if (style == juce::Slider::LinearBar)
    {
        g.setColour(slider.findColour(juce::Slider::thumbColourId));
        g.fillRect(x, y, static_cast<int>(position) - x, height);
        return;
    }
    LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, position, minPosition, maxPosition, style, slider);
}

void BaseLookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [drawTooltip] ", "A reactiver si c'est necessaire");
}

void BaseLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    for (int k : {4, 5, 8, 9, 12, 13})
    {
        g.setColour(k % 2 == 0 ? juce::Colour(0xFF555555) : juce::Colour(0xFFD3D3D3));
        g.drawLine(static_cast<float>(w - k), static_cast<float>(h - 2), static_cast<float>(w - 2),
                   static_cast<float>(h - k), 1.0f);
    }
}

void BaseLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                 int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool)
{
    g.setColour(juce::Colour(0xFF111015));
    g.fillRect(0, 0, w, h);
    juce::Font font = getAlertWindowFont();
    font.setHeight(20.0f);
    g.setFont(font);
    const int closeWidth = window.getCloseButton() != nullptr ? window.getCloseButton()->getWidth() : 0;
    int textX = titleSpaceX + closeWidth;
    int textW = titleSpaceW - closeWidth;
    if (icon != nullptr && icon->isValid() && icon->getHeight() > 0)
    {
        const int iconH = static_cast<int>(font.getHeight());
        const int iconW = iconH * icon->getWidth() / icon->getHeight() + 4;
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred);
        textX += iconW + titleSpaceX;
        textW -= iconW + titleSpaceX;
    }
    juce::Font title = GetUnscaledPopupMenuFont().boldened();
    title.setHeight(15.0f);
    g.setFont(title);
    g.setColour(juce::Colours::white);
    g.drawText(window.getName(), textX, (h - 20) / 2, textW, 20, juce::Justification::centredLeft, true);
}

FocusedCaret::FocusedCaret(juce::Component* keyFocusOwner) : juce::CaretComponent(keyFocusOwner), mOwner(keyFocusOwner)
{
}

bool FocusedCaret::HasFocus() const
{
    return mOwner == nullptr || mOwner->hasKeyboardFocus(false);
}

bool FocusedCaret::ShouldShow() const
{
    return HasFocus() && (mOwner == nullptr || !mOwner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusedCaret::setCaretPosition(const juce::Rectangle<int>& characterArea)
{
    // The editor places its caret on every move, when it gains the focus and when it loses it:
    // the blinking starts afresh there (the caret shows at once) and stops with the focus.
    if (HasFocus())
        mBlink.startTimer(kBlinkMs);
    else
        mBlink.stopTimer();
    setVisible(ShouldShow());
    setBounds(characterArea.withWidth(2));
}

void FocusedCaret::Tick()
{
    setVisible(ShouldShow() && !isVisible());
    if (!HasFocus())
        mBlink.stopTimer(); // the focus went elsewhere: the next placement starts it again
}

juce::CaretComponent* BaseLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    return new FocusedCaret(keyFocusOwner);
}

juce::Button* BaseLookAndFeel::createDocumentWindowButton(int buttonType)
{
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        if (!mCloseButtonFontSet)
        {
            const juce::Font icon = GetIconFont();
            for (auto& image : mCloseButtonImages)
            {
                image->setFont(icon.withHeight(60.0f), true);
                image->setFontHeight(60.0f);
            }
            mCloseButtonFontSet = true;
        }
        auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageFitted);
        button->setImages(mCloseButtonImages[0].get(), mCloseButtonImages[1].get(), mCloseButtonImages[2].get());
        return button;
    }
    return LookAndFeel_V3::createDocumentWindowButton(buttonType);
}

} // namespace Korvane::JuceKorvaneLib
