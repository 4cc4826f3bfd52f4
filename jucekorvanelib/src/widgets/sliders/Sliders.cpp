#include "widgets/sliders/Sliders.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "DeclarativeUI/Builder/ParametersAttributes.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/UIBuilderUtils.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/features/SliderFeatureSupport.h"
#include "widgets/sliders/views/ImageSlider.h"
#include "widgets/sliders/views/KnobVariants.h"
#include "widgets/sliders/views/SoftBar.h"
#include "widgets/sliders/views/SoftKnob.h"
#include "widgets/sliders/views/TextSlider.h"
#include "widgets/tooltips/ParamTooltipManager.h"

#include <CException.h>
#include <StringFunctions.h>

#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
template <typename View>
SliderView MakeSliderView(const char* name)
{
    return {name, [](const std::string& title, const ISliderAttribute& settings, IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids) -> std::unique_ptr<ISlider> {
                return std::make_unique<View>(title, settings, generator, ids);
            }};
}

std::vector<SliderTag>& ProductTagList()
{
    static std::vector<SliderTag> tags;
    return tags;
}

std::unordered_map<std::string, Sliders::FeatureCreator>& FeatureCreators()
{
    // The library's features are there from the first lookup; products add theirs.
    static std::unordered_map<std::string, Sliders::FeatureCreator> creators = [] {
        std::unordered_map<std::string, Sliders::FeatureCreator> library;
        SliderFeatureSupport::RegisterLibraryFeatures(
            [&library](const std::string& name, Sliders::FeatureCreator creator) { library[name] = std::move(creator); });
        return library;
    }();
    return creators;
}

const SliderView* FindSliderView(const std::string& name)
{
    for (const auto& view : Sliders::Views())
        if (view.name == name)
            return &view;
    return nullptr;
}
} // namespace

// ---- Composer ------------------------------------------------------------------------------------

std::unique_ptr<ISlider> SliderComposer::Create(const SliderView& view, const SliderTag& tag, const SliderNode& node,
                                                const std::string& title, IMidiAssignmentManager*, SShared& shared)
{
    // Features first: a composition whose features are not all there is refused before anything is built.
    std::vector<std::unique_ptr<SliderFeature>> features;
    for (const auto& name : tag.features)
    {
        auto feature = Sliders::CreateFeature(name);
        if (feature == nullptr)
            KORVANE_THROW("ISlider " + title + ": feature " + name + " of type '" + tag.typeName + "' is not available");
        features.push_back(std::move(feature));
    }
    SParameterAttribute parameters = ParametersAttributes::GetParametersAttributes(node, title, shared, "param");
    if (parameters.ids.empty() || parameters.ids.front() != parameters.id)
    {
        parameters.ids.insert(parameters.ids.begin(), parameters.id);
        parameters.names.insert(parameters.names.begin(), std::string());
    }
    ISliderAttribute settings;
    ISlider::GetSliderAttribute(node, shared, settings);
    // The composition is owned here until it is complete: a later step that throws releases it,
    // and with it every binding it made (parameter controllers, assignment overlays).
    std::unique_ptr<ISlider> slider = view.create(title, settings, shared.mGenerator, parameters.ids);
    slider->SetCompositionNames(tag.typeName, view.name);
    for (auto& feature : features)
        slider->AddFeature(std::move(feature));
    slider->InitFromNode(&node, title, shared, parameters, false);
    // While hovered or dragged, the view's message manager shows the slider's name and value.
    slider->RegisterForParamTooltip(slider.get(), static_cast<ParamTooltipManager*>(shared.mParamTooltipManager),
                                    parameters);
    slider->SetSpecificAttributes(node, shared);
    for (const auto& feature : slider->GetFeatures())
        feature->SetAttributes(node, title, shared, parameters);
    slider->UpdateViewFromModel(parameters.ids.front());
    return slider;
}

// ---- Tables -----------------------------------------------------------------------------------------

const std::vector<SliderView>& Sliders::Views()
{
    static const std::vector<SliderView> views {
        MakeSliderView<ISlider>("slider"),
        MakeSliderView<SoftBar>("softbar"),
        MakeSliderView<SoftKnob>("softknob"),
        MakeSliderView<SoftImageKnob>("softimageknob"),
        MakeSliderView<SlidingKnob>("slidingknob"),
        MakeSliderView<ImageSlider>("imageslider"),
        MakeSliderView<TextSlider>("textslider"),
        MakeSliderView<ImageTextSlider>("imagetextslider"),
        MakeSliderView<CurveSlopeSlider>("curveslopeslider"),
    };
    return views;
}

