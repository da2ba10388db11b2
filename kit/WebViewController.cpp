#include "kit/WebViewController.h"

#include "kit/NetworkErrorView.h"

WebViewController::WebViewController(std::string url) : ViewController(), url_(std::move(url)) {}

WebViewController::~WebViewController() {
    // The web view may outlive the screen (someone else may hold it); its late reports
    // must not reach a screen that is gone.
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
    }
    webView_.reset();
}

void WebViewController::loadView() {
    ViewController::loadView();
    auto webView = std::make_shared<ui::WebView>(view()->bounds());
    webView->setDelegate(sharedAs<WebViewController>());
    webView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    webView->setOpaque(false);
    webView->setBackgroundColor(gfx::Color::clear());
    webView->setAllowsInlineMediaPlayback(true);
    view()->addSubview(webView);
    webView_ = std::move(webView);
}

void WebViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (webView_) webView_->loadRequest(ui::URLRequest{url_});
}

void WebViewController::viewDidUnload() {
    ViewController::viewDidUnload();
    if (webView_) {
        webView_->setDelegate({});
        webView_->stopLoading();
    }
    webView_.reset();
    hasFinishedOnce_ = false;
    removeLoadingItem(loadingItem_);
    loadingItem_.reset();
}

void WebViewController::updateReplacementView() {
    ViewController::updateReplacementView();
    if (!hasFinishedOnce_ && !isReachableForInternetConnection()) setReplacementView(networkErrorView());
}

void WebViewController::reachabilityChanged(const fnd::Notification& notification) {
    ViewController::reachabilityChanged(notification);
    if (isReachableForInternetConnection()) {
        // Runs even when a page has already finished, so regaining the connection loads url_
        // again; the loading item then stays away because hasFinishedOnce_ is set.
        if (webView_) webView_->loadRequest(ui::URLRequest{url_});
    } else {
        updateReplacementView();
    }
}

bool WebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest&,
                                                                        ui::WebViewNavigationType) {
    return true;
}

void WebViewController::webViewDidStartLoad(ui::WebView&) {
    // A load can start while the item of an earlier one is still up. That item must go before
    // loadingItem_ is overwritten, or nothing here could remove it later.
    removeLoadingItem(loadingItem_);
    if (hasFinishedOnce_) return;
    loadingItem_ = LoadingItem::itemWithTextStyle(kLoadingText, LoadingItem::InScreen);
    addLoadingItem(loadingItem_);
}

void WebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // After a redirect or a followed link this is the address that really loaded, so a later
    // reconnect returns there and not to the first address.
    url_ = webView.request().url;
    // Marked first: the refresh that removing the item makes would otherwise lay the
    // network-error view over the page that has just loaded.
    hasFinishedOnce_ = true;
    removeLoadingItem(loadingItem_);
    loadingItem_.reset();
}

void WebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebError&) {
    // hasFinishedOnce_ stays as it was, so after a failed first load the network-error view can
    // still be chosen and the next start shows a loading item again.
    removeLoadingItem(loadingItem_);
    loadingItem_.reset();
}
