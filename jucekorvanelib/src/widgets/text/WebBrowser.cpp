#include "widgets/text/WebBrowser.h"

#include "DeclarativeUI/Builder/ComponentFactory.h"
#include "widgets/text/TextNames.h"

#include <CLog.h>

#if JUCE_WEB_BROWSER
#include <juce_gui_extra/juce_gui_extra.h>
#endif

namespace Korvane::JuceKorvaneLib
{
using namespace DeclarativeUI;

namespace
{
#if JUCE_WEB_BROWSER
/// The toolkit's browser (the system web view), reporting to its owner.
class KorvaneWebBrowserComponent : public juce::WebBrowserComponent, public IWebView
{
public:
    explicit KorvaneWebBrowserComponent(WebBrowser& owner)
        : juce::WebBrowserComponent(juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden()),
          mOwner(&owner)
    {
    }
    void GoToUrl(const std::string& url) override { goToURL(juce::String::fromUTF8(url.c_str())); }
    juce::Component& GetComponent() override { return *this; }
    bool pageAboutToLoad(const juce::String& url) override { return mOwner->PageAboutToLoad(url.toStdString()); }
    void pageFinishedLoading(const juce::String& url) override { mOwner->PageFinishedLoading(url.toStdString()); }
    void newWindowAttemptingToLoad(const juce::String& url) override
    {
        mOwner->NewWindowAttemptingToLoad(url.toStdString());
    }

private:
    WebBrowser* mOwner;
};
#endif

/// Shows the address it was sent to and reports the navigation at once.
class StandInWebView : public juce::Component, public IWebView
{
public:
    explicit StandInWebView(WebBrowser& owner) : mOwner(&owner) { setOpaque(false); }
    void GoToUrl(const std::string& url) override
    {
        if (!mOwner->PageAboutToLoad(url))
            return;
        mUrl = url;
        repaint();
        mOwner->PageFinishedLoading(url);
    }
    juce::Component& GetComponent() override { return *this; }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::black);
        g.drawFittedText(juce::String::fromUTF8(mUrl.c_str()), getLocalBounds().reduced(4),
                         juce::Justification::topLeft, 4);
    }

private:
    WebBrowser* mOwner;
    std::string mUrl;
};

WebBrowser::ViewFactory& FactoryInUse()
{
    static WebBrowser::ViewFactory factory;
    return factory;
}

std::unique_ptr<IWebView> MakeView(WebBrowser& owner)
{
    if (FactoryInUse())
        return FactoryInUse()(owner);
#if JUCE_WEB_BROWSER
    return std::make_unique<KorvaneWebBrowserComponent>(owner);
#else
    return std::make_unique<StandInWebView>(owner);
#endif
}
} // namespace

void WebBrowser::Register()
{
    ComponentFactory::AddComponent("webbrowser", [](ComponentCreation& c) -> std::unique_ptr<SmartComponent> {
        return Create(&c.node, c.title, c.shared);
    });
}

WebBrowser::ViewFactory WebBrowser::SetViewFactory(ViewFactory factory)
{
    ViewFactory previous = std::move(FactoryInUse());
    FactoryInUse() = std::move(factory);
    return previous;
}

WebBrowser::WebBrowser(const std::string& name) : SmartComponent(name)
{
    mBackgroundColour = juce::Colour(0xFFFFFFFFu);
    SetText("Loading...");
    RegisterSignal(Names::WebBrowser::kNewUrl, e_void_string, &mNewUrl);
    RegisterSignal(Names::WebBrowser::kNewUrlFinished, e_void_string, &mNewUrlFinished);
}

WebBrowser::~WebBrowser()
{
    if (mBrowser != nullptr)
        removeChildComponent(&mBrowser->GetComponent());
    ReleaseLifeToken();
    DisconnectAll();
    mBrowser.reset();
}

std::unique_ptr<WebBrowser> WebBrowser::Create(const rapidxml::xml_node<char>*, const std::string& name, SShared&)
{
    return std::make_unique<WebBrowser>(name);
}

bool WebBrowser::PageAboutToLoad(const std::string& url)
{
    KLOG("gui", kLogInfo, "[WebBrowser] Trying to load url ", url);
    mNewUrl(url);
    return true;
}

void WebBrowser::PageFinishedLoading(const std::string& url)
{
    KLOG("gui", kLogInfo, "[WebBrowser] Finished to load url ", url);
    mNewUrlFinished(url);
}

void WebBrowser::NewWindowAttemptingToLoad(const std::string& url)
{
    KLOG("gui", kLogInfo, "[WebBrowser] Trying to load window ", url);
}

void WebBrowser::SetUrl(const std::string& url)
{
    SmartComponent::SetUrl(url);
    if (mBrowser != nullptr)
    {
        mBrowser->GoToUrl(url);
        mBrowser->GetComponent().repaint();
    }
}

void WebBrowser::UpdateAfterChildrenLoading()
{
    if (mBrowser != nullptr)
    {
        mBrowser->GoToUrl(GetUrl());
        mBrowser->GetComponent().repaint();
    }
}

void WebBrowser::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mBrowser != nullptr)
        mBrowser->GetComponent().setBounds(0, 0, getWidth(), getHeight());
}

void WebBrowser::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mBrowser == nullptr)
    {
        if (GetUrl().empty())
            return;
        mBrowser = MakeView(*this);
    }
    auto& view = mBrowser->GetComponent();
    if (isVisible())
    {
        view.setOpaque(false);
        view.setBounds(0, 0, getWidth(), getHeight());
        view.setVisible(true);
        addChildComponent(view);
        mBrowser->GoToUrl(GetUrl());
    }
    else
        removeChildComponent(&view);
}

} // namespace Korvane::JuceKorvaneLib
