// SmartComponent: reading the common attributes of a component node.
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/DrawableAttributes.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/BaseLookAndFeel.h"
#include "CException.h"
#include "images/KorvaneImageManager.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "math/ArithmeticExpression.h"
#include "xml/xml_tools.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <map>
#include <climits>
#include <cstdlib>

namespace Korvane::JuceKorvaneLib::DeclarativeUI
{

namespace
{
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

std::string Fixed(double value) { return std::to_string(value); }

/// The reader of one node with its style fallback.
struct NodeReader
{
    const Node* node;
    const Node* style;
    const SLayoutReadContext& shared;
    std::string nodeName;

    const Attribute* Find(const char* name) const { return XMLUtils::FindAttributeWithFallback(name, node, style); }
    bool Has(const char* name) const { return Find(name) != nullptr; }
    std::string Text(const char* name) const
    {
        const Attribute* a = Find(name);
        return a != nullptr ? std::string(a->value(), a->value_size()) : std::string();
    }
    std::string Substituted(const char* name) const { return LookupOrSubstitute(Text(name), shared.stringConstants); }
    double Expression(const std::string& text) const
    {
        return ArithmeticExpression::Evaluate(text, shared.numericConstants);
    }
    double Expression(const char* name) const { return Expression(Text(name)); }
    int Int(const char* name, int def) const
    {
        return XMLUtils::ReadIntAttribute(name, node, style, def, shared.numericConstants, INT_MAX);
    }
    float Float(const char* name, float def) const
    {
        return XMLUtils::ReadFloatAttribute(name, node, style, shared.numericConstants, def, FLT_MAX);
    }
    bool Bool(const char* name, bool def) const
    {
        const Attribute* a = Find(name);
        return a != nullptr ? XmlTools::GetBoolAttribute(a, nodeName, shared.numericConstants) : def;
    }
    bool StrictBool(const char* name, bool def) const
    {
        const Attribute* a = Find(name);
        return a != nullptr ? XmlTools::ParseBool(std::string_view(a->value(), a->value_size()), nodeName, name) : def;
    }
    /// A colour constant or a hexadecimal ARGB text.
    juce::Colour Colour(const char* name) const
    {
        const std::string text = Substituted(name);
        if (text.empty())
            KORVANE_THROW("Attribute " + std::string(name) + " empty for node " + nodeName);
        if (shared.parseColour)
            return shared.parseColour(text);
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
        if (end == text.c_str() || *end != '\0')
            KORVANE_THROW(text + " is not a valid color constant name.");
        return juce::Colour(static_cast<uint32_t>(value & 0xFFFFFFFFull));
    }
    void SetConstant(const char* name, double value) const { shared.numericConstants[name] = value; }
    double Constant(const char* name) const
    {
        const double* value = FindConstant(shared.numericConstants, name);
        return value != nullptr ? *value : 0.0;
    }
};

int ParseAlignSelf(const std::string& text, const std::string& name)
{
    static const std::map<std::string, int> table {
        {"auto-align", 0}, {"center", 3}, {"flex-end", 2}, {"flex-start", 1}, {"stretch", 4}};
    const auto it = table.find(text);
    if (it == table.end())
        KORVANE_THROW(name + ": '" + text + "' doesn't exist.");
    return it->second;
}

bool IsWholeInteger(const std::string& text)
{
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || std::isdigit(static_cast<unsigned char>(text[0]))))
        return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0';
}
} // namespace

