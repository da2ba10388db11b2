/*
 * Shows one information page, picked by number, in a scroll view under a back button of its own.
 * openPage() makes the controller, sets its info-view flag and pushes it; loading the view then
 * places the page. The flag decides both the look of the back button and whether appearing and
 * disappearing switch the navigation bar. The page number is fixed at construction, while the
 * views come from the interface file and are dropped again on unload.
 */
#include "screens/InformationContentController.h"

#include "kit/SoundCall.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr float kContentWidth = 320;

}  // namespace

InformationContentController::InformationContentController(int page)
    : ViewController(kInterfaceName), selectedPage_(page) {
    // The class and its outlets have to be known before the interface file is connected to this
    // object.
    registerInterfaceClasses();
}

InformationContentController::~InformationContentController() = default;

std::shared_ptr<InformationContentController> InformationContentController::initWithInfoPage(int page) {
    return std::make_shared<InformationContentController>(page);
}

std::shared_ptr<InformationContentController> InformationContentController::openPage(ui::ViewController& opener,
                                                                                     int page, bool asInfoView) {
    playEffectVolume(kOpenSound, kOpenSoundVolume);
    ui::NavigationController* navigation = opener.navigationController();
    if (!navigation) return nullptr;
    auto content = initWithInfoPage(page);
    // Set before the push, because viewDidLoad() reads the flag to choose the button and
    // viewWillAppear() reads it to show the bar.
    if (asInfoView) content->setPushedAsInfoView(true);
    navigation->pushViewControllerAnimated(content, true);
    return content;
}

// The case numbers are the row numbers of the Information list, which passes its row straight in
// as the page. A new page needs a case here, an outlet and a title in that list.
std::shared_ptr<ui::View> InformationContentController::selectedPageView() const {
    switch (selectedPage_) {
        case 0: return firstInfoPage_;
        case 1: return secondInfoPage_;
        case 2: return thirdInfoPage_;
        case 3: return fourthInfoPage_;
        default: return nullptr;
    }
}

void InformationContentController::viewDidLoad() {
    ViewController::viewDidLoad();

    // An info view gets the wider button that reads as a plain "back"; inside the
    // Information tab the narrow one leads back to the list.
    const bool wide = pushedAsInfoView_;
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, wide ? 110.0f : 60.0f, 40), ui::ButtonType::Custom);
    back->setImage(gfx::Image::named(wide ? "generic_backbutton" : "info_backbutton"), ui::ControlStateNormal);
    back->setImageEdgeInsets(gfx::EdgeInsets{0, 8, 0, 0});
    // The button's target is a shared pointer to this controller, so the controller must be owned
    // by one, as initWithInfoPage() sees to with make_shared.
    back->addTarget(sharedAs<ViewController>(), &ViewController::backButtonPushed, ui::ControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(back));

    std::shared_ptr<ui::View> page = selectedPageView();
    if (!scrollView_) return;
    if (!page) {
        // With no page the content has no height, so there is nothing to scroll.
        scrollView_->setContentSize({kContentWidth, 0});
        return;
    }
    // The frame is copied before the page moves into the scroll view and put back afterwards, so
    // the page keeps the file's geometry. Its height also sets how far one can scroll: a page 900
    // points high gives content of 320 by 900.
    const gfx::Rect frame = page->frame();
    scrollView_->addSubview(page);
    page->setFrame(frame);
    scrollView_->setContentSize({kContentWidth, frame.height()});
}

// Lets go of all five outlets, not just the page on show. The page number and the info-view flag
// stay, so a later load builds the same screen again.
void InformationContentController::viewDidUnload() {
    scrollView_.reset();
    firstInfoPage_.reset();
    secondInfoPage_.reset();
    thirdInfoPage_.reset();
    fourthInfoPage_.reset();
    ViewController::viewDidUnload();
}

void InformationContentController::viewWillAppear(bool animated) {
    if (pushedAsInfoView_)
        if (ui::NavigationController* navigation = navigationController())
            navigation->setNavigationBarHidden(false, animated);
    ViewController::viewWillAppear(animated);
}

// Undoes viewWillAppear() under the same condition, so the two must change together. A page opened
// from the Information list leaves the bar alone in both.
void InformationContentController::viewWillDisappear(bool animated) {
    if (pushedAsInfoView_)
        if (ui::NavigationController* navigation = navigationController())
            navigation->setNavigationBarHidden(true, animated);
    ViewController::viewWillDisappear(animated);
}

void InformationContentController::registerInterfaceClasses() {
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<InformationContentController>(kInterfaceName, registry);
        // The quoted names must match the outlet names in the interface file. An outlet that is
        // not connected stays null, which viewDidLoad() allows for.
        registry.registerOutlet<InformationContentController, ui::ScrollView>(
            "scrollView", &InformationContentController::setScrollView);
        registry.registerOutlet<InformationContentController, ui::View>(
            "firstInfoPage", &InformationContentController::setFirstInfoPage);
        registry.registerOutlet<InformationContentController, ui::View>(
            "secondInfoPage", &InformationContentController::setSecondInfoPage);
        registry.registerOutlet<InformationContentController, ui::View>(
            "thirdInfoPage", &InformationContentController::setThirdInfoPage);
        registry.registerOutlet<InformationContentController, ui::View>(
            "fourthInfoPage", &InformationContentController::setFourthInfoPage);
        return true;
    }();
    (void)registered;
}
