/*
 * Runs the editor for one drink, either a new one or one handed in. A new drink is created in the
 * store at the start and later confirmed or thrown away; a drink handed in is snapshotted, shown
 * locked, and unlocked by the edit button. editingDrink_ tells the two apart, and
 * hasSetViewInEditMode_ tells whether a handed-in drink is unlocked. The done button leads either
 * straight to addDrinkWithAnimation or to an overlay alert, whose answer is acted on in
 * animationDidStopFinished once the alert has gone. The caller hears the outcome through
 * completeBlock_, which runs at most once.
 */
#include "screens/AddDrinkController.h"

#include <cmath>
#include <utility>

#include "kit/KitInterfaceClasses.h"
#include "kit/SoundCall.h"
#include "kit/TQBoldLabel.h"
#include "kit/TQRegularLabel.h"
#include "kit/WindowOverlay.h"
#include "model/Maxima.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/UserDefaults.h"
#include "screens/InformationContentController.h"
#include "platform/store/CoreData.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr double kBarFadeDuration = 0.4;
constexpr float kDimmedBarAlpha = 0.2f;
constexpr double kClosingFadeDuration = 0.4;
constexpr double kPopFadeDuration = 0.3;

// The peak of the drink's session after the drink's own date; 0 without a session or
// without a peak after that date. `found` tells whether a session was found.
float sessionPeak(const Drink& drink, bool* found = nullptr) {
    const std::shared_ptr<User> user = drink.user();
    const fnd::Date date = drink.date().value_or(fnd::Date::now());
    std::shared_ptr<Session> session = Session::currentSessionUser(date, user);
    // Written before the early return, so that a result of 0 can be told apart: no session, or a
    // session without a later peak.
    if (found) *found = session != nullptr;
    if (!session) return 0;
    std::shared_ptr<Maxima> peak = session->globalMaxima(date);
    return peak ? peak->value() : 0;
}

}  // namespace

// ---- Creation

std::shared_ptr<AddDrinkController> AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
    SelectedDrinkBlock completeBlock, AbortBlock abortBlock, std::shared_ptr<Drink> drink) {
    return std::shared_ptr<AddDrinkController>(
        new AddDrinkController(std::move(completeBlock), std::move(abortBlock), std::move(drink)));
}

AddDrinkController::AddDrinkController(SelectedDrinkBlock completeBlock, AbortBlock abortBlock,
                                       std::shared_ptr<Drink> drink)
    : ViewController(kInterfaceName), completeBlock_(std::move(completeBlock)), abortBlock_(std::move(abortBlock)) {
    // The drink and its snapshot come before the designated initialiser's steps, which
    // read whether a drink was handed in.
    if (drink) {
        drink_ = std::move(drink);
        originalValuesForDrink_ = snapshotOf(*drink_);
        editingDrink_ = true;
    }
    initWithNibNameBundle();
}

// Used by the factory in registerInterfaceClasses. It skips initWithNibNameBundle, so no drink is
// created in the store for an editor decoded from the file.
AddDrinkController::AddDrinkController(FromInterfaceFile) : ViewController(kInterfaceName) {
    registerInterfaceClasses();
}

void AddDrinkController::initWithNibNameBundle() {
    registerInterfaceClasses();
    setHidesBottomBarWhenPushed(true);

    // Both lists are indexed by drink type, and a type's index is also its page in scrollView_.
    // viewDidAppear and addDrinkWithAnimation look entries up by page, so the order has to stay
    // the same in all three.
    for (int type = 0; type < kDrinkTypeCount; ++type) {
        images_.push_back(gfx::Image::named(drinkType(type)->picture));
        drinkNames_.emplace_back(drinkType(type)->title);
    }
    arrowsHidden_ = true;

    const fnd::Date now = fnd::Date::now();
    std::shared_ptr<User> user = User::updateActiveUser(now);
    if (!editingDrink_) {
        // The drink is in the store before the user has chosen anything, so backButtonPushed has
        // to discard it if the user gives up. Date and user are set first because sessions are
        // looked up by them.
        drink_ = store::createEntity<Drink>();
        drink_->setDate(now);
        drink_->setUser(user);
        BACCalculator::updateSessions(user);
    }
    // Also in history mode: the glass count's limit follows the active period's profile.
    bacCalulator_.setUser(user);
    firstViewTime_ = true;
}

