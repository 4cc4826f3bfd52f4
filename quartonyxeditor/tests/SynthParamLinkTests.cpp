// The product's parameter links: mirroring internal parameters onto host parameters and the
// morphed value between the A and B layers.

#include "synth/ProductParamLinks.h"
#include "synth/SingleToMultiParamLink.h"

#include "Params/InternalParamIds.h"
#include "Params/ParamDescriptor.h"

#include <CException.h>
#include <Processor/QuartonyxEditorMorph.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Korvane;
using namespace Korvane::QuartonyxEditor;
using WrapperLib::IParamListener;
using WrapperLib::ParamValue;

namespace
{
constexpr uint32_t kInternal = WrapperLib::InternalParamIds::kInternalFlag;

/// Parameters by name with values and descriptors; a change notifies the registered links.
class LinkHost : public WrapperLib::IParamActionHost
{
public:
    const WrapperLib::ParamDescriptor& GetParamDescriptor(uint32_t id) const override
    {
        const auto found = descriptors.find(id);
        return found != descriptors.end() ? found->second : fallback;
    }
    WrapperLib::ParamInterface* AddParamListener(uint32_t id, IParamListener* listener) override
    {
        listeners[id].push_back(listener);
        return nullptr;
    }
    bool SetParamValue(uint32_t origin, uint32_t id, ParamValue& value) override
    {
        sets.push_back(std::to_string(origin) + " " + std::to_string(id) + " " + std::to_string(value.GetFloat()));
        const float previous = values[id];
        values[id] = value.GetFloat();
        // Like the controller: listeners hear a change that is not an echo of the same value.
        if (previous != value.GetFloat())
            for (IParamListener* listener : listeners[id])
                listener->onParamChanged(id, value, static_cast<int>(origin));
        return true;
    }
    bool GetParamValue(uint32_t id, ParamValue& value) const override
    {
        const auto found = values.find(id);
        if (found == values.end())
            return false;
        value = ParamValue(found->second);
        return true;
    }
    void BeginParamEdit(uint32_t origin, uint32_t id) override
    {
        edits.push_back("begin " + std::to_string(origin) + " " + std::to_string(id));
    }
    void EndParamEdit(uint32_t origin, uint32_t id) override
    {
        edits.push_back("end " + std::to_string(origin) + " " + std::to_string(id));
    }
    uint32_t TakeNextOriginId() override { return 12; }
    WrapperLib::ParamNameToIdFunction GetFunParamNameToId(uint32_t) const override { return NameToId(); }

    WrapperLib::ParamNameToIdFunction NameToId() const
    {
        return [this](const std::string& name) {
            const auto found = ids.find(name);
            return found == ids.end() ? WrapperLib::kNoParamId : found->second;
        };
    }
    void Add(const std::string& name, uint32_t id, float value = 0.0f, float min = 0.0f, float max = 1.0f)
    {
        ids[name] = id;
        values[id] = value;
        WrapperLib::ParamDescriptor& descriptor = descriptors[id];
        descriptor.mName = name;
        descriptor.mMapping.mMin = min;
        descriptor.mMapping.mMax = max;
    }
    /// A change made by the user or the synthesizer, as the controller delivers it.
    void Change(const std::string& name, float value, int origin)
    {
        const uint32_t id = ids.at(name);
        values[id] = value;
        for (IParamListener* listener : listeners[id])
            listener->onParamChanged(id, ParamValue(value), origin);
    }

    std::map<std::string, uint32_t> ids;
    std::map<uint32_t, float> values;
    std::map<uint32_t, WrapperLib::ParamDescriptor> descriptors;
    std::map<uint32_t, std::vector<IParamListener*>> listeners;
    WrapperLib::ParamDescriptor fallback;
    std::vector<std::string> sets;
    std::vector<std::string> edits;
};

struct LinkParsedNode
{
    explicit LinkParsedNode(std::string xml) : text(std::move(xml)) { document.parse<0>(text.data()); }
    const rapidxml::xml_node<char>& Node() const { return *document.first_node(); }
    std::string text;
    rapidxml::xml_document<char> document;
};

class SynthParamLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.Add("Morph", kInternal | 1, 0.25f);
        host.Add("Cutoff", 10);
        host.Add("Cutoff_A", kInternal | 11, 0.2f, 0.0f, 100.0f);
        host.Add("Cutoff_B", kInternal | 12, 0.6f, 0.0f, 100.0f);
        host.Add("Cutoff_M", kInternal | 13, 0.0f, 0.0f, 100.0f);
        host.Add("Hold", kInternal | 20);
        host.Add("Hold_AUTO", 21);
    }
    std::unique_ptr<MorphParamLink> Morph(const std::string& children)
    {
        LinkParsedNode node("<morph_param_link>" + children + "</morph_param_link>");
        return MorphParamLink::Create(node.Node(), host.NameToId(), host, constants,
                                      [this](uint32_t id, float value) {
                                          queued.emplace_back(id, value);
                                          return true;
                                      });
    }
    // The full morph link of a learnt knob's edits: whether another instance's processor moves
    // the layers (the synthesizer held), whether an origin-5 change is the synthesizer's own MIDI
    // (`synthesizerMidi`, read at each edit), each layer write recorded as "origin layer".
    std::unique_ptr<MorphParamLink> KnobMorph(bool held, const bool& synthesizerMidi, std::vector<std::string>& recorded)
    {
        auto link = Morph(FullMorph());
        link->SetLayersMovedElsewhere([held] { return held; });
        link->SetControllerEdit([&synthesizerMidi] { return !synthesizerMidi; });
        link->SetLayerRecord([&recorded](uint32_t origin, uint32_t layer, float) {
            recorded.push_back(std::to_string(origin) + " " + std::to_string(layer));
        });
        return link;
    }
    std::unique_ptr<SimpleABMLink> Switching(const std::string& children)
    {
        LinkParsedNode node("<simple_abm_link>" + children + "</simple_abm_link>");
        return SimpleABMLink::Create(node.Node(), host.NameToId(), host, constants);
    }
    std::string FullSwitching() const
    {
        return Param("morph", "Morph") + Param("param_morphed", "Cutoff_M") + Param("param_a", "Cutoff_A") +
               Param("param_b", "Cutoff_B");
    }
    std::unique_ptr<AutoParamLink> Auto(const std::string& children)
    {
        LinkParsedNode node("<auto_param_link>" + children + "</auto_param_link>");
        return AutoParamLink::Create(node.Node(), host.NameToId(), host, constants);
    }
    static std::string Param(const std::string& title, const std::string& name)
    {
        return "<param title=\"" + title + "\" name=\"" + name + "\"/>";
    }
    std::string FullMorph() const
    {
        return Param("morph", "Morph") + Param("param_morphed", "MORPHED") + Param("param_a", "Cutoff_A") +
               Param("param_b", "Cutoff_B") + Param("param_automation", "Cutoff");
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LinkHost host;
    std::map<std::string, std::string> constants {{"MORPHED", "Cutoff_M"}};
    std::vector<std::pair<uint32_t, float>> queued;
};
} // namespace

