#pragma once

#include <memory>
#include <string>

#include "kit/LoadingItem.h"
#include "kit/ViewController.h"
#include "platform/ui/WebView.h"

// A ready-made screen that shows one web page, built in code. Until a page has finished
// loading it shows the loading view while a load runs, and the network-error view when
// the internet cannot be reached.
class WebViewController : public ViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kLoadingText = "Laddar...";

    // The original's initWithURL:.
    explicit WebViewController(std::string url);
    ~WebViewController() override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    // The page to load, later the page last loaded.
    const std::string& url() const { return url_; }
    const std::shared_ptr<LoadingItem>& loadingItem() const { return loadingItem_; }
    bool hasFinishedOnce() const { return hasFinishedOnce_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void updateReplacementView() override;
    void reachabilityChanged(const fnd::Notification& notification) override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;

private:
    std::shared_ptr<ui::WebView> webView_;
    std::string url_;
    std::shared_ptr<LoadingItem> loadingItem_;
    bool hasFinishedOnce_ = false;
};
