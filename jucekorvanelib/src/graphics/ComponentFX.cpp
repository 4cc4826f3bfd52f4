#include "graphics/ComponentFX.h"
#include "graphics/PathSegments.h"

#include "CException.h"
#include "StringFunctions.h"
#include "xml/XMLUtils.h"
#include "graphics/ADrawable.h"
#include "graphics/SoftwareShadow.h"
#include "xml/xml_tools.h"

#include <cmath>

namespace Korvane::JuceKorvaneLib
{
namespace
{
std::string AttributeString(const std::string& name, const rapidxml::xml_node<char>* node,
                            const rapidxml::xml_node<char>* style, const DeclarativeUI::SShared& shared)
{
    const auto* a = XMLUtils::FindAttributeWithFallback(name, node, style);
    if (a == nullptr)
        return {};
    std::string text = LookupOrSubstitute(std::string(a->value(), a->value_size()), shared.mStringConstants);
    if (const auto alias = shared.mAliases.find(text); alias != shared.mAliases.end())
        text = alias->second;
    return text;
}

bool BoolOr(const std::string& name, const rapidxml::xml_node<char>* node, const rapidxml::xml_node<char>* style,
            const DeclarativeUI::SShared& shared, bool fallback)
{
    const auto* a = XMLUtils::FindAttributeWithFallback(name, node, style);
    if (a == nullptr)
        return fallback;
    return XmlTools::GetBoolAttribute(a, std::string_view(node->name(), node->name_size()), shared.mNumericConstants);
}
} // namespace

void DrawShapeShadow(juce::Graphics& g, const ShadowEffect& shadow, float zoom, bool allowApproximation,
                     const SShape& shape)
{
    const std::optional<juce::DropShadow> parameters = shadow.GetDropShadow(zoom);
    if (!parameters)
        return;
    if (shape.kind == SShape::kRectangle && allowApproximation)
    {
        const auto r = std::get<juce::Rectangle<float>>(shape.geometry);
        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            DrawSoftwareInnerShadow(*parameters, g, r, shadow.inner);
        return;
    }
    if (shape.kind == SShape::kEllipse && allowApproximation)
    {
        const auto r = std::get<juce::Rectangle<float>>(shape.geometry);
        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            DrawSoftwareCircleShadow(*parameters, g, r, shadow.inner);
        return;
    }
    const juce::Path path = ShapeToPath(shape);
    if (PathHasSegments(path))
        DrawSoftwareShadow(*parameters, g, path, shadow.inner);
}

IComponentFX::IComponentFX(IComponentFXOwner& owner, int32_t layer) : mOwner(owner), mLayer(layer)
{
    mOwner.GetFXComponent().addComponentListener(this);
}

IComponentFX::~IComponentFX()
{
    mOwner.GetFXComponent().removeComponentListener(this);
}

void IComponentFX::componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized)
{
    if ((wasMoved || wasResized) && mUseCache)
        mCache = juce::Image();
}

void IComponentFX::Paint(juce::Graphics& g, juce::Rectangle<int> area)
{
    if (!mOn)
        return;
    if (!mUseCache)
    {
        Draw(g);
        return;
    }
    if (!mCache.isValid())
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            return;
        mCache = juce::Image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics cacheGraphics(mCache);
        cacheGraphics.setOrigin(-area.getX(), -area.getY());
        Draw(cacheGraphics);
    }
    if (!g.isClipEmpty())
        g.drawImageAt(mCache, area.getX(), area.getY());
}

ComponentDropShadow::ComponentDropShadow(IComponentFXOwner& owner, const ShadowEffect& shadow)
    : IComponentFX(owner, 0), mShadow(shadow)
{
}

juce::Rectangle<int> ComponentDropShadow::GetBounds() const
{
    const float z = mOwner.GetZoomFactor();
    const auto b = mOwner.GetFXComponent().getBounds();
    const float scaled = mShadow.radius * z;
    const int r = std::isfinite(scaled) ? juce::roundToInt(juce::jlimit(-1.0e6f, 1.0e6f, scaled)) : 0;
    return {b.getX() - r + static_cast<int>(mShadow.offset.x * z), b.getY() - r + static_cast<int>(mShadow.offset.y * z),
            std::max(0, b.getWidth() + 2 * r), std::max(0, b.getHeight() + 2 * r)};
}