TEST_F(SynthParamLinkTest, AChangeOfALayerPutsTheMorphedValueBetweenAAndB)
{
    const auto link = Morph(FullMorph());
    host.Change("Cutoff_A", 0.2f, 11);
    EXPECT_NEAR(host.values.at(kInternal | 13), 0.3f, 1e-6f);
    EXPECT_TRUE(queued.empty());
}

TEST_F(SynthParamLinkTest, TheMorphedValueIsTheEditorProcessorsOfTheLayers)
{
    const auto link = Morph(FullMorph());
    // The processor holds a layer value v as v / 2 + 1 / 4 and derives clamp((2B - 2A) m + 2A - 0.5):
    // the layers' own values blended along the knob, whatever the parameter's curve or units.
    host.descriptors[kInternal | 11].mMapping.mMax = 20000.0f;
    struct Case
    {
        float morph, a, b, morphed;
    };
    const Case cases[] = {
        {0.0f, 0.9f, 0.2f, 0.9f}, // morph 0 follows A
        {1.0f, 0.9f, 0.2f, 0.2f}, // morph 1 follows B
        {0.5f, 0.0f, 1.0f, 0.5f},
        {0.25f, 0.2f, 0.6f, 0.3f},
        {0.75f, 1.0f, 1.0f, 1.0f}, // the ends stay inside the range
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = c.a;
        host.Change("Cutoff_B", c.b, 5);
        EXPECT_NEAR(host.values.at(kInternal | 13), c.morphed, 1e-6f) << c.morph << " " << c.a << " " << c.b;
    }
}

TEST_F(SynthParamLinkTest, AMorphedListTakesTheItemTheMorphFallsIn)
{
    // As the processor's value comes back through the item list.
    const std::vector<std::string> items {"Low Pass", "Band Pass", "High Pass", "Notch"};
    host.descriptors[kInternal | 13].mIsDiscrete = true;
    host.descriptors[kInternal | 13].mItemList = &items;
    const auto link = Morph(FullMorph());
    host.values[kInternal | 11] = 1.0f / 3.0f;
    host.Change("Cutoff_B", 1.0f, 11); // a quarter of the way from Band Pass to Notch: 0.5
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 2.0f / 3.0f);
    host.values[kInternal | 1] = 0.0f;
    host.Change("Cutoff_B", 0.0f, 11);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 1.0f / 3.0f);
}

// An edit of a list's current value splits its layers as the processor does, and each layer
// holds one of the list's items, as the processor's layers come back through the item list: one
// between two items went to the synthesizer as none of them, and a save, which keeps the item a
// value selects, gave back another sound at another morph position. Before, the split left the
// layers between items (from Low Pass at morph 0.3, Band Pass gave A 0.402 and B 0.172).
TEST_F(SynthParamLinkTest, AListsEditLeavesEachLayerOnAnItemThatGivesTheEdit)
{
    const std::vector<std::string> items {"Low Pass", "Band Pass", "High Pass", "Notch"};
    for (const uint32_t layer : {kInternal | 11, kInternal | 12, kInternal | 13})
    {
        host.descriptors[layer].mIsDiscrete = true;
        host.descriptors[layer].mItemList = &items;
    }
    const auto link = Morph(FullMorph());
    bool connected = false;
    link->SetLayersMovedElsewhere([&connected] { return connected; });
    constexpr float kThird = 1.0f / 3.0f;
    constexpr float kTwoThirds = 2.0f / 3.0f;
    struct Case
    {
        float morph, a, b, edited; ///< the layers before the edit, the item edited
        float newA, newB;          ///< the layers after it
    };
    const Case cases[] = {
        {0.3f, 0.0f, 0.0f, kThird, kThird, kThird},       // the split's items (Band, Low) give Low
        {0.5f, 0.0f, 1.0f, kThird, 0.0f, kTwoThirds},     // the split lands on items: kept
        {0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},             // to Notch: both at the top
        {0.0f, 0.0f, 1.0f, kThird, kThird, 1.0f},         // morph 0: A alone
        {1.0f, kTwoThirds, 0.0f, 1.0f, kTwoThirds, 1.0f}, // morph 1: B alone
        {0.2f, 0.0f, 0.0f, kTwoThirds, kTwoThirds, kThird},
    };
    for (const bool withSynthesizer : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(withSynthesizer ? "with" : "without") + " the synthesizer, morph " +
                         std::to_string(c.morph) + ", edit " + std::to_string(c.edited));
            connected = withSynthesizer;
            host.values[kInternal | 1] = c.morph;
            host.values[kInternal | 11] = c.a;
            host.values[kInternal | 12] = c.b;
            host.values[kInternal | 13] = Processor::QuartonyxEditor::MorphLayers(c.a, c.b, c.morph);
            queued.clear();
            host.Change("Cutoff", c.edited, 0);
            const float newA = host.values.at(kInternal | 11);
            const float newB = host.values.at(kInternal | 12);
            EXPECT_FLOAT_EQ(newA, c.newA) << "layer A";
            EXPECT_FLOAT_EQ(newB, c.newB) << "layer B";
            // The morphed value shows the item edited, and so does the morph of the layers.
            EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), c.edited) << "the morphed value";
            for (const auto& [id, value] : queued)
                EXPECT_FLOAT_EQ(value, host.values.at(id)) << "sent for " << id;
            if (withSynthesizer)
            {
                EXPECT_FALSE(queued.empty());
            }
        }
}

TEST_F(SynthParamLinkTest, EditsForTheSynthesizerAreQueuedNotMorphed)
{
    const auto link = Morph(FullMorph());
    host.Change("Cutoff_A", 0.7f, 12);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].first, kInternal | 11);
    EXPECT_FLOAT_EQ(queued[0].second, 0.7f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 0.0f);
}

TEST_F(SynthParamLinkTest, MorphedEditsAreMirroredInsideOneGesture)
{
    const auto link = Morph(FullMorph());
    host.Change("Cutoff_M", 0.1f, 11);
    host.Change("Cutoff_M", 0.2f, 11);
    host.Change("Cutoff_M", 0.3f, 4);
    EXPECT_EQ(host.edits, (std::vector<std::string> {"begin 2 10"}));
    EXPECT_FLOAT_EQ(host.values.at(10), 0.3f);
    link->GetGesture().timerCallback();
    EXPECT_EQ(host.edits, (std::vector<std::string> {"begin 2 10", "end 2 10"}));
    EXPECT_FALSE(link->GetGesture().IsOpen());
}

// The layers notify their morphed value again although it did not change (a layer edit the morph
// position gives no weight, say): the host parameter that holds it takes no new edit.
TEST_F(SynthParamLinkTest, AMorphedValueTheHostParameterHoldsIsNotEditedAgain)
{
    const auto link = Morph(FullMorph());
    host.values[10] = 0.3f;
    host.Change("Cutoff_M", 0.3f, 11);
    EXPECT_TRUE(host.sets.empty());
    EXPECT_TRUE(host.edits.empty()) << "no gesture either";
    host.Change("Cutoff_M", 0.4f, 11);
    EXPECT_EQ(host.sets, (std::vector<std::string> {"2 10 " + std::to_string(0.4f)}));
}

