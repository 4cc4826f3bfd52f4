#pragma once
// The product's controller: the plug-in instance that the class factory creates.

#include "VST3/BaseController.h"

namespace Korvane::QuartonyxEditor
{
/// The synthesizer's controller. For now it is the controller core as it stands; the
/// synthesizer link builds on it.
class QuartonyxController : public WrapperLib::BaseController
{
public:
    /// The class factory's create function: a new controller as its edit-controller interface.
    static Steinberg::FUnknown* Create(void* context);

    QuartonyxController();
    ~QuartonyxController() override;

protected:
    /// Until the instances share the synthesizer, every instance is the active one.
    void OnInitialized() override;
    std::unique_ptr<WrapperLib::ContentLoader> CreateContentLoader(uint32_t instrumentId) override;
};
} // namespace Korvane::QuartonyxEditor
