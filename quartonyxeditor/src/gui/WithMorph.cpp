#include "gui/WithMorph.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderReader.h"
#include "widgets/sliders/Sliders.h"

#include <math/mapping/PotardMappingUtils.h>
#include <CException.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane::QuartonyxEditor
{
using JuceKorvaneLib::ISlider;
using JuceKorvaneLib::SliderReader;
namespace DUI = JuceKorvaneLib::DeclarativeUI;

namespace
{
constexpr uint32_t kMorphNoColour = 0x00FFFFFFu;
constexpr uint32_t kMorphVeil = 0x4CFFFFFFu;

/// The morph state of a slider composed with the feature, null for any other slider.
const WithMorph* MorphOf(const JuceKorvaneLib::AttributesHolder& holder)
{
    const auto* slider = dynamic_cast<const ISlider*>(&holder);
    if (slider == nullptr)
        return nullptr;
    for (const auto& feature : slider->GetFeatures())
        if (const auto* morph = dynamic_cast<const WithMorph*>(feature.get()))
            return morph;
    return nullptr;
}

WithMorph* MorphOf(JuceKorvaneLib::AttributesHolder& holder)
{
    return const_cast<WithMorph*>(MorphOf(static_cast<const JuceKorvaneLib::AttributesHolder&>(holder)));
}

template <typename M>
void DefMorphEntry(JuceKorvaneLib::AttributesMap& map, const char* name, M MorphBase::*field,
                   JuceKorvaneLib::AttributeValue initial)
{
    map.Def<ISlider>(
        name,
        [field](const ISlider& s) {
            const WithMorph* morph = MorphOf(s);
            return morph != nullptr ? morph->*field : M {};
        },
        [field](ISlider& s, M value) {
            WithMorph* morph = MorphOf(s);
            if (morph == nullptr || morph->*field == value)
                return;
            morph->*field = value;
            s.repaint();
        },
        std::move(initial));
}

int TitlePosition(const DUI::SParameterAttribute& parameters, const char* title)
{
    const auto found = std::find(parameters.names.begin(), parameters.names.end(), title);
    return found == parameters.names.end() ? -1 : static_cast<int>(found - parameters.names.begin());
}
} // namespace

void WithMorph::Register()
{
    JuceKorvaneLib::Sliders::RegisterFeature(kFeatureName, [] { return std::make_unique<WithMorph>(); });
}

uint32_t WithMorph::IdA() const { return GetSlider().GetParamIdFromIdx(mParamIndexA); }
uint32_t WithMorph::IdB() const { return GetSlider().GetParamIdFromIdx(mParamIndexB); }

void WithMorph::SetAttributes(const rapidxml::xml_node<char>& node, const std::string& title, DUI::SShared& shared,
                              const DUI::SParameterAttribute& parameters)
{
    const SliderReader r(node, shared);
    mRegionColour = r.Colour("morph-region-color", mRegionColour);
    mRegionColourReverse = r.Colour("morph-region-color-reverse", mRegionColourReverse);
    mRegionColourCenter = r.Colour("morph-region-color-center", mRegionColourCenter);
    mTooltipScale = r.Float("tooltip-scale", 1.0f);
    mScaleMain = r.Bool("scale-m", false);
    // The titles follow the slider's parameter list, the main parameter (untitled) first.
    const int a = TitlePosition(parameters, kTitleA);
    if (a < 0)
        KORVANE_THROW("(" + title + ") : WithMorph requires a multiple-param with title \"" + kTitleA + "\" ");
    const int b = TitlePosition(parameters, kTitleB);
    if (b < 0)
        KORVANE_THROW("(" + title + ") : WithMorph requires a multiple-param with title \"" + kTitleB + "\" ");
    mParamIndexA = a;
    mParamIndexB = b;
    auto& slider = GetSlider();
    if (const auto* controller = slider.FindController(IdA()); controller != nullptr && controller->GetMapping() != nullptr)
        mMapping = *controller->GetMapping();
    if (const auto* controller = slider.FindController(IdB()); controller != nullptr && controller->GetMapping() != nullptr)
    {
        const auto* mappingB = controller->GetMapping();
        if (mappingB->mMin != mMapping.mMin || mappingB->mMax != mMapping.mMax)
            KORVANE_THROW("(" + title + ") : WithMorph A and B params need to have the same mapping \"\" ");
    }
    // A and B may take their whole range, in the layers' own units (the panel's ranges are
    // percentages, semitones, cents: a bound fixed in 0..1 units would stop them near zero).
    mBipolar = mMapping.mMin + mMapping.mMax == 0.0f;
    mLowerBound = std::min(mMapping.mMin, mMapping.mMax);
    mUpperBound = std::max(mMapping.mMin, mMapping.mMax);
    // The layers are shown from the start, not only after their first change.
    if (slider.FindController(IdA()) != nullptr)
        mValueA = slider.GetDisplayedValue(IdA());
    if (slider.FindController(IdB()) != nullptr)
        mValueB = slider.GetDisplayedValue(IdB());
}

void WithMorph::AddAttributesToMap(JuceKorvaneLib::AttributesMap& map) const
{
    DefMorphEntry(map, "morph_a", &MorphBase::mValueA, 0);
    DefMorphEntry(map, "morph_b", &MorphBase::mValueB, 0);
    DefMorphEntry(map, "morph-region-color", &MorphBase::mRegionColour, juce::Colour(0xFFFFFF00u));
    DefMorphEntry(map, "morph-region-color-reverse", &MorphBase::mRegionColourReverse, juce::Colour(0xFFFF0000u));
    DefMorphEntry(map, "morph-region-color-center", &MorphBase::mRegionColourCenter, juce::Colour(0xFFFFFFFFu));
    DefMorphEntry(map, "tooltip-scale", &MorphBase::mTooltipScale, 1.0);
    DefMorphEntry(map, "scale-m", &MorphBase::mScaleMain, false);
}

void WithMorph::UpdateViewFromModel(uint32_t paramId)
{
    auto& slider = GetSlider();
    if (paramId == IdA())
        mValueA = slider.GetDisplayedValue(paramId);
    else if (paramId == IdB())
        mValueB = slider.GetDisplayedValue(paramId);
    else
        return;
    slider.repaint();
}

void WithMorph::PaintContent(juce::Graphics& g)
{
    auto& slider = GetSlider();
    const auto clampToBounds = [this](float v) { return v < mLowerBound ? mLowerBound : v > mUpperBound ? mUpperBound : v; };
    // The spans sit where the layers' values lie on the slider's own scale.
    const float a = slider.ToVisual(mMapping.UnmapValue(clampToBounds(mValueA)));
    const float b = slider.ToVisual(mMapping.UnmapValue(clampToBounds(mValueB)));
    const auto* main = slider.FindController(ISlider::kNoParam);
    const float c = std::clamp(main != nullptr ? slider.ToVisual(main->GetValue()) : 0.0f, 0.0f, 1.0f);
    slider.PaintSpan(g, mRegionColour.getARGB(), kMorphNoColour, IdA(), a);
    slider.PaintSpan(g, mRegionColourReverse.getARGB(), kMorphNoColour, IdB(), b);
    slider.PaintSpan(g, mRegionColourCenter.getARGB(), kMorphNoColour, slider.GetParamIdFromIdx(0), c);
    if (slider.IsHovered())
        slider.PaintRange(g, kMorphVeil, kMorphNoColour, false, false, 0.0f, 1.0f);
}

bool WithMorph::MeansA(const juce::MouseEvent& e) { return e.mods.isShiftDown() || e.mods.isLeftButtonDown(); }

void WithMorph::ChangeEdits(bool begin)
{
    auto& slider = GetSlider();
    for (const uint32_t id : {IdA(), IdB()})
        if (auto* controller = slider.FindController(id))
        {
            if (begin)
                controller->BeginEdit();
            else
                controller->EndEdit();
        }
}

bool WithMorph::HandleMouseEvent(int kind, const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const bool sideA = MeansA(e);
    // A release closes what its press opened, wherever the pointer is now.
    if (kind == ISlider::kRelease)
    {
        if (mEditMode == kMain)
            ChangeEdits(false);
        else if (mEditMode == kEditA || mEditMode == kEditB)
            paramId = mEditMode == kEditA ? IdA() : IdB();
        mEditMode = kIdle;
        return false;
    }
    if (slider.IsHovered())
    {
        switch (kind)
        {
        case ISlider::kPress:
            paramId = sideA ? IdA() : IdB();
            mEditMode = sideA ? kEditA : kEditB;
            return false;
        case ISlider::kDrag:
        case ISlider::kWheelDrag:
            DragStep(e, paramId);
            return true;
        case ISlider::kDoubleClick:
            paramId = sideA ? IdA() : IdB();
            return false;
        default:
            return false;
        }
    }
    if (kind == ISlider::kPress)
    {
        ChangeEdits(true);
        mEditMode = kMain;
    }
    else if (kind == ISlider::kMove)
        paramId = IdA();
    return false;
}

void WithMorph::EndDragGestures()
{
    // The press over the centre opened A's and B's gestures; a layer press only the slider's own.
    if (mEditMode == kMain)
        ChangeEdits(false);
    mEditMode = kIdle;
}

float WithMorph::ABSensitivity(bool discrete, int n, bool fine)
{
    if (!discrete || n < 2)
        return fine ? 0.00025f : 0.004f;
    const float steps = static_cast<float>(n - 1);
    if (fine)
        return std::max(0.005f / steps, 0.00025f);
    return n <= 26 ? std::max(0.02f / steps, 0.004f) : 0.0666667f / steps;
}

float WithMorph::KeepWithinBounds(float newValue, float oldValue) const
{
    const float mNew = mMapping.MapPosition(newValue);
    const float mOld = mMapping.MapPosition(oldValue);
    if (mNew < mLowerBound)
    {
        if (mOld >= mLowerBound)
            return mMapping.UnmapValue(mLowerBound);
        if (mOld > mNew)
            return mMapping.UnmapValue(mOld);
    }
    else if (mNew > mUpperBound)
    {
        if (mOld <= mUpperBound)
            return mMapping.UnmapValue(mUpperBound);
        if (mOld < mNew)
            return mMapping.UnmapValue(mOld);
    }
    return newValue;
}

void WithMorph::DragStep(const juce::MouseEvent& e, uint32_t& paramId)
{
    auto& slider = GetSlider();
    const bool sideA = MeansA(e);
    const uint32_t side = sideA ? IdA() : IdB();
    auto* controller = slider.FindController(side);
    if (controller != nullptr)
    {
        const float v = slider.ToVisual(controller->GetValue());
        const bool fine = e.mods.isCtrlDown();
        const float s = ABSensitivity(slider.IsParamDiscrete(paramId), slider.GetParamNbDiscreteValues(paramId), fine);
        // A drag that moves to the other side starts afresh from that side's value: the slider's
        // drag re-anchors by itself when the dragged parameter changes. The press anchored the
        // first side already, so the first step keeps its movement.
        float moved = slider.MouseDrag(e, side, v, s, false, false);
        if (moved != v)
        {
            moved = KeepWithinBounds(moved, v);
            slider.QuantizeValue(side, slider.GetMappingFor(side, true), fine, moved);
            slider.repaint();
        }
    }
    mLastEditedA = sideA;
}

void WithMorph::GetTooltipInfos(std::vector<DUI::SParamTooltipInfo>& infos)
{
    auto& slider = GetSlider();
    uint32_t id = ISlider::kNoParam;
    juce::Colour colour(kMorphNoColour);
    if (mEditMode == kEditA || mEditMode == kEditB)
    {
        id = mEditMode == kEditA ? IdA() : IdB();
        colour = mEditMode == kEditA ? mRegionColour : mRegionColourReverse;
    }
    else if (mEditMode == kMain && mScaleMain)
        id = slider.GetParamIdFromIdx(0);
    else
        return;
    const auto& mapping = slider.GetMappingFor(id, true);
    const int decimals = mapping.mPrecision;
    DUI::SParamTooltipInfo info;
    info.paramId = id;
    info.name = slider.GetParamDisplayName(id);
    info.text = MappingTools::FloatToString(decimals, slider.GetDisplayedValue(id) * mTooltipScale);
    // The layer's value reads as the parameter's own does while hovered: with its unit, unless
    // the tooltip scale has turned it into another measure.
    const auto* controller = slider.FindController(id);
    const std::string unit = controller != nullptr && mTooltipScale == 1.0f ? controller->GetUnit() : std::string();
    if (!unit.empty())
        info.text += " " + unit;
    info.colour = colour;
    info.flag = true;
    infos.clear();
    infos.push_back(std::move(info));
}

} // namespace Korvane::QuartonyxEditor
