// Which layer values the editor processors report go on to the synthesizer: an edit's, not a
// load's moves, and not those of an edit whose layers its morph link sent itself, whatever order
// the link, the current value's change and the reports come in.

#include "controller/DerivedReportCheck.h"
#include "controller/LayerReportGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Korvane::QuartonyxEditor;

namespace
{
constexpr uint32_t kGateLayerA = 11;
constexpr uint32_t kGateLayerB = 12;
constexpr uint32_t kGateCurrent = 10;
constexpr uint32_t kGateFreeLayer = 20; // a layer without a current value of its own

using Verdict = LayerReportGate::Verdict;

/// One step: a change the gate hears (`processor`: the processors report it; `loading`: a load
/// or a restore writes it), or, with `link`, a morph link's send of the layer `id` for the edit
/// that gave the current value `x`.
struct GateStep
{
    uint32_t id;
    float x;
    bool processor = false;
    bool loading = false;
    bool link = false;
    Verdict expected = Verdict::kNone;
};

GateStep Edit(uint32_t id, float x) { return {id, x}; }
GateStep Load(uint32_t id, float x) { return {id, x, false, true}; }
GateStep Link(uint32_t layer, float edited) { return {layer, edited, false, false, true}; }
GateStep Report(uint32_t id, float x, Verdict expected) { return {id, x, true, false, false, expected}; }

struct GateCase
{
    std::string name;
    std::vector<GateStep> steps;
};

void RunGateCase(const GateCase& c)
{
    LayerReportGate gate;
    gate.Bind(kGateLayerA, kGateCurrent);
    gate.Bind(kGateLayerB, kGateCurrent);
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const GateStep& s = c.steps[i];
        if (s.link)
        {
            gate.LinkSent(s.id, s.x);
            continue;
        }
        EXPECT_EQ(gate.OnChange(s.id, s.x, s.processor, s.loading), s.expected) << c.name << ", step " << i;
    }
}
} // namespace

TEST(LayerReportGate, ReportsGoForEditsOnlyAndNeverOverALinksNewerLayers)
{
    const std::vector<GateCase> cases {
        {"an edit the processors alone move goes",
         {Edit(kGateCurrent, 0.6f), Report(kGateLayerA, 0.6f, Verdict::kSend), Report(kGateLayerA, 0.6f, Verdict::kNone)}},
        {"a load's moves stay back, also once the load is over",
         {Load(kGateCurrent, 0.5f), Load(kGateLayerA, 0.5f), Report(kGateLayerA, 0.5001f, Verdict::kLoadMove)}},
        {"what is reported while a load writes stays back",
         {Edit(kGateCurrent, 0.6f), {kGateLayerA, 0.3f, true, true, false, Verdict::kLoadMove}}},
        // A redo of a load, then at once the redo of an edit: the processors took the load's
        // current value before its layers and derived a layer from it; their report comes after
        // the link moved and sent the edit's layers.
        {"a report derived before the link's layers of the edit stays back",
         {Load(kGateCurrent, 0.5f), Load(kGateLayerA, 0.5f), Load(kGateLayerB, 0.5f), Edit(kGateCurrent, 0.622f),
          Link(kGateLayerA, 0.622f), Link(kGateLayerB, 0.622f), Edit(kGateLayerA, 0.622f), Edit(kGateLayerB, 0.5f),
          Report(kGateLayerA, 0.5f, Verdict::kLinkOwned)}},
        {"the same when the link tells its send before the gate hears the edit",
         {Load(kGateCurrent, 0.5f), Load(kGateLayerA, 0.5f), Link(kGateLayerA, 0.622f), Link(kGateLayerB, 0.622f),
          Edit(kGateLayerA, 0.622f), Edit(kGateCurrent, 0.622f), Report(kGateLayerA, 0.5f, Verdict::kLinkOwned)}},
        {"a repeat of the link's edit a rounding away stays back",
         {Edit(kGateCurrent, 0.622f), Link(kGateLayerA, 0.622f), Edit(kGateLayerA, 0.622f),
          Report(kGateLayerA, 0.62222f, Verdict::kLinkOwned)}},
        {"the processors' own report of the current value ends no edit of the link's",
         {Edit(kGateCurrent, 0.622f), Link(kGateLayerA, 0.622f), Edit(kGateLayerA, 0.622f),
          Report(kGateCurrent, 0.62221f, Verdict::kNone), Report(kGateLayerA, 0.5f, Verdict::kLinkOwned)}},
        {"an edit the link does not move (another value) goes again",
         {Edit(kGateCurrent, 0.622f), Link(kGateLayerA, 0.622f), Edit(kGateLayerA, 0.622f), Edit(kGateCurrent, 0.3f),
          Report(kGateLayerA, 0.3f, Verdict::kSend)}},
        {"and so does one back to the link's value after another",
         {Edit(kGateCurrent, 0.622f), Link(kGateLayerA, 0.622f), Edit(kGateCurrent, 0.3f), Edit(kGateCurrent, 0.622f),
          Report(kGateLayerA, 0.622f, Verdict::kSend)}},
        {"a layer without a current value goes as it comes, not while a load writes",
         {Report(kGateFreeLayer, 0.4f, Verdict::kSend), {kGateFreeLayer, 0.7f, true, true, false, Verdict::kLoadMove}}},
    };
    for (const GateCase& c : cases)
        RunGateCase(c);
}

