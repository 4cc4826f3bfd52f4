#include "BareJuceView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Steinberg;

namespace Korvane::TestPlugin
{
namespace
{
/// JUCE's own window and its repaint clock, nothing drawn beyond one fill.
struct PlainWindow final : juce::Component
{
    PlainWindow() { setOpaque(true); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};
} // namespace

BareJuceView::BareJuceView(std::shared_ptr<Platform::MessageThread> messageThread, int width, int height)
    : mMessageThread(std::move(messageThread))
{
    const ViewRect size(0, 0, width, height);
    setRect(size);
}

BareJuceView::~BareJuceView()
{
    if (mWindow != nullptr)
        OnMessageThread([this] { mWindow.reset(); });
    mRunLoopAttachment.reset();
}

ViewRect BareJuceView::SizeFromEnvironment()
{
    int width = 320, height = 200;
    if (const char* text = std::getenv("QNX_TEST_SYNTH_VIEW_SIZE"))
    {
        int w = 0, h = 0;
        if (std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        {
            width = w;
            height = h;
        }
    }
    return ViewRect(0, 0, width, height);
}

void BareJuceView::OnMessageThread(const std::function<void()>& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        fn();
    else if (!mMessageThread->CallSync(fn))
        std::fprintf(stderr, "QnxTestSynth: the message thread did not take a call of the bare view\n");
}

tresult PLUGIN_API BareJuceView::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API BareJuceView::attached(void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    // With a host run loop, the host's UI thread becomes JUCE's message thread from here on.
    if (plugFrame != nullptr && mRunLoopAttachment == nullptr)
    {
        Linux::IRunLoop* runLoop = nullptr;
        if (plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) == kResultTrue
            && runLoop != nullptr)
        {
            mRunLoopAttachment = std::make_unique<Platform::HostRunLoopAttachment>(runLoop, mMessageThread);
            runLoop->release();
        }
    }
    OnMessageThread([this, parent] {
        mWindow = std::make_unique<PlainWindow>();
        mWindow->setSize(rect.getWidth(), rect.getHeight());
        mWindow->addToDesktop(0, parent);
        mWindow->setVisible(true);
    });
    return CPluginView::attached(parent, type);
}

tresult PLUGIN_API BareJuceView::removed()
{
    OnMessageThread([this] { mWindow.reset(); });
    mRunLoopAttachment.reset();
    return CPluginView::removed();
}
} // namespace Korvane::TestPlugin