TEST_F(SynthParamLinkTest, OtherOriginsAndOtherParametersAreIgnored)
{
    const auto link = Morph(FullMorph());
    host.Change("Cutoff_A", 0.9f, 3);
    host.Change("Cutoff_A", 0.9f, 10);
    host.Change("Morph", 0.9f, 11);
    EXPECT_TRUE(host.sets.empty());
    EXPECT_TRUE(queued.empty());
}

TEST_F(SynthParamLinkTest, AnOutsideEditOfTheHostParameterMovesTheLayersByTheirMorphWeights)
{
    const auto link = Morph(FullMorph());
    // The host's automation, a single host edit, a MIDI controller and the editor.
    for (const int origin : {0, 10, 11, 12, 40})
    {
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.6f;
        host.values[kInternal | 13] = 0.3f;
        host.sets.clear();
        // Morph 0.25 between 20 and 60 gives 30; the edit asks for 50, 20 more: with D = 0.625
        // A moves by 1.2 of it and B by 0.4, as the editor processor's inverse morph.
        host.Change("Cutoff", 0.5f, origin);
        EXPECT_NEAR(host.values.at(kInternal | 11), 0.44f, 1e-6f) << origin;
        EXPECT_NEAR(host.values.at(kInternal | 12), 0.68f, 1e-6f) << origin;
        EXPECT_NEAR(host.values.at(kInternal | 13), 0.5f, 1e-6f) << origin;
        // Three writes as the link's own, none back to the host parameter, no gesture.
        ASSERT_EQ(host.sets.size(), 3u) << origin;
        for (const std::string& set : host.sets)
            EXPECT_EQ(set.rfind("2 ", 0), 0u) << set;
        EXPECT_EQ(host.values.at(10), 0.5f);
    }
    EXPECT_TRUE(host.edits.empty());
    EXPECT_TRUE(queued.empty());
    // The morph of the moved layers gives the edit back.
    host.Change("Cutoff_A", host.values.at(kInternal | 11), 11);
    EXPECT_NEAR(host.values.at(kInternal | 13), 0.5f, 1e-6f);
}

TEST_F(SynthParamLinkTest, AtTheEndOfItsRangeALayerIsMadeUpForByTheOther)
{
    const auto link = Morph(FullMorph());
    struct Case
    {
        float morph, edited, a, b;
    };
    // A at 20, B at 60 (of 0..100) before each edit; A moves by (1 - m) / D of the change and B
    // by m / D (D = 2m^2 + 1 - 2m).
    const std::vector<Case> cases {
        {0.75f, 0.9f, 0.6f, 1.0f},  // B stops at 100: A makes up for it
        {0.25f, 1.0f, 1.0f, 1.0f},  // A stops at 100: B makes up for it, to the top too
        {0.25f, 0.0f, 0.0f, 0.0f},  // A stops at 0: B follows to 0
        {0.0f, 0.9f, 0.9f, 0.6f},   // B has no weight: A alone gives the value
        {1.0f, 0.1f, 0.2f, 0.1f},   // A has no weight: B alone gives it
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.6f;
        host.Change("Cutoff", c.edited, 0);
        EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << c.morph << " " << c.edited;
        EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << c.morph << " " << c.edited;
        EXPECT_NEAR(host.values.at(kInternal | 13), c.edited, 1e-5f) << c.morph << " " << c.edited;
    }
}

TEST_F(SynthParamLinkTest, DerivedAndRepeatedValuesOfTheHostParameterLeaveTheLayersAlone)
{
    const auto link = Morph(FullMorph());
    // The links' own writes, the processors', the refresh after a load, the synthesizer's MIDI.
    for (const int origin : {1, 2, 3, 4, 5, 6, 8})
        host.Change("Cutoff", 0.9f, origin);
    EXPECT_TRUE(host.sets.empty());
    // A mirrored edit of the morphed value reaches the host parameter and stops there.
    host.Change("Cutoff_M", 0.7f, 11);
    EXPECT_EQ(host.sets, (std::vector<std::string> {"2 10 0.700000"}));
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 11), 0.2f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 12), 0.6f);
    // The host repeating the value the layers give (as the link mirrored it).
    host.Change("Cutoff_A", 0.2f, 11);
    host.sets.clear();
    host.Change("Cutoff", host.values.at(kInternal | 13), 0);
    EXPECT_TRUE(host.sets.empty());
}

// The instance that holds the synthesizer: its processor derives the layers from an edited
// current value only once its hold-off after a write of A or B has passed (a load writes both),
// so the link moves them there itself, as the processor's inverse morph does, and sends them.
TEST_F(SynthParamLinkTest, WithTheSynthesizerAnOutsideEditMovesTheLayersAsTheProcessorAndSendsThem)
{
    const auto link = Morph(FullMorph());
    bool loading = false;
    link->SetLayersMovedElsewhere([] { return true; });
    link->SetWritingLoadedValues([&loading] { return loading; });
    struct Case
    {
        float morph, edited, a, b;
        bool sendsA, sendsB;
    };
    // A at 20, B at 60 (of 0..100) before each edit; A takes (1 - m) / D of the change and B
    // m / D, with D = 2m^2 + 1 - 2m.
    const std::vector<Case> cases {
        {0.0f, 0.25f, 0.25f, 0.6f, true, false}, // morph 0: A alone, as the processor
        {1.0f, 0.25f, 0.2f, 0.25f, false, true}, // morph 1: B alone
        {0.5f, 0.6f, 0.4f, 0.8f, true, true},    // the middle: both by the same amount
        {0.25f, 0.5f, 0.44f, 0.68f, true, true}, // D = 0.625: A by 1.2, B by 0.4 of the change
        {0.0f, 0.2f, 0.2f, 0.6f, true, false},   // the layers give it already: sent all the same
        {0.0f, 1.0f, 1.0f, 0.6f, true, false},
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.6f;
        queued.clear();
        host.Change("Cutoff", c.edited, 0);
        const std::string at = std::to_string(c.morph) + " " + std::to_string(c.edited);
        EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << at;
        EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << at;
        EXPECT_NEAR(host.values.at(kInternal | 13), c.edited, 1e-5f) << at;
        std::vector<std::pair<uint32_t, float>> expected;
        if (c.sendsA)
            expected.emplace_back(kInternal | 11, host.values.at(kInternal | 11));
        if (c.sendsB)
            expected.emplace_back(kInternal | 12, host.values.at(kInternal | 12));
        EXPECT_EQ(queued, expected) << at;
    }
    // An undo or redo step comes as the controller's own write (origin 2): it moves and sends
    // the layers as the edit did; the link's mirror of the morphed value, also origin 2, not.
    bool undoStep = false;
    link->SetUndoStep([&undoStep](uint32_t id) { return undoStep && id == 10; });
    host.values[kInternal | 1] = 0.0f;
    host.values[kInternal | 11] = 0.2f;
    host.values[kInternal | 12] = 0.6f;
    host.sets.clear();
    queued.clear();
    host.Change("Cutoff", 0.7f, 2);
    EXPECT_TRUE(host.sets.empty());
    EXPECT_TRUE(queued.empty());
    undoStep = true;
    host.Change("Cutoff", 0.1f, 2);
    EXPECT_NEAR(host.values.at(kInternal | 11), 0.1f, 1e-6f);
    EXPECT_EQ(queued, (std::vector<std::pair<uint32_t, float>> {{kInternal | 11, host.values.at(kInternal | 11)}}));
    undoStep = false;
    // A load's or a restore's value of the host parameter is no edit: nothing moves or goes.
    loading = true;
    host.sets.clear();
    queued.clear();
    host.Change("Cutoff", 0.9f, 0);
    EXPECT_TRUE(host.sets.empty());
    EXPECT_TRUE(queued.empty());
    // Without the synthesizer the layers move the same way, and nothing is sent.
    loading = false;
    link->SetLayersMovedElsewhere([] { return false; });
    host.values[kInternal | 1] = 0.0f;
    host.values[kInternal | 11] = 0.2f;
    host.values[kInternal | 12] = 0.6f;
    host.Change("Cutoff", 0.5f, 0);
    EXPECT_NEAR(host.values.at(kInternal | 11), 0.5f, 1e-6f);
    EXPECT_NEAR(host.values.at(kInternal | 12), 0.6f, 1e-6f);
    EXPECT_TRUE(queued.empty());
}

