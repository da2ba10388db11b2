/*
 * Gives a screen its layered view, its loading state and its dimmed alert. loadView makes the two
 * containers and the replacement views; viewDidLoad then moves the loaded content into the main
 * container and adds the backdrop, so it relies on loadView having run. Loading items are kept in
 * one list, from which updateReplacementView chooses between content and loading view by hiding
 * one container. The alert's answers set the confirmed flag before hiding starts, and the flags
 * are what the animation delegate reads afterwards. Construction registers the notification
 * observers and destruction removes them.
 */
#include "kit/ViewController.h"

#include <algorithm>

#include "kit/KitInterfaceClasses.h"
#include "kit/LoadingView.h"
#include "kit/NetworkErrorView.h"
#include "kit/SoundCall.h"
#include "kit/UIViewTornsval.h"
#include "kit/WindowOverlay.h"
#include "platform/services/Reachability.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr unsigned kFlexibleSize = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

std::shared_ptr<ui::View> makeContainer(const gfx::Rect& bounds) {
    auto container = std::make_shared<ui::View>(bounds);
    container->setAutoresizingMask(kFlexibleSize);
    container->setAutoresizesSubviews(true);
    return container;
}

// Serves other key paths than opacity too: alertGroup also uses it for the transform, so both
// values must be of the kind the key path takes.
std::shared_ptr<ui::BasicAnimation> fade(ui::AnimationValue from, ui::AnimationValue to, const char* keyPath) {
    auto animation = ui::BasicAnimation::animationWithKeyPath(keyPath);
    animation->setDuration(ViewController::kAlertDuration);
    animation->setTimingFunction(ui::TimingFunction::easeOut());
    animation->setFromValue(from);
    animation->setToValue(to);
    return animation;
}

std::shared_ptr<ui::AnimationGroup> alertGroup(float fromOpacity, float toOpacity, gfx::AffineTransform fromTransform,
                                               gfx::AffineTransform toTransform,
                                               std::weak_ptr<ui::AnimationDelegate> delegate) {
    auto group = ui::AnimationGroup::animation();
    group->setAnimations({fade(fromOpacity, toOpacity, "opacity"), fade(fromTransform, toTransform, "transform")});
    // The group lasts as long as its two parts, so neither is cut short, and the delegate is told
    // once for the pair.
    group->setDuration(ViewController::kAlertDuration);
    group->setDelegate(std::move(delegate));
    return group;
}

}  // namespace

ViewController::ViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {
    registerKitInterfaceClasses();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The registrations capture this screen; the destructor removes every one of them.
    center.addObserver(this, services::kReachabilityChangedNotification, nullptr,
                       [this](const fnd::Notification& n) { reachabilityChanged(n); });
    center.addObserver(this, kSocialSignInDidSucceedNotification, nullptr,
                       [this](const fnd::Notification& n) { socialSignInDidSucceed(n); });
    center.addObserver(this, kSocialSignInDidFailNotification, nullptr,
                       [this](const fnd::Notification& n) { socialSignInDidFail(n); });
    center.addObserver(this, kSocialSignOutNotification, nullptr,
                       [this](const fnd::Notification& n) { socialSignedOut(n); });
    center.addObserver(this, kSocialSignInStateDidChangeNotification, nullptr,
                       [this](const fnd::Notification& n) { socialSignInStateChanged(n); });
    confirmedAlert_ = false;
    alertViewShowing_ = false;
}

ViewController::~ViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    customTabBarItem_.reset();
    // Window-wide items must leave the window overlay too.
    std::vector<std::shared_ptr<LoadingItem>> pending = loadingItems_;
    // The loop runs over the copy because each removal erases from loadingItems_. For an in-screen
    // item the call to updateReplacementView runs this class's version, since a subclass's part is
    // already destroyed.
    for (const auto& item : pending) removeLoadingItem(item);
}

// ---- View