void SmartComponent::GetSmartComponentAttribute(const Node* node, SmartComponent* c, const SLayoutReadContext& shared)
{
    if (node == nullptr || c == nullptr)
        KORVANE_THROW("GetSmartComponentAttribute: no node or no component");
    const std::string name = c->GetComponentName();
    const Attribute* styleAttribute = node->first_attribute("predefined-style");
    const Node* style = shared.predefinedStyle ? shared.predefinedStyle(styleAttribute) : nullptr;
    const NodeReader r {node, style, shared, std::string(node->name(), node->name_size())};

    // Parent and previous sibling.
    juce::Component* parent = c->getParentComponent();
    if (parent != nullptr)
    {
        r.SetConstant("PW", parent->getWidth());
        r.SetConstant("PH", parent->getHeight());
        auto* smartParent = dynamic_cast<SmartComponent*>(parent);
        if (smartParent != nullptr && !smartParent->mChildren.empty())
        {
            const SmartComponent* previous = smartParent->GetChildComponent(smartParent->GetLastChildName(), false);
            if (previous == nullptr)
                KORVANE_THROW("Error when getting previous component of component " + name);
            const auto b = previous->getBounds();
            r.SetConstant("PXB", b.getX());
            r.SetConstant("PXE", b.getRight());
            r.SetConstant("PXC", b.getX() + b.getWidth() / 2);
            r.SetConstant("PYB", b.getY());
            r.SetConstant("PYE", b.getBottom());
            r.SetConstant("PYC", b.getY() + b.getHeight() / 2);
        }
    }

    // Flex values (always written).
    c->mFlex = r.Int("flex", -1);
    c->mMinWidth = r.Int("min-width", 0);
    c->mMaxWidth = r.Int("max-width", -1);
    c->mMinHeight = r.Int("min-height", 0);
    c->mMaxHeight = r.Int("max-height", -1);
    c->mMarginLeft = r.Int("flex-margin-left", 0);
    c->mMarginRight = r.Int("flex-margin-right", 0);
    c->mMarginTop = r.Int("flex-margin-top", 0);
    c->mMarginBottom = r.Int("flex-margin-bottom", 0);
    c->mForceScaleResize = r.Bool("force-scale-resize", true);
    c->mAlignSelf = ParseAlignSelf(r.Has("align-self") ? r.Text("align-self") : "auto-align", name);

    // Reference size.
    double refW = c->getWidth();
    double refH = c->getHeight();
    if (r.Has("bg-image"))
    {
        const std::string reference = r.Substituted("bg-image");
        if (!c->SetImage("bg-image", reference, true))
            KORVANE_THROW("Can't find background image " + r.Text("bg-image") + " for component " + name);
        c->FitSizeToImage("bg-image");
        c->SetImage("bg-image-hover", reference, true);
        int w = 0, h = 0;
        const std::string path = c->GetImagePathOf("bg-image");
        const bool vector = reference.size() >= 4 && reference.compare(reference.size() - 4, 4, ".svg") == 0;
        if (vector)
        {
            // A vector drawing has no pixel size: its own bounds give the proportions.
            juce::Drawable* drawing =
                path.empty() ? nullptr : KorvaneImageManager::GetInstance()->GetDrawable(path);
            const auto bounds = drawing != nullptr ? drawing->getDrawableBounds() : juce::Rectangle<float>();
            refW = bounds.getWidth() > 0 ? bounds.getWidth() : -1;
            refH = bounds.getHeight() > 0 ? bounds.getHeight() : -1;
        }
        else if (c->GetImageSize("bg-image", w, h))
        {
            refW = w;
            refH = h;
        }
        else
            refW = refH = -1;
    }

    // Offsets, centres and position.
    double x = -1, y = -1, defaultW = refW, defaultH = refH;
    const bool hasOffsetX = r.Has("offset-x"), hasOffsetY = r.Has("offset-y");
    if (hasOffsetX || hasOffsetY)
    {
        x = hasOffsetX ? r.Constant("PXE") + r.Expression("offset-x") : r.Constant("PXB");
        y = hasOffsetY ? r.Constant("PYE") + r.Expression("offset-y") : r.Constant("PYB");
        defaultW = r.Constant("PXE") - r.Constant("PXB");
        defaultH = r.Constant("PYE") - r.Constant("PYB");
    }
    const bool centreX = r.Has("center-x") && !hasOffsetX && !r.Has("x");
    const bool centreY = r.Has("center-y") && !hasOffsetY && !r.Has("y");
    if (centreX)
        x = r.Expression("center-x");
    if (centreY)
        y = r.Expression("center-y");
    if (x == -1)
        RequireAttribute(r.Find("x"), KORVANE_FILE, __LINE__, "x", name);
    if (r.Has("x"))
        x = r.Expression("x");
    if (y == -1)
        RequireAttribute(r.Find("y"), KORVANE_FILE, __LINE__, "y", name);
    if (r.Has("y"))
        y = r.Expression("y");

    // Size.
    const double PW = r.Constant("PW"), PH = r.Constant("PH");
    r.SetConstant("FILL", centreX ? 2.0 * std::min(PW - x, x) : PW - x);
    if (defaultW == -1)
        RequireAttribute(r.Find("w"), KORVANE_FILE, __LINE__, "w", name);
    const bool wScale = r.Has("w") && r.Text("w") == "scale";
    double w = r.Has("w") && !wScale ? r.Expression("w") : defaultW;
    r.SetConstant("FILL", centreY ? 2.0 * std::min(PH - y, y) : PH - y);
    if (defaultH == -1)
        RequireAttribute(r.Find("h"), KORVANE_FILE, __LINE__, "h", name);
    double h = defaultH;
    if (r.Has("h") && r.Text("h") == "scale")
    {
        if (wScale)
            KORVANE_THROW(name + ": can't use 'scale' for both w and h.");
        if (!(refW > 0 && refH > 0))
            KORVANE_THROW(name + ": 'scale' is available only when using an image to deduce the size.");
        h = refH * w / refW;
    }
    else if (r.Has("h"))
        h = r.Expression("h");
    if (!(h > 0))
        KORVANE_THROW("Height is negative or null for component " + name + " (h=" + Fixed(h) + ")");
    if (wScale)
    {
        if (!(refW > 0 && refH > 0))
            KORVANE_THROW(name + ": 'scale' is available only when using an image to deduce the size.");
        w = h * refW / refH;
    }
    if (!(w > 0))
        KORVANE_THROW("Width is negative or null for component " + name + " (w=" + Fixed(w) + ")");

    c->mCheckBounds = r.StrictBool("check-bounds", c->mCheckBounds);
    c->SetShouldSaveBounds(r.StrictBool("should-save-bounds", c->GetShouldSaveBounds()));
    if (r.Has("is-resizing") || r.Has("using-desktop-scale") || r.Has("using-scale"))
    {
        const bool usingScale = r.Bool("using-scale", false);
        const bool usingDesktopScale = r.StrictBool("using-desktop-scale", false);
        if (usingScale && usingDesktopScale)
            KORVANE_THROW(name + ": Can't use both 'using-scale' and 'using-desktop-scale'");
        const bool resizing = r.Has("is-resizing") && r.Expression("is-resizing") > 0;
        c->mPlacementMode = usingScale ? 2 : usingDesktopScale ? 3 : resizing ? 1 : 0;
    }
    if (r.Has("save-buffer-to-image"))
        c->setBufferedToImage(r.StrictBool("save-buffer-to-image", false));
    if (r.Has("is-opaque"))
        c->setOpaque(r.StrictBool("is-opaque", false));

    if (centreX)
        x -= w / 2;
    if (centreY)
        y -= h / 2;
    if (c->mCheckBounds && parent != nullptr)
    {
        if (!(x >= 0))
            KORVANE_THROW("Position X is negative for component " + name + " (x=" + Fixed(x) + ")");
        if (!(y >= 0))
            KORVANE_THROW("Position Y is negative for component " + name + " (y=" + Fixed(y) + ")");
        if (x + w > parent->getWidth())
            KORVANE_THROW("Horizontal Bounds Failure: " + name + " (x:" + Fixed(x) + ",w:" + Fixed(w) + ",right:" +
                          Fixed(x + w) + ") Parent : " + parent->getName().toStdString() +
                          " (w:" + std::to_string(parent->getWidth()) + ")\n");
        if (y + h > parent->getHeight())
            KORVANE_THROW("Vertical Bounds Failure: " + name + " (y:" + Fixed(y) + ",h:" + Fixed(h) + ",bot:" +
                          Fixed(y + h) + ") Parent : " + parent->getName().toStdString() +
                          " (h:" + std::to_string(parent->getHeight()) + ")\n");
    }
    c->setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    // The parent's record of these bounds (ratios and unscaled sizes) places the component again
    // when the parent is resized, for instance by a change of resolution.
    c->UpdateRelativeBounds();
    r.SetConstant("THIS_W", c->getWidth());
    r.SetConstant("THIS_H", c->getHeight());

    if (r.Has("excluded-region"))
    {
        const auto parts = SplitString(r.Substituted("excluded-region"), ",", false);
        if (parts.size() != 4)
            KORVANE_THROW("Excluded region must explicit x, y, w & h coordinates for component " + name);
        const double we = r.Expression(parts[2]);
        const double he = r.Expression(parts[3]);
        const double xe = parts[0] == "c" ? (w - we) / 2 : r.Expression(parts[0]);
        const double ye = parts[1] == "c" ? (h - he) / 2 : r.Expression(parts[1]);
        c->mExcludedX = static_cast<float>(xe / w);
        c->mExcludedY = static_cast<float>(ye / h);
        c->mExcludedW = static_cast<float>(we / w);
        c->mExcludedH = static_cast<float>(he / h);
    }
    if (r.Has("alpha-hit-test"))
        c->mAlphaHitTest = r.StrictBool("alpha-hit-test", true);
    if (r.Has("alpha-hit-test-threshold"))
        c->mAlphaThreshold = static_cast<float>(std::atof(r.Text("alpha-hit-test-threshold").c_str()));
    if (r.Has("intercept-mouse") && !r.Bool("intercept-mouse", true))
        c->setInterceptsMouseClicks(false, r.Bool("allow-click-on-children", false));
    if (r.Has("bg-image-hover"))
        if (!c->SetImage("bg-image-hover", r.Substituted("bg-image-hover"), true))
            KORVANE_THROW("Can't find background image hover " + r.Text("bg-image-hover") + " for component " + name);
    c->mBgImageCorners = r.Bool("bg-image-corners", false);
    if (const float mx = r.Float("bg-image-margin-x", 0.0f); mx < c->getWidth())
        c->mBgImageMarginX = mx;
    if (const float my = r.Float("bg-image-margin-y", 0.0f); my < c->getHeight())
        c->mBgImageMarginY = my;

    if (r.Has("fg-color"))
        c->mForegroundColour = r.Colour("fg-color");
    if (r.Has("hover-color"))
    {
        c->mHoverColour = r.Colour("hover-color");
        c->setRepaintsOnMouseActivity(c->mHoverColour.getAlpha() != 0);
    }
    if (shared.recordUsedComponents && shared.usedElementNames != nullptr)
        shared.usedElementNames->insert("bg-gradient");
    if (r.Has("bg-gradient"))
        c->mBackgroundGradient = r.StrictBool("bg-gradient", false);
    if (shared.recordUsedComponents && shared.usedElementNames != nullptr)
        shared.usedElementNames->insert("fg-gradient");
    if (r.Has("fg-gradient"))
        c->mForegroundGradient = r.StrictBool("fg-gradient", false);
    if (r.Has("text-color"))
        c->SetTextColour(r.Colour("text-color"));
    if (r.Has("disable-color"))
        c->mDisabledColour = r.Colour("disable-color");
    if (r.Has("bg-disable-color"))
        c->mDisabledBackgroundColour = r.Colour("bg-disable-color");
    if (r.Has("opengl-overlay-color"))
        c->mOpenGLOverlayColour = r.Colour("opengl-overlay-color");
    if (r.Has("disable"))
    {
        const std::string text = r.Substituted("disable");
        const double* constant = FindConstant(shared.numericConstants, text);
        const bool disabled = constant != nullptr ? std::lround(*constant) != 0
                                                  : XmlTools::ParseBool(text, r.nodeName, "disable");
        c->setEnabled(!disabled);
    }
    if (r.Has("text-disable-color"))
        c->mDisabledTextColour = r.Colour("text-disable-color");
    if (r.Has("border-disable-color"))
        c->mDisabledBorderColour = r.Colour("border-disable-color");
    if (r.Has("url"))
        c->SetUrl(r.Substituted("url"));

    c->mRotation = r.Float("rotate", 0.0f);
    c->ApplyTransformForRotation();

    if (r.Has("tooltip"))
        c->mTooltip = r.Substituted("tooltip");
    c->mTooltipDelay = r.Int("tooltip-delay-ms", 350);
    c->mTooltipOffsetX = r.Int("tooltip-offset-x", 1);
    c->mTooltipOffsetXLeft = r.Int("tooltip-offset-x-left", 1);
    c->mTooltipOffsetY = r.Int("tooltip-offset-y", 1);
    c->mTooltipOnLeft = r.Bool("tooltip-on-left", false);
    if (r.Has("tooltip-container"))
    {
        const std::string container = r.Substituted("tooltip-container");
        SmartComponent* found = shared.findComponent ? shared.findComponent(container) : nullptr;
        if (found == nullptr)
            KORVANE_THROW("The tooltip container " + container + " has not been found.");
        c->mTooltipContainer = found;
    }
    if (r.Has("hide") && r.Expression("hide") > 0)
        c->Close();
    if (r.StrictBool("clip-children", false))
    {
        if (r.Has("excluded-region"))
            KORVANE_THROW(name + ": excluded-region and clip-children are incompatible");
        c->mClipChildren = true;
        c->mClipInsideBorders = r.StrictBool("clip-inside-borders", false);
    }
    else
        c->mClipChildren = false;
    c->setBroughtToFrontOnMouseClick(r.StrictBool("bring-to-front-on-click", false));
    if (shared.hosted)
    {
        if (r.StrictBool("hide-if-hosted", false))
            c->Close();
        if (r.StrictBool("disable-if-hosted", false))
            c->setEnabled(false);
    }
    c->mEllipsize = r.StrictBool("ellipsize", c->mEllipsize);
    if (r.Bool("bg-noise", false))
    {
        c->mNoise = true;
        c->SetImage("bg-noise-texture", r.Substituted("bg-noise-texture"), true);
        c->mNoiseOpacity = r.Float("bg-noise-alpha", 1.0f);
    }

    // The main drawable follows the component's size and reads its own attributes.
    c->ResizeDrawables();
    if (shared.readDrawable)
        shared.readDrawable(node, *c);

    const bool fitHeight = r.Bool("fit-height-to-text", false);
    const bool fitWidth = r.Bool("fit-width-to-text", false);
    if (fitHeight && fitWidth)
        KORVANE_THROW(name + ": fit-height-to-text and fit-width-to-text are incompatible");
    if (fitHeight)
    {
        if (c->mEllipsize)
            KORVANE_THROW(name + ": fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\"");
        c->SetFitHeightToText(true);
        if (c->mMultiline)
            c->FitHeightToText(c->mText, 0);
    }
    else if (fitWidth)
    {
        if (c->mMultiline)
            KORVANE_THROW(name + ": fit-width-to-text and text-multiline are incompatible");
        c->SetFitWidthToText(true);
        c->FitWidthToText(c->mText, 0);
    }

    const std::string popup = r.Has("popup-position") ? r.Substituted("popup-position") : std::string();
    if (!popup.empty())
    {
        const auto parts = SplitString(popup, ",", true);
        if (parts.size() != 2)
            KORVANE_THROW("Poupup position must be defined as a string \"x,y\" for component " + name);
        if (!IsWholeInteger(parts[0]) || !IsWholeInteger(parts[1]))
            KORVANE_THROW("x and y position for popup must be integers for component " + name);
        c->mPopupPosition = {std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str())};
    }

    if (shared.readLookAndEffects)
        shared.readLookAndEffects(node, style, *c);

    shared.numericConstants.erase("THIS_W");
    shared.numericConstants.erase("THIS_H");

    const Node* graphics = node->first_node("graphics");
    if (graphics == nullptr)
        return;
    r.SetConstant("PW", w);
    r.SetConstant("PH", h);
    for (const char* constant : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
        shared.numericConstants.erase(constant);
    for (const Node* child = graphics->first_node(); child != nullptr; child = child->next_sibling())
    {
        const Attribute* title = child->first_attribute("title");
        RequireAttribute(title, "GetSmartComponentAttribute", __LINE__, "title");
        const std::string drawableName =
            LookupOrSubstitute(std::string(title->value(), title->value_size()), shared.stringConstants);
        const std::string element(child->name(), child->name_size());
        if (element != "drawable" && element != "line" && element != "drawable-image")
            throw CException("Unknown drawable type : " + element + " for drawable " + drawableName,
                             "GetSmartComponentAttribute", __LINE__);
        std::unique_ptr<IDrawable> drawable;
        if (element == "line")
        {
            auto line = std::make_unique<DrawableLine>(drawableName);
            line->mThickness = 1.0f;
            line->mColour = juce::Colour(0x00FFFFFFu);
            drawable = std::move(line);
        }
        else if (element == "drawable-image")
            drawable = std::make_unique<DrawableImage>(drawableName);
        else
            drawable = std::make_unique<ADrawable>(drawableName);
        drawable->SetSize(c->getWidth(), c->getHeight());
        if (shared.readGraphic)
            shared.readGraphic(child, *drawable);
        c->mExtraDrawables.push_back(std::move(drawable));
    }
}

