#pragma once
// A minimal instrument built on the platform layer, for the module, host and VST2 tests: three
// parameters, a constant output at the gain, a note counter, and its state as a preset archive.

#include "vst2/IVst2HostLink.h"
#include "vst3/MessageThread.h"
#include "vst3/SingleComponentEffect.h"

#include <atomic>
#include <memory>
#include <string>

namespace Korvane::TestPlugin
{
enum ParamIds : Steinberg::Vst::ParamID
{
    kGainId = 0,
    kPitchId = 1,
    kModeId = 2,
    kNotesId = 3, // read-only: note-ons received / 128
    kProgramId = 4,
    kFirstControllerHelperId = 1000, // the controller helpers of the benchmarks' variant
};

class TestSynth : public Steinberg::Vst::SingleComponentEffect, public Korvane::Vst2::IVst2HostLink
{
public:
    static const Steinberg::FUID cid;
    static Steinberg::FUnknown* Create(void*);

    TestSynth();
    ~TestSynth() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    /// An empty editor view (the module tests only need one to exist).
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;

    void PLUGIN_API setVst2Host(void* effect, void* hostCallback) SMTG_OVERRIDE;
    /// What a vendor-specific request carries, written back to the request's pointer.
    struct VendorEcho
    {
        Steinberg::int32 index;
        intptr_t value;
        float opt;
    };
    /// Writes the request into `ptr` (a VendorEcho) and answers kVendorAnswer.
    static constexpr intptr_t kVendorAnswer = 7;
    /// The request of this index is an edit of the plug-in's own instead: Gain takes `opt`
    /// through the component handler (begin, perform, end), then the host is asked to read the
    /// values again (restartComponent); answers 1 when the handler took the edit.
    static constexpr Steinberg::int32 kOwnGainEdit = 0x51454449;
    intptr_t PLUGIN_API vst2VendorSpecific(Steinberg::int32 index, intptr_t value, void* ptr, float opt) SMTG_OVERRIDE;

    OBJ_METHODS(TestSynth, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

private:
    /// Reads a state; answers false and changes nothing when it is not a valid state.
    bool ApplyState(const std::string& bytes);

    std::shared_ptr<Korvane::Platform::MessageThread> mMessageThread;
    std::atomic<float> mGain {0.5f};
    std::atomic<int> mNotes {0};
};
} // namespace Korvane::TestPlugin
