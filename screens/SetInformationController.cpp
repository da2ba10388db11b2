/*
 * Collects a first profile on four rulers and lets the user finish once all four have been
 * handled. Two kinds of report are kept apart: scroll reports write values to the user defaults,
 * while drags and taps set the chosen flags. The start positions therefore fill the defaults
 * without counting as choices. Only the flags decide whether the done button is enabled, and
 * registerUser relies on the values already being in the defaults.
 */
#include "screens/SetInformationController.h"

#include <optional>
#include <string_view>

#include "kit/SoundCall.h"
#include "kit/UIViewTornsval.h"
#include "model/User.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "screens/InformationContentController.h"

namespace {

// The profile tab reads the same four strings, mixed capitals included, so the two sets must stay
// identical.
constexpr const char* kMaleKey = "kMaleKey";
constexpr const char* kWeightKey = "KWeightKey";
constexpr const char* kLengthKey = "kLengthKey";
constexpr const char* kAgeKey = "KAgeKey";

constexpr float kFirstRulerTop = 68;
constexpr float kRulerGap = 10;
// Negative, so the number display starts 28 points above its ruler's own top edge. That is more
// than the gap of 10 between rulers, which is why the stacking order matters below.
constexpr float kDisplayTop = -28;

}  // namespace

SetInformationController::SetInformationController() : SetInformationController(kInterfaceName) {}

SetInformationController::SetInformationController(std::string nibName) : ViewController(std::move(nibName)) {
    registerInterfaceClasses();
}

SetInformationController::~SetInformationController() = default;

void SetInformationController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (doneButton_) doneButton_->setEnabled(false);

    const std::shared_ptr<ui::View>& content = view();
    // The rulers are given a weak reference, so the delegate link does not keep the screen alive.
    auto self = weakAs<SetInformationController>();
    float top = kFirstRulerTop;
    // Captures top by reference and moves it on after every ruler, so the order of the calls is
    // the order on screen. A ruler 60 high placed at 68 ends at 128, and the next starts at 138.
    auto makeRuler = [&](int type) {
        auto ruler = TQSideScrollView::initWithType(type);
        setOrigin(*ruler, {0, top});
        ruler->setDelegate(self);
        content->addSubview(ruler);
        if (ruler->textViewLabel()) setTop(*ruler->textViewLabel(), kDisplayTop);
        top = bottom(*ruler) + kRulerGap;
        return ruler;
    };
    // Each weak member is assigned before the start values are set. The delegate is already
    // connected by then, and a report from a ruler not yet stored would match no key.
    auto gender = makeRuler(0);
    genderSelectionView_ = gender;
    auto weight = makeRuler(1);
    weightSelectionView_ = weight;
    auto length = makeRuler(2);
    lengthSelectionView_ = length;
    auto age = makeRuler(3);
    ageSelectionView_ = age;

    // The sex ruler ends on top, over the number displays that reach above the others.
    for (const auto& ruler : {age, length, weight, gender}) content->bringSubviewToFront(ruler.get());

    // Half-way between its two positions counts as "MAN". These moves are reported like any
    // scroll, so the profile keys hold a man of 70 kg, 1.70 m and 25 years from now on.
    if (gender->scrollView()) gender->scrollView()->setContentOffset({35, 0});
    // Goes through the delegate method like a user's scroll: 70 is stored as it is, and the 170
    // below is stored as 1.7 metres.
    weight->setScrollStartValue(70);
    length->setScrollStartValue(170);
    age->setScrollStartValue(25);

    // The names are set after the moves because showing a step puts the value in place of the
    // name; the other order could overwrite them.
    gender->setHeaderValueText("KÖN");
    weight->setHeaderValueText("VIKT");
    length->setHeaderValueText("LÄNGD");
    age->setHeaderValueText("ÅLDER");

    // The button lies in the main container, so this leaves it where the file put it.
    if (doneButton_) content->bringSubviewToFront(doneButton_.get());
    // Recomputes the button from the flags, which belong to the screen and not to the view. On the
    // first load they are all false, so the button stays disabled.
    updateView();
}

