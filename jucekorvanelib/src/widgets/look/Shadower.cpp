#include "widgets/look/Shadower.h"

#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "graphics/SoftwareShadow.h"
#include "widgets/buttons/Button.h"
#include "widgets/look/LookNames.h"

#include <CException.h>
#include "Utils/XMLUtils.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace Korvane::JuceKorvaneLib
{
using DeclarativeUI::SmartComponent;

namespace
{
int TruncToInt(float value)
{
    if (!(value > static_cast<float>(INT_MIN)))
        return std::isnan(value) ? 0 : INT_MIN;
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}
} // namespace

std::unique_ptr<Shadower> Shadower::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const auto* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyleOf(*node, shared);
    const auto& constants = shared.mNumericConstants;
    namespace Names = WidgetUnitNames::Shadower;
    const float radius = XMLUtils::ReadFloatAttribute(Names::kRadius, node, style, constants, 4.0f, FLT_MAX);
    const float offsetX = XMLUtils::ReadFloatAttribute(Names::kOffX, node, style, constants, 2.0f, FLT_MAX);
    const float offsetY = XMLUtils::ReadFloatAttribute(Names::kOffY, node, style, constants, 2.0f, FLT_MAX);
    const float alpha = XMLUtils::ReadFloatAttribute(Names::kAlpha, node, style, constants, 0.4f, FLT_MAX);
    const bool clip = XMLUtils::ReadBoolAttribute(Names::kClipShadow, node, style, false, constants);
    const int toggleMode = XMLUtils::ReadIntAttribute(Names::kToggleMode, node, style, 1, constants, INT_MAX);
    return std::make_unique<Shadower>(name, offsetX, offsetY, radius, alpha, clip, toggleMode);
}

Shadower::Shadower(const std::string& name, float offsetX, float offsetY, float radius, float alpha,
                   bool clipShadow, int32_t toggleMode)
    : SmartComponent(name), ISmartComponentListener(name), mOffsetX(offsetX), mOffsetY(offsetY), mRadius(radius),
      mAlpha(alpha), mClipShadow(clipShadow), mToggleMode(toggleMode)
{
}

Shadower::~Shadower() = default;

void Shadower::UpdateAfterChildrenLoading()
{
    // Without a height there is nothing to be relative to: the values stay in pixels.
    if (getHeight() > 0 && !mRelative)
    {
        const float k = 1.0f / static_cast<float>(getHeight());
        mRadius *= k;
        mOffsetX *= k;
        mOffsetY *= k;
        mRelative = true;
    }
    const auto& children = GetChildEntries();
    if (children.size() != 1 || children.front().child == nullptr)
        KORVANE_THROW("Shadower component " + GetComponentName() + " must have only one child.");
    children.front().child->AddListener(this);
}

float Shadower::PixelScale() const
{
    return mRelative ? static_cast<float>(getHeight()) : 1.0f;
}

float Shadower::GetPixelOffsetX() const { return mOffsetX * PixelScale(); }
float Shadower::GetPixelOffsetY() const { return mOffsetY * PixelScale(); }
float Shadower::GetPixelRadius() const { return mRadius * PixelScale(); }

juce::DropShadow Shadower::GetShadow() const
{
    uint8_t alpha = 0;
    if (mAlpha >= 1.0f)
        alpha = 255;
    else if (mAlpha > 0.0f)
        alpha = static_cast<uint8_t>(std::lround(mAlpha * 255.0f));
    int radius = TruncToInt(GetPixelRadius());
    if (radius < 1)
        radius = 1;
    return juce::DropShadow(juce::Colours::black.withAlpha(alpha), radius,
                            {TruncToInt(GetPixelOffsetX()), TruncToInt(GetPixelOffsetY())});
}

void Shadower::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    if (!mVisible)
        return;
    const auto& children = GetChildEntries();
    if (children.empty() || children.front().child == nullptr)
        return;
    const juce::Rectangle<int> childBounds = children.front().child->getBounds();
    if (mClipShadow)
    {
        g.saveState();
        g.excludeClipRegion(childBounds);
    }
    DrawSoftwareInnerShadow(GetShadow(), g, childBounds.toFloat(), false);
    if (mClipShadow)
        g.restoreState();
}

bool Shadower::ApplyVisibilityRule(SmartComponent* child)
{
    const bool before = mVisible;
    bool visible = child->isVisible();
    if (auto* button = dynamic_cast<Button*>(child); button != nullptr && mToggleMode != 0)
        visible = visible && ((mToggleMode == 1) == !button->GetToggleState());
    mVisible = visible;
    return before != mVisible;
}

void Shadower::onSmartComponentStateChanged(SmartComponent* child)
{
    ApplyVisibilityRule(child);
    RepaintPaintBounds();
}

void Shadower::onSmartComponentShown(SmartComponent* child, bool)
{
    if (ApplyVisibilityRule(child))
        RepaintPaintBounds();
}

void Shadower::onSmartComponentResized(SmartComponent*) { RepaintPaintBounds(); }

void Shadower::onSmartComponentMoved(SmartComponent*) { RepaintPaintBounds(); }

} // namespace Korvane::JuceKorvaneLib
