#pragma once

#include <memory>
#include <string>

#include "kit/ViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// One of the app's four information pages, 0 to 3 in the order of the Information list's
// rows. The pages are top-level views of the interface file "InformationContentController";
// the screen puts the chosen one into its vertical scroll view and gives itself a back
// button of its own.
//
// A page opened from another screen than the Information list is an "info view": it shows
// the navigation bar while it is on screen and hides it again as it leaves, since most of
// its openers keep their bar hidden.
class InformationContentController : public ViewController {
public:
    static constexpr const char* kInterfaceName = "InformationContentController";
    static constexpr int kPageCount = 4;
    static constexpr const char* kOpenSound = "menyval.wav.caf";
    static constexpr float kOpenSoundVolume = 0.02f;

    // The page numbers, named after the screens that open them as info views.
    enum Page : int {
        kDrivingPage = 0,      // the first warning screen
        kBelowLimitPage = 1,   // the second warning screen
        kRisksPage = 2,        // the drink editor
        kCalculationPage = 3,  // the per-mille screen and the first-start profile entry
    };

    // The original's initWithInfoPage:. Plain construction (interface checks) gives page 0.
    explicit InformationContentController(int page = 0);
    static std::shared_ptr<InformationContentController> initWithInfoPage(int page);
    ~InformationContentController() override;

    // How every opener opens a page: plays "menyval.wav.caf" at 0.02, makes the page, marks
    // it as an info view (unless the Information list opens it) and pushes it, animated,
    // onto the opener's own navigation stack, which then owns it. Without a navigation
    // stack the sound plays and nothing opens. Gives the page that was pushed, or null.
    static std::shared_ptr<InformationContentController> openPage(ui::ViewController& opener, int page,
                                                                  bool asInfoView = true);

    int selectedPage() const { return selectedPage_; }
    bool pushedAsInfoView() const { return pushedAsInfoView_; }
    void setPushedAsInfoView(bool pushed) { pushedAsInfoView_ = pushed; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<ui::View>& firstInfoPage() const { return firstInfoPage_; }
    void setFirstInfoPage(std::shared_ptr<ui::View> view) { firstInfoPage_ = std::move(view); }
    const std::shared_ptr<ui::View>& secondInfoPage() const { return secondInfoPage_; }
    void setSecondInfoPage(std::shared_ptr<ui::View> view) { secondInfoPage_ = std::move(view); }
    const std::shared_ptr<ui::View>& thirdInfoPage() const { return thirdInfoPage_; }
    void setThirdInfoPage(std::shared_ptr<ui::View> view) { thirdInfoPage_ = std::move(view); }
    const std::shared_ptr<ui::View>& fourthInfoPage() const { return fourthInfoPage_; }
    void setFourthInfoPage(std::shared_ptr<ui::View> view) { fourthInfoPage_ = std::move(view); }
    // The page view for the selected page, or null (a number out of range, a missing outlet).
    std::shared_ptr<ui::View> selectedPageView() const;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The names the interface file uses: the class and its five outlets. Safe to call
    // more than once; the constructor calls it.
    static void registerInterfaceClasses();

private:
    const int selectedPage_;
    bool pushedAsInfoView_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> firstInfoPage_;
    std::shared_ptr<ui::View> secondInfoPage_;
    std::shared_ptr<ui::View> thirdInfoPage_;
    std::shared_ptr<ui::View> fourthInfoPage_;
};