// One edit of the host parameter gives the same layers whether the instance holds the
// synthesizer or not: a session edited without it and restored beside it (or the other way)
// carries the layers an edit there would have given. Before, the instance without it moved both
// layers by the whole change: at morph 0 layer B moved too, which the morph does not show.
TEST_F(SynthParamLinkTest, AnEditSplitsTheLayersAlikeWithAndWithoutTheSynthesizer)
{
    const auto link = Morph(FullMorph());
    bool connected = false;
    link->SetLayersMovedElsewhere([&connected] { return connected; });
    struct Case
    {
        float morph, a, b; ///< the layers the edit moves
        bool sendsA, sendsB; ///< what goes to the synthesizer, when connected
    };
    // A 0.2444 and B 0.1111 before each edit to 0.3.
    const Case cases[] = {
        {0.0f, 0.3f, 0.1111f, true, false},       // A alone
        {0.2f, 0.34118f, 0.13529f, true, true},   // D = 0.68: A by 0.8 / D, B by 0.2 / D of the change
        {1.0f, 0.2444f, 0.3f, false, true},       // B alone
    };
    for (const bool withSynthesizer : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(withSynthesizer ? "with" : "without") + " the synthesizer, morph " +
                         std::to_string(c.morph));
            connected = withSynthesizer;
            host.values[kInternal | 1] = c.morph;
            host.values[kInternal | 11] = 0.2444f;
            host.values[kInternal | 12] = 0.1111f;
            queued.clear();
            host.Change("Cutoff", 0.3f, 10);
            EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << "layer A";
            EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << "layer B";
            EXPECT_NEAR(host.values.at(kInternal | 13), 0.3f, 1e-5f) << "the morphed value";
            std::vector<std::pair<uint32_t, float>> sent;
            if (withSynthesizer && c.sendsA)
                sent.emplace_back(kInternal | 11, host.values.at(kInternal | 11));
            if (withSynthesizer && c.sendsB)
                sent.emplace_back(kInternal | 12, host.values.at(kInternal | 12));
            EXPECT_EQ(queued, sent);
        }
}

// An edit at one morph position and a move of the position afterwards, as a layout's expression
// over a blended value sees them: the position's move shows what the layers the edit split give
// there, with the synthesizer and without it alike (the processor's value), and that shown value,
// reported as the processors report, moves no layer. Before, without the synthesizer both layers
// took the whole edit: a value edited while its layers were together stayed where it was at any
// position, where beside the synthesizer it moves with the position.
TEST_F(SynthParamLinkTest, AMorphMoveAfterAnEditShowsWhatTheSplitLayersGiveThere)
{
    const auto link = Morph(FullMorph());
    bool connected = false;
    link->SetLayersMovedElsewhere([&connected] { return connected; });
    link->SetDerivedReport([this](uint32_t id, float value) {
        ParamValue derived(value);
        host.SetParamValue(3, id, derived);
    });
    struct Step
    {
        const char* what;
        const char* name;
        float value;
        float a, b, current; ///< the layers and the host parameter afterwards
    };
    // Both layers at 0 and Morph at 0.2 first. At 0.2, D = 0.68: A takes 0.8 / D of an edit and B
    // 0.2 / D; at 0.8 the other way round.
    const Step steps[] = {
        {"the edit at Morph 0.2", "Cutoff", 0.6f, 0.70588f, 0.17647f, 0.6f},
        {"Morph moved to 0.8", "Morph", 0.8f, 0.70588f, 0.17647f, 0.28235f},
        {"the next edit, at 0.8", "Cutoff", 0.5f, 0.76990f, 0.43253f, 0.5f},
    };
    for (const bool withSynthesizer : {false, true})
    {
        connected = withSynthesizer;
        host.values[kInternal | 1] = 0.2f;
        host.values[kInternal | 11] = 0.0f;
        host.values[kInternal | 12] = 0.0f;
        host.values[kInternal | 13] = 0.0f;
        host.values[10] = 0.0f;
        host.Change("Morph", 0.2f, 0);
        for (const Step& s : steps)
        {
            SCOPED_TRACE(std::string(withSynthesizer ? "with" : "without") + " the synthesizer: " + s.what);
            host.Change(s.name, s.value, 0);
            EXPECT_NEAR(host.values.at(kInternal | 11), s.a, 1e-5f) << "layer A";
            EXPECT_NEAR(host.values.at(kInternal | 12), s.b, 1e-5f) << "layer B";
            EXPECT_NEAR(host.values.at(10), s.current, 1e-5f) << "the host parameter";
            EXPECT_NEAR(host.values.at(kInternal | 13), s.current, 1e-5f) << "the morphed value";
            EXPECT_NEAR(host.values.at(10),
                        Processor::QuartonyxEditor::MorphLayers(host.values.at(kInternal | 11),
                                                                host.values.at(kInternal | 12), host.values.at(kInternal | 1)),
                        1e-6f)
                << "the processor's value of the layers";
        }
    }
}

// The instance that holds the synthesizer: a keyboard's learnt knob edits the host parameter with
// the host's MIDI origin (5), which the synthesizer's own MIDI has too. The knob's edit moves and
// sends the layers as an outside edit does, whatever edit came before it: after the host's or the
// panel's edit the link wrote the layers, and the processor derives none from the knob's turns
// within its hold-off after that write, so that the synthesizer kept the earlier value while the
// panel followed the knob. The synthesizer's own MIDI still moves and sends nothing.
TEST_F(SynthParamLinkTest, WithTheSynthesizerALearntKnobsEditAfterAnyOtherEditSendsTheLayers)
{
    bool synthesizerMidi = false;
    std::vector<std::string> recorded;
    const auto link = KnobMorph(true, synthesizerMidi, recorded);
    struct Case
    {
        const char* what;
        int before;    // origin of the edit before the knob's (-1: none)
        bool fromSynth; // the origin-5 change is the synthesizer's own MIDI
        bool sends;
    };
    const std::vector<Case> cases {
        {"knob alone", -1, false, true},
        {"after the host's edit", 0, false, true},
        {"after a single host edit", 10, false, true},
        {"after a panel drag", 12, false, true},
        {"after another knob turn", 5, false, true},
        {"the synthesizer's MIDI after the host's edit", 0, true, false},
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = 0.0f; // morph 0: A alone takes the change
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.6f;
        host.values[10] = 0.2f;
        if (c.before >= 0)
            host.Change("Cutoff", 0.3f, c.before);
        queued.clear();
        recorded.clear();
        synthesizerMidi = c.fromSynth;
        host.Change("Cutoff", 0.47f, 5);
        synthesizerMidi = false;
        if (c.sends)
        {
            EXPECT_NEAR(host.values.at(kInternal | 11), 0.47f, 1e-6f) << c.what;
            EXPECT_FLOAT_EQ(host.values.at(kInternal | 12), 0.6f) << c.what;
            EXPECT_EQ(queued, (std::vector<std::pair<uint32_t, float>> {{kInternal | 11, host.values.at(kInternal | 11)}}))
                << c.what;
            // The layers are part of the knob's undo step.
            EXPECT_EQ(recorded, (std::vector<std::string> {"5 " + std::to_string(kInternal | 11),
                                                           "5 " + std::to_string(kInternal | 12)}))
                << c.what;
        }
        else
        {
            EXPECT_NEAR(host.values.at(kInternal | 11), c.before >= 0 ? 0.3f : 0.2f, 1e-6f) << c.what;
            EXPECT_TRUE(queued.empty()) << c.what;
            EXPECT_TRUE(recorded.empty()) << c.what;
        }
    }
}

