// The controller's audio processor for the host: its calls go on to the controller's own.

#include "VST3/host/ControllerAudioEntry.h"
#include "AudioBlockCode.h"

#include "VST3/controller/BaseController.h"

using namespace Steinberg;

namespace Korvane::WrapperLib
{
namespace
{
/// The controller's own audio processor interface: its calls are virtual, as a host's would be.
Vst::IAudioProcessor& Own(BaseController& owner)
{
    return owner;
}
} // namespace

tresult PLUGIN_API ControllerAudioEntry::queryInterface(const TUID iid, void** obj)
{
    return mOwner.queryInterface(iid, obj);
}

uint32 PLUGIN_API ControllerAudioEntry::addRef()
{
    return mOwner.addRef();
}

uint32 PLUGIN_API ControllerAudioEntry::release()
{
    // The last reference ends the controller, and this entry with it: nothing of it is used after.
    return mOwner.release();
}

tresult PLUGIN_API ControllerAudioEntry::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                            Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    return Own(mOwner).setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API ControllerAudioEntry::getBusArrangement(Vst::BusDirection dir, int32 index,
                                                           Vst::SpeakerArrangement& arr)
{
    return Own(mOwner).getBusArrangement(dir, index, arr);
}

tresult PLUGIN_API ControllerAudioEntry::canProcessSampleSize(int32 symbolicSampleSize)
{
    return Own(mOwner).canProcessSampleSize(symbolicSampleSize);
}

uint32 PLUGIN_API ControllerAudioEntry::getLatencySamples()
{
    return Own(mOwner).getLatencySamples();
}

tresult PLUGIN_API ControllerAudioEntry::setupProcessing(Vst::ProcessSetup& setup)
{
    return Own(mOwner).setupProcessing(setup);
}

tresult PLUGIN_API ControllerAudioEntry::setProcessing(TBool state)
{
    return Own(mOwner).setProcessing(state);
}

// The controller's process is final: the call needs no table.
QNX_AUDIO_BLOCK_CODE
tresult PLUGIN_API ControllerAudioEntry::process(Vst::ProcessData& data)
{
    return mOwner.BaseController::process(data);
}

uint32 PLUGIN_API ControllerAudioEntry::getTailSamples()
{
    return Own(mOwner).getTailSamples();
}
} // namespace Korvane::WrapperLib
