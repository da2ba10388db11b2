/*
 * Tests the web view's behaviour without a network and the web screen built on top of it. For the
 * screen tests a scripted engine takes the place of the real one: it notes each request and hands
 * its client to the fixture, and the test then calls didStart(), didFinish() or didFail() when it
 * wants the page to move on. Each of these tests runs twice, with a routing table that makes the
 * device look online or offline. The tables and the engine factory are global settings, so they
 * are put in place before a screen is built and taken back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/LoadingView.h"
#include "kit/NetworkErrorView.h"
#include "kit/WebViewController.h"
#include "platform/services/Reachability.h"
#include "platform/ui/WebView.h"
#include "tests/kitscreens/Screens.h"
#include "tests/support/TestEnv.h"

namespace {

// An engine driven by the test: it records loads and reports when told.
struct ScriptedEngine : ui::WebEngine {
    // Both pointers lead into the fixture, which owns the targets and has to outlive the engine.
    std::vector<ui::URLRequest>* loads;
    ui::WebEngine::Client* client;
    ScriptedEngine(std::vector<ui::URLRequest>* l, ui::WebEngine::Client* c) : loads(l), client(c) {}
    // A new load overwrites the client of the one before, so the test always speaks for the latest
    // request.
    void load(const ui::URLRequest& request, Client c) override {
        loads->push_back(request);
        *client = std::move(c);
    }
    // The stored client is left as it is, so a test can still send reports after a load was
    // stopped.
    void stop() override {}
};

// What a web view's delegate hears.
struct Listener : ui::WebViewDelegate {
    // Kept in order of arrival, so that a start after a failure, or a report too many, shows up in
    // a comparison.
    std::vector<std::string> heard;
    void webViewDidStartLoad(ui::WebView&) override { heard.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { heard.push_back("finish"); }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebError& e) override {
        heard.push_back("fail " + std::to_string(e.code));
    }
};

TEST(OfflineWebView, EveryLoadStartsAndThenFailsLaterFromTheRunLoop) {
    auto web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 320, 400));
    auto listener = std::make_shared<Listener>();
    web->setDelegate(listener);
    web->loadRequest({"http://example.com/"});
    // The request is only queued: the view counts as loading at once, but the delegate hears
    // nothing until the run loop turns.
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_TRUE(web->isLoading());
    // No time has to pass; one run of the loop delivers both reports.
    test::runFor(0);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"start", "fail -1009"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->request().url, "http://example.com/");

    // A load ended or replaced before its reports came reports nothing more.
    listener->heard.clear();
    web->loadRequest({"http://a/"});
    // Replaces the first load before the loop has run, so one pair of reports comes and not two.
    web->loadRequest({"http://b/"});
    test::runFor(0);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"start", "fail -1009"}));
    listener->heard.clear();
    web->reload();
    // Stopped before the loop has run, so not even the start is reported.
    web->stopLoading();
    test::runFor(0);
    EXPECT_TRUE(listener->heard.empty());
}

// Each case runs online and offline: the screen's reachability check reads a routing table
// that the test writes, with or without a default route on an interface that is up.
class WebScreen : public ::testing::TestWithParam<bool> {
protected:
    std::vector<ui::URLRequest> loads;
    ui::WebEngine::Client client;
    const bool online = GetParam();

    void SetUp() override {
        auto dir = test::home() / "net";
        std::filesystem::create_directories(dir / "class" / "eth0");
        // The heading is written in both cases, and the row with the default route only when
        // online. Each stream is a temporary that closes at the end of its statement, so the files
        // are complete before they are read below.
        std::ofstream(dir / "route") << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                                     << (online ? "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" : "");
        // The interface has the same flags in both cases, so the route alone decides between
        // online and offline.
        std::ofstream(dir / "class" / "eth0" / "flags") << "0x1003\n";
        services::Reachability::setSystemTablesForTesting(dir / "route", dir / "class");
        // Makes sure that the written tables are the ones being read. If not, the failure in
        // SetUp() keeps the test body from running.
        ASSERT_EQ(services::Reachability::reachabilityForInternetConnection().isReachable(), online);
        // The factory holds this fixture and gives out pointers to its members, so it must not
        // stay installed after the test.
        ui::WebView::setEngineFactory([this] { return std::make_unique<ScriptedEngine>(&loads, &client); });
    }
    void TearDown() override {
        // Undoes both global settings, so the next test does not meet an engine tied to a fixture
        // that is gone.
        ui::WebView::setEngineFactory(nullptr);
        services::Reachability::setSystemTablesForTesting({}, {});
    }

    // The first condition keeps two null pointers from counting as a match.
    static bool showsLoadingView(WebViewController& s) {
        return s.replacementView() && s.replacementView() == s.loadingView() && s.mainViewContainer()->isHidden();
    }
    static bool showsNetworkError(WebViewController& s) {
        return s.replacementView() && s.replacementView() == s.networkErrorView() && s.mainViewContainer()->isHidden();
    }
    static bool showsContent(WebViewController& s) { return !s.replacementView() && !s.mainViewContainer()->isHidden(); }
    // Before a page has finished, the network-error view stands in when offline.
    bool showsBeforeFirstPage(WebViewController& s, bool loading) {
        // Offline the answer does not depend on `loading`: the error view is expected during a
        // load as well as after it.
        if (!online) return showsNetworkError(s);
        return loading ? showsLoadingView(s) : showsContent(s);
    }
};

TEST_P(WebScreen, LoadsItsPageWhenShownWithTheLoadingViewUntilTheLoadEnds) {
    auto screen = std::make_shared<WebViewController>("http://example.com/start");
    kitscreens::Phone phone(screen);
    auto web = screen->webView();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->superview(), screen->mainViewContainer().get());
    EXPECT_EQ(web->frame(), screen->view()->bounds());
    EXPECT_TRUE(web->allowsInlineMediaPlayback());
    EXPECT_EQ(web->delegate().get(), static_cast<ui::WebViewDelegate*>(screen.get()));
    // Showing the screen is enough to ask for its page, and it asks just once.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].url, "http://example.com/start");

    client.didStart();
    EXPECT_TRUE(showsBeforeFirstPage(*screen, true));
    // The item exists offline too, though the error view is what shows then. The label is
    // therefore checked only when online.
    ASSERT_NE(screen->loadingItem(), nullptr);
    EXPECT_EQ(screen->loadingItem()->text(), "Laddar...");
    if (online) {
        EXPECT_EQ(screen->loadingView()->label()->text(), "Laddar...");
    }

    client.didFail(ui::WebError{ui::WebError::kNotConnectedToInternet, "offline"});
    // A failed load takes its item away just as a finished one would, but it does not count as a
    // finished page.
    EXPECT_EQ(screen->loadingItem(), nullptr);
    EXPECT_TRUE(showsBeforeFirstPage(*screen, false));
    EXPECT_FALSE(screen->hasFinishedOnce());
}

TEST_P(WebScreen, AfterTheFirstFinishedPageLoadsShowNoLoadingViewAndReloadTheLastPage) {
    auto screen = std::make_shared<WebViewController>("http://example.com/start");
    kitscreens::Phone phone(screen);
    auto web = screen->webView();
    // Stands for the page moving on by itself. The client now belongs to this request, so the
    // finish below is reported for the new address.
    web->loadRequest({"http://example.com/moved"});
    client.didStart();
    client.didFinish();
    EXPECT_TRUE(screen->hasFinishedOnce());
    EXPECT_EQ(screen->url(), "http://example.com/moved");
    // The loaded page shows, also when the routing table says offline.
    EXPECT_TRUE(showsContent(*screen));

    // This load starts but never finishes, so the screen's address stays that of the page before
    // it.
    web->loadRequest({"http://example.com/next"});
    client.didStart();
    EXPECT_EQ(screen->loadingItem(), nullptr);
    EXPECT_TRUE(showsContent(*screen));

    // Going online again loads the page last finished.
    loads.clear();
    // Sent in both cases: offline, the notification alone must not start a load, because the
    // screen checks whether the network can be reached. Online, the address is the last finished
    // one, neither the first nor the one still loading.
    fnd::NotificationCenter::defaultCenter().postNotification(services::kReachabilityChangedNotification);
    if (online) {
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].url, "http://example.com/moved");
    } else {
        EXPECT_TRUE(loads.empty());
    }
}

TEST_P(WebScreen, UnloadingTheViewStartsOverWithTheLoadingView) {
    auto screen = std::make_shared<WebViewController>("http://example.com/start");
    // Loads the view without a phone or a window, which is enough for the page to be requested.
    screen->view();
    client.didStart();
    client.didFinish();
    ASSERT_TRUE(screen->hasFinishedOnce());
    std::weak_ptr<ui::WebView> oldWeb = screen->webView();
    // Keeps the old web view alive past the unloading, so that its delegate can be looked at and
    // the new view cannot be given the same address.
    auto keptWeb = screen->webView();

    screen->simulateMemoryWarning();
    ASSERT_FALSE(screen->isViewLoaded());
    EXPECT_FALSE(screen->hasFinishedOnce());
    EXPECT_EQ(screen->webView(), nullptr);
    EXPECT_EQ(keptWeb->delegate(), nullptr);

    screen->view();
    EXPECT_NE(screen->webView(), keptWeb);
    // Loading the view again has requested the page again, so this client reports to the new web
    // view. The state before the first page is expected, although a page had finished before the
    // unloading.
    client.didStart();
    EXPECT_TRUE(showsBeforeFirstPage(*screen, true));
}

TEST_P(WebScreen, AWebViewThatOutlivesItsScreenReportsToNoOne) {
    std::shared_ptr<ui::WebView> web;
    // A copy of the client, used after the screen has been destroyed at the end of the block,
    // while `web` keeps the web view alive.
    ui::WebEngine::Client late;
    {
        auto screen = std::make_shared<WebViewController>("http://example.com/start");
        screen->view();
        web = screen->webView();
        late = client;
    }
    EXPECT_EQ(web->delegate(), nullptr);
    // The reports still reach the web view, which has no delegate left to tell. It keeps its own
    // state all the same: the failure ends its loading.
    late.didStart();
    late.didFail(ui::WebError{});
    EXPECT_FALSE(web->isLoading());
}

// Bool() yields false and true, and the function turns them into readable endings for the test
// names.
INSTANTIATE_TEST_SUITE_P(OnlineAndOffline, WebScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Online" : "Offline"; });

}  // namespace