// Cuts off later calls from the title timer, from delayed performs and from the scroll view, which
// another owner may keep alive longer than the controller.
AddDrinkController::~AddDrinkController() {
    stopLabelTimer();
    fnd::RunLoop::main().cancelPreviousPerformRequests(static_cast<const fnd::Object*>(this));
    if (scrollView_) scrollView_->setDelegate({});
}

// These four values are all that an abort restores; another property made editable here would have
// to be added to the snapshot and to backButtonPushed.
AddDrinkController::OriginalValues AddDrinkController::snapshotOf(const Drink& drink) {
    return {drink.date(), drink.alcoholContent(), drink.amount(), drink.type()};
}

void AddDrinkController::callCompleteBlock(std::shared_ptr<Drink> drink) {
    // The member is emptied before the call, so a second call, even one made from inside the
    // block, finds nothing to run.
    SelectedDrinkBlock block = std::exchange(completeBlock_, nullptr);
    if (block) block(std::move(drink));
}

void AddDrinkController::saveDefaultContextIfNeeded() {
    if (!store::defaultContext().hasChanges()) return;
    // A new drink not yet confirmed is noted before the save writes it, so this save does not put
    // it in the store without the note.
    if (pendingNewDrink()) rememberPendingNewDrink();
    store::saveDefaultContext();
}

// ---- Interface file

void AddDrinkController::setDrinkTypeLabel(std::shared_ptr<TQRegularLabel> label) { drinkTypeLabel_ = std::move(label); }
void AddDrinkController::setNavHeaderLabel(std::shared_ptr<TQBoldLabel> label) { navHeaderLabel_ = std::move(label); }

// The static's initialiser runs once per process, so both constructors can call this freely. The
// strings are the names the interface file uses; changing one here without the file breaks the
// connection.
void AddDrinkController::registerInterfaceClasses() {
    static const bool registered = [] {
        registerKitInterfaceClasses();
        auto& registry = ui::InterfaceRegistry::shared();
        registry.registerClass(kInterfaceName, [](ui::InterfaceCoder& coder) -> fnd::ObjectPtr {
            auto editor = std::make_shared<AddDrinkController>(FromInterfaceFile{});
            ui::InterfaceLoader::decodeObject(*editor, coder);
            return editor;
        });
        using Self = AddDrinkController;
        registry.registerOutlet<Self, ui::ScrollView>("scrollView", &Self::setScrollView);
        registry.registerOutlet<Self, ui::ImageView>("leftArrow", &Self::setLeftArrow);
        registry.registerOutlet<Self, ui::ImageView>("rightArrow", &Self::setRightArrow);
        registry.registerOutlet<Self, ui::ImageView>("drinkScrollTapAreaView", &Self::setDrinkScrollTapAreaView);
        registry.registerOutlet<Self, TQRegularLabel>("drinkTypeLabel", &Self::setDrinkTypeLabel);
        registry.registerOutlet<Self, ui::View>("navHeaderView", &Self::setNavHeaderView);
        registry.registerOutlet<Self, TQBoldLabel>("navHeaderLabel", &Self::setNavHeaderLabel);
        registry.registerOutlet<Self, ui::Button>("navButton", &Self::setNavButton);
        registry.registerOutlet<Self, ui::Button>("doneButton", &Self::setDoneButton);
        registry.registerOutlet<Self, ui::View>("promilleAlertView", &Self::setPromilleAlertView);
        registry.registerOutlet<Self, ui::View>("eraseAlertView", &Self::setEraseAlertView);
        registry.registerAction<Self>("doneButtonPushed:", &Self::doneButtonPushed);
        registry.registerAction<Self>("infoButtonPushed:", &Self::infoButtonPushed);
        return true;
    }();
    (void)registered;
}

// ---- Life cycle

