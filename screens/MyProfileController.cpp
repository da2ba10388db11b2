/*
 * Carries the profile from the user defaults to four rulers and back. Loading stacks the rulers,
 * sets them from the defaults and only then connects them, so the delegate method sees later
 * movements and not the set-up. That method finds the profile key by comparing the ruler's address
 * with the weak members. Nothing is gathered in this object: leaving the tab makes the active User
 * read the defaults, which the reports have kept current.
 */
#include "screens/MyProfileController.h"

#include <cmath>
#include <optional>

#include "kit/CustomTabBarItem.h"
#include "kit/UIViewTornsval.h"
#include "model/User.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/store/CoreData.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"

namespace {

// Two of these strings begin with a capital K and two with a small one. The first-start profile
// screen writes under the same spellings, so changing one here alone would cut this tab off from
// the values stored there.
constexpr const char* kMaleKey = "kMaleKey";
constexpr const char* kWeightKey = "KWeightKey";
constexpr const char* kLengthKey = "kLengthKey";
constexpr const char* kAgeKey = "KAgeKey";

constexpr float kRulerLeft = 20;
constexpr float kFirstRulerTop = 50;
constexpr float kRulerGap = 10;

}  // namespace

// The title is set before the tab item is built because the item takes its text from title().
MyProfileController::MyProfileController(const std::string& /*nibName*/) : ViewController(kInterfaceName) {
    registerInterfaceClasses();
    setTitle("Profil");
    setCustomTabBarItem(CustomTabBarItem::tabBarItemWithTitleImageSelectedImage(
        title(), gfx::Image::named("cogwheel"), gfx::Image::named("cogwheel_selected")));
}

MyProfileController::~MyProfileController() = default;

// The members that later refer to the ruler are weak, so the returned pointer holds it only while
// the view loads; after that the scroll view's subview list keeps it alive.
std::shared_ptr<TQSideScrollView> MyProfileController::addRuler(int type, float rulerTop) {
    auto ruler = TQSideScrollView::initWithType(type);
    setOrigin(*ruler, {kRulerLeft, rulerTop});
    if (scrollView_) scrollView_->addSubview(ruler);
    return ruler;
}

void MyProfileController::viewDidLoad() {
    ViewController::viewDidLoad();

    auto gender = addRuler(0, kFirstRulerTop);
    gender->setSwitchOnTap(true);
    // Every ruler after the first is placed from the measured bottom of the one before. If the
    // first, at 50, were 60 high, it would end at 110 and this one would start at 120.
    auto weight = addRuler(1, bottom(*gender) + kRulerGap);
    auto length = addRuler(2, bottom(*weight) + kRulerGap);
    auto age = addRuler(3, bottom(*length) + kRulerGap);
    genderSelectionView_ = gender;
    weightSelectionView_ = weight;
    lengthSelectionView_ = length;
    ageSelectionView_ = age;

    for (const auto& ruler : {gender, weight, length, age}) centerHorizontallyInSuperview(*ruler);

    // Positioned before the screen listens, so that showing the stored profile writes
    // nothing back. The sex ruler only shows its text: it stays at index 0 whatever it
    // says, and its first tap goes to index 1.
    auto& defaults = fnd::UserDefaults::standard();
    gender->scrolledToIndex(defaults.boolForKey(kMaleKey) ? 1 : 0);
    weight->setScrollStartValue(fnd::saturatingCast<int>(defaults.floatForKey(kWeightKey)));
    // The height is stored in metres and shown in centimetres: 1.7 becomes 170. Rounding comes
    // before the conversion to int because the floating-point product may fall just short of the
    // whole number and would then lose a centimetre.
    length->setScrollStartValue(fnd::saturatingCast<int>(std::round(defaults.floatForKey(kLengthKey) * 100)));
    age->setScrollStartValue(fnd::saturatingCast<int>(defaults.floatForKey(kAgeKey)));
    // A value at the top of its range leaves the ruler where it was made, at offset 0, so
    // it would go on showing its name ("VIKT") instead of the value. Showing the step the
    // ruler stands on is silent (the index has not changed) and writes nothing yet.
    for (const auto& ruler : {weight, length, age}) ruler->scrolledToIndex(ruler->currentIndex());

    auto self = sharedAs<MyProfileController>();
    for (const auto& ruler : {gender, weight, length, age}) ruler->setDelegate(self);
}

// Only the two outlets are strong and need releasing. The ruler members expire once nothing holds
// the rulers any longer, and the next load assigns them again.
void MyProfileController::viewDidUnload() {
    scrollView_.reset();
    buttonView_.reset();
    ViewController::viewDidUnload();
}

void MyProfileController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

// If there is no active User the copy is skipped; the values remain in the defaults.
void MyProfileController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    auto user = store::findFirstByAttribute<User>("active", true);
    if (user) user->takeProfileFromDefaults();
}

bool MyProfileController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::Portrait;
}

// An expired weak member locks to null, which can't equal the address of a reference, so an
// unknown ruler writes nothing. A height report of 170 is stored as 1.7, the inverse of the
// scaling in viewDidLoad.
void MyProfileController::tqSideScrollViewDidScrollToValue(TQSideScrollView& ruler, float value) {
    auto& defaults = fnd::UserDefaults::standard();
    if (&ruler == genderSelectionView_.lock().get())
        defaults.setObject(kMaleKey, fnd::Value(value != 0.0f));
    else if (&ruler == weightSelectionView_.lock().get())
        defaults.setObject(kWeightKey, fnd::Value(value));
    else if (&ruler == lengthSelectionView_.lock().get())
        defaults.setObject(kLengthKey, fnd::Value(value / 100.0f));
    else if (&ruler == ageSelectionView_.lock().get())
        defaults.setObject(kAgeKey, fnd::Value(value));
}

void MyProfileController::registerInterfaceClasses() {
    // The static's initialiser runs on the first call only, so later instances register nothing
    // again.
    static const bool registered = [] {
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<MyProfileController>(kInterfaceName, registry);
        registry.registerOutlet<MyProfileController, ui::ScrollView>("scrollView", &MyProfileController::setScrollView);
        registry.registerOutlet<MyProfileController, ui::View>("buttonView", &MyProfileController::setButtonView);
        return true;
    }();
    (void)registered;
}
