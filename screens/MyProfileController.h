#pragma once

#include <memory>
#include <string>

#include "controls/TQSideScrollView.h"
#include "kit/ViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The fourth tab, "Profil": the user's sex, weight, height and age on four rulers.
//
// The profile lives in the standard user defaults ("kMaleKey", "KWeightKey", "kLengthKey"
// in metres, "KAgeKey"); every movement of a ruler writes its key at once. When the tab
// is left, the stored profile is copied onto the current drinking period (the active
// User) as it stands, without starting a new period and without saving: the change waits
// in the object context for the app's next save.
//
// The rulers sit in the interface file's scroll view and are made anew at every view
// load, positioned from the defaults before the screen becomes their delegate, so that
// opening the tab writes nothing back.
class MyProfileController : public ViewController, public TQSideScrollViewDelegate {
public:
    static constexpr const char* kInterfaceName = "MyProfileController";

    // The original's initWithNibName:bundle:: whatever name is given, the screen loads its
    // own interface file. Sets the title and the tab item ("Profil", "cogwheel").
    explicit MyProfileController(const std::string& nibName = {});
    ~MyProfileController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // ---- The rulers' delegate
    // Writes the ruler's profile key.
    void tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) override;
    // The value arrives through the message above.
    void tqSideScrollViewDidTap(TQSideScrollView&) override {}

    // The rulers, while the view that holds them is loaded (null otherwise).
    std::shared_ptr<TQSideScrollView> genderSelectionView() const { return genderSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> weightSelectionView() const { return weightSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> lengthSelectionView() const { return lengthSelectionView_.lock(); }
    std::shared_ptr<TQSideScrollView> ageSelectionView() const { return ageSelectionView_.lock(); }

    // Outlets.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<ui::View>& buttonView() const { return buttonView_; }
    void setButtonView(std::shared_ptr<ui::View> view) { buttonView_ = std::move(view); }

    // The names the interface file uses: the class and its two outlets. Safe to call more
    // than once; the constructor calls it.
    static void registerInterfaceClasses();

private:
    std::shared_ptr<TQSideScrollView> addRuler(int type, float top);

    // Owned by the scroll view; they go with the view.
    std::weak_ptr<TQSideScrollView> genderSelectionView_;
    std::weak_ptr<TQSideScrollView> weightSelectionView_;
    std::weak_ptr<TQSideScrollView> lengthSelectionView_;
    std::weak_ptr<TQSideScrollView> ageSelectionView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> buttonView_;
};