// Where no synthesizer is held a learnt knob's edit (the host's MIDI origin, 5) moves the layers
// as the host's automation does, recorded with the knob's step and sent nowhere: they are what a
// Morph move blends, a save keeps and the synthesizer takes when the session reaches it. The edit
// once moved the host parameter alone, and Morph moved away gave the layers' old value back. At
// Morph 0.5 the split is the same with the synthesizer and without it (both layers by the whole
// change); at Morph 0 layer A alone takes it. The synthesizer's own MIDI (the same origin) still
// moves nothing.
TEST_F(SynthParamLinkTest, WithoutTheSynthesizerALearntKnobsEditMovesTheLayers)
{
    bool synthesizerMidi = false;
    std::vector<std::string> recorded;
    const auto link = KnobMorph(false, synthesizerMidi, recorded);
    struct Case
    {
        const char* what;
        float morph;
        bool fromSynth; // the origin-5 change is the synthesizer's own MIDI
        float a, b;     // the layers after it
    };
    // A at 20, B at 60 (of 0..100) before each edit to 47.
    const std::vector<Case> cases {
        {"knob at Morph 0", 0.0f, false, 0.47f, 0.6f},
        {"knob at Morph 0.5", 0.5f, false, 0.27f, 0.67f},
        {"the synthesizer's MIDI at Morph 0", 0.0f, true, 0.2f, 0.6f},
        {"the synthesizer's MIDI at Morph 0.5", 0.5f, true, 0.2f, 0.6f},
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.6f;
        host.values[kInternal | 13] = Processor::QuartonyxEditor::MorphLayers(0.2f, 0.6f, c.morph);
        queued.clear();
        recorded.clear();
        synthesizerMidi = c.fromSynth;
        host.Change("Cutoff", 0.47f, 5);
        synthesizerMidi = false;
        EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << c.what;
        EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << c.what;
        EXPECT_TRUE(queued.empty()) << c.what;
        if (c.fromSynth)
        {
            EXPECT_TRUE(recorded.empty()) << c.what;
            continue;
        }
        // The morph of the moved layers is the knob's value, and the layers are in its step.
        EXPECT_NEAR(host.values.at(kInternal | 13), 0.47f, 1e-5f) << c.what;
        EXPECT_NEAR(Processor::QuartonyxEditor::MorphLayers(host.values.at(kInternal | 11), host.values.at(kInternal | 12),
                                                         c.morph),
                    0.47f,
                    1e-5f)
            << c.what;
        EXPECT_EQ(recorded, (std::vector<std::string> {"5 " + std::to_string(kInternal | 11),
                                                       "5 " + std::to_string(kInternal | 12)}))
            << c.what;
    }
}

// With the synthesizer an outside edit's layers are recorded with the edit, and an undo or redo
// step of the host parameter gives back the layers the step holds, exactly, before the value goes
// on: a layer that met the end of its range comes back where it was, and each layer the step
// holds goes to the synthesizer whatever weight the morph position gives it. A step that holds
// neither moves them as the processor's inverse morph does.
TEST_F(SynthParamLinkTest, WithTheSynthesizerAStepOfTheHostParameterGivesBackTheLayersItHolds)
{
    const auto link = Morph(FullMorph());
    link->SetLayersMovedElsewhere([] { return true; });
    std::vector<std::string> recorded;
    link->SetLayerRecord([&recorded](uint32_t origin, uint32_t layer, float value) {
        recorded.push_back(std::to_string(origin) + " " + std::to_string(layer) + " " + std::to_string(value));
    });
    bool stepping = false;
    std::map<uint32_t, float> step;
    link->SetUndoStep([&stepping](uint32_t id) { return stepping && id == 10; });
    link->SetStepLayerValue([&step](uint32_t layer) -> std::optional<float> {
        const auto found = step.find(layer);
        return found != step.end() ? std::optional<float>(found->second) : std::nullopt;
    });

    // Morph 0.37, A at 0.9 and B at 0.2 give 0.641; the edit asks for 0.75: A meets the top and
    // B makes up for it (0.63 + 0.37 B = 0.75).
    host.values[kInternal | 1] = 0.37f;
    host.values[kInternal | 11] = 0.9f;
    host.values[kInternal | 12] = 0.2f;
    host.Change("Cutoff", 0.75f, 12);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 11), 1.0f);
    EXPECT_NEAR(host.values.at(kInternal | 12), 0.12f / 0.37f, 1e-6f);
    EXPECT_EQ(recorded, (std::vector<std::string> {"12 " + std::to_string(kInternal | 11) + " 1.000000",
                                                   "12 " + std::to_string(kInternal | 12) + " " +
                                                       std::to_string(host.values.at(kInternal | 12))}));

    struct Case
    {
        const char* what;
        float morph;
        std::map<uint32_t, float> step;
        float a, b;
        std::vector<uint32_t> sent;
    };
    // Before each step: A at 1.0, B at 0.35, the host parameter at 0.75; the step gives it 0.641.
    const std::vector<Case> cases {
        {"both held", 0.37f, {{kInternal | 11, 0.9f}, {kInternal | 12, 0.2f}}, 0.9f, 0.2f, {kInternal | 11, kInternal | 12}},
        {"A held at morph 1", 1.0f, {{kInternal | 11, 0.6f}}, 0.6f, 0.35f, {kInternal | 11}},
        {"B held at morph 0", 0.0f, {{kInternal | 12, 0.1f}}, 1.0f, 0.1f, {kInternal | 12}},
        // The layers give 0.7595: with D = 0.5338, A takes 0.63 / D and B 0.37 / D of -0.1185.
        {"neither held", 0.37f, {}, 1.0f - 0.1185f * 0.63f / 0.5338f, 0.35f - 0.1185f * 0.37f / 0.5338f,
         {kInternal | 11, kInternal | 12}},
    };
    for (const Case& c : cases)
    {
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = 1.0f;
        host.values[kInternal | 12] = 0.35f;
        host.values[10] = 0.75f;
        step = c.step;
        recorded.clear();
        queued.clear();
        stepping = true;
        host.Change("Cutoff", 0.641f, 2);
        stepping = false;
        EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << c.what;
        EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << c.what;
        if (!c.step.empty())
        {
            EXPECT_EQ(host.values.at(kInternal | 11), c.a) << c.what << ": not the step's own value";
            EXPECT_EQ(host.values.at(kInternal | 12), c.b) << c.what << ": not the step's own value";
        }
        std::vector<uint32_t> sent;
        for (const auto& [id, value] : queued)
        {
            sent.push_back(id);
            EXPECT_EQ(value, host.values.at(id)) << c.what;
        }
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_TRUE(recorded.empty()) << c.what << ": a step recorded its layers again";
    }
}

