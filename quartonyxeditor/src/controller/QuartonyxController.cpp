#include "controller/QuartonyxController.h"

namespace Korvane::QuartonyxEditor
{
Steinberg::FUnknown* QuartonyxController::Create(void*)
{
    return static_cast<Steinberg::Vst::IEditController*>(new QuartonyxController());
}

QuartonyxController::QuartonyxController() = default;
QuartonyxController::~QuartonyxController() = default;
} // namespace Korvane::QuartonyxEditor
