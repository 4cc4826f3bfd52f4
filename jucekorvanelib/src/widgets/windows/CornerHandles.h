#pragma once
// The handles in the bottom-right corner of the editor that rescale it or resize it.

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
class IWindowResizer;
namespace DeclarativeUI
{
class UIBuilder;
}

/// Size limits of a resize, with an optional aspect ratio (width ÷ height; 0 or below: none).
struct SSizeLimits
{
    static constexpr int32_t kNoLimit = 0x3fffffff;
    int32_t minWidth = 0;
    int32_t maxWidth = kNoLimit;
    int32_t minHeight = 0;
    int32_t maxHeight = kNoLimit;
    double fixedAspectRatio = 0.0;

    /// The bounds the limits make of a request, given the component's current size.
    juce::Rectangle<int> Constrain(juce::Rectangle<int> request, int currentWidth, int currentHeight) const;
    /// Constrains the request and sets the component's bounds.
    void ApplyTo(juce::Component& component, int x, int y, int width, int height) const;
};

/// Room below the component's top edge down to the lowest edge of the screens' user areas.
int ScreenRoomBelow(const juce::Component& component);

/// The "scalecornercomponent": dragging it rescales its parent (the editor) live with the aspect
/// ratio kept, from a quarter of its size up to its size at the press and never taller than the
/// screen room; on release the builder's resolution whose width best matches the new size is
/// applied. Window resizers named in "resizers" that are on count in the width compared.
class ScaleCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<ScaleCornerComponent> Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                                        DeclarativeUI::SShared& shared,
                                                        DeclarativeUI::UIBuilder* builder);
    ScaleCornerComponent(const std::string& name, DeclarativeUI::UIBuilder* builder);
    ~ScaleCornerComponent() override;

    /// The index of the resolution whose width ratio to `referenceWidth` is nearest `target`
    /// (the earlier one on a tie; 0 without resolutions).
    static std::size_t NearestResolution(const std::vector<int>& widths, float referenceWidth, float target);
    const SSizeLimits& GetLimits() const { return limits; }
    void SetResizerNames(std::vector<std::string> names) { resizerNames = std::move(names); }
    float GetReferenceWidth() const { return referenceWidth; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

private:
    juce::Rectangle<float> pressBounds;
    float referenceWidth = 0.0f;
    SSizeLimits limits;
    DeclarativeUI::UIBuilder* builder;
    std::vector<IWindowResizer*> resizers;
    std::vector<std::string> resizerNames;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mListenedParent;
};

/// The "resizablecornercomponent": dragging it resizes its parent within "min-width",
/// "min-height" and "max-height" (scaled by the zoom, the height also by the screen room); "mode"
/// "vertical" changes only the height, "horizontal" only the width, "uniform" both at the ratio
/// of the press.
class ResizableCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<ResizableCornerComponent> Create(const rapidxml::xml_node<char>& node,
                                                            const std::string& name, DeclarativeUI::SShared& shared);
    explicit ResizableCornerComponent(const std::string& name);
    ~ResizableCornerComponent() override;

    const SSizeLimits& GetLimits() const { return limits; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

    bool uniform = false;
    bool vertical = false;
    bool horizontal = false;
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;
    int32_t maximumHeight = SSizeLimits::kNoLimit;

private:
    juce::Rectangle<int> pressBounds;
    SSizeLimits limits;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mListenedParent;
};
} // namespace Korvane::JuceKorvaneLib
