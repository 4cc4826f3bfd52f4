#pragma once
// The slider factory: the table of views, the table of composition types with their features,
// and the composer that builds one (view, type) composition from a layout element.

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class IMidiAssignmentManager;
class ISlider;
class SliderFeature;
struct ISliderAttribute;

/// One view of the view table: its XML name and the constructor of its class.
struct SliderView
{
    using Creator = std::function<std::unique_ptr<ISlider>(const std::string& title, const ISliderAttribute& settings,
                                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                                           const std::vector<uint32_t>& paramIds)>;
    std::string name;
    Creator create;
};

/// One composition type: its XML type name, its tag name and its features in declaration order.
struct SliderTag
{
    std::string typeName;
    std::string tagName;
    std::vector<std::string> features;
};

/// Builds compositions: a view with the features of a tag, each feature made by the creator
/// registered under its name. Every (view, tag) pair is a composition; the features are held in
/// a run-time list in declaration order, so no class is generated per pair.
class SliderComposer
{
public:
    /// Creates, binds and fills the composition of the element: parameters (the main one first),
    /// settings, view, features, the view's and the features' attributes, a first refresh.
    /// Throws CException (attributes, parameters, a feature that is not available); nothing of a
    /// failed composition stays behind.
    static std::unique_ptr<ISlider> Create(const SliderView& view, const SliderTag& tag,
                                           const rapidxml::xml_node<char>& node, const std::string& title,
                                           IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared);
};

/// The slider factory. Tables are filled before the first build; lookups are exact and
/// case-sensitive, views and types tried in table order. Message thread.
class Sliders
{
public:
    using FeatureCreator = std::function<std::unique_ptr<SliderFeature>()>;

    /// The nine views: "slider", "softbar", "softknob", "softimageknob", "slidingknob",
    /// "imageslider", "textslider", "imagetextslider", "curveslopeslider".
    static const std::vector<SliderView>& Views();
    /// The library's typed composition types (the untyped one is NoFeature()).
    static const std::vector<SliderTag>& LibraryTags();
    /// The product's typed types, tried after the library's by the product's builder.
    static const std::vector<SliderTag>& ProductTags();
    static const SliderTag& NoFeature();
    static void AddProductTag(SliderTag tag);

    /// Makes a feature available to the compositions that list it.
    static void RegisterFeature(const std::string& name, FeatureCreator creator);
    static bool HasFeature(const std::string& name);
    static std::unique_ptr<SliderFeature> CreateFeature(const std::string& name);
    /// Whether every feature of the tag is available.
    static bool IsAvailable(const SliderTag& tag);

    /// True for the view names other than "slider" and "softbar" (the callers test those two).
    static bool IsSliderViewName(const std::string& name);
    /// The composition of a view with a typed type (library's, plus the product's when asked);
    /// null when the view or the type is not in the tables.
    static std::unique_ptr<ISlider> CreateTypedSlider(const std::string& view, const std::string& type,
                                                      const rapidxml::xml_node<char>& node, const std::string& title,
                                                      IMidiAssignmentManager* midiManager,
                                                      DeclarativeUI::SShared& shared, bool withProductTags);
    /// The view without features; null when the view is unknown or the type is not empty.
    static std::unique_ptr<ISlider> CreateUntypedSlider(const std::string& view, const std::string& type,
                                                        const rapidxml::xml_node<char>& node, const std::string& title,
                                                        IMidiAssignmentManager* midiManager,
                                                        DeclarativeUI::SShared& shared);
    /// The slider of a layout element: the view from the element's name (or, on "slider", its
    /// "view"), the type from "type" (element, then its predefined style). Throws CException
    /// "ISlider: slider unknown. view:'<view>', type='<type>'" or "ISlider: view unknown:'<view>'".
    /// Records "ISlider" and "<type>_<view>" (or "<view>") when the build records used components.
    static std::unique_ptr<ISlider> CreateSlider(const rapidxml::xml_node<char>& node, const std::string& title,
                                                 IMidiAssignmentManager* midiManager, DeclarativeUI::SShared& shared,
                                                 bool withProductTags = false);
    /// Registers the nine view names with the component factory's slider table (once).
    static void Register();
};

} // namespace Korvane::JuceKorvaneLib
