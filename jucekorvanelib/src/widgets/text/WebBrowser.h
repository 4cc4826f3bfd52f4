#pragma once
// The embedded web view: a page address shown inside the editor, its navigation reported to the
// layout.

#include "DeclarativeUI/SmartComponent.h"

#include <rapidxml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Korvane::JuceKorvaneLib
{
namespace DeclarativeUI
{
class SShared;
}
class WebBrowser;

/// The page view a `WebBrowser` shows: it goes to addresses and tells its owner what it loads
/// (`WebBrowser::PageAboutToLoad`, `PageFinishedLoading`, `NewWindowAttemptingToLoad`).
class IWebView
{
public:
    virtual ~IWebView() = default;
    virtual void GoToUrl(const std::string& url) = 0;
    virtual juce::Component& GetComponent() = 0;
};

/// "webbrowser": shows the page of the component's "url". The view is made the first time the
/// widget shows with an address; each show loads the address again. "newurl" (address) reports a
/// page about to load, "newurlfinished" (address) one loaded; a page that opens a window is
/// logged and stays. The toolkit's browser runs only in builds with its web browser switched on
/// (JUCE_WEB_BROWSER); otherwise a stand-in view shows the address and reports the navigation at
/// once. Message thread only.
class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    using ViewFactory = std::function<std::unique_ptr<IWebView>(WebBrowser& owner)>;

    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

    static std::unique_ptr<WebBrowser> Create(const rapidxml::xml_node<char>* node, const std::string& name,
                                              DeclarativeUI::SShared& shared);
    static void Register();
    /// Replaces how views are made (null: the build's default); answers the one replaced.
    static ViewFactory SetViewFactory(ViewFactory factory);

    /// Called by the view. Logs, emits "newurl"; true: the page loads.
    bool PageAboutToLoad(const std::string& url);
    void PageFinishedLoading(const std::string& url);
    void NewWindowAttemptingToLoad(const std::string& url);

    IWebView* GetView() const { return mBrowser.get(); }

    void SetUrl(const std::string& url) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void visibilityChanged() override;

private:
    std::unique_ptr<IWebView> mBrowser;
    DeclarativeUI::StringSignal mNewUrl;
    DeclarativeUI::StringSignal mNewUrlFinished;
};

} // namespace Korvane::JuceKorvaneLib
