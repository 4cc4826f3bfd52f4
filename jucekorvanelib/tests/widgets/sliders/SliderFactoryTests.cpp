// The slider factory: every (view, type) composition it can build, the names it records, its two
// errors, and the composer's fold over features.

#include "SliderTestSupport.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/Builder/SShared.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/sliders/views/SoftKnob.h"

#include <set>

using namespace Korvane::JuceKorvaneLib;
using namespace Korvane::JuceKorvaneLib::DeclarativeUI;
using SliderTest::SliderFixture;

namespace
{
/// The attributes a view needs to be built at all (its image strips).
std::string ViewExtras(const std::string& view)
{
    if (view == "imageslider" || view == "imagetextslider")
        return " image=\"digits_13.png\"";
    return {};
}

/// The attributes and children the features of a type need to be built.
std::pair<std::string, std::string> FeatureExtras(const SliderTag& tag)
{
    std::string attributes, inner;
    std::set<std::string> titles;
    const auto titled = [&](const std::string& title, const std::string& param) {
        if (titles.insert(title).second)
            inner += "<multiple_params title=\"" + title + "\" param=\"" + param + "\"/>";
    };
    for (const auto& feature : tag.features)
    {
        if (feature == "WithFader" || feature == "WithFaderRandom")
            attributes += " fader-size=\"6\"";
        else if (feature == "WithMagnetism")
            inner += "<zone from=\"0.4\" to=\"0.6\" val=\"0.5\"/>";
        else if (feature == "WithSecondaryParam" || feature == "WithNotifyOnMouseUp")
            titled("secondary", "Level");
        else if (feature == "WithModulationDisplay")
            titled("mod-amount", "Level");
        else if (feature == "WithHighlightedRegion")
            titled("highlighted-region", "Region");
        else if (feature == "WithSwitch")
            titled("Switch", "Level");
        else if (feature == "WithParamSum")
        {
            titled("sum-base", "Level");
            titled("sum-offset", "Mode");
        }
        else if (feature == "WithParamConstrainer")
            titled("constrain-upper", "Level");
        else if (feature == "WithMouseDownParam")
            titled("mouse-down-param", "Level");
    }
    // The titled parameters come first in the element, the zones after them.
    std::string zones;
    for (std::size_t at = inner.find("<zone"); at != std::string::npos; at = inner.find("<zone"))
    {
        const std::size_t end = inner.find("/>", at) + 2;
        zones += inner.substr(at, end - at);
        inner.erase(at, end - at);
    }
    return {attributes, inner + zones};
}

/// A feature that records its hooks and answers what the test sets.
class ProbeFeature : public SliderFeature
{
public:
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    explicit ProbeFeature(std::string name) : mName(std::move(name)) {}
    juce::Point<int> GetPopupPosition() const override { return mPopup; }
    float GetDragSensitivity(const juce::MouseEvent&, uint32_t) override { return mSensitivity; }
    SliderDragStep ApplyDragDelta(uint32_t, float, float) override { return mStep; }
    bool HandleMouseEvent(int kind, const juce::MouseEvent&, uint32_t&) override
    {
        Log().push_back(mName + ":" + std::to_string(kind));
        return mHandles;
    }
    void PaintContent(juce::Graphics&) override { Log().push_back(mName + ":paint"); }
    void UpdateViewFromModel(uint32_t) override { Log().push_back(mName + ":update"); }

    std::string mName;
    juce::Point<int> mPopup {kNoPosition, kNoPosition};
    float mSensitivity = kNoSensitivity;
    SliderDragStep mStep {kNoDragValue, false};
    bool mHandles = false;
};

class SliderFactoryTest : public SliderFixture
{
protected:
    SliderFactoryTest()
    {
        mFolder.Write("digits_13.png", std::string());
        static const bool registered = [] {
            Sliders::RegisterFeature("ProbeA", [] { return std::make_unique<ProbeFeature>("A"); });
            Sliders::RegisterFeature("ProbeB", [] { return std::make_unique<ProbeFeature>("B"); });
            Sliders::AddProductTag({"probes", "Probes", {"ProbeA", "ProbeB"}});
            return true;
        }();
        (void)registered;
    }
    /// Builds one slider element directly through the factory (product types included).
    std::unique_ptr<ISlider> Create(const std::string& element, bool withProductTags = true)
    {
        mDocuments.push_back(std::make_unique<rapidxml::xml_document<char>>());
        mTexts.push_back(std::make_unique<std::string>(element));
        mDocuments.back()->parse<0>(mTexts.back()->data());
        return Sliders::CreateSlider(*mDocuments.back()->first_node(), "S", nullptr, mBuilder->GetShared(), withProductTags);
    }
    std::string ErrorOf(const std::string& element)
    {
        try
        {
            Create(element, false);
        }
        catch (const std::exception& e)
        {
            const std::string text = e.what();
            return text.substr(0, text.rfind('('));
        }
        return "no error";
    }
    std::vector<std::unique_ptr<std::string>> mTexts;
    std::vector<std::unique_ptr<rapidxml::xml_document<char>>> mDocuments;
};
} // namespace