TEST_F(SynthParamLinkTest, WithTheSynthesizerTheLayersAnEditSentAreTold)
{
    const auto link = Morph(FullMorph());
    bool loading = false;
    bool elsewhere = true;
    link->SetLayersMovedElsewhere([&elsewhere] { return elsewhere; });
    link->SetWritingLoadedValues([&loading] { return loading; });
    std::vector<std::pair<uint32_t, float>> told;
    link->SetLayerSent([&told](uint32_t layer, float edited) { told.emplace_back(layer, edited); });
    host.values[kInternal | 1] = 0.0f;
    host.values[kInternal | 11] = 0.2f;
    host.values[kInternal | 12] = 0.6f;
    // Both layers were written for the edit, also the one the morph position gives no weight.
    host.Change("Cutoff", 0.3f, 0);
    EXPECT_EQ(told, (std::vector<std::pair<uint32_t, float>> {{kInternal | 11, 0.3f}, {kInternal | 12, 0.3f}}));
    // A load's value moves and sends nothing, and without the synthesizer nothing is sent.
    told.clear();
    loading = true;
    host.Change("Cutoff", 0.4f, 0);
    loading = false;
    elsewhere = false;
    host.Change("Cutoff", 0.5f, 0);
    EXPECT_TRUE(told.empty());
}

// A host that runs no audio blocks: the processors report nothing of a morph move, so the link
// reports what the processor derives. The knob then shows the blended value, and a drag of it
// starts there: at Morph 1 it moves B from B's own value, not from the value Morph 0 showed.
TEST_F(SynthParamLinkTest, WithoutBlocksAMorphMoveBlendsTheLayersAndTheNextEditStartsThere)
{
    const auto link = Morph(FullMorph());
    bool loading = false;
    link->SetLayersMovedElsewhere([] { return true; });
    link->SetWritingLoadedValues([&loading] { return loading; });
    link->SetDerivedReport([this](uint32_t id, float value) {
        ParamValue derived(value);
        host.SetParamValue(3, id, derived);
    });
    const auto reset = [this] {
        host.values[kInternal | 1] = 0.0f;
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.8f;
        host.values[kInternal | 13] = 0.2f;
        host.values[10] = 0.2f; // the knob shows A at Morph 0
        host.sets.clear();
        host.edits.clear();
        queued.clear();
    };
    struct Case
    {
        float morph, blended, a, b;
        bool sendsA, sendsB;
    };
    // The Morph moved from 0, then the knob raised by 0.05 from the value it shows.
    const std::vector<Case> cases {
        {0.0f, 0.2f, 0.25f, 0.8f, true, false},
        {0.5f, 0.5f, 0.25f, 0.85f, true, true},
        {1.0f, 0.8f, 0.2f, 0.85f, false, true},
    };
    for (const Case& c : cases)
    {
        reset();
        const std::string at = "morph " + std::to_string(c.morph);
        host.Change("Morph", c.morph, 12);
        const float blended = Processor::QuartonyxEditor::MorphLayers(0.2f, 0.8f, c.morph);
        EXPECT_NEAR(blended, c.blended, 1e-6f) << at;
        EXPECT_EQ(host.values.at(kInternal | 13), blended) << at;
        EXPECT_EQ(host.values.at(10), blended) << at;
        // Reported as the processors report: no edit of the host's, nothing for the synthesizer.
        for (const std::string& set : host.sets)
            EXPECT_EQ(set.substr(0, 2), "3 ") << at << ": " << set;
        EXPECT_TRUE(host.edits.empty()) << at;
        EXPECT_TRUE(queued.empty()) << at;

        host.Change("Cutoff", host.values.at(10) + 0.05f, 12);
        EXPECT_NEAR(host.values.at(kInternal | 11), c.a, 1e-5f) << at;
        EXPECT_NEAR(host.values.at(kInternal | 12), c.b, 1e-5f) << at;
        std::vector<std::pair<uint32_t, float>> expected;
        if (c.sendsA)
            expected.emplace_back(kInternal | 11, host.values.at(kInternal | 11));
        if (c.sendsB)
            expected.emplace_back(kInternal | 12, host.values.at(kInternal | 12));
        EXPECT_EQ(queued, expected) << at;
    }
    // An editor's edit of a layer: the knob shows what the layers give at the morph position.
    reset();
    host.values[kInternal | 1] = 1.0f;
    host.Change("Cutoff_B", 0.7f, 12);
    EXPECT_EQ(queued, (std::vector<std::pair<uint32_t, float>> {{kInternal | 12, 0.7f}}));
    EXPECT_FLOAT_EQ(host.values.at(10), Processor::QuartonyxEditor::MorphLayers(0.2f, 0.7f, 1.0f));
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), host.values.at(10));
    // A load's or a restore's Morph is one of its values: the load's own current values stand.
    reset();
    loading = true;
    host.Change("Morph", 1.0f, 0);
    EXPECT_TRUE(host.sets.empty());
}

// The morph position told again without a move (the editor's opening announces every value,
// the processors echo the host's move, the host writes what it holds) derives nothing: the layers
// hold the host parameter's value as the processor encodes them, which rounds, and derived again
// the value would come back a rounding step away from the host parameter's, a move that a MIDI
// controller driving it takes for another's (it then lets go of the parameter and its next turn
// is lost). A move of the position derives the values as before.
TEST_F(SynthParamLinkTest, TheMorphPositionToldAgainDerivesNothing)
{
    // At Morph 0 the knob shows A: at the top, while A holds what the processor gave back for it.
    host.values[kInternal | 1] = 0.0f;
    host.values[kInternal | 11] = 0.99999988f;
    host.values[kInternal | 12] = 0.0f;
    host.values[kInternal | 13] = 1.0f;
    host.values[10] = 1.0f;
    ASSERT_NE(Processor::QuartonyxEditor::MorphLayers(0.99999988f, 0.0f, 0.0f), 1.0f);
    const auto link = Morph(FullMorph());
    link->SetLayersMovedElsewhere([] { return true; });
    link->SetDerivedReport([this](uint32_t id, float value) {
        ParamValue derived(value);
        host.SetParamValue(3, id, derived);
    });
    struct Case
    {
        float morph;
        int origin;
        bool derives;
    };
    const std::vector<Case> cases {
        {0.0f, 2, false}, // the editor's opening
        {0.0f, 3, false}, // the processors' echo
        {0.0f, 0, false}, // the host
        {0.5f, 12, true}, // the panel's Morph knob
        {0.5f, 3, false}, // and the processors' echo of it
        {0.5f, 2, false}, // the editor opened again
        {0.0f, 0, true},  // the host's automation back to 0
    };
    for (const Case& c : cases)
    {
        const std::string at = "morph " + std::to_string(c.morph) + " from origin " + std::to_string(c.origin);
        const float before = host.values.at(10);
        host.sets.clear();
        host.Change("Morph", c.morph, c.origin);
        const float derived = Processor::QuartonyxEditor::MorphLayers(0.99999988f, 0.0f, c.morph);
        EXPECT_EQ(host.values.at(10), c.derives ? derived : before) << at;
        EXPECT_EQ(host.values.at(kInternal | 13), c.derives ? derived : before) << at;
        if (!c.derives)
        {
            EXPECT_TRUE(host.sets.empty()) << at << ": " << (host.sets.empty() ? "" : host.sets.front());
        }
        EXPECT_TRUE(queued.empty()) << at;
    }
}

