#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/CustomTabBarItem.h"
#include "kit/LoadingItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class LoadingView;
class NetworkErrorView;

// Names of the sign-in notifications a screen listens for. Nothing in the app posts them.
inline constexpr const char* kSocialSignInDidSucceedNotification = "kSocialSignInDidSucceedNotification";
inline constexpr const char* kSocialSignInDidFailNotification = "kSocialSignInDidFailNotification";
inline constexpr const char* kSocialSignOutNotification = "kSocialSignOutNotification";
inline constexpr const char* kSocialSignInStateDidChangeNotification = "kSocialSignInStateDidChangeNotification";

// The base of every screen of the app.
//
// Its view is layered, bottom to top: the main container (holding everything the
// screen's interface file put into the view), the replacement container (a loading or
// network-error view in place of the content) and a black backdrop that dims the screen
// while an overlay alert is shown; the alert view lies on top of everything.
//
// The overlay alert's contract: the alert view's buttons send alertViewConfirmed: or
// alertViewAborted:; the screen is the delegate of the show and hide animations and, in
// animationDidStopFinished, once alertViewShowing() is NO, removes the alert view and,
// when confirmedAlert() is YES, carries out the action and clears confirmedAlert. The
// base screen has no such callback of its own.
//
// It adopts the scroll view delegate protocol without answering any of its messages, so
// that screens with scroll views can name themselves as their delegate.
class ViewController : public ui::ViewController, public ui::AnimationDelegate, public ui::ScrollViewDelegate {
public:
    static constexpr double kBackdropDuration = 0.4;
    static constexpr float kBackdropAlpha = 0.8f;
    static constexpr double kAlertDuration = 0.25;

    // The original's initWithNibName:bundle:; a plain screen names no interface file.
    explicit ViewController(std::string nibName = {});
    ~ViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // ---- Overlay alert
    // Replaces the alert view by the given one, then shows it.
    void showOverlayAlertWithAlertView(std::shared_ptr<ui::View> alertView);
    void showOverlayAlert();
    void hideOverlayAlert();
    // The alert's answers; the sender is ignored. A screen may do its own work first and
    // then call these.
    virtual void alertViewAborted(fnd::Object* sender);
    virtual void alertViewConfirmed(fnd::Object* sender);
    // Plays the back sound and pops the screen's navigation stack, animated.
    virtual void backButtonPushed(fnd::Object* sender);

    bool alertViewShowing() const { return alertViewShowing_; }
    void setAlertViewShowing(bool showing) { alertViewShowing_ = showing; }
    bool confirmedAlert() const { return confirmedAlert_; }
    void setConfirmedAlert(bool confirmed) { confirmedAlert_ = confirmed; }
    // The overlay operations reach the backdrop and the alert view only through these,
    // so a screen that keeps them in storage of its own overrides all four.
    virtual std::shared_ptr<ui::View> overlayBackground() const { return overlayBackground_; }
    virtual void setOverlayBackground(std::shared_ptr<ui::View> view) { overlayBackground_ = std::move(view); }
    virtual std::shared_ptr<ui::View> overlayAlertView() const { return overlayAlertView_; }
    virtual void setOverlayAlertView(std::shared_ptr<ui::View> view) { overlayAlertView_ = std::move(view); }

    const std::shared_ptr<CustomTabBarItem>& customTabBarItem() const { return customTabBarItem_; }
    void setCustomTabBarItem(std::shared_ptr<CustomTabBarItem> item) { customTabBarItem_ = std::move(item); }

    // ---- Replacement views and loading items
    void loadReplacementViews();
    void unloadReplacementViews();
    // Shows the loading view for the oldest pending in-screen item, or the content.
    virtual void updateReplacementView();
    // Shows the view in place of the content; none shows the content again.
    void setReplacementView(std::shared_ptr<ui::View> view);
    const std::shared_ptr<ui::View>& replacementView() const { return replacementView_; }
    void addLoadingItem(const std::shared_ptr<LoadingItem>& item);
    // With no item, only refreshes the replacement view.
    void removeLoadingItem(const std::shared_ptr<LoadingItem>& item);
    const std::vector<std::shared_ptr<LoadingItem>>& loadingItems() const { return loadingItems_; }
    const std::shared_ptr<LoadingView>& loadingView() const { return loadingView_; }
    const std::shared_ptr<NetworkErrorView>& networkErrorView() const { return networkErrorView_; }
    // Asks the reachability check anew at each call.
    bool isReachableForInternetConnection() const;

    // ---- Notification hooks, empty here
    virtual void reachabilityChanged(const fnd::Notification& notification);
    virtual void socialSignInDidSucceed(const fnd::Notification&) {}
    virtual void socialSignInDidFail(const fnd::Notification&) {}
    virtual void socialSignedOut(const fnd::Notification&) {}
    virtual void socialSignInStateChanged(const fnd::Notification&) {}

    const std::shared_ptr<ui::View>& mainViewContainer() const { return mainViewContainer_; }
    const std::shared_ptr<ui::View>& replacementViewContainer() const { return replacementViewContainer_; }

private:
    std::weak_ptr<ui::AnimationDelegate> asAnimationDelegate();

    std::shared_ptr<ui::View> mainViewContainer_;
    std::shared_ptr<ui::View> replacementViewContainer_;
    std::shared_ptr<ui::View> replacementView_;
    std::shared_ptr<LoadingView> loadingView_;
    std::shared_ptr<NetworkErrorView> networkErrorView_;
    std::vector<std::shared_ptr<LoadingItem>> loadingItems_;
    std::shared_ptr<CustomTabBarItem> customTabBarItem_;
    bool alertViewShowing_ = false;
    bool confirmedAlert_ = false;
    std::shared_ptr<ui::View> overlayBackground_;
    std::shared_ptr<ui::View> overlayAlertView_;
};