TEST_F(SliderFactoryTest, EveryViewWithEveryAvailableTypeBuildsAndReadsItsTypeBack)
{
    P(6).name = "Region";
    P(6).data.assign(8, 0);
    std::vector<SliderTag> tags {Sliders::NoFeature()};
    for (const auto& tag : Sliders::LibraryTags())
    {
        EXPECT_TRUE(Sliders::IsAvailable(tag)) << tag.typeName;
        tags.push_back(tag);
    }
    ASSERT_EQ(Sliders::Views().size(), 9u);
    std::string layout;
    for (const auto& view : Sliders::Views())
        for (const auto& tag : tags)
        {
            const std::string title = view.name + "_" + (tag.typeName.empty() ? "none" : tag.typeName);
            const auto [attributes, inner] = FeatureExtras(tag);
            layout += "<slider view=\"" + view.name + "\" type=\"" + tag.typeName + "\" title=\"" + title
                + "\" param=\"Cutoff\" x=\"0\" y=\"0\" w=\"40\" h=\"40\"" + ViewExtras(view.name) + attributes + ">" + inner
                + "</slider>";
        }
    mBuilder->GetShared().mRecordUsedComponents = true;
    ASSERT_NE(Build(layout), 0) << mBuilder->GetLastError();
    for (const auto& view : Sliders::Views())
        for (const auto& tag : tags)
        {
            const std::string title = view.name + "_" + (tag.typeName.empty() ? "none" : tag.typeName);
            auto* slider = Find(title);
            ASSERT_NE(slider, nullptr) << title;
            EXPECT_EQ(slider->GetViewName(), view.name);
            EXPECT_EQ(slider->GetAttributesMap().GetAttribute("type").mGetter(*slider).AsString(), tag.typeName) << title;
            EXPECT_EQ(slider->GetFeatures().size(), tag.features.size());
            EXPECT_EQ(mBuilder->GetShared().mUsedElementNames.count(tag.typeName.empty() ? view.name : tag.typeName + "_" + view.name), 1u);
        }
    EXPECT_EQ(mBuilder->GetShared().mUsedElementNames.count("ISlider"), 1u);
}

TEST_F(SliderFactoryTest, ViewAndTypeResolutionFollowsTheElementTheViewAttributeAndTheStyle)
{
    const auto viewOf = [&](const std::string& element) { return Create(element)->GetViewName(); };
    EXPECT_EQ(viewOf("<slider param=\"Cutoff\"/>"), "slider");
    EXPECT_EQ(viewOf("<slider view=\"softknob\" param=\"Cutoff\"/>"), "softknob");
    EXPECT_EQ(viewOf("<softknob view=\"textslider\" param=\"Cutoff\"/>"), "softknob") << "only \"slider\" takes a view";
    mBuilder->GetShared().mStringConstants["KNOBVIEW"] = "softbar";
    EXPECT_EQ(viewOf("<slider view=\"KNOBVIEW\" param=\"Cutoff\"/>"), "softbar");

    mBuilder->GetShared().mRecordUsedComponents = true;
    mBuilder->GetShared().mUsedElementNames.clear();
    auto bar = Create("<softbar type=\"slider\" param=\"Cutoff\"/>");
    EXPECT_TRUE(bar->GetTypeName().empty()) << "the type \"slider\" is no type";
    EXPECT_EQ(mBuilder->GetShared().mUsedElementNames.count("slider_softbar"), 1u);
    EXPECT_EQ(Create("<softknob type=\"\" param=\"Cutoff\"/>")->GetTypeName(), "");
    EXPECT_EQ(mBuilder->GetShared().mUsedElementNames.count("softknob"), 1u);
}

