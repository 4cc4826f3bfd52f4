#include "controller/QuartonyxController.h"

#include "controller/QuartonyxContentLoader.h"

namespace Korvane::QuartonyxEditor
{
Steinberg::FUnknown* QuartonyxController::Create(void*)
{
    return static_cast<Steinberg::Vst::IEditController*>(new QuartonyxController());
}

QuartonyxController::QuartonyxController() = default;
QuartonyxController::~QuartonyxController() = default;

std::unique_ptr<WrapperLib::ContentLoader> QuartonyxController::CreateContentLoader(uint32_t instrumentId)
{
    return std::make_unique<QuartonyxContentLoader>(instrumentId, true, std::vector<std::string> {});
}

void QuartonyxController::OnInitialized()
{
    // "Instance State": 1 is "Active (connected)".
    if (auto id = FindParamId("Instance State"))
        SetParamValue(WrapperLib::kOriginController, *id, 1.0f);
}
} // namespace Korvane::QuartonyxEditor
