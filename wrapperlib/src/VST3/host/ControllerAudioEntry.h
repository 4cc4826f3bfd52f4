#pragma once
// The audio processor interface a controller answers the host: each call goes on to the
// controller's own, and the block to the controller's `process` straight from the block code.

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Korvane::WrapperLib
{
class BaseController;

/// The controller's audio processor for the host (its queryInterface answers this one). The
/// controller's own interface is a base at an offset in the object, so a host's call of
/// `process` through it passes a compiler's thunk in the module's usual code: a page of its own
/// that every block met. Here `process` lies in the block code and calls the controller's
/// directly; the entry lies among the controller's block members, so the host's read of its
/// table lands in a line the block reads anyway. Every other call, reference counting and
/// queryInterface included, is the controller's own (one object, one count). Made with the
/// controller, never changed: any thread.
class ControllerAudioEntry final : public Steinberg::Vst::IAudioProcessor
{
public:
    explicit ControllerAudioEntry(BaseController& owner) : mOwner(owner) {}
    ControllerAudioEntry(const ControllerAudioEntry&) = delete;
    ControllerAudioEntry& operator=(const ControllerAudioEntry&) = delete;
    virtual ~ControllerAudioEntry() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    /// The host's block: the controller's `process` (audio thread).
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

private:
    BaseController& mOwner;
};
} // namespace Korvane::WrapperLib