void AddDrinkController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The buttons have to exist before updateViewsForEditing, which sets their pictures and puts
    // one of them in the bar.
    buildNavigationBar();
    buildBody();
    showArrows(true);
    updateUnitCount();
    updateViewsForEditing();
}

std::shared_ptr<ui::Button> AddDrinkController::makeBarButton(gfx::Rect frame, const char* image, bool insetImage) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setImage(gfx::Image::named(image));
    if (insetImage) button->setImageEdgeInsets({0, 8, 0, 0});
    return button;
}

void AddDrinkController::buildNavigationBar() {
    auto self = sharedAs<AddDrinkController>();
    ui::NavigationItem& item = navigationItem();
    if (editingDrink_) {
        backButton_ = makeBarButton({0, 0, 110, 40}, isInHistoryMode_ ? "generic_backbutton" : "promille_backbutton",
                                    true);
        backButton_->addTarget<ViewController>(self, &ViewController::backButtonPushed, ui::ControlEventTouchUpInside);
        item.setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(backButton_));
        if (!isInHistoryMode_) {
            editButton_ = makeBarButton({0, 0, 78, 40}, "edit_button", false);
            // The controller owns the button and the button holds this action, so a strong capture
            // would keep both alive for good.
            std::weak_ptr<AddDrinkController> weak = self;
            editButton_->addAction(
                [weak](fnd::Object*) {
                    if (auto editor = weak.lock()) editor->editButtonPushed();
                },
                ui::ControlEventTouchUpInside, this);
            item.setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(editButton_));
        }
    }
    // Edit mode swaps it in for an existing drink; a new drink has it from the start.
    abortButton_ = makeBarButton({0, 0, 76, 40}, "abort_button", true);
    // Back and abort share one handler, which tells them apart by editingDrink_ and
    // hasSetViewInEditMode_ and not by the sender.
    abortButton_->addTarget<ViewController>(self, &ViewController::backButtonPushed, ui::ControlEventTouchUpInside);
    if (!editingDrink_) {
        item.setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(abortButton_));
        item.setTitleView(navHeaderView_);
    }
}

void AddDrinkController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!editingDrink_ && firstViewTime_) playEffectVolume("dryckvyn_intro.caf", 0.15f);
    if (editingDrink_) {
        // The positioning below makes no clicks.
        for (TQSideScrollView* ruler : {amountSelectionView_.get(), procentSelectionView_.get()})
            if (ruler) ruler->setMuteTillEndScrollAnimation(true);
        if (clockView_) clockView_->setMuteTillEndScrollAnimation(true);
        // Never cleared for an existing drink: it is positioned at every appearance.
        if (firstViewTime_) {
            // A handed-in drink is positioned before the screen shows, a new one in viewDidAppear
            // once it does.
            setupView();
            if (drinkTypeLabel_) drinkTypeLabel_->setAlpha(0);
        }
    }
    updateUnitCount();
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void AddDrinkController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!editingDrink_ && firstViewTime_) {
        setupView();
        // Cleared so that a new drink keeps the values picked so far when the user comes back from
        // the information page.
        firstViewTime_ = false;
    }
    const float w = pageWidth();
    if (drinkTypeLabel_ && scrollView_ && w > 0) {
        // With pages 320 wide, an offset of 640 gives page 2. The range test below guards the list
        // against an offset beyond the first or last page.
        int page = fnd::saturatingCast(scrollView_->contentOffset().x / w);
        if (page >= 0 && page < kDrinkTypeCount) drinkTypeLabel_->setText(drinkNames_[page]);
    }
    // The timer is left running by viewWillDisappear, so a return to the screen finds it and must
    // not start a second one.
    if (!labelTimer_) startLabelTimer();
    showArrowsByType();
    // viewWillDisappear cancels this, so leaving within 0.7 seconds means no update on a hidden
    // screen.
    fnd::RunLoop::main().performAfterDelay(shared_from_this(), "updateOnceAfterStart", 0.7, [](fnd::Object& target) {
        static_cast<AddDrinkController&>(target).updateOnceAfterStart();
    });
}

void AddDrinkController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The delayed indicator updates; the title timer runs on.
    fnd::RunLoop::main().cancelPreviousPerformRequests(static_cast<const fnd::Object*>(this));
}

