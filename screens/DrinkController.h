#pragma once

#include <memory>
#include <string>

#include "controls/TQAddDrinkButton.h"
#include "controls/TQDrinkScrollView.h"
#include "controls/TQDrinkScrollViewDelegate.h"
#include "kit/CoreTextViewLabel.h"
#include "kit/TQLightLabel.h"
#include "kit/TQRegularLabel.h"
#include "kit/TQUltraLightLabel.h"
#include "kit/ViewController.h"
#include "model/BACCalculator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class Drink;

// The screen of the first tab, "Promille": the per mille of the active drinking period's
// latest session at this moment, in large type, green up to 0.595 and red above,
// refreshed every 10 seconds while the screen is visible; below it the drink strip with
// the period's drinks, the add button and an information button, and once in the life of
// the installation a hint to turn the phone for the graph.
//
// It keeps no drinking state: every time it needs the period it asks
// User::updateActiveUser with the current time.
class DrinkController : public ViewController, public TQDrinkScrollViewDelegate {
public:
    static constexpr const char* kInterfaceName = "DrinkController";
    static constexpr const char* kHasSeenTurnPhoneMessageKey = "kHasSeenTurnPhoneMessage";
    static constexpr double kCounterInterval = 10.0;
    static constexpr float kStripTop = 287.0f;
    static constexpr double kHintFadeDuration = 0.4;
    static constexpr double kPartsDuration = 0.7;
    static constexpr double kFlyInDuration = 0.6;
    static constexpr float kFlyInScale = 0.55f;

    // The original's initWithNibName:bundle:: always the interface file
    // "DrinkController", whatever name is given.
    explicit DrinkController(std::string nibName = {});
    ~DrinkController() override;

    // The names the interface file uses; runs once however often it is called.
    static void registerInterfaceClasses();

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The counter: the per mille of the latest session that starts at or before now. The
    // argument is not read (the timer and the screen itself send it).
    void updatePromilleCounter(fnd::Object* sender);
    // The big picture of a drink type: 0 "shot", 1 "beer", 2 "wine", 3 "bottle", 4
    // "drink"; none for any other value.
    static gfx::ImagePtr getImageForType(int type);
    // The information button: page 3 on the screen's own stack, as an info view.
    void showPromilleInfo(fnd::Object* sender);
    // A drink of the strip was tapped: opens the drink editor on it.
    void tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) override;
    // An answer to an alert whose delegate is this screen (nothing shows one): button 1
    // deletes the drink last tapped in the strip.
    void alertViewClickedButtonAtIndex(fnd::Object* alertView, int buttonIndex);

    // The add button: closes the screen's parts, then pushes the editor for a new drink.
    void addDrink(fnd::Object* sender);
    // Hides (NO) or shows (YES) the counter's parts, the invitation, the hint, the tab bar
    // and the animated add button in 0.7 s.
    void animateViewsForState(bool show);

    // What the counter shows for a per mille: its text, whether it is red, and whether the
    // over-limit text shows.
    struct CounterDisplay {
        std::string text;
        bool red = false;
        bool overLimit = false;
        bool operator==(const CounterDisplay&) const = default;
    };
    static CounterDisplay counterDisplayForPerMille(float perMille);

    // ---- Outlets, filled from the interface file
    const std::shared_ptr<ui::Button>& addDrinkButton() const { return addDrinkButton_; }
    const std::shared_ptr<TQUltraLightLabel>& promilleIndicatorLabel() const { return promilleIndicatorLabel_; }
    const std::shared_ptr<TQLightLabel>& promilleHeaderLabel() const { return promilleHeaderLabel_; }
    const std::shared_ptr<TQLightLabel>& addDrinkLabel() const { return addDrinkLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<TQDrinkScrollView>& drinkScrollView() const { return drinkScrollView_; }
    const std::shared_ptr<CoreTextViewLabel>& promilleLabelView() const { return promilleLabelView_; }
    const std::shared_ptr<TQRegularLabel>& turnPhoneLabel() const { return turnPhoneLabel_; }
    const std::shared_ptr<ui::View>& counterTextView() const { return counterTextView_; }
    const std::shared_ptr<ui::ImageView>& drinkView() const { return drinkView_; }

    // The animated cover of the add button, made when the view loads; held by the view
    // hierarchy.
    std::shared_ptr<TQAddDrinkButton> animatedDrinkButton() const { return animatedDrinkButton_.lock(); }
    // The running counter timer, or none.
    const std::shared_ptr<fnd::Timer>& calculateAlcholTimer() const { return calculateAlcholTimer_; }
    // The drink last tapped in the strip.
    const std::shared_ptr<Drink>& drinkToDelete() const { return drinkToDelete_; }
    bool overLimit() const { return overLimit_; }

private:
    void stopCounterTimer();
    void showTurnPhoneHintIfNotSeen();
    void pushEditorForNewDrink();
    // The editor's completion for a new drink: it is to fly in at the next appearance.
    void newDrinkAdded(const std::shared_ptr<Drink>& drink);
    // The editor's completion for a drink opened from the strip (viewed, or deleted).
    void existingDrinkClosed();
    // The add branch of viewDidAppear: the new drink's picture flies onto its item.
    void flyAddedDrinkOntoStrip();
    void finishFlyIn();

    bool pushView_ = false;
    bool addDrinkOnAppear_ = false;
    bool overLimit_ = false;
    gfx::AffineTransform drinkViewOriginalTransform_;
    BACCalculator bacCalulator_;
    // The run loop keeps it while it is valid; kept here to stop it.
    std::shared_ptr<fnd::Timer> calculateAlcholTimer_;
    std::shared_ptr<Drink> drinkToDelete_;
    std::weak_ptr<TQAddDrinkButton> animatedDrinkButton_;

    std::shared_ptr<ui::Button> addDrinkButton_;
    std::shared_ptr<TQUltraLightLabel> promilleIndicatorLabel_;
    std::shared_ptr<TQLightLabel> promilleHeaderLabel_;
    std::shared_ptr<TQLightLabel> addDrinkLabel_;
    std::shared_ptr<ui::ImageView> arrowImage_;
    std::shared_ptr<TQDrinkScrollView> drinkScrollView_;
    std::shared_ptr<CoreTextViewLabel> promilleLabelView_;
    std::shared_ptr<TQRegularLabel> turnPhoneLabel_;
    std::shared_ptr<ui::View> counterTextView_;
    std::shared_ptr<ui::ImageView> drinkView_;
};
