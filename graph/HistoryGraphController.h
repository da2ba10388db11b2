#pragma once

#include <memory>

#include "controls/TQDrinkScrollView.h"
#include "controls/TQDrinkScrollViewDelegate.h"
#include "kit/TQRegularLabel.h"
#include "kit/ViewController.h"
#include "platform/ui/ScrollView.h"

class Drink;
class GraphView;
class User;

// One past drinking period (an archived User): the day of its first session as a
// heading, its per-mille curve in a sideways scrolling area beside a fixed per-mille axis,
// and its drinks in a drink strip. A tap on a drink opens it read-only in the drink editor.
// The history list pushes it; its own back button pops it.
//
// The whole period is drawn once, when the view loads; changes made to the period after
// that show only when the screen is opened again (or its view is loaded anew).
class HistoryGraphController : public ViewController, public TQDrinkScrollViewDelegate {
public:
    static constexpr const char* kInterfaceName = "HistoryGraphController";

    // The original's initWithUser:; the screen loads the interface file
    // "HistoryGraphController" and shows that period.
    explicit HistoryGraphController(std::shared_ptr<User> user = nullptr);
    ~HistoryGraphController() override;

    // Registers the screen's class and outlets (and the strip's class) with the interface
    // loader; runs once however often it is called.
    static void registerInterfaceClasses();

    void viewDidLoad() override;
    void viewDidUnload() override;

    // The curve's left padding: the minute of the period's first drink + 60, so that the
    // full hour before that drink's own hour lies at x 0, where the time axis starts.
    int caluclateLeftOffset() const;

    // Plays the selection sound and pushes the drink editor, read-only, for the drink.
    void tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) override;

    const std::shared_ptr<User>& user() const { return user_; }
    void setUser(std::shared_ptr<User> user) { user_ = std::move(user); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<TQRegularLabel>& dateLabel() const { return dateLabel_; }
    void setDateLabel(std::shared_ptr<TQRegularLabel> label) { dateLabel_ = std::move(label); }
    const std::shared_ptr<TQDrinkScrollView>& drinkScrollView() const { return drinkScrollView_; }
    void setDrinkScrollView(std::shared_ptr<TQDrinkScrollView> view) { drinkScrollView_ = std::move(view); }
    // The curve of the current load, held by the scrolling area; null before a load.
    std::shared_ptr<GraphView> graphView() const { return graphView_.lock(); }

private:
    std::shared_ptr<User> user_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<TQRegularLabel> dateLabel_;
    std::shared_ptr<TQDrinkScrollView> drinkScrollView_;
    std::weak_ptr<GraphView> graphView_;
};
