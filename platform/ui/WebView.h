#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class WebView;

// What a web view is asked to load (the original's NSURLRequest over an NSURL).
struct URLRequest {
    std::string url;
    bool operator==(const URLRequest&) const = default;
};

// Why a load failed (the original's NSError in the URL error domain).
struct WebError {
    static constexpr int kNotConnectedToInternet = -1009;
    int code = 0;
    std::string description;
};

enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The web view's delegate; every message is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&, WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const WebError&) {}
};

// What fetches and lays out pages for a web view. A load reports, later and from the run
// loop, that it started and then that it finished or failed; stop() ends the load in
// progress without a report.
class WebEngine {
public:
    struct Client {
        std::function<void()> didStart;
        std::function<void()> didFinish;
        std::function<void(const WebError&)> didFail;
    };
    virtual ~WebEngine() = default;
    virtual void load(const URLRequest& request, Client client) = 0;
    virtual void stop() = 0;
};

// The engine every web view starts with. This platform has no way to the web: every load
// starts and then fails as "not connected to the internet".
class OfflineWebEngine : public WebEngine {
public:
    OfflineWebEngine();
    ~OfflineWebEngine() override;
    void load(const URLRequest& request, Client client) override;
    void stop() override;

private:
    // Each load's reports hold this weakly; a new load or stop() replaces it, so the
    // reports of an abandoned load, and of a gone engine, are dropped.
    std::shared_ptr<int> currentLoad_;
};

// A view that shows web pages (the original's UIWebView). It draws nothing of its own;
// the engine does the loading. Delegate calls come from the run loop, never from inside
// loadRequest, and stop once the delegate is gone or cleared.
class WebView : public View {
public:
    explicit WebView(gfx::Rect frame = {});
    ~WebView() override;

    // Not retained.
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks the delegate, then loads; a new load ends the one in progress.
    void loadRequest(const URLRequest& request);
    // Loads the current request again.
    void reload();
    void stopLoading();
    bool isLoading() const { return loading_; }
    // The request of the load in progress, or of the page last loaded.
    const URLRequest& request() const { return request_; }

    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    WebEngine& engine() const { return *engine_; }
    // Another engine (tests, a platform with a web engine). Ends the load in progress.
    void setEngine(std::unique_ptr<WebEngine> engine);

    // What new web views get as their engine; none (the default) gives OfflineWebEngine.
    using EngineFactory = std::function<std::unique_ptr<WebEngine>()>;
    static void setEngineFactory(EngineFactory factory);

private:
    void load(const URLRequest& request, WebViewNavigationType type);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::unique_ptr<WebEngine> engine_;
    URLRequest request_;
    bool loading_ = false;
    bool allowsInlineMediaPlayback_ = false;
    bool scalesPageToFit_ = false;
};

using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace ui
