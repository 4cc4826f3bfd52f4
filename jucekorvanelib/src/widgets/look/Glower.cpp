#include "widgets/look/Glower.h"

#include "lookandfeel/AColour.h"
#include "lookandfeel/ALookAndFeel.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/look/LookNames.h"

#include <CException.h>
#include "Utils/XMLUtils.h"

#include <cfloat>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

std::unique_ptr<Glower> Glower::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const float thickness =
        XMLUtils::ReadRequiredFloatAttribute(WidgetUnitNames::Glower::kGlowThickness, node, style,
                                             shared.mNumericConstants, FLT_MAX, name);
    const juce::Colour colour = AColour::GetRequiredColourAttribute(std::string(WidgetUnitNames::Glower::kGlowColor),
                                                                    node, style, shared, name);
    return std::make_unique<Glower>(name, thickness, colour);
}

Glower::Glower(const std::string& name, float thickness, juce::Colour colour)
    : SmartComponent(name), mThickness(thickness), mColour(colour)
{
}

void Glower::UpdateAfterChildrenLoading()
{
    // Without a height there is nothing to be relative to: the thickness stays in pixels.
    if (getHeight() > 0 && !mRelative)
    {
        mThickness /= static_cast<float>(getHeight());
        mRelative = true;
    }
    const auto& children = GetChildEntries();
    if (children.size() != 1 || children.front().child == nullptr)
        KORVANE_THROW("Glower component " + GetComponentName() + " must have only one child.");
}

float Glower::GetPixelThickness() const
{
    return mRelative ? mThickness * static_cast<float>(getHeight()) : mThickness;
}

juce::Path Glower::GetGlowPath() const
{
    juce::Path path;
    const auto& children = GetChildEntries();
    if (children.empty() || children.front().child == nullptr)
        return path;
    const SmartComponent& child = *children.front().child;
    const juce::Rectangle<float> b = child.getBounds().toFloat();
    const uint32_t flags = child.mRoundedCorners;
    if (flags != 0)
    {
        const float c = child.GetAbsoluteRadius();
        using S = ADrawable::Sides;
        path.addRoundedRectangle(b.getX(), b.getY(), b.getWidth(), b.getHeight(), c, c,
                                 (flags & (S::Top | S::Left)) != 0, (flags & (S::Top | S::Right)) != 0,
                                 (flags & (S::Bottom | S::Left)) != 0, (flags & (S::Bottom | S::Right)) != 0);
    }
    else
        path.addRectangle(b);
    return path;
}

void Glower::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (GetChildEntries().empty())
        return;
    ALookAndFeel::GetInstance()->DrawGlowingStroke(g, GetGlowPath(), mColour, 1.0f, GetPixelThickness());
}

} // namespace Korvane::JuceKorvaneLib
