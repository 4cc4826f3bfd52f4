#pragma once
// A container that paints a soft rectangular drop shadow under its one child, shown or hidden
// with the child's visibility or toggle state.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}

/// Layout element "shadower". The offsets and the radius are read in pixels and kept as
/// fractions of the wrapper's height once its child is loaded, so a zoomed GUI keeps the look.
/// Message thread only.
class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    /// Attributes (element, then its predefined style): "radius" 4, "off-x" 2, "off-y" 2,
    /// "alpha" 0.4, "clip-shadow" false, "toggle-mode" 1 (0 follow visibility only, 1 shadow
    /// while a button child is off, other values while it is on). Throws CException.
    static std::unique_ptr<Shadower> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                            DeclarativeUI::SShared& shared);

    Shadower(const std::string& name, float offsetX, float offsetY, float radius, float alpha, bool clipShadow,
             int32_t toggleMode);
    ~Shadower() override;

    /// Turns the pixel values into fractions of the height and listens to the one child;
    /// "Shadower component <name> must have only one child." otherwise.
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    /// The child's toggle state changed.
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentMoved(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentShown(DeclarativeUI::SmartComponent* child, bool shown) override;

    /// The shadow the wrapper paints at its current height.
    juce::DropShadow GetShadow() const;
    bool IsShadowVisible() const { return mVisible; }
    float GetOffsetX() const { return mOffsetX; }
    float GetOffsetY() const { return mOffsetY; }
    float GetRadius() const { return mRadius; }
    float GetAlpha() const { return mAlpha; }
    bool GetClipShadow() const { return mClipShadow; }
    int32_t GetToggleMode() const { return mToggleMode; }
    /// The offsets and radius in pixels at the current height.
    float GetPixelOffsetX() const;
    float GetPixelOffsetY() const;
    float GetPixelRadius() const;

private:
    /// Visibility rule: the child's visible flag, and for a button child in a toggle mode its
    /// toggle state. Answers whether the shadow's visibility changed.
    bool ApplyVisibilityRule(DeclarativeUI::SmartComponent* child);
    /// Factor from the stored values to pixels at the current height.
    float PixelScale() const;

    bool mVisible = true;
    float mOffsetX;
    float mOffsetY;
    float mRadius;
    float mAlpha;
    bool mClipShadow;
    int32_t mToggleMode;
    /// The values are fractions of the height (false until a height was known).
    bool mRelative = false;
};

} // namespace Korvane::JuceKorvaneLib