const SliderTag& Sliders::NoFeature()
{
    static const SliderTag tag {"", "NoFeature", {}};
    return tag;
}

const std::vector<SliderTag>& Sliders::LibraryTags()
{
    static const std::vector<SliderTag> tags {
        {"fader", "Fader", {"WithFader"}},
        {"double", "Double", {"WithSecondaryParam"}},
        {"modulation", "Modulation", {"WithModulationDisplay"}},
        {"feedback", "Feedback", {"WithFeedback"}},
        {"faderfeedback", "FaderFeedback", {"WithFeedback", "WithFader"}},
        {"ghost", "Ghost", {"WithGhost"}},
        {"ghostfader", "GhostFader", {"WithGhost", "WithFader", "WithDiscretization"}},
        {"magnetic", "Magnetic", {"WithMagnetism"}},
        {"doublemagnetic", "DoubleMagnetic", {"WithSecondaryParam", "WithMagnetism"}},
        {"magneticfader", "MagneticFader", {"WithMagnetism", "WithFader"}},
        {"magneticmodulation", "MagneticModulation", {"WithMagnetism", "WithModulationDisplay"}},
        {"magneticmodfader", "MagneticModFader", {"WithMagnetism", "WithModulationDisplay", "WithFader"}},
        {"hiddenandvarying", "HiddenAndVarying", {"WithHideOnDefaultValue", "WithVaryingColor"}},
        {"magnetichiddenandvarying", "MagneticHiddenAndVarying", {"WithMagnetism", "WithHideOnDefaultValue", "WithVaryingColor"}},
        {"mapped_sensitivity", "MappedSensitivity", {"WithMappedSensitivity"}},
        {"doubleandmod", "DoubleAndModulation", {"WithModulationDisplay", "WithSecondaryParam"}},
        {"modfader", "ModulationFader", {"WithModulationDisplay", "WithFader"}},
        {"doublemodfader", "DoubleModulationFader", {"WithModulationDisplay", "WithFader", "WithSecondaryParam"}},
        {"constrained", "Constrained", {"WithParamConstrainer"}},
        {"customreset", "CustomReset", {"WithCustomResetValue"}},
        {"switch", "Switch", {"WithSwitch"}},
        {"discretized", "Discretized", {"WithDiscretization"}},
        {"discretizedmappedsensitivity", "DiscretizedMappedSensitivity", {"WithDiscretization", "WithMappedSensitivity"}},
        {"highlight", "Highlight", {"WithHighlightedRegion"}},
        {"modulationhighlight", "ModulationHighlight", {"WithModulationDisplay", "WithHighlightedRegion"}},
        {"modulationhighlightdiscretized", "ModulationHighlightDiscretized",
         {"WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization"}},
        {"magneticmodulationhighlightdiscretized", "MagneticModulationHighlightDiscretized",
         {"WithMagnetism", "WithModulationDisplay", "WithHighlightedRegion", "WithDiscretization"}},
        {"magneticmodulationhighlight", "MagneticModulationHighlight",
         {"WithMagnetism", "WithModulationDisplay", "WithHighlightedRegion"}},
        {"mouseupnotifier", "MouseUpNotifier", {"WithNotifyOnMouseUp"}},
        {"magneticswitch", "MagneticSwitch", {"WithMagnetism", "WithSwitch"}},
        {"magneticfaderswitch", "MagneticFaderSwitch", {"WithMagnetism", "WithFader", "WithSwitch"}},
        {"modulationdiscretized", "ModulationDiscretized", {"WithModulationDisplay", "WithDiscretization"}},
        {"mousedownparam", "MouseDownParam", {"WithMouseDownParam"}},
        {"randomfader", "RandomFader", {"WithFaderRandom"}},
        {"magneticrandomfader", "MagneticRandomFader", {"WithMagnetism", "WithFaderRandom"}},
        {"parametersum", "ParameterSum", {"WithParamSum"}},
        {"magneticdiscretized", "MagneticDiscretized", {"WithMagnetism", "WithDiscretization"}},
        {"magneticfeedback", "MagneticFeedback", {"WithMagnetism", "WithFeedback"}},
        {"magnetichiddenandvaryingfeedback", "MagneticHiddenAndVaryingFeedback",
         {"WithMagnetism", "WithHideOnDefaultValue", "WithVaryingColor", "WithFeedback"}},
        {"constrainedfader", "ConstrainedFader", {"WithParamConstrainer", "WithFader"}},
        {"magneticconstrainedfader", "MagneticConstrainedFader", {"WithMagnetism", "WithParamConstrainer", "WithFader"}},
    };
    return tags;
}