void SetInformationController::viewDidUnload() {
    doneButton_.reset();
    ViewController::viewDidUnload();
}

void SetInformationController::viewWillAppear(bool animated) {
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    ViewController::viewWillAppear(animated);
}

bool SetInformationController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::Portrait;
}

// Programmatic moves arrive here too, so this method stores values but sets no chosen flag.
void SetInformationController::tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) {
    auto& defaults = fnd::UserDefaults::standard();
    if (&ruler == genderSelectionView_.lock().get()) {
        // From the first report on, a tap toggles between the two positions.
        ruler.setSwitchOnTap(true);
        defaults.setObject(kMaleKey, fnd::Value(value != 0));
    } else if (&ruler == weightSelectionView_.lock().get()) {
        defaults.setObject(kWeightKey, fnd::Value(value));
    } else if (&ruler == lengthSelectionView_.lock().get()) {
        defaults.setObject(kLengthKey, fnd::Value(value / 100));
    } else if (&ruler == ageSelectionView_.lock().get()) {
        defaults.setObject(kAgeKey, fnd::Value(value));
    }
    updateView();
}

// The ruler counts as chosen when the finger lifts, even if it is still rolling. Values reached
// after that still arrive as scroll reports.
void SetInformationController::tqSideScrollViewDidEndDraggingWillDecelerate(TQSideScrollView& ruler, bool) {
    setValueChangedForScrollView(ruler);
}

void SetInformationController::tqSideScrollViewDidTap(TQSideScrollView& ruler) { setValueChangedForScrollView(ruler); }

// Compares addresses, so the base type is enough. Flags are only ever set to true: handling a
// ruler twice changes nothing, and three chosen rulers still leave the button disabled.
void SetInformationController::setValueChangedForScrollView(const ui::View& ruler) {
    if (&ruler == genderSelectionView_.lock().get())
        genderSelected_ = true;
    else if (&ruler == weightSelectionView_.lock().get())
        weightSelected_ = true;
    else if (&ruler == lengthSelectionView_.lock().get())
        lengthSelected_ = true;
    else if (&ruler == ageSelectionView_.lock().get())
        ageSelected_ = true;
    updateView();
}

void SetInformationController::updateView() {
    if (doneButton_) doneButton_->setEnabled(genderSelected_ && weightSelected_ && lengthSelected_ && ageSelected_);
}

// Writes no profile values itself. If no period is active the copy is skipped, but the flow is
// still marked as seen and dismissed.
void SetInformationController::registerUser(fnd::Object*) {
    playEffectVolume("klar_ok.caf", 0.07f);
    fnd::UserDefaults::standard().setObject(kHasSeenWarningKey, fnd::Value(true));

    // The same copy the profile tab makes when it is left; it waits in the context for the
    // next save, and the period does not roll over.
    if (auto user = store::findFirstByAttribute<User>("active", true)) user->takeProfileFromDefaults();

    dismissModalViewControllerAnimated(true);
}

void SetInformationController::infoButtonPushed(fnd::Object*) {
    InformationContentController::openPage(*this, InformationContentController::kCalculationPage);
}

void SetInformationController::registerInterfaceClasses() {
    // Runs on the first call only. The outlet name and both action names must match the interface
    // file.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<SetInformationController>(kInterfaceName, registry);
        registry.registerOutlet<SetInformationController, ui::Button>("doneButton",
                                                                      &SetInformationController::setDoneButton);
        registry.registerAction<SetInformationController>("registerUser:", &SetInformationController::registerUser);
        registry.registerAction<SetInformationController>("infoButtonPushed:",
                                                          &SetInformationController::infoButtonPushed);
        return true;
    }();
    (void)registered;
}
