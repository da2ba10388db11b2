#pragma once

#include <memory>
#include <string>

#include "controls/TQSideScrollView.h"
#include "controls/TQSideScrollViewDelegate.h"
#include "kit/ViewController.h"
#include "platform/ui/Button.h"

// The last screen of the first-start flow: the profile on four rulers (sex, weight,
// height, age). Each ruler writes its profile key into the user defaults as it moves,
// from the moment the screen loads; the done button stays disabled until the user has
// dragged or tapped every one of the four. Done records that the flow has been seen,
// copies the profile onto the current drinking period and dismisses the whole flow.
class SetInformationController : public ViewController, public TQSideScrollViewDelegate {
public:
    static constexpr const char* kInterfaceName = "SetInformationController";
    static constexpr const char* kHasSeenWarningKey = "kHasSeenWarningKey";

    // The original's init: the interface file "SetInformationController".
    SetInformationController();
    // The original's initWithNibName:bundle:, the name passed on unchanged.
    explicit SetInformationController(std::string nibName);
    ~SetInformationController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The done button: stores the flow as seen, gives the active period the profile (no
    // rollover, no save) and dismisses the flow, animated.
    void registerUser(fnd::Object* sender);
    // Opens information page 3 as an info view; coming back keeps the rulers and choices.
    void infoButtonPushed(fnd::Object* sender);

    // ---- The rulers' reports
    void tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) override;
    void tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView& ruler, bool decelerate) override;
    void tqSideScrollViewDidTap(TQSideScrollView& ruler) override;

    // Marks the ruler as chosen by the user (another view marks nothing), then updateView.
    void setValueChangedForScrollView(const ui::View& ruler);
    // The done button is enabled exactly when all four rulers have been chosen.
    void updateView();

    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    void setDoneButton(std::shared_ptr<ui::Button> button) { doneButton_ = std::move(button); }

    // The rulers while the view is loaded, else null.
    std::shared_ptr<TQSideScrollView> genderSelectionView() const { return genderSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> weightSelectionView() const { return weightSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> lengthSelectionView() const { return lengthSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> ageSelectionView() const { return ageSelectionView_.lock(); }
    bool genderSelected() const { return genderSelected_; }
    bool weightSelected() const { return weightSelected_; }
    bool lengthSelected() const { return lengthSelected_; }
    bool ageSelected() const { return ageSelected_; }

    static void registerInterfaceClasses();

private:
    // Held by the screen's view; gone with it.
    std::weak_ptr<TQSideScrollView> genderSelectionView_;
    std::weak_ptr<TQSideScrollView> weightSelectionView_;
    std::weak_ptr<TQSideScrollView> lengthSelectionView_;
    std::weak_ptr<TQSideScrollView> ageSelectionView_;
    bool genderSelected_ = false;
    bool weightSelected_ = false;
    bool lengthSelected_ = false;
    bool ageSelected_ = false;
    std::shared_ptr<ui::Button> doneButton_;
};