const std::vector<SliderTag>& Sliders::ProductTags() { return ProductTagList(); }

void Sliders::AddProductTag(SliderTag tag)
{
    for (const auto& existing : ProductTagList())
        if (existing.typeName == tag.typeName)
            return;
    ProductTagList().push_back(std::move(tag));
}

void Sliders::RegisterFeature(const std::string& name, FeatureCreator creator)
{
    FeatureCreators()[name] = std::move(creator);
}

bool Sliders::HasFeature(const std::string& name) { return FeatureCreators().count(name) != 0; }

std::unique_ptr<SliderFeature> Sliders::CreateFeature(const std::string& name)
{
    const auto found = FeatureCreators().find(name);
    return found != FeatureCreators().end() && found->second ? found->second() : nullptr;
}

bool Sliders::IsAvailable(const SliderTag& tag)
{
    for (const auto& name : tag.features)
        if (!HasFeature(name))
            return false;
    return true;
}

bool Sliders::IsSliderViewName(const std::string& name)
{
    return name != "slider" && name != "softbar" && FindSliderView(name) != nullptr;
}

// ---- Lookups ----------------------------------------------------------------------------------------------

std::unique_ptr<ISlider> Sliders::CreateTypedSlider(const std::string& view, const std::string& type, const SliderNode& node,
                                                    const std::string& title, IMidiAssignmentManager* midiManager,
                                                    SShared& shared, bool withProductTags)
{
    const SliderView* found = FindSliderView(view);
    if (found == nullptr || type.empty())
        return nullptr;
    for (const auto& tag : LibraryTags())
        if (tag.typeName == type)
            return SliderComposer::Create(*found, tag, node, title, midiManager, shared);
    if (withProductTags)
        for (const auto& tag : ProductTags())
            if (tag.typeName == type)
                return SliderComposer::Create(*found, tag, node, title, midiManager, shared);
    return nullptr;
}

std::unique_ptr<ISlider> Sliders::CreateUntypedSlider(const std::string& view, const std::string& type, const SliderNode& node,
                                                      const std::string& title, IMidiAssignmentManager* midiManager,
                                                      SShared& shared)
{
    const SliderView* found = FindSliderView(view);
    if (found == nullptr || !type.empty())
        return nullptr;
    return SliderComposer::Create(*found, NoFeature(), node, title, midiManager, shared);
}

std::unique_ptr<ISlider> Sliders::CreateSlider(const SliderNode& node, const std::string& title,
                                               IMidiAssignmentManager* midiManager, SShared& shared, bool withProductTags)
{
    const SliderNode* style = UIBuilderUtils::GetPredefinedStyleOf(node, shared);
    const auto* typeAttribute = ISlider::FindAttribute(node, style, "type");
    const std::string elementName(node.name(), node.name_size());
    std::string view = elementName;
    if (elementName == "slider")
        if (const auto* viewAttribute = ISlider::FindAttribute(node, style, "view"))
            view = LookupOrSubstitute(std::string(viewAttribute->value(), viewAttribute->value_size()), shared.mStringConstants);
    const std::string type = typeAttribute != nullptr
        ? LookupOrSubstitute(std::string(typeAttribute->value(), typeAttribute->value_size()), shared.mStringConstants)
        : std::string();
    std::unique_ptr<ISlider> slider;
    if (!type.empty() && type != "slider")
    {
        slider = CreateTypedSlider(view, type, node, title, midiManager, shared, withProductTags);
        if (slider == nullptr)
            KORVANE_THROW("ISlider: slider unknown. view:'" + view + "', type='" + type + "'");
    }
    else
    {
        slider = CreateUntypedSlider(view, std::string(), node, title, midiManager, shared);
        if (slider == nullptr)
            KORVANE_THROW("ISlider: view unknown:'" + view + "'");
    }
    if (shared.mRecordUsedComponents)
    {
        shared.mUsedElementNames.insert("ISlider");
        shared.mUsedElementNames.insert(type.empty() ? view : type + "_" + view);
    }
    return slider;
}

void Sliders::Register()
{
    static const bool done = [] {
        for (const auto& view : Views())
        {
            if (ComponentFactory::Sliders().Contains(view.name))
                continue;
            ComponentFactory::Sliders().Register(view.name, [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
                return Sliders::CreateSlider(c.node, c.title, c.builder.GetMidiAssignmentManager(), c.shared);
            });
        }
        return true;
    }();
    (void)done;
}

} // namespace Korvane::JuceKorvaneLib