void ViewController::loadView() {
    // The base must put up the root view first, as both containers take its bounds. The
    // replacement container is added second and so lies above the main one.
    ui::ViewController::loadView();
    const auto& root = view();
    mainViewContainer_ = makeContainer(root->bounds());
    root->addSubview(mainViewContainer_);
    replacementViewContainer_ = makeContainer(root->bounds());
    root->addSubview(replacementViewContainer_);
    loadReplacementViews();
}

void ViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::clear());

    // The screen's own content, as its file laid it out, goes into the main container.
    std::vector<std::shared_ptr<ui::View>> content;
    // The views are gathered first, since adding one to the container takes it out of the root's
    // list and would disturb this walk.
    for (const auto& subview : root->subviews())
        if (subview != mainViewContainer_ && subview != replacementViewContainer_) content.push_back(subview);
    for (const auto& subview : content) {
        // The frame is read before the move and set again after it. It means the same place in
        // both parents, because the container was made with the root's bounds.
        gfx::Rect frame = subview->frame();
        mainViewContainer_->addSubview(subview);
        subview->setFrame(frame);
    }

    // Catches up with items added before the view was loaded, when there was no loading view or
    // container to show them in.
    updateReplacementView();

    auto backdrop = std::make_shared<ui::View>(root->frame());
    backdrop->setBackgroundColor(gfx::Color::black());
    backdrop->setAlpha(0);
    backdrop->setAutoresizingMask(ui::ViewAutoresizingNone);
    setOverlayBackground(backdrop);
    root->addSubview(backdrop);
}

void ViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    // Only the views go; loadingItems_ stays, so the next viewDidLoad can show a pending item
    // again.
    unloadReplacementViews();
    mainViewContainer_.reset();
    replacementViewContainer_.reset();
    replacementView_.reset();
}

// ---- Overlay alert

std::weak_ptr<ui::AnimationDelegate> ViewController::asAnimationDelegate() {
    // The result is weak, so a running animation does not keep the screen alive; it is empty when
    // no shared pointer owns the screen.
    std::shared_ptr<ViewController> self = std::dynamic_pointer_cast<ViewController>(weak_from_this().lock());
    return self;
}

void ViewController::showOverlayAlertWithAlertView(std::shared_ptr<ui::View> alertView) {
    setOverlayAlertView(nullptr);
    setOverlayAlertView(std::move(alertView));
    showOverlayAlert();
}

void ViewController::showOverlayAlert() {
    const auto& root = view();
    std::shared_ptr<ui::View> backdrop = overlayBackground();
    // The backdrop comes to the front before the alert is added, which leaves the alert above it
    // and the content below.
    if (backdrop) root->bringSubviewToFront(backdrop.get());

    ui::View::beginAnimations("backgroundAnimation");
    ui::View::setAnimationDuration(kBackdropDuration);
    if (backdrop) backdrop->setAlpha(kBackdropAlpha);
    ui::View::commitAnimations();

    if (std::shared_ptr<ui::View> alert = overlayAlertView()) {
        alert->setAlpha(0);
        root->addSubview(alert);
        centerInSuperview(*alert);
        // Sits 20 points above the middle: an alert 200 high in a view 480 high is centred at 140,
        // then moved to 120.
        setTop(*alert, top(*alert) - 20);

        const auto& layer = alert->layer();
        layer->addAnimation(alertGroup(0.0f, 1.0f, gfx::AffineTransform::makeScale(0.8f, 0.8f),
                                       gfx::AffineTransform(), asAnimationDelegate()),
                            "fadeInAnimation");
        // The animation affects only what is shown while it runs. These lasting values replace the
        // alpha of 0 set above, so the alert stays visible once the animation is over.
        layer->setOpacity(1);
        layer->setTransform(gfx::AffineTransform());
    }
    setAlertViewShowing(true);
}

