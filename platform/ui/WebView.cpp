/*
 * Loads web requests for a view through a replaceable engine and passes the engine's reports on to
 * the view's delegate. A load first asks the delegate, then stops the engine, records the request
 * and hands the engine callbacks that hold the view weakly. The built-in engine posts a start and
 * then a connection failure to the main run loop, with a token that lets it drop the reports of a
 * load that was stopped or replaced.
 */
#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"

namespace ui {

OfflineWebEngine::OfflineWebEngine() = default;
OfflineWebEngine::~OfflineWebEngine() = default;

void OfflineWebEngine::load(const URLRequest&, Client client) {
    // Replacing the token expires the weak copies held by an earlier load, so its queued reports
    // do nothing.
    currentLoad_ = std::make_shared<int>(0);
    std::weak_ptr<int> token = currentLoad_;
    auto& loop = fnd::RunLoop::main();
    loop.post([token, start = client.didStart] {
        if (!token.expired() && start) start();
    });
    // The token is tested again here, since the start report may have led the delegate to stop or
    // reload, and the failure would then belong to a load that is over.
    loop.post([token, fail = client.didFail] {
        if (token.expired() || !fail) return;
        fail(WebError{WebError::kNotConnectedToInternet, "The Internet connection appears to be offline."});
    });
}

void OfflineWebEngine::stop() { currentLoad_.reset(); }

namespace {
WebView::EngineFactory& engineFactory() {
    static WebView::EngineFactory factory;
    return factory;
}
std::unique_ptr<WebEngine> makeEngine() {
    if (auto& factory = engineFactory())
        if (auto engine = factory()) return engine;
    return std::make_unique<OfflineWebEngine>();
}
}  // namespace

void WebView::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

WebView::WebView(gfx::Rect frame) : View(frame), engine_(makeEngine()) {}

WebView::~WebView() {
    delegate_.reset();
    engine_->stop();
}

void WebView::setEngine(std::unique_ptr<WebEngine> engine) {
    if (!engine) return;
    engine_->stop();
    loading_ = false;
    engine_ = std::move(engine);
}

void WebView::loadRequest(const URLRequest& request) { load(request, WebViewNavigationType::Other); }

void WebView::reload() { load(request_, WebViewNavigationType::Reload); }

void WebView::stopLoading() {
    engine_->stop();
    loading_ = false;
}

void WebView::load(const URLRequest& request, WebViewNavigationType type) {
    // The delegate is asked before anything changes, so a refusal leaves the load in progress,
    // loading_ and request_ as they were.
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) return;
    engine_->stop();
    request_ = request;
    loading_ = true;
    // The engine belongs to this view and is stopped before the view goes, so its reports
    // never outlive it; still, hold the view weakly in case a report is already queued.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    WebEngine::Client client;
    client.didStart = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
    };
    client.didFinish = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        if (auto d = self->delegate()) d->webViewDidFinishLoad(*self);
    };
    client.didFail = [weak](const WebError& error) {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        if (auto d = self->delegate()) d->webViewDidFailLoadWithError(*self, error);
    };
    engine_->load(request, std::move(client));
}

}  // namespace ui