void AddDrinkController::viewDidUnload() {
    if (scrollView_) scrollView_->setDelegate({});
    scrollView_.reset();
    leftArrow_.reset();
    rightArrow_.reset();
    drinkScrollTapAreaView_.reset();
    drinkTypeLabel_.reset();
    navHeaderView_.reset();
    navHeaderLabel_.reset();
    navButton_.reset();
    doneButton_.reset();
    promilleAlertView_.reset();
    eraseAlertView_.reset();
    setOverlayAlertView(nullptr);
    backButton_.reset();
    editButton_.reset();
    abortButton_.reset();
    // The rulers are made anew with the next view; the time picker stays.
    amountSelectionView_.reset();
    procentSelectionView_.reset();
    // The picker is kept for the next view, so it has to be taken out of the old one here.
    if (clockView_) clockView_->removeFromSuperview();
    stopLabelTimer();
    ViewController::viewDidUnload();
}

// ---- Edit mode

void AddDrinkController::updateViewsForEditing() {
    // A new drink has no locked state and no edit button, so nothing here applies to it.
    if (!editingDrink_) return;
    const bool e = hasSetViewInEditMode_;
    if (editButton_) editButton_->setImage(gfx::Image::named(e ? "edit_done_button" : "edit_button"));
    // For a handed-in drink the done button serves as the delete button, faded in only while
    // editing.
    if (doneButton_) doneButton_->setImage(gfx::Image::named("delete_button"));

    // Changes up to commitAnimations fade; the bar item and the scroll view's touches switch at
    // once.
    ui::View::beginAnimations("fade");
    if (doneButton_) doneButton_->setAlpha(e ? 1 : 0);
    for (TQSideScrollView* ruler : {amountSelectionView_.get(), procentSelectionView_.get()}) {
        if (!ruler) continue;
        ruler->setEditable(e);
        ruler->setUserInteractionEnabled(e);
    }
    if (clockView_) {
        clockView_->setClockEditingAllowed(true);
        clockView_->setEditable(e);
        clockView_->setUserInteractionEnabled(e);
    }
    if (leftArrow_) leftArrow_->setAlpha(e ? 1 : 0);
    if (rightArrow_) rightArrow_->setAlpha(e ? 1 : 0);
    ui::View::commitAnimations();

    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(e ? abortButton_ : backButton_));
    if (scrollView_) scrollView_->setUserInteractionEnabled(e);
}

// Edits go straight into the drink, so finishing copies nothing back and just moves the snapshot
// forward. An amount changed from 40 to 50 and kept, then to 60 and aborted, goes back to 50.
void AddDrinkController::editButtonPushed() {
    if (hasSetViewInEditMode_) {
        playEffectVolume("klar_ok.caf", 0.07f);
        // The kept changes are what a later abort returns to.
        originalValuesForDrink_ = snapshotOf(*drink_);
        if (clockView_ && drink_->date()) {
            clockView_->setStartDate(*drink_->date());
            // The taller tick marks where an abort of the next edit returns to.
            clockView_->moveMarkerToDate(*drink_->date());
        }
    } else {
        playEffectVolume("menyval.wav.caf", 0.02f);
    }
    hasSetViewInEditMode_ = !hasSetViewInEditMode_;
    updateViewsForEditing();
}

// ---- Done, alerts, delete

void AddDrinkController::doneButtonPushed(fnd::Object*) {
    playEffectVolume("klar_ok.caf", 0.07f);
    if (editingDrink_) {
        // The delete button, reachable only in edit mode.
        fadeNavigationBarViewsToVisibleState(false);
        showOverlayAlertWithAlertView(eraseAlertView_);
    } else {
        const fnd::Date date = drink_->date().value_or(fnd::Date::now());
        // The sessions are worked out again from the drink's date first, because the peak read
        // next has to include this drink.
        BACCalculator::updateSessionsUsingDrinkAlterationDate(drink_->user(), date);
        bool sessionFound = false;
        const float peak = sessionPeak(*drink_, &sessionFound);
        // A float equal to 0.6 lies just above the double 0.6, so it warns.
        if (static_cast<double>(peak) > 0.6 && sessionFound) {
            fadeNavigationBarViewsToVisibleState(false);
            showOverlayAlertWithAlertView(promilleAlertView_);
        } else {
            addDrinkWithAnimation();
        }
    }
    // A new drink is stored already while its warning is open.
    saveDefaultContextIfNeeded();
}