void ComponentDropShadow::Draw(juce::Graphics& g)
{
    DrawShapeShadow(g, mShadow, mOwner.GetZoomFactor(), mAllowApproximation, mOwner.GetFXDrawable().GetShape());
}

ComponentInnerShadow::ComponentInnerShadow(IComponentFXOwner& owner, const ShadowEffect& shadow, bool overChildren)
    : IComponentFX(owner, overChildren ? 2 : 1), mShadow(shadow)
{
}

juce::Rectangle<int> ComponentInnerShadow::GetBounds() const
{
    return mOwner.GetFXComponent().getBounds();
}

void ComponentInnerShadow::Draw(juce::Graphics& g)
{
    DrawShapeShadow(g, mShadow, mOwner.GetZoomFactor(), mAllowApproximation, mOwner.GetFXDrawable().GetShape());
}

ComponentDualInnerShadow::ComponentDualInnerShadow(IComponentFXOwner& owner, const ShadowEffect& shadow,
                                                   bool overChildren)
    : IComponentFX(owner, overChildren ? 2 : 1), mInnerShadow(shadow)
{
    mOuterShadow = shadow;
    mOuterShadow.enabled = true;
    mOuterShadow.inner = false;
}

juce::Rectangle<int> ComponentDualInnerShadow::GetBounds() const
{
    return mOwner.GetFXComponent().getBounds();
}

void ComponentDualInnerShadow::Draw(juce::Graphics& g)
{
    const float z = mOwner.GetZoomFactor();
    DrawShapeShadow(g, mInnerShadow, z, mAllowApproximation, mOwner.GetFXDrawable().GetShape());
    DrawShapeShadow(g, mOuterShadow, z, mAllowApproximation, mOwner.GetFXDrawable().GetInnerShape());
}

std::unique_ptr<ComponentFXStack> ComponentFXStack::Create(IComponentFXOwner& owner, const rapidxml::xml_node<char>* node,
                                                           const rapidxml::xml_node<char>* style,
                                                           const DeclarativeUI::SShared& shared)
{
    int n = 1;
    std::string name = "fx1";
    std::string value = AttributeString(name, node, style, shared);
    if (value.empty())
        return nullptr;
    auto stack = std::make_unique<ComponentFXStack>();
    while (!value.empty())
    {
        const std::string base = name + "-";
        std::unique_ptr<IComponentFX> effect;
        ShadowEffect record;
        record.colour = juce::Colour(0xFF000000);
        if (value == "drop-shadow")
        {
            record.ReadFromXml(node, style, shared, base + "drop-");
            record.enabled = true;
            auto drop = std::make_unique<ComponentDropShadow>(owner, record);
            drop->mAllowApproximation = BoolOr(base + "drop-shadow-allow-approximation", node, style, shared, true);
            effect = std::move(drop);
        }
        else if (value == "inner-shadow")
        {
            record.inner = true;
            record.ReadFromXml(node, style, shared, base + "inner-");
            record.enabled = true;
            auto inner = std::make_unique<ComponentInnerShadow>(
                owner, record, BoolOr(base + "inner-shadow-over-children", node, style, shared, false));
            inner->mAllowApproximation = BoolOr(base + "inner-shadow-allow-approximation", node, style, shared, true);
            effect = std::move(inner);
        }
        else if (value == "dual-inner-shadow")
        {
            record.inner = true;
            record.ReadFromXml(node, style, shared, base + "dual-inner-");
            record.enabled = true;
            auto dual = std::make_unique<ComponentDualInnerShadow>(
                owner, record, BoolOr(base + "dual-inner-shadow-over-children", node, style, shared, false));
            dual->mAllowApproximation =
                BoolOr(base + "dual-inner-shadow-allow-approximation", node, style, shared, true);
            effect = std::move(dual);
        }
        else
            KORVANE_THROW("[ComponentFXStack] Unknown fx type : " + value);
        effect->mUseCache = BoolOr(base + "use-cache", node, style, shared, true);
        effect->mOn = BoolOr(base + "on", node, style, shared, true);
        stack->mEffects.push_back(std::move(effect));
        ++n;
        name = "fx" + std::to_string(n);
        value = AttributeString(name, node, style, shared);
    }
    return stack;
}

} // namespace Korvane::JuceKorvaneLib
