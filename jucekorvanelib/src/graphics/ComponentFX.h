#pragma once
// Visual effects of a component declared by its numbered "fx" attributes: drop shadows, inner
// shadows and dual inner shadows following the component's drawable outline.

#include "DeclarativeUI/SShared.h"
#include "graphics/ShadowEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml.hpp>

#include <memory>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class ADrawable;
struct SShape;

/// What an effect needs of the component it decorates (the declarative UI's components
/// implement it): the toolkit component, its drawable and its zoom factor.
class IComponentFXOwner
{
public:
    virtual ~IComponentFXOwner() = default;
    virtual juce::Component& GetFXComponent() = 0;
    virtual const ADrawable& GetFXDrawable() const = 0;
    /// Scale of the component's render context (1 without one).
    virtual float GetZoomFactor() const = 0;
};

/// One effect of a component. Message thread only.
class IComponentFX : public juce::ComponentListener
{
public:
    IComponentFX(IComponentFXOwner& owner, int32_t layer);
    ~IComponentFX() override;

    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    /// Area covered by the effect, in the owner's parent coordinates.
    virtual juce::Rectangle<int> GetBounds() const = 0;
    /// Draws the effect in the owner's local coordinates.
    virtual void Draw(juce::Graphics& g) = 0;

    /// Draws (through the cache when enabled) over `area`, in the owner's local coordinates.
    void Paint(juce::Graphics& g, juce::Rectangle<int> area);

    int32_t GetLayer() const { return mLayer; }
    bool mOn = true;
    bool mUseCache = true;
    bool HasCache() const { return mCache.isValid(); }
    /// Forgets the cached rendering: the next paint draws the effect afresh.
    void DropCache() { mCache = juce::Image(); }

protected:
    IComponentFXOwner& mOwner;
    int32_t mLayer;
    juce::Image mCache;
};

/// Shadow outside the owner's outline (layer 0).
class ComponentDropShadow : public IComponentFX
{
public:
    ComponentDropShadow(IComponentFXOwner& owner, const ShadowEffect& shadow);
    juce::Rectangle<int> GetBounds() const override;
    void Draw(juce::Graphics& g) override;

    ShadowEffect mShadow;
    bool mAllowApproximation = true;
};

/// Shadow inside the owner's outline (layer 1, or 2 over the children).
class ComponentInnerShadow : public IComponentFX
{
public:
    ComponentInnerShadow(IComponentFXOwner& owner, const ShadowEffect& shadow, bool overChildren);
    juce::Rectangle<int> GetBounds() const override;
    void Draw(juce::Graphics& g) override;

    ShadowEffect mShadow;
    bool mAllowApproximation = true;
};

/// Inner shadow along the outline and drop shadow around the border's inner edge.
class ComponentDualInnerShadow : public IComponentFX
{
public:
    ComponentDualInnerShadow(IComponentFXOwner& owner, const ShadowEffect& shadow, bool overChildren);
    juce::Rectangle<int> GetBounds() const override;
    void Draw(juce::Graphics& g) override;

    ShadowEffect mOuterShadow;
    ShadowEffect mInnerShadow;
    bool mAllowApproximation = true;
};

/// The effects of one component in declaration order.
class ComponentFXStack
{
public:
    /// Reads "fx1", "fx2", ... up to the first missing number; null when "fx1" is absent.
    static std::unique_ptr<ComponentFXStack> Create(IComponentFXOwner& owner, const rapidxml::xml_node<char>* node,
                                                    const rapidxml::xml_node<char>* style,
                                                    const DeclarativeUI::SShared& shared);

    std::vector<std::unique_ptr<IComponentFX>> mEffects;
};

/// Draws one shadow record along a shape of the owner's drawable.
void DrawShapeShadow(juce::Graphics& g, const ShadowEffect& shadow, float zoom, bool allowApproximation,
                     const SShape& shape);

} // namespace Korvane::JuceKorvaneLib