void ViewController::hideOverlayAlert() {
    std::shared_ptr<ui::View> backdrop = overlayBackground();
    ui::View::beginAnimations("backgroundAnimation");
    ui::View::setAnimationDuration(kBackdropDuration);
    if (backdrop) backdrop->setAlpha(0);
    ui::View::commitAnimations();

    if (std::shared_ptr<ui::View> alert = overlayAlertView()) {
        const auto& layer = alert->layer();
        layer->addAnimation(alertGroup(1.0f, 0.0f, gfx::AffineTransform(),
                                       gfx::AffineTransform::makeScale(0.8f, 0.8f), asAnimationDelegate()),
                            "fadeOutAnimation");
        // Keeps the alert invisible after the fade, since it is still a subview until the delegate
        // removes it.
        layer->setOpacity(0);
    }
    // Changes at once, not when the fade ends, so the delegate's finish callback already reads NO.
    setAlertViewShowing(false);
}

void ViewController::alertViewAborted(fnd::Object*) {
    playEffectVolume("avbryt.caf", 0.1f);
    // The answer is stored before hiding starts, so it is in place when the hide animation
    // finishes.
    setConfirmedAlert(false);
    hideOverlayAlert();
}

void ViewController::alertViewConfirmed(fnd::Object*) {
    playEffectVolume("klar_ok.caf", 0.07f);
    setConfirmedAlert(true);
    hideOverlayAlert();
}

void ViewController::backButtonPushed(fnd::Object*) {
    playEffectVolume("back.wav.caf", 0.02f);
    // A screen that is on no navigation stack only plays the sound.
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ViewController::reachabilityChanged(const fnd::Notification&) {}

// ---- Replacement views and loading items

void ViewController::loadReplacementViews() {
    loadingView_ = std::make_shared<LoadingView>();
    networkErrorView_ = std::make_shared<NetworkErrorView>();
}

void ViewController::unloadReplacementViews() {
    loadingView_.reset();
    networkErrorView_.reset();
}

void ViewController::updateReplacementView() {
    // Items are appended as they arrive, so the first match from the front is the oldest.
    // Window-wide items are passed over.
    auto inScreen = std::find_if(loadingItems_.begin(), loadingItems_.end(),
                                 [](const auto& item) { return item->style() == LoadingItem::InScreen; });
    if (inScreen != loadingItems_.end() && loadingView_) {
        loadingView_->label()->setText((*inScreen)->text());
        setReplacementView(loadingView_);
    } else {
        setReplacementView(nullptr);
    }
}

void ViewController::setReplacementView(std::shared_ptr<ui::View> view) {
    // The old view leaves its parent even when the containers are gone. The new one is still
    // remembered then, but not placed.
    if (replacementView_) replacementView_->removeFromSuperview();
    replacementView_ = std::move(view);
    if (!replacementViewContainer_ || !mainViewContainer_) return;
    if (replacementView_) {
        replacementView_->setFrame(replacementViewContainer_->bounds());
        replacementView_->setAutoresizingMask(kFlexibleSize);
        replacementViewContainer_->addSubview(replacementView_);
    }
    // The two flags are opposites, so one container shows while the other is hidden.
    mainViewContainer_->setHidden(replacementView_ != nullptr);
    replacementViewContainer_->setHidden(replacementView_ == nullptr);
}

void ViewController::addLoadingItem(const std::shared_ptr<LoadingItem>& item) {
    if (!item) return;
    loadingItems_.push_back(item);
    if (item->style() == LoadingItem::WindowWide) {
        WindowOverlay::addLoadingItem(item);
    } else if (item->style() == LoadingItem::InScreen && loadingItems_.size() == 1) {
        updateReplacementView();
    }
}

void ViewController::removeLoadingItem(const std::shared_ptr<LoadingItem>& item) {
    // The argument may refer to an element of loadingItems_ itself. This copy keeps the item alive
    // and readable after the erase, which drops every entry holding the same pointer.
    std::shared_ptr<LoadingItem> keep = item;
    if (keep) std::erase(loadingItems_, keep);
    if (!keep || keep->style() == LoadingItem::InScreen) updateReplacementView();
    else if (keep->style() == LoadingItem::WindowWide) WindowOverlay::removeLoadingItem(keep);
}

bool ViewController::isReachableForInternetConnection() const {
    return services::Reachability::reachabilityForInternetConnection().isReachable();
}
