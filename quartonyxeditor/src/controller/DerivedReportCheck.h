#pragma once
// Whether a current value the editor processors report was derived from layers older than an
// edit of them.

#include "controller/LayerReportGate.h"

#include "KorvaneProcessor/editstamps/ParamEditStamps.h"

#include <cstdint>

namespace Korvane::QuartonyxEditor
{
/// Message thread. The processors derive a current value from the layers they hold (a Morph
/// change, a layer set), or take it as it comes (the host's hand-over of it, a step of a
/// controller the host maps to it). A value `value` they report for the current value `current`
/// predates a layer edit when a layer of it has an edit (numbered in `stamps`) the processors
/// have not applied, unless it is the value they took last from the host's controller for
/// `current` and the controller has not answered yet: that one is the controller's step itself,
/// made from the current value and no layer, and the layers in flight are those of an earlier
/// step (a knob turned fast). A value of a parameter no layer derives from predates nothing.
bool ReportPredatesLayerEdit(const LayerReportGate& gate, const WrapperLib::ParamEditStamps& stamps, uint32_t current,
                             float value);
} // namespace Korvane::QuartonyxEditor