namespace
{
/// What the processors and the controller did before a report of the current value: the
/// controller's edits of layers queued (`pending`: not applied by the processors yet; `applied`:
/// acknowledged), the value the processors took from the host's controller (`stepped`, NaN for
/// none) and whether the controller has answered it.
struct ReportCase
{
    std::string name;
    std::vector<uint32_t> applied;
    std::vector<uint32_t> pending;
    float stepped;
    bool answered;
    uint32_t reported; ///< the parameter reported
    float value;
    bool predates;
};
} // namespace

// A current value the processors derived from layers older than the controller's edit of them
// (a Morph change handed on before the morph link's layers for the host's edit arrived) is not
// taken; the step of the host's controller the processors took from the current value is, even
// while the layers of an earlier step are on their way (a knob turned fast), until it is answered.
TEST(LayerReportGate, ACurrentValueDerivedBeforeItsLayersEditIsDroppedAControllersStepIsNot)
{
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ReportCase> cases {
        {"every layer edit applied: taken", {kGateLayerA, kGateLayerB}, {}, kNone, false, kGateCurrent, 0.5f, false},
        {"an edit of layer A waits: dropped", {kGateLayerB}, {kGateLayerA}, kNone, false, kGateCurrent, 0.5f, true},
        {"an edit of layer B waits: dropped", {}, {kGateLayerB}, kNone, false, kGateCurrent, 0.5f, true},
        {"the controller's step while the step before's layers wait: taken", {}, {kGateLayerA, kGateLayerB}, 0.55f,
         false, kGateCurrent, 0.55f, false},
        {"another value than the step's: dropped", {}, {kGateLayerA}, 0.55f, false, kGateCurrent, 0.5f, true},
        {"the step once answered: dropped", {}, {kGateLayerA}, 0.55f, true, kGateCurrent, 0.55f, true},
        {"a layer's own report: taken", {}, {kGateLayerA}, kNone, false, kGateLayerA, 0.5f, false},
        {"a parameter no layer derives from: taken", {}, {kGateLayerA}, kNone, false, kGateFreeLayer, 0.5f, false},
    };
    for (const ReportCase& c : cases)
    {
        LayerReportGate gate;
        gate.Bind(kGateLayerA, kGateCurrent);
        gate.Bind(kGateLayerB, kGateCurrent);
        Korvane::WrapperLib::ParamEditStamps stamps;
        for (const uint32_t layer : c.applied)
            stamps.Acknowledge(layer, stamps.NoteEdit(layer));
        for (const uint32_t layer : c.pending)
            stamps.NoteEdit(layer);
        if (!std::isnan(c.stepped))
        {
            stamps.NoteHostControllerValue(kGateCurrent, c.stepped);
            if (c.answered)
                stamps.AnswerHostControllerValue(kGateCurrent, c.stepped);
        }
        EXPECT_EQ(ReportPredatesLayerEdit(gate, stamps, c.reported, c.value), c.predates) << c.name;
    }
}
