#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/TQClockScrollView.h"
#include "controls/TQSideScrollView.h"
#include "controls/TQSideScrollViewDelegate.h"
#include "kit/ViewController.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class TQBoldLabel;
class TQRegularLabel;

// The screen on which one drink is added, viewed, changed or deleted. It is always pushed
// onto a navigation stack and works on one Drink, writing every change into it at once.
//
// Three modes:
// - new drink (no drink handed in): the editor inserts the drink when it is made; Done
//   adds it (after a warning when the session's peak would pass 0.6 per mille), the abort
//   button throws it away;
// - existing drink: shown read-only until the edit button switches to edit mode, where
//   it can be changed, the changes undone with the abort button, or the drink deleted;
// - history mode (an existing drink, setIsInHistoryMode(true) before the view loads):
//   read-only, without an edit button.
//
// The completion block hears at most once: the drink after Done has added it, nil after
// Back from a viewed drink, nil after a confirmed delete. The abort block is kept and
// never called.
class AddDrinkController : public ViewController,
                           public TQSideScrollViewDelegate,
                           public TQClockScrollViewDelegate {
public:
    using SelectedDrinkBlock = std::function<void(std::shared_ptr<Drink>)>;
    using AbortBlock = std::function<void()>;

    static constexpr const char* kInterfaceName = "AddDrinkController";

    // One drink type: its big picture, its title and its built-in amount (cl) and strength
    // (tenths of a percent), and the defaults key its last drink is remembered under.
    struct DrinkTypeDefaults {
        const char* picture;
        const char* title;
        int amount;
        int tenths;
        const char* memoryKey;
    };
    static constexpr int kDrinkTypeCount = 5;
    // The type of the code (0 spirits, 1 beer, 2 wine, 3 cider or premixed drink, 4
    // cocktail), or null for any other code.
    static const DrinkTypeDefaults* drinkType(int type);

    // The public entry (the original's initWithSelectedDrinkBlock:andAbortBlock:andDrink:).
    // Without a drink the editor makes a new one, dated now, in the active period, and
    // rebuilds that period's sessions.
    static std::shared_ptr<AddDrinkController> initWithSelectedDrinkBlockAndAbortBlockAndDrink(
        SelectedDrinkBlock completeBlock, AbortBlock abortBlock, std::shared_ptr<Drink> drink);

    // The interface file's way of making the class: an editor without a drink, which none of
    // the creation steps has run for. Only the interface check makes one.
    struct FromInterfaceFile {};
    explicit AddDrinkController(FromInterfaceFile);
    ~AddDrinkController() override;

    // Must be set before the view loads.
    bool isInHistoryMode() const { return isInHistoryMode_; }
    void setIsInHistoryMode(bool historyMode) { isInHistoryMode_ = historyMode; }

    const std::shared_ptr<Drink>& drink() const { return drink_; }
    const BACCalculator& bacCalulator() const { return bacCalulator_; }
    // Edit mode of an existing drink.
    bool hasSetViewInEditMode() const { return hasSetViewInEditMode_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // ---- Actions
    void doneButtonPushed(fnd::Object* sender);
    // Back for a viewed drink, abort for a new drink and in edit mode.
    void backButtonPushed(fnd::Object* sender) override;
    void editButtonPushed();
    void infoButtonPushed(fnd::Object* sender);
    void alertViewConfirmed(fnd::Object* sender) override;
    void alertViewAborted(fnd::Object* sender) override;
    // The end of the overlay alert's show and hide animations.
    void animationDidStopFinished(ui::Animation& animation, bool finished) override;

    void addDrinkWithAnimation();
    void fadeNavigationBarViewsToVisibleState(bool visible);
    void updateViewsForEditing();
    // Fades the bar's views out and pops; nothing in the app calls it.
    void popController();

    // ---- Drink memory and weekly glass count (AddDrinkControllerMemory.cpp)
    // The standard glasses of the last seven days in the header, red above the weekly
    // limit (13 for a man, else 8).
    void updateUnitCount();
    // Moves both rulers, animated, to the type's built-in amount and strength.
    void setDefaultValuesForType(int type);
    // Stores the drink on the screen as the last one of its type, and synchronises.
    void saveDefaultValuesForType(int type);
    // Stores the drink on the screen as the last added drink.
    void setValuesForLastAddedDrink();
    // The dictionary under "kLastAddedDrinkDefaultsKey", or none.
    static std::optional<fnd::Value::Dictionary> valuesForLastAddedDrink();
    // The dictionary stored for a type, or none (also for a type outside 0 to 4).
    static std::optional<fnd::Value::Dictionary> savedDefaultValuesForType(int type);

    // ---- A new drink not yet added (AddDrinkControllerPending.cpp)
    // A new drink is in the store from the moment its editor opens, so that the peaks can
    // count it, yet until Done adds it the user has not kept it. Any save that stores it
    // first writes its number under this key (synchronised); adding it or throwing it away
    // takes the number out again. A launch that finds the number throws the drink away:
    // the app was ended unasked before the drink was added.
    static constexpr const char* kPendingNewDrinkKey = "kPendingNewDrinkKey";
    // The new drink on the screen until Done adds it or it is thrown away; null for an
    // existing drink and after either.
    std::shared_ptr<Drink> pendingNewDrink() const;
    // Writes the pending drink's number under the key and synchronises the defaults.
    void rememberPendingNewDrink();
    // Throws the pending drink away as the abort button does (deleted, its period's
    // sessions rebuilt from its date) and takes its number out of the defaults, which the
    // caller synchronises once the deletion is saved. Saves nothing and leaves the screen
    // as it is: for an app that ends with the editor open.
    void discardPendingNewDrink();
    // At launch, before anything reads the drinks: the drink whose number is under the
    // key, if the store still holds it, is deleted, its period's sessions are rebuilt and
    // the store is saved, with one log line; then the key is forgotten.
    static void discardNewDrinkLeftPendingByLastRun();

    // ---- Body (AddDrinkControllerBody.cpp)
    // Positions the carousel (and the rulers) when the screen comes into view.
    void setupView();
    void scrollToDrinkAmountAlcholProcent(int type, int amount, int tenths);
    void setValuesForDrink(int type);
    void updateIndicatorViews();
    void updateIndicatorViewsIfEnoughTimeHasPassedSinceLastUpdate();
    void updateOnceAfterStart();
    void showArrows(bool show);
    void showLabel();
    void hideLabel(fnd::Timer* timer);
    void handleTap(fnd::Object* recognizer);

    // The carousel's delegate messages.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    // The rulers' and the time picker's delegate messages: each change goes into the drink.
    void tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) override;
    void tqSideScrollViewDidEndDecelerating(TQSideScrollView& ruler) override;
    void tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView& ruler, bool decelerate) override;
    void tqSideScrollViewDidTap(TQSideScrollView& ruler) override;
    void tqClockScrollViewDidSelectDate(TQClockScrollView& clock, fnd::Date date) override;

    // The amount ruler (type 4, cl) and the alcohol ruler (type 5, tenths of a percent),
    // made anew at every view load; the time picker, made at the first and kept.
    const std::shared_ptr<TQSideScrollView>& amountSelectionView() const { return amountSelectionView_; }
    const std::shared_ptr<TQSideScrollView>& procentSelectionView() const { return procentSelectionView_; }
    const std::shared_ptr<TQClockScrollView>& clockView() const { return clockView_; }

    // ---- Outlets (interface file "AddDrinkController")
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& leftArrow() const { return leftArrow_; }
    void setLeftArrow(std::shared_ptr<ui::ImageView> view) { leftArrow_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& rightArrow() const { return rightArrow_; }
    void setRightArrow(std::shared_ptr<ui::ImageView> view) { rightArrow_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& drinkScrollTapAreaView() const { return drinkScrollTapAreaView_; }
    void setDrinkScrollTapAreaView(std::shared_ptr<ui::ImageView> view) { drinkScrollTapAreaView_ = std::move(view); }
    const std::shared_ptr<TQRegularLabel>& drinkTypeLabel() const { return drinkTypeLabel_; }
    void setDrinkTypeLabel(std::shared_ptr<TQRegularLabel> label);
    const std::shared_ptr<ui::View>& navHeaderView() const { return navHeaderView_; }
    void setNavHeaderView(std::shared_ptr<ui::View> view) { navHeaderView_ = std::move(view); }
    const std::shared_ptr<TQBoldLabel>& navHeaderLabel() const { return navHeaderLabel_; }
    void setNavHeaderLabel(std::shared_ptr<TQBoldLabel> label);
    const std::shared_ptr<ui::Button>& navButton() const { return navButton_; }
    void setNavButton(std::shared_ptr<ui::Button> button) { navButton_ = std::move(button); }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    void setDoneButton(std::shared_ptr<ui::Button> button) { doneButton_ = std::move(button); }
    const std::shared_ptr<ui::View>& promilleAlertView() const { return promilleAlertView_; }
    void setPromilleAlertView(std::shared_ptr<ui::View> view) { promilleAlertView_ = std::move(view); }
    const std::shared_ptr<ui::View>& eraseAlertView() const { return eraseAlertView_; }
    void setEraseAlertView(std::shared_ptr<ui::View> view) { eraseAlertView_ = std::move(view); }

    // The navigation-bar buttons the editor makes itself (null until the view loads, and
    // for a new drink the back and edit buttons stay null; in history mode the edit one).
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<ui::Button>& abortButton() const { return abortButton_; }

    // The type titles and big pictures of the carousel, by type code.
    const std::vector<std::string>& drinkNames() const { return drinkNames_; }
    const std::vector<gfx::ImagePtr>& images() const { return images_; }
    // The running title timer, or null.
    const std::shared_ptr<fnd::Timer>& labelTimer() const { return labelTimer_; }

    // The classes, outlets and actions the interface file names. Safe to call more than once.
    static void registerInterfaceClasses();

private:
    // What edit mode returns to when it is aborted: the drink's own values when it was
    // opened, or when edit mode was last left with the edit button.
    struct OriginalValues {
        std::optional<fnd::Date> date;
        std::optional<float> content;
        std::optional<float> amount;
        std::optional<std::int32_t> type;
    };

    AddDrinkController(SelectedDrinkBlock completeBlock, AbortBlock abortBlock, std::shared_ptr<Drink> drink);
    // The designated initialiser's steps (the original's initWithNibName:bundle:).
    void initWithNibNameBundle();
    static OriginalValues snapshotOf(const Drink& drink);
    // Hands the drink (or nil) to the completion block, which hears at most once.
    void callCompleteBlock(std::shared_ptr<Drink> drink);
    void buildNavigationBar();
    void buildBody();
    void stopLabelTimer();
    void startLabelTimer();
    void showArrowsByType();
    void setIndicatorValue(float peak);
    // The carousel's page width; 0 without a carousel.
    float pageWidth() const;
    // A pending new drink's number goes to the defaults before the store is saved.
    void saveDefaultContextIfNeeded();
    // Takes a drink's number out of the defaults, if it is the one there, and then
    // synchronises when asked.
    static void forgetPendingNewDrink(std::int64_t drinkID, bool synchronize);
    std::shared_ptr<ui::Button> makeBarButton(gfx::Rect frame, const char* image, bool insetImage);

    std::shared_ptr<Drink> drink_;
    BACCalculator bacCalulator_;
    SelectedDrinkBlock completeBlock_;
    AbortBlock abortBlock_;
    bool editingDrink_ = false;
    bool hasSetViewInEditMode_ = false;
    bool isInHistoryMode_ = false;
    bool firstViewTime_ = true;
    // Done has added the new drink: it is the user's now.
    bool newDrinkAdded_ = false;
    OriginalValues originalValuesForDrink_;

    std::shared_ptr<ui::Button> backButton_, editButton_, abortButton_;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> leftArrow_, rightArrow_, drinkScrollTapAreaView_;
    std::shared_ptr<TQRegularLabel> drinkTypeLabel_;
    std::shared_ptr<ui::View> navHeaderView_;
    std::shared_ptr<TQBoldLabel> navHeaderLabel_;
    std::shared_ptr<ui::Button> navButton_, doneButton_;
    std::shared_ptr<ui::View> promilleAlertView_, eraseAlertView_;

    std::vector<gfx::ImagePtr> images_;
    std::vector<std::string> drinkNames_;
    std::shared_ptr<fnd::Timer> labelTimer_;
    bool arrowsHidden_ = true;
    bool shouldPlayGlassSoundWhenEndingScrollAnimation_ = false;
    bool shouldPlayGlassSoundWhenEndingDeaccelleration_ = false;
    std::shared_ptr<TQSideScrollView> amountSelectionView_, procentSelectionView_;
    std::shared_ptr<TQClockScrollView> clockView_;
    double lastIndicatorUpdate_ = 0;
};