// An undo or redo step of a layer (a knob turned on the synthesizer's panel, given back) comes
// as the controller's own write: the output manager sends it, and without audio blocks only the
// link derives what the knob and the host show. The link's own writes of a layer (origin 2 too,
// no step) report nothing.
TEST_F(SynthParamLinkTest, AnUndoStepOfALayerShowsTheValueItDerives)
{
    const auto link = Morph(FullMorph());
    uint32_t stepOf = 0;
    link->SetUndoStep([&stepOf](uint32_t id) { return id == stepOf; });
    link->SetDerivedReport([this](uint32_t id, float value) {
        ParamValue derived(value);
        host.SetParamValue(3, id, derived);
    });
    struct Case
    {
        const char* layer;
        float morph;
        bool synthesizer, undoStep;
    };
    const std::vector<Case> cases {
        {"Cutoff_A", 0.0f, true, true},  {"Cutoff_A", 0.5f, true, true},  {"Cutoff_B", 1.0f, true, true},
        {"Cutoff_B", 0.25f, false, true}, {"Cutoff_A", 0.0f, true, false}, {"Cutoff_B", 1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        const std::string at = std::string(c.layer) + " at morph " + std::to_string(c.morph) +
                               (c.synthesizer ? " with" : " without") + " the synthesizer" +
                               (c.undoStep ? ", undo step" : ", the link's write");
        link->SetLayersMovedElsewhere([&c] { return c.synthesizer; });
        host.values[kInternal | 1] = c.morph;
        host.values[kInternal | 11] = 0.2f;
        host.values[kInternal | 12] = 0.8f;
        const float before = Processor::QuartonyxEditor::MorphLayers(0.2f, 0.8f, c.morph);
        host.values[kInternal | 13] = before;
        host.values[10] = before;
        host.sets.clear();
        host.edits.clear();
        queued.clear();
        const uint32_t layer = host.ids.at(c.layer);
        stepOf = c.undoStep ? layer : 0;
        host.Change(c.layer, 0.4f, 2);
        const float derived = Processor::QuartonyxEditor::MorphLayers(host.values.at(kInternal | 11),
                                                                      host.values.at(kInternal | 12), c.morph);
        const float shown = c.undoStep ? derived : before;
        EXPECT_EQ(host.values.at(kInternal | 13), shown) << at;
        EXPECT_EQ(host.values.at(10), shown) << at;
        // As the processors report it: no host edit, and nothing queued (the step itself goes out).
        for (const std::string& set : host.sets)
            EXPECT_EQ(set.substr(0, 2), "3 ") << at << ": " << set;
        EXPECT_TRUE(host.edits.empty()) << at;
        EXPECT_TRUE(queued.empty()) << at;
        EXPECT_EQ(host.values.at(layer), 0.4f) << at;
    }
}

TEST_F(SynthParamLinkTest, MorphConfigurationErrors)
{
    struct Case
    {
        std::string children;
        std::string message;
    };
    const std::vector<Case> cases {
        {Param("morph", "Morph") + Param("param_morphed", "Cutoff_M") + Param("param_a", "Cutoff_A") +
             Param("param_automation", "Cutoff"),
         "[MorphParamLink] Some parameters are missing."},
        {FullMorph() + Param("param_c", "Cutoff"), "[MorphParamLink] Param title param_c is not a valid title"},
        {FullMorph() + Param("param_a", "Cutoff"), "[MorphParamLink] param_a must be an internal parameter."},
        {FullMorph() + Param("param_automation", "Cutoff_A"),
         "[MorphParamLink] param_automation must be a vst parameter."},
        {FullMorph() + "<other/>", "[MorphParamLink] Unknown node other"},
        {FullMorph() + "<param title=\"morph\"/>", "Attribute (name) required not defined"},
    };
    for (const Case& c : cases)
    {
        try
        {
            Morph(c.children);
            ADD_FAILURE() << "no error for " << c.children;
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    EXPECT_NO_THROW(Morph(FullMorph() + Param("morph_auto", "Cutoff")));
}

TEST_F(SynthParamLinkTest, AutoLinkMirrorsTheInternalParameter)
{
    const auto link = Auto(Param("param_internal", "Hold") + Param("param_automation", "Hold_AUTO"));
    host.Change("Hold", 1.0f, 11);
    host.Change("Hold", 0.0f, 4);
    host.Change("Hold", 0.5f, 3);
    EXPECT_EQ(host.edits, (std::vector<std::string> {"begin 2 21"}));
    EXPECT_FLOAT_EQ(host.values.at(21), 0.0f);
    ASSERT_GE(host.sets.size(), 2u);
    EXPECT_EQ(host.sets.back().substr(0, 5), "4 21 ");
}

TEST_F(SynthParamLinkTest, AutoLinkConfigurationErrors)
{
    EXPECT_THROW(Auto(Param("param_internal", "Cutoff") + Param("param_automation", "Hold_AUTO")), CException);
    EXPECT_THROW(Auto(Param("param_internal", "Hold") + Param("param_automation", "Cutoff_A")), CException);
    EXPECT_THROW(Auto(Param("param_internal", "Hold")), CException);
    EXPECT_NO_THROW(Auto(Param("param_internal", "Hold") + Param("param_automation", "Morph")));
}

TEST_F(SynthParamLinkTest, SwitchingLinkTakesAUpToTheMiddleOfTheMorphAndBAbove)
{
    const auto link = Switching(FullSwitching());
    const struct
    {
        float morph;
        float current;
    } cases[] = {{0.2f, 0.2f}, {0.5f, 0.2f}, {0.51f, 0.6f}, {1.0f, 0.6f}, {0.4f, 0.2f}};
    for (const auto& c : cases)
    {
        host.Change("Morph", c.morph, 4);
        EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), c.current) << "morph " << c.morph << ": A or B, never between";
    }
    // Its write of the current value is one gesture with origin 2.
    EXPECT_EQ(host.edits.back(), "end 2 " + std::to_string(kInternal | 13));
    // An edit of B while the morph is low leaves the current value at A.
    host.Change("Morph", 0.2f, 4);
    host.Change("Cutoff_B", 0.9f, 4);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 0.2f);
    // Other origins are not the link's.
    for (const int origin : {1, 3, 6, 10})
        host.Change("Cutoff_A", 0.7f, origin);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 0.2f);
}

