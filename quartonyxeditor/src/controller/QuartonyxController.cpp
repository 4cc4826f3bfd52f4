#include "controller/QuartonyxController.h"

namespace Korvane::QuartonyxEditor
{
Steinberg::FUnknown* QuartonyxController::Create(void*)
{
    return static_cast<Steinberg::Vst::IEditController*>(new QuartonyxController());
}

QuartonyxController::QuartonyxController() = default;
QuartonyxController::~QuartonyxController() = default;

void QuartonyxController::OnInitialized()
{
    // "Instance State": 1 is "Active (connected)".
    if (auto id = FindParamId("Instance State"))
        SetParamValue(WrapperLib::kOriginController, *id, 1.0f);
}
} // namespace Korvane::QuartonyxEditor