void SmartComponent::GetSmartComponentAttribute(const Node* node, SmartComponent* c, SShared& shared)
{
    SLayoutReadContext context {shared.mStringConstants, shared.mNumericConstants, {}, {}, {}};
    context.predefinedStyle = [&shared](const Attribute* attribute) -> const Node* {
        return UIBuilderUtils::GetPredefinedStyle(attribute, shared.mPredefinedStyles, shared.mStringConstants);
    };
    context.parseColour = [&shared](const std::string& text) { return AColour::ParseColour(shared, text); };
    context.findComponent = [&shared](const std::string& name) { return shared.FindComponent(name); };
    context.readDrawable = [&shared](const Node* element, SmartComponent& component) {
        GetDrawableAttribute(element, component, shared, true);
    };
    context.readGraphic = [&shared](const Node* element, IDrawable& drawable) {
        ReadGraphicAttributes(element, drawable, shared);
    };
    context.readLookAndEffects = [&shared](const Node* element, const Node* style, SmartComponent& component) {
        ReadLookAndEffects(element, style, component, shared);
    };
    context.recordUsedComponents = shared.mRecordUsedComponents;
    context.usedElementNames = &shared.mUsedElementNames;
    GetSmartComponentAttribute(node, c, context);
}

void SmartComponent::ReadLookAndEffects(const Node* node, const Node* style, SmartComponent& c, SShared& shared)
{
    const Node* lookNode = node->first_node("lookandfeel");
    if (lookNode == nullptr && style != nullptr)
        lookNode = style->first_node("lookandfeel");
    if (lookNode != nullptr)
    {
        auto look = std::make_unique<BaseLookAndFeel>(c.GetComponentName(), c.getLookAndFeel());
        look->InitFromXML(lookNode, shared);
        c.SetOwnLookAndFeel(std::move(look));
    }
    if (auto effects = ComponentFXStack::Create(c, node, style, shared))
        c.SetEffects(std::move(effects));
}

} // namespace Korvane::JuceKorvaneLib::DeclarativeUI
