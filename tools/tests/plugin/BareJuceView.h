#pragma once
// The editor of the benchmarks' bare-window variant of the test instrument: a JUCE window of a
// given size and nothing in it, embedded in the host's X11 window as the product's editor is
// (the module's message thread handed to the host's run loop while it is attached). What any
// JUCE editor costs its host, beside which the product's editor is measured.

#include "vst3/HostRunLoopAttachment.h"
#include "vst3/MessageThread.h"

#include "public.sdk/source/common/pluginview.h"

#include <functional>
#include <memory>

namespace juce
{
class Component;
}

namespace Korvane::TestPlugin
{
/// A VST3 view that holds one opaque, plain JUCE component of its size. VST3 calls come from
/// the host's UI thread; the component lives on JUCE's message thread.
class BareJuceView final : public Steinberg::CPluginView
{
public:
    BareJuceView(std::shared_ptr<Platform::MessageThread> messageThread, int width, int height);
    ~BareJuceView() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;

    /// The view's size from `QNX_TEST_SYNTH_VIEW_SIZE` ("<width>x<height>"), else 320 x 200.
    static Steinberg::ViewRect SizeFromEnvironment();

private:
    /// Runs `fn` on JUCE's message thread and waits for it (at once when already there).
    void OnMessageThread(const std::function<void()>& fn);

    std::shared_ptr<Platform::MessageThread> mMessageThread;
    std::unique_ptr<Platform::HostRunLoopAttachment> mRunLoopAttachment;
    std::unique_ptr<juce::Component> mWindow; ///< message thread
};
} // namespace Korvane::TestPlugin