void AddDrinkController::fadeNavigationBarViewsToVisibleState(bool visible) {
    // Missing buttons are left out: a new drink has no back or edit button. The lambdas hold their
    // own copy of the list, as they can run after this method returns; touches change only in the
    // completion, when the fade is over.
    std::vector<std::shared_ptr<ui::View>> views;
    for (const std::shared_ptr<ui::View>& view : {std::static_pointer_cast<ui::View>(backButton_),
                                                  std::static_pointer_cast<ui::View>(abortButton_), navHeaderView_,
                                                  std::static_pointer_cast<ui::View>(editButton_)})
        if (view) views.push_back(view);
    ui::View::animateWithDurationAnimationsCompletion(
        kBarFadeDuration,
        [views, visible] {
            for (const auto& view : views) view->setAlpha(visible ? 1.0f : kDimmedBarAlpha);
        },
        [views, visible](bool) {
            for (const auto& view : views) view->setUserInteractionEnabled(visible);
        });
}

// Both alert answers just bring the bar back and pass the tap on; the work follows in
// animationDidStopFinished.
void AddDrinkController::alertViewConfirmed(fnd::Object* sender) {
    fadeNavigationBarViewsToVisibleState(true);
    ViewController::alertViewConfirmed(sender);
}

void AddDrinkController::alertViewAborted(fnd::Object* sender) {
    fadeNavigationBarViewsToVisibleState(true);
    ViewController::alertViewAborted(sender);
}