TEST_F(SliderFactoryTest, UnknownNamesFailWithTheFactorysTexts)
{
    const struct
    {
        const char* element;
        const char* error;
    } cases[] = {
        {"<softknob type=\"Fader\" param=\"Cutoff\"/>", "ISlider: slider unknown. view:'softknob', type='Fader'"},
        {"<slider view=\"knob\" param=\"Cutoff\"/>", "ISlider: view unknown:'knob'"},
        {"<slider view=\"knob\" type=\"fader\" param=\"Cutoff\"/>", "ISlider: slider unknown. view:'knob', type='fader'"},
        {"<textslider type=\"probes\" param=\"Cutoff\"/>", "ISlider: slider unknown. view:'textslider', type='probes'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.element), c.error) << c.element;
    // A known type whose features are not built yet says so instead of half building.
    if (!Sliders::IsAvailable(Sliders::LibraryTags().front()))
    {
        EXPECT_NE(ErrorOf("<softknob type=\"fader\" param=\"Cutoff\"/>").find("feature WithFader of type 'fader' is not available"),
                  std::string::npos);
    }
    EXPECT_TRUE(Sliders::IsSliderViewName("softimageknob"));
    EXPECT_FALSE(Sliders::IsSliderViewName("softbar"));
    EXPECT_FALSE(Sliders::IsSliderViewName("slider"));
    EXPECT_FALSE(Sliders::IsSliderViewName("knob"));
}

TEST_F(SliderFactoryTest, TheComposerFoldsFeaturesInDeclarationOrder)
{
    auto slider = Create("<softknob type=\"probes\" param=\"Cutoff\"/>");
    ASSERT_EQ(slider->GetFeatures().size(), 2u);
    auto& a = static_cast<ProbeFeature&>(*slider->GetFeatures()[0]);
    auto& b = static_cast<ProbeFeature&>(*slider->GetFeatures()[1]);
    const auto event = Korvane::JuceKorvaneLib::Tests::MouseEventOn(*slider);

    // Sensitivity: the first answer other than exactly 1000 wins, -1000 included.
    EXPECT_EQ(slider->GetDragSensitivity(event, 1), SliderFeature::kNoSensitivity);
    b.mSensitivity = 0.5f;
    EXPECT_EQ(slider->GetDragSensitivity(event, 1), 0.5f);
    a.mSensitivity = -SliderFeature::kNoSensitivity;
    EXPECT_EQ(slider->GetDragSensitivity(event, 1), -SliderFeature::kNoSensitivity);
    EXPECT_FLOAT_EQ(slider->ComputeDragSensitivity(event, 1), -0.004f) << "the slider's own sensitivity, inverted";

    // Drag steps: -1 passes on even with its re-anchor flag; none: value + delta.
    a.mStep = {SliderFeature::kNoDragValue, true};
    auto step = slider->ApplyDragDelta(1, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(step.value, 0.75f);
    EXPECT_FALSE(step.reanchor);
    b.mStep = {0.1f, true};
    step = slider->ApplyDragDelta(1, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(step.value, 0.1f);
    EXPECT_TRUE(step.reanchor);

    // Popup position: the last feature with one wins.
    a.mPopup = {1, 2};
    b.mPopup = {3, 4};
    EXPECT_EQ(slider->GetPopupPosition(), juce::Point<int>(3, 4));

    // Mouse events: the first feature that handles one ends the fold.
    ProbeFeature::Log().clear();
    a.mHandles = true;
    uint32_t id = 1;
    EXPECT_TRUE(slider->HandleMouseEvent(ISlider::kPress, event, id));
    EXPECT_EQ(ProbeFeature::Log(), std::vector<std::string>({"A:0"}));

    // Display state 1 hides the view, not the features' layers.
    ProbeFeature::Log().clear();
    slider->setSize(40, 40);
    slider->mDisplayState = 1;
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    slider->paintEntireComponent(g, false);
    EXPECT_EQ(ProbeFeature::Log(), std::vector<std::string>({"A:paint", "B:paint"}));
}

TEST_F(SliderFactoryTest, AFailedCompositionLeavesNothingBehind)
{
    // The view's attribute check fails after the parameters were bound: the half-built slider
    // and its bindings go with the exception.
    EXPECT_NE(ErrorOf("<softknob bipolar=\"1\" reverse-ring-drawing=\"1\" param=\"Cutoff\"/>").find("can't be used at the same time"),
              std::string::npos);
    EXPECT_EQ(ErrorOf("<softknob param=\"Nothing\"/>").find("no error"), std::string::npos);
    EXPECT_EQ(P(1).openEdits, 0);
}