TEST_F(SynthParamLinkTest, SwitchingLinkWritesAnEditedCurrentValueIntoBothLayers)
{
    const auto link = Switching(FullSwitching());
    host.edits.clear();
    host.Change("Cutoff_M", 0.45f, 12);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 11), 0.45f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 12), 0.45f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 13), 0.45f);
    const std::string a = std::to_string(kInternal | 11), b = std::to_string(kInternal | 12);
    ASSERT_GE(host.edits.size(), 4u);
    EXPECT_EQ(host.edits.front(), "begin 12 " + a) << "each layer in its own gesture, with the edit's origin";
    EXPECT_NE(std::find(host.edits.begin(), host.edits.end(), "end 12 " + b), host.edits.end());
}

TEST_F(SynthParamLinkTest, SwitchingLinkConfigurationErrors)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {Param("morph", "Morph") + Param("param_morphed", "Cutoff_M") + Param("param_a", "Cutoff_A"),
         "[SimpleABMLink] Some parameters are missing."},
        {FullSwitching() + Param("param_b", "Unknown"), "[SimpleABMLink] Some parameters are missing."},
        {FullSwitching() + Param("param_c", "Cutoff"), "[SimpleABMLink] Param title param_c is not a valid title"},
        {FullSwitching() + Param("param_morphed", "Cutoff"), "[SimpleABMLink] param_morphed must be an internal parameter."},
        {FullSwitching() + Param("param_b", "Cutoff"), "[SimpleABMLink] param_b must be an internal parameter."},
        {FullSwitching() + "<other/>", "[SimpleABMLink] Unknown node other"},
    };
    for (const auto& [children, message] : cases)
    {
        try
        {
            Switching(children);
            ADD_FAILURE() << "no error for " << children;
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
    EXPECT_NO_THROW(Switching(Param("morph", "Cutoff") + Param("param_morphed", "Cutoff_M") + Param("param_a", "Cutoff_A") +
                              Param("param_b", "Cutoff_B")))
        << "a host parameter may be the morph position";
}

namespace
{
/// A main list parameter "Shape" (3 steps) over two continuous parameters and one list of 4.
class SingleToMultiTest : public SynthParamLinkTest
{
protected:
    void SetUp() override
    {
        SynthParamLinkTest::SetUp();
        host.Add("Shape", kInternal | 30);
        host.descriptors[kInternal | 30].mItemList = &shapes;
        host.Add("Level", kInternal | 31);
        host.Add("Width", kInternal | 32, 0.25f);
        host.Add("Range", kInternal | 33);
        host.descriptors[kInternal | 33].mItemList = &ranges;
    }
    std::unique_ptr<SingleToMultiParamLink> Link(const std::string& attributes, const std::string& children)
    {
        LinkParsedNode node("<singletomultiparamlink param=\"Shape\" " + attributes + ">" + children + "</singletomultiparamlink>");
        return SingleToMultiParamLink::Create(node.Node(), "singletomultiparamlink", host.NameToId(), host, constants);
    }
    static std::string Table()
    {
        return "<param name=\"Level\"/><param name=\"Width\" needs-compensation=\"1\"/><param name=\"Range\"/>"
               "<value a=\"0\" b=\"x\" c=\"0\"/><value a=\"1\" b=\"0.5\" c=\"2\"/><value a=\"1\" b=\"1\" c=\"3\"/>";
    }
    std::vector<std::string> shapes {"Soft", "Mid", "Hard"};
    std::vector<std::string> ranges {"1", "2", "3", "4"};
};
} // namespace

TEST_F(SingleToMultiTest, AStepChosenInTheEditorWritesItsRow)
{
    const auto link = Link("delta=\"0.01\"", Table());
    host.Change("Shape", 0.5f, 12);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 31), 1.0f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 32), 0.5f - SingleToMultiParamLink::kCompensation) << "kept off the step boundary";
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 33), 2.0f / 3.0f) << "a list takes the step as its value";
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 30), 0.5f) << "the written row selects the same step again";
    host.Change("Shape", 0.0f, 12);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 31), 0.0f);
    EXPECT_FLOAT_EQ(host.values.at(kInternal | 32), 0.5f - SingleToMultiParamLink::kCompensation) << "\"x\" leaves it alone";
    host.sets.clear();
    host.Change("Shape", 1.0f, 4);
    EXPECT_TRUE(host.sets.empty()) << "a change that is not the editor's writes nothing";
}

TEST_F(SingleToMultiTest, ChangedValuesSelectTheFirstMatchingStep)
{
    const auto link = Link("delta=\"0.01\"", Table());
    const struct
    {
        float level, width, range;
        float shape;
    } cases[] = {
        {1.0f, 0.505f, 0.66f, 0.5f}, // within the tolerance; 0.66 of 4 values is step 2
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 0.9f, 0.0f, 0.0f},    // the unset entry agrees with anything
        {1.0f, 0.52f, 0.66f, 0.0f},  // no row: the main parameter keeps its value
    };
    for (const auto& c : cases)
    {
        host.values[kInternal | 31] = c.level;
        host.values[kInternal | 32] = c.width;
        host.Change("Range", c.range, 3);
        EXPECT_FLOAT_EQ(host.values.at(kInternal | 30), c.shape) << c.level << " " << c.width << " " << c.range;
    }
}

TEST_F(SingleToMultiTest, TablesAreCheckedWhenRead)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        {"<param name=\"Nothing\"/>", "'param' node, 'name' attribute does not contain the name of an actual param."},
        {"<param name=\"Level\"/><value a=\"0\" b=\"1\"/>",
         "The number of 'param' in each 'value' nodes should be the same as the number of multi params."},
        {"<param name=\"Level\"/><value a=\"0\"/><value a=\"1\"/>",
         "The number of 'value' nodes should be the same as the main parameter's discrete value count."},
        {"<param name=\"Level\"/><value a=\"0\"/><value a=\"2\"/><value a=\"1\"/>", "'value' node, 'a' is not a value of its parameter."},
        {"<param name=\"Range\"/><value a=\"0\"/><value a=\"4\"/><value a=\"1\"/>", "'value' node, 'a' is not a value of its parameter."},
        {"<param name=\"Range\"/><value a=\"0\"/><value a=\"1.5\"/><value a=\"1\"/>", "'value' node, 'a' is not a value of its parameter."},
    };
    for (const auto& [children, message] : cases)
    {
        try
        {
            Link("", children);
            ADD_FAILURE() << "no error for " << children;
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find("SingleToMultiParamLink (singletomultiparamlink) : " + message), std::string::npos)
                << error.what();
        }
    }
    LinkParsedNode continuous("<singletomultiparamlink param=\"Level\"/>");
    EXPECT_THROW(SingleToMultiParamLink::Create(continuous.Node(), "singletomultiparamlink", host.NameToId(), host, constants),
                 CException)
        << "the main parameter must be a list";
    LinkParsedNode unknown("<singletomultiparamlink param=\"Nowhere\"/>");
    EXPECT_THROW(SingleToMultiParamLink::Create(unknown.Node(), "singletomultiparamlink", host.NameToId(), host, constants), CException);
}
