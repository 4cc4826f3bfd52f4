#pragma once
// Magnetic zones of a slider: detents, remapped stretches and single points of the drag travel.

#include "widgets/sliders/ISlider.h"

#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{

/// The drag moves a position; `<zone>` children of the element (and of its predefined style) turn
/// positions into values: a detent (one value over a stretch), a ranged zone (a stretch mapped
/// onto a value range) or a point. Outside the zones a position is its own value. The wheel jumps
/// from zone to zone; a zone may carry a tooltip template ("{mval:1} Hz"). Message thread only.
class WithMagnetism : public SliderFeature
{
public:
    struct Zone
    {
        float from = 0.0f;
        float to = 0.0f;
        float valFrom = 0.0f;
        float valTo = 0.0f;
        bool skipAtDragStart = false;
        std::string tooltip;

        bool IsPunctual() const { return from == to; }
        bool IsSingleValued() const { return valFrom == valTo; }
    };

    void SetAttributes(const rapidxml::xml_node<char>& node, const std::string& name, DeclarativeUI::SShared& shared,
                       const DeclarativeUI::SParameterAttribute& parameters) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId) override;
    bool HandleMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, uint32_t& paramId) override;
    SliderDragStep ApplyDragDelta(uint32_t paramId, float value, float delta) override;
    void GetTooltipInfos(std::vector<DeclarativeUI::SParamTooltipInfo>& infos) override;

    /// The zone of a value: the first that holds it, else the nearest by value (ties: the lower).
    const Zone* FindZone(float value) const;
    /// The position of a value in its zone (a detent answers its centre, or an end when a drag
    /// leaves it at once); the sign of the delta picks the end.
    float PositionOf(const Zone& zone, float value, float delta) const;
    /// The value of a position (its own outside the zones).
    float ValueOf(float position) const;
    /// Expands the "{expression:decimals}" pieces of a template over nval, zval and mval.
    static std::string ExpandTemplate(const std::string& text, double nval, double zval, double mval);

    std::vector<Zone> mZones;
    bool mAtDragStart = false;
    bool mJustLeftStart = false;
    float mDragStartValue = -1.0f;

private:
    std::string mName;
};

} // namespace Korvane::JuceKorvaneLib