void AddDrinkController::animationDidStopFinished(ui::Animation&, bool) {
    // The show animation ended.
    if (alertViewShowing()) return;
    if (std::shared_ptr<ui::View> alert = overlayAlertView()) alert->removeFromSuperview();
    if (editingDrink_ && confirmedAlert()) {
        // Delete confirmed.
        const std::optional<fnd::Date> date = drink_->date();
        store::deleteObject(drink_);
        callCompleteBlock(nullptr);
        std::shared_ptr<User> user = User::updateActiveUser(fnd::Date::now());
        BACCalculator::updateSessionsUsingDrinkAlterationDate(user, date.value_or(fnd::Date::now()));
        if (ui::NavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
        saveDefaultContextIfNeeded();
        // Reset so that a later animation ending here does not act on the same answer again.
        setConfirmedAlert(false);
    } else if (confirmedAlert()) {
        // The over-limit warning confirmed for a new drink.
        addDrinkWithAnimation();
        setConfirmedAlert(false);
    }
    saveDefaultContextIfNeeded();
}

void AddDrinkController::addDrinkWithAnimation() {
    if (!editingDrink_) {
        // Confirmed: from here on no launch may throw the drink away, even one after the
        // app is killed before the save that follows.
        newDrinkAdded_ = true;
        forgetPendingNewDrink(drink_->objectID(), true);
        const float w = pageWidth();
        // Rounds to the nearest page. With w at 320, an offset of 0 gives floor(-0.5) + 1 = 0, 400
        // gives floor(0.75) + 1 = 1, and 500 gives floor(1.06) + 1 = 2.
        int index = 0;
        if (scrollView_ && w > 0)
            index = fnd::saturatingCast(std::floor((scrollView_->contentOffset().x - w / 2) / w)) + 1;
        // The overlay keeps the picture over the window, and its touches off, until the
        // per-mille screen takes it back.
        if (index >= 0 && index < static_cast<int>(images_.size()))
            WindowOverlay::singleton().addDrinkView(images_[static_cast<size_t>(index)]);
    }

    std::vector<std::shared_ptr<ui::View>> views;
    for (const std::shared_ptr<ui::View>& view :
         {view(), std::static_pointer_cast<ui::View>(backButton_), navHeaderView_,
          std::static_pointer_cast<ui::View>(abortButton_)})
        if (view) views.push_back(view);
    // Weak, because the completion comes after the fade and the controller may have been let go by
    // then.
    std::weak_ptr<AddDrinkController> weak = sharedAs<AddDrinkController>();
    ui::View::animateWithDurationAnimationsCompletion(
        kClosingFadeDuration,
        [views] {
            for (const auto& view : views) view->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The values are stored and the caller told before the pop, which may drop the
            // navigation's hold on the controller; self keeps it alive to the end of the lambda. A
            // drink without a type counts as type 0.
            self->saveDefaultValuesForType(self->drink_->type().value_or(0));
            self->setValuesForLastAddedDrink();
            self->callCompleteBlock(self->drink_);
            if (ui::NavigationController* navigation = self->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

// Fades the bar and then closes the screen, without calling the completion block, saving or
// changing the drink.
void AddDrinkController::popController() {
    std::vector<std::shared_ptr<ui::View>> views;
    for (const std::shared_ptr<ui::View>& view : {std::static_pointer_cast<ui::View>(backButton_),
                                                  std::static_pointer_cast<ui::View>(abortButton_), navHeaderView_})
        if (view) views.push_back(view);
    std::weak_ptr<AddDrinkController> weak = sharedAs<AddDrinkController>();
    ui::View::animateWithDurationAnimationsCompletion(
        kPopFadeDuration,
        [views] {
            for (const auto& view : views) view->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (ui::NavigationController* navigation = self->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

// ---- Back and abort

void AddDrinkController::backButtonPushed(fnd::Object* sender) {
    // There are three ways out: a new drink is discarded, a locked one is left as it is, and an
    // unlocked one goes back to its snapshot while the screen stays open.
    if (!editingDrink_) {
        // The new drink is thrown away.
        discardPendingNewDrink();
        saveDefaultContextIfNeeded();
        // Its number leaves the defaults' file only once the store no longer holds it.
        fnd::UserDefaults::standard().synchronize();
        if (ui::NavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
        playEffectVolume("avbryt.caf", 0.1f);
        return;
    }
    if (!hasSetViewInEditMode_) {
        // The caller gets null here just as it does after a deletion, so null alone does not tell
        // it that the drink is gone.
        callCompleteBlock(nullptr);
        ViewController::backButtonPushed(sender);
        return;
    }
    // Abort in edit mode: back to the snapshot, and out of edit mode.
    playEffectVolume("avbryt.caf", 0.1f);
    if (clockView_) {
        // The picker stands on the restored time itself, not on the tick it was built
        // around, so that its dial and marker show what the drink goes back to. Its
        // reports go into the drink; the snapshot wins below.
        if (originalValuesForDrink_.date)
            clockView_->resetClockViewToDate(*originalValuesForDrink_.date);
        else
            clockView_->resetClockViewToInitialDateAnimated(false);
        clockView_->setScrollViewEditing(false);
    }
    drink_->setType(originalValuesForDrink_.type);
    drink_->setDate(originalValuesForDrink_.date);
    drink_->setAmount(originalValuesForDrink_.amount);
    drink_->setAlcoholContent(originalValuesForDrink_.content);
    // The content is passed as a whole number of thousandths: 0.052 becomes 52. Rounding comes
    // before the cast so that a product just short of 52 does not end up as 51.
    scrollToDrinkAmountAlcholProcent(originalValuesForDrink_.type.value_or(0),
                                     fnd::saturatingCast(originalValuesForDrink_.amount.value_or(0)),
                                     fnd::saturatingCast(std::round(originalValuesForDrink_.content.value_or(0) * 1000)));
    // Cleared first, as updateViewsForEditing locks the controls and brings the back button in by
    // this flag.
    hasSetViewInEditMode_ = false;
    updateViewsForEditing();
}

void AddDrinkController::infoButtonPushed(fnd::Object*) {
    // The page on the risks of alcohol, as an info view on the editor's own stack.
    InformationContentController::openPage(*this, InformationContentController::kRisksPage);
}
