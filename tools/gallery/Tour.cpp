/*
 * Plays a scripted user on the application without a screen and hands a picture of each named
 * state to the caller's handler. tour() puts a virtual clock in place and leads one Phone through
 * four parts; each wipes the home folder, may seed settings and drinking periods, launches the app
 * and then taps through its screens. The pictures must come in the order of kStates, because
 * capture() holds the single position in that table that the parts share. A step that fails ends
 * the tour with an exception, after which the run loop and the former clock are put back as on
 * success.
 */
#include "tools/gallery/Tour.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "controls/TQClockScrollView.h"
#include "controls/TQDrinkScrollView.h"
#include "controls/TQSideScrollView.h"
#include "graph/HistoryController.h"
#include "graph/HistoryGraphController.h"
#include "graph/MainController.h"
#include "graph/TQGraphController.h"
#include "kit/TQBoldLabel.h"
#include "kit/UIColorTQ.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "screens/AddDrinkController.h"
#include "screens/DrinkController.h"
#include "screens/InformationCell.h"
#include "screens/InformationContentController.h"
#include "screens/InformationController.h"
#include "screens/MyProfileController.h"
#include "screens/SecondWarningController.h"
#include "screens/SetInformationController.h"
#include "screens/WarningController.h"
#include "shell/TabBarController.h"

namespace gallery {

namespace fs = std::filesystem;

namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;
constexpr double kDay = 24 * kHour;

struct State {
    const char* name;
    const char* caption;
};

// Every state the tour shows, in its order. The tour checks that it visits each one, in
// this order, so the list is also what the gallery promises.
constexpr State kStates[] = {
    {"first-start-warning", "First start: the first warning"},
    {"info-page-0-from-warning", "Information page 0, opened from the first warning"},
    {"first-start-second-warning", "First start: the second warning"},
    {"info-page-1-from-second-warning", "Information page 1, opened from the second warning"},
    {"profile-entry-empty", "First start: the profile entry before anything is chosen"},
    {"info-page-3-from-profile-entry", "Information page 3, opened from the profile entry"},
    {"profile-entry-filled", "First start: the profile entry with every ruler chosen"},
    {"per-mille-empty", "Per-mille screen with no drinks: 0,00 and the invitation to add one"},
    {"live-graph-no-drinks", "The live graph of a period without drinks"},
    {"history-empty", "History tab without past periods"},
    {"add-drink-road-midway", "The add button pressed: the counter and the strip on their way out"},
    {"editor-new-beer", "Drink editor, new drink: beer, the first drink ever"},
    {"editor-new-spirits", "Drink editor, new drink: spirits"},
    {"editor-new-wine", "Drink editor, new drink: wine"},
    {"editor-new-cider", "Drink editor, new drink: cider or premixed drink (two-line title)"},
    {"editor-new-cocktail", "Drink editor, new drink: cocktail"},
    {"info-page-2-from-editor", "Information page 2, opened from the editor's header"},
    {"per-mille-green", "Per-mille screen, one wine taken up: green"},
    {"per-mille-red", "Per-mille screen above 0,595: red"},
    {"editor-over-limit-warning", "Drink editor: the warning before a drink that takes the peak above 0,6"},
    {"per-mille-over-0-8", "Per-mille screen above 0,79: >0,8"},
    {"editor-existing-spirits", "Drink editor, a drink opened from the strip: spirits"},
    {"editor-edit-spirits", "Drink editor in edit mode: spirits"},
    {"editor-existing-beer", "Drink editor, a drink opened from the strip: beer"},
    {"editor-edit-beer", "Drink editor in edit mode: beer"},
    {"editor-existing-wine", "Drink editor, a drink opened from the strip: wine"},
    {"editor-edit-wine", "Drink editor in edit mode: wine"},
    {"editor-existing-cider", "Drink editor, a drink opened from the strip: cider"},
    {"editor-edit-cider", "Drink editor in edit mode: cider"},
    {"editor-existing-cocktail", "Drink editor, a drink opened from the strip: cocktail"},
    {"editor-edit-cocktail", "Drink editor in edit mode: cocktail"},
    {"editor-delete-question", "Drink editor in edit mode: the question before a delete"},
    {"profile-tab", "Profile tab"},
    {"information-list", "Information tab: the list of pages"},
    {"history-list", "History tab with past periods"},
    {"history-graph", "A past period's graph with its drinks"},
    {"editor-history-spirits", "Drink editor, read-only from the history: spirits"},
    {"editor-history-beer", "Drink editor, read-only from the history: beer"},
    {"editor-history-wine", "Drink editor, read-only from the history: wine"},
    {"editor-history-cider", "Drink editor, read-only from the history: cider"},
    {"editor-history-cocktail", "Drink editor, read-only from the history: cocktail"},
    {"history-clear-alert", "History tab: the question before the history is cleared"},
    {"editor-weekly-count-red", "Drink editor, new drink: the week's count above 13 glasses, red"},
    {"live-graph-turning", "The phone turning to landscape on the per-mille tab"},
    {"live-graph-landscape", "The live graph after the turn: a 24-hour curve with a dozen drinks, at the present"},
    {"live-graph-start", "The live graph scrolled back to the period's first drinks"},
};

// Indexed by a drink's type number, 0 for spirits to 4 for cocktail, and used as the ending of
// state names: type 2 in edit mode becomes editor-edit-wine. Another order here would give
// pictures the wrong names and break the check in capture().
const char* const kTypeNames[] = {"spirits", "beer", "wine", "cider", "cocktail"};

// Doesn't return: callers go on to use a pointer or an index right after their check and rely on
// the throw to keep them from it.
void fail(const std::string& what) { throw TourError("gallery tour: " + what); }

// A profile as the first start stores it.
struct Profile {
    bool male;
    float weight, height, age;
};
constexpr Profile kMan{true, 80.0f, 1.8f, 30.0f};

// One drink to put in the store: {150 * kMinute, 1, 40, 0.05f} is 40 cl of beer at 5 percent,
// drunk two and a half hours before the start.
struct DrinkSeed {
    double before;  // seconds before the phone's start
    int type;
    float amount;   // cl
    float content;  // fraction
};

// The phone: one home folder, the app launched from its main interface file, the
// pictures taken at the scale of the options.
class Phone {
public:
    // Options, handler and clock are kept by reference and have to outlive the Phone.
    Phone(const TourOptions& options, const ShotHandler& shot, fnd::VirtualClock& clock)
        : options_(options), shot_(shot), clock_(clock) {}
    // Also runs when a failed step throws, so the app is gone before tour() puts the former clock
    // back.
    ~Phone() { shutDown(); }

    // A new, empty home folder; the clock back at the start; nothing of the last phone
    // left in memory.
    void freshHome(const std::string& name) {
        // The app and its store are let go first, since they may still use the folder that is
        // about to be removed.
        shutDown();
        fs::path home = options_.workFolder / name;
        std::error_code ec;
        fs::remove_all(home, ec);
        fs::create_directories(home);
        setenv("NYKTER_HOME", home.c_str(), 1);
        fnd::AppFolders::setHome(home);
        fnd::RunLoop::main().reset();
        // Each part begins at the same moment, the one that seeded dates are counted back from.
        clock_.set(options_.start);
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
    }

    // The first start done earlier with this profile, and drinks added since (the hint to
    // turn the phone was seen after the first).
    static void storeProfile(const Profile& p) {
        // Belongs after freshHome(), which resets the settings, and before launch(): with these
        // values the app opens on the per-mille screen instead of the first warning. The height is
        // stored under kLengthKey.
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setBool(AppDelegate::kHasSeenWarningKey, true);
        defaults.setBool("kHasSeenTurnPhoneMessage", true);
        defaults.setBool("kMaleKey", p.male);
        defaults.setFloat("KWeightKey", p.weight);
        defaults.setFloat("kLengthKey", p.height);
        defaults.setFloat("KAgeKey", p.age);
        defaults.synchronize();
    }

    // A drinking period in the store, begun `began` seconds before the start, with its
    // drinks and their sessions; archived unless it is the active one.
    void storePeriod(const Profile& p, double began, bool active, const std::vector<DrinkSeed>& drinks) {
        // Several periods can follow one another, as the store stays open until launch(). Dates
        // count back from the start: in a period begun 9 days before it, a drink at 9 days less
        // one hour was drunk an hour after the period began.
        openStore();
        auto user = store::createEntity<User>();
        user->setMale(p.male);
        user->setWeight(p.weight);
        user->setHeight(p.height);
        user->setAge(p.age);
        user->setCreationDate(options_.start - began);
        user->setActive(active);
        for (const DrinkSeed& d : drinks) {
            auto drink = store::createEntity<Drink>();
            drink->setType(d.type);
            drink->setAmount(d.amount);
            drink->setAlcoholContent(d.content);
            drink->setDate(options_.start - d.before);
            drink->setUser(user);
        }
        BACCalculator::updateSessionsUsingDrinkAlterationDate(user, fnd::Date::distantPast());
        if (!store::saveDefaultContext()) fail("the seeded store could not be saved");
    }

    void launch() {
        // The seeding is over: its store is closed before the app starts, and the flag follows, so
        // that openStore() would set it up again.
        store::closeDefaultStore();
        storeOpen_ = false;
        host_ = std::make_unique<host::Headless>(options_.scale);
        delegate_ = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        if (!delegate_) fail("the main interface file gave no application delegate");
        host_->launch(delegate_);
        // The splash opens and goes; the root container's re-selections are over.
        runFor(2.5);
    }

    // Called before each new home, at the tour's end and from the destructor, so also with nothing
    // launched. The position in kStates is left alone, since the next part goes on from there.
    void shutDown() {
        host_.reset();
        delegate_.reset();
        WindowOverlay::resetSingleton();
        store::closeDefaultStore();
        storeOpen_ = false;
    }

    // These accessors go through pointers that are set only between launch() and the next
    // shutDown(), so a reference obtained here must not be carried into the next part.
    host::Headless& host() { return *host_; }
    TabBarController& tabs() { return *delegate_->tabBarController(); }
    MainController& root() { return dynamic_cast<MainController&>(*delegate_->mainController()); }

    void runFor(double seconds) { host_->runFor(seconds); }

    // Takes the moment as it is, so the caller has to let movements finish first, or stop in the
    // middle of one on purpose. The name must be the next in kStates: asking for per-mille-red
    // while per-mille-green is due throws, and so does a call after the last state.
    void capture(std::string_view name) {
        if (next_ >= std::size(kStates) || name != kStates[next_].name)
            fail("state \"" + std::string(name) + "\" taken out of its order");
        // Name and caption come from the table, whose texts last for the whole program, while the
        // caller's name may be a temporary string.
        const State& state = kStates[next_++];
        shot_(Shot{state.name, state.caption, host_->render(), ui::Device::currentDevice().orientation()});
    }
    bool visitedAll() const { return next_ == std::size(kStates); }

    // ---- Screens
    ui::ViewController* topScreen() {
        // A screen shown over the tabs is asked first; the selected tab counts only without one.
        // The result is null when the one chosen isn't a navigation controller.
        ui::ViewController* presented = tabs().modalViewController();
        auto* nc = dynamic_cast<ui::NavigationController*>(presented ? presented : tabs().selectedViewController());
        return nc ? nc->topViewController() : nullptr;
    }
    // No screen at all and a screen of another class fail alike, as the cast gives null for both.
    // The reference is good as long as the app keeps that screen.
    template <class T>
    T& expectTop(const char* what) {
        auto* screen = dynamic_cast<T*>(topScreen());
        if (!screen) fail("expected " + std::string(what) + " on top");
        return *screen;
    }

    // ---- The finger
    void tapView(const ui::View* view, const std::string& what, double settle = 1.0) {
        // A tap on something hidden would land on whatever covers it, so it fails here instead,
        // with the target named in the message. The settle time lets the app react before the next
        // step.
        if (!view || !host::Headless::isVisible(*view)) fail("no visible " + what + " to tap");
        host_->tap(*view);
        runFor(settle);
    }
    void tapView(const std::shared_ptr<ui::View>& view, const std::string& what, double settle = 1.0) {
        tapView(view.get(), what, settle);
    }
    void tapIdentifier(const char* id, double settle = 1.0) {
        tapView(host_->findWithAccessibilityIdentifier(id), id, settle);
    }
    // Hidden views can carry the same text, so the first visible one is picked. With none,
    // tapText() passes the null on to tapView(), which turns it into a failure.
    std::shared_ptr<ui::View> visibleText(std::string_view text) {
        for (auto& view : host_->findAllWithText(text))
            if (host::Headless::isVisible(*view)) return view;
        return nullptr;
    }
    void tapText(std::string_view text, double settle = 1.0) {
        tapView(visibleText(text), "\"" + std::string(text) + "\"", settle);
    }
    // Taps blindly near the bottom of the upright screen, at the middle of a tab 80 points wide:
    // index 0 gives x = 40, index 3 gives x = 280. Look for the expected screen afterwards.
    void tapTab(int index) {
        host_->tap(40.0f + 80.0f * static_cast<float>(index), 455.0f);
        runFor(1.0);
    }
    // The left button of the top screen's navigation bar.
    void tapBack(double settle = 1.5) {
        ui::ViewController* screen = topScreen();
        if (!screen) fail("no screen to go back from");
        auto& item = screen->navigationItem().leftBarButtonItem();
        tapView(item ? item->customView() : nullptr, "back button", settle);
    }
    // Steps a ruler by one per tap, up (its right half) or down (its left half).
    void stepRuler(TQSideScrollView* ruler, int steps) {
        // The sign of steps picks the half and its size the number of taps: -3 taps three times at
        // 80 points from the left edge. The offsets 80 and 240 are the middles of the halves of a
        // ruler 320 points wide.
        if (!ruler) fail("no ruler to step");
        const gfx::Rect f = host::Headless::screenFrame(*ruler);
        for (int i = 0; i < std::abs(steps); ++i) {
            host_->tap(steps > 0 ? f.x() + 240 : f.x() + 80, f.y() + 50);
            runFor(0.5);
        }
    }
    // A tap on item i of a drink strip, once the wheel has brought it into view.
    void tapStripItem(TQDrinkScrollView& strip, size_t i, const std::string& what) {
        // The positions are read again on each turn because the wheel moves the items. An item is
        // tapped only when it lies wholly within the strip; one that begins left of it is brought
        // in with +74, otherwise -74 is used. Twenty turns are the limit.
        for (int turn = 0; turn < 20; ++turn) {
            if (i >= strip.drinksArray().size()) fail("no " + what);
            const gfx::Rect shown = host::Headless::screenFrame(strip);
            const gfx::Rect item = host::Headless::screenFrame(*strip.drinksArray()[i]);
            if (item.x() >= shown.x() && item.maxX() <= shown.maxX()) {
                tapView(strip.drinksArray()[i], what, 2.0);
                return;
            }
            host_->scroll(shown.midX(), shown.midY(), item.x() < shown.x() ? 74.0f : -74.0f, 0);
            runFor(1.0);
        }
        fail(what + " cannot be scrolled into view");
    }
    // A tap on the editor's carousel, on its right half (the next type) or its left.
    void stepCarousel(AddDrinkController& editor, bool right) {
        // Moves by one type per call. On an area 320 points wide from x = 0 the taps fall at 256
        // and 64, well away from the middle.
        auto& area = editor.drinkScrollTapAreaView();
        if (!area) fail("the editor has no carousel");
        const gfx::Rect f = host::Headless::screenFrame(*area);
        host_->tap(right ? f.x() + f.width() * 0.8f : f.x() + f.width() * 0.2f, f.midY());
        runFor(1.0);
    }

private:
    void openStore() {
        // Sets up the store once for a row of periods. The flag is raised only after success, and
        // launch() and shutDown() lower it when they close the store.
        if (!storeOpen_ && !store::setupDefaultStore()) fail("the store could not be set up");
        storeOpen_ = true;
    }

    const TourOptions& options_;
    const ShotHandler& shot_;
    fnd::VirtualClock& clock_;
    std::unique_ptr<host::Headless> host_;
    std::shared_ptr<AppDelegate> delegate_;
    // Index in kStates of the state due next. It is never set back, so one Phone has to serve the
    // whole tour.
    size_t next_ = 0;
    bool storeOpen_ = false;
};

// ---- The tour's parts, each on a phone of its own

// The information page that a button opens, and back.
void visitInformationPage(Phone& phone, const char* button, const char* state) {
    phone.tapIdentifier(button, 1.5);
    phone.expectTop<InformationContentController>(state);
    phone.capture(state);
    phone.tapBack();
}

// A new phone: the first start, the empty screens, the road of the first drink and the
// editor on each type.
void firstStart(Phone& phone) {
    // No profile is stored before the launch, which is why the warnings and the profile entry
    // appear.
    phone.freshHome("first-start");
    phone.launch();
    phone.expectTop<WarningController>("the first warning");
    phone.capture("first-start-warning");
    visitInformationPage(phone, "warning.info", "info-page-0-from-warning");
    phone.tapIdentifier("warning.done", 1.5);
    phone.expectTop<SecondWarningController>("the second warning");
    phone.capture("first-start-second-warning");
    visitInformationPage(phone, "secondWarning.more", "info-page-1-from-second-warning");
    phone.tapIdentifier("secondWarning.done", 1.5);
    auto& entry = phone.expectTop<SetInformationController>("the profile entry");
    phone.capture("profile-entry-empty");
    visitInformationPage(phone, "profileEntry.info", "info-page-3-from-profile-entry");
    auto& again = phone.expectTop<SetInformationController>("the profile entry");
    // The rulers below are reached through the earlier reference, so this has to be the very same
    // object and not just another screen of the class.
    if (&again != &entry) fail("the profile entry came back as another screen");
    phone.stepRuler(entry.genderSelectionView().get(), 1);
    phone.stepRuler(entry.weightSelectionView().get(), -3);
    phone.stepRuler(entry.lengthSelectionView().get(), 2);
    phone.stepRuler(entry.ageSelectionView().get(), 2);
    phone.runFor(1.0);
    phone.capture("profile-entry-filled");
    phone.tapIdentifier("profileEntry.done", 1.5);
    auto& drinks = phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(1.0);
    phone.capture("per-mille-empty");
    phone.host().turn(ui::DeviceOrientation::LandscapeLeft);
    phone.runFor(2.0);
    phone.capture("live-graph-no-drinks");
    // Back upright before the next tab is tapped, since tapTab() uses positions of the upright
    // screen.
    phone.host().turn(ui::DeviceOrientation::Portrait);
    phone.runFor(2.5);

    phone.tapTab(1);
    phone.expectTop<HistoryController>("the history list");
    phone.capture("history-empty");
    phone.tapTab(0);

    // The add button: the parts are on their way out.
    phone.runFor(1.0);
    auto add = phone.host().findWithAccessibilityIdentifier("addDrinkButton");
    if (!add || !host::Headless::isVisible(*add)) fail("no add button");
    phone.host().tap(*add);
    // Short on purpose: a longer wait would show the finished change of screens. The two seconds
    // after the picture let it end.
    phone.runFor(0.3);
    phone.capture("add-drink-road-midway");
    phone.runFor(2.0);
    auto& editor = phone.expectTop<AddDrinkController>("the new-drink editor");
    phone.runFor(0.5);
    phone.capture("editor-new-beer");
    // Beer is type 1: one step left for spirits, then rightwards through the rest.
    phone.stepCarousel(editor, false);
    phone.capture("editor-new-spirits");
    // From type 0 two steps lead over beer, already taken, to wine, type 2.
    phone.stepCarousel(editor, true);
    phone.stepCarousel(editor, true);
    phone.capture("editor-new-wine");
    phone.stepCarousel(editor, true);
    phone.capture("editor-new-cider");
    phone.stepCarousel(editor, true);
    phone.capture("editor-new-cocktail");
    phone.tapView(editor.navButton(), "the editor's information button", 1.5);
    phone.expectTop<InformationContentController>("information page 2");
    phone.capture("info-page-2-from-editor");
    phone.tapBack();
    // Back to the wine, and Done: it flies onto the strip; twenty minutes later it shows.
    auto& same = phone.expectTop<AddDrinkController>("the new-drink editor");
    // The carousel was left at cocktail, type 4, so two steps left go over cider to wine.
    phone.stepCarousel(same, false);
    phone.stepCarousel(same, false);
    phone.tapView(same.doneButton(), "Done", 3.0);
    phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(20 * kMinute);
    if (drinks.drinkScrollView()->drinksArray().empty()) fail("the wine is not on the strip");
    phone.capture("per-mille-green");
}

// The counter as it reads.
std::string counterText(DrinkController& screen) { return screen.promilleLabelView()->textLayer()->string(); }

// Comes before the picture, so that a changed calculation can't put the wrong look under a name.
// Over stands for the exact text >0,8; any colour but the red one is reported as green.
void expectCounter(DrinkController& screen, bool red, bool over, const char* state) {
    const std::string text = counterText(screen);
    const bool isRed = screen.promilleLabelView()->textLayer()->foregroundColor() == tqRedColor();
    if (isRed != red || (text == ">0,8") != over)
        fail(std::string(state) + ": the counter reads " + text + (isRed ? " in red" : " in green"));
}

// An evening out: red, the warning before one more, and above 0.8 once it is taken up.
void evening(Phone& phone) {
    phone.freshHome("evening");
    Phone::storeProfile(kMan);
    // The period begins 180 minutes before the start and its first drink follows at 150, half an
    // hour in. Beers and wines take turns up to 25 minutes before the start.
    phone.storePeriod(kMan, 3 * kHour, true,
                      {{150 * kMinute, 1, 40, 0.05f},
                       {100 * kMinute, 2, 15, 0.12f},
                       {60 * kMinute, 1, 40, 0.05f},
                       {25 * kMinute, 2, 15, 0.12f}});
    phone.launch();
    auto& drinks = phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(11.0);
    expectCounter(drinks, true, false, "per-mille-red");
    phone.capture("per-mille-red");

    phone.tapIdentifier("addDrinkButton", 2.5);
    auto& editor = phone.expectTop<AddDrinkController>("the new-drink editor");
    phone.runFor(2.0);
    phone.tapView(editor.doneButton(), "Done", 1.5);
    if (!phone.visibleText("OBS!")) fail("no over-limit warning");
    phone.capture("editor-over-limit-warning");
    // Taken all the same; within the hour most of it is taken up.
    phone.tapText("LÄGG TILL", 3.0);
    phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(40 * kMinute);
    expectCounter(drinks, true, true, "per-mille-over-0-8");
    phone.capture("per-mille-over-0-8");
}

// The type of the drink an editor shows, one of kTypeNames.
int drinkTypeOf(AddDrinkController& editor) {
    // An editor without a drink and a drink without a type both become -1 and fail, so the result
    // can index kTypeNames without another check.
    const int type = editor.drink() ? editor.drink()->type().value_or(-1) : -1;
    if (type < 0 || type >= static_cast<int>(std::size(kTypeNames))) fail("a drink of no known type");
    return type;
}

// Past periods and one running with a drink of each type: the editor in its modes, the
// tabs, the history with its graph and its clearing.
void history(Phone& phone) {
    phone.freshHome("history");
    Phone::storeProfile(kMan);
    // Three past periods, quiet to heavy, and this evening's, one drink of each type.
    phone.storePeriod(kMan, 9 * kDay, false, {{9 * kDay - kHour, 1, 33, 0.045f}});
    phone.storePeriod(kMan, 6 * kDay, false,
                      {{6 * kDay - 2 * kHour, 2, 15, 0.12f}, {6 * kDay - 3 * kHour, 2, 15, 0.12f}});
    phone.storePeriod(kMan, 3 * kDay, false,
                      {{3 * kDay - 1 * kHour, 0, 4, 0.40f},
                       {3 * kDay - 90 * kMinute, 1, 50, 0.05f},
                       {3 * kDay - 2 * kHour, 2, 20, 0.12f},
                       {3 * kDay - 150 * kMinute, 3, 33, 0.045f},
                       {3 * kDay - 3 * kHour, 4, 20, 0.10f}});
    // The only active one of the four, so it fills the strip on the per-mille screen and stays out
    // of the history list. Its drinks run from oldest to newest, in the type order 0 to 4 that
    // kStates expects.
    phone.storePeriod(kMan, 4 * kHour, true,
                      {{200 * kMinute, 0, 4, 0.40f},
                       {160 * kMinute, 1, 40, 0.05f},
                       {120 * kMinute, 2, 15, 0.12f},
                       {80 * kMinute, 3, 33, 0.045f},
                       {40 * kMinute, 4, 20, 0.10f}});
    phone.launch();
    auto& drinks = phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(1.0);

    // Each drink of the strip, viewed, then in edit mode, and left unchanged.
    auto items = drinks.drinkScrollView()->drinksArray();
    if (items.size() != 5) fail("the strip does not show the five drinks");
    for (size_t i = 0; i < items.size(); ++i) {
        phone.tapStripItem(*drinks.drinkScrollView(), i, "drink " + std::to_string(i) + " on the strip");
        auto& editor = phone.expectTop<AddDrinkController>("the editor of a drink on the strip");
        // The type is read from the editor, not taken from the strip position, so a strip in
        // another order makes capture() fail instead of giving a wrong name.
        const int type = drinkTypeOf(editor);
        const std::string name = kTypeNames[type];
        phone.capture("editor-existing-" + name);
        phone.tapView(editor.editButton(), "the edit button", 1.0);
        phone.capture("editor-edit-" + name);
        // Asked for the cocktail alone, as kStates has a single delete question and puts it after
        // that drink.
        if (type == 4) {
            phone.tapView(editor.doneButton(), "the delete button", 1.0);
            if (!phone.visibleText("VILL DU TA BORT\nDRYCKEN?")) fail("no delete question");
            phone.capture("editor-delete-question");
            phone.tapView(phone.visibleText("AVBRYT"), "AVBRYT", 1.0);
        }
        phone.tapView(editor.editButton(), "the edit button", 1.0);
        phone.tapView(editor.backButton(), "the back button", 1.5);
        phone.expectTop<DrinkController>("the per-mille screen");
    }

    phone.tapTab(3);
    phone.expectTop<MyProfileController>("the profile tab");
    phone.capture("profile-tab");
    phone.tapTab(2);
    phone.expectTop<InformationController>("the information list");
    phone.capture("information-list");

    phone.tapTab(1);
    auto& list = phone.expectTop<HistoryController>("the history list");
    if (list.users().size() != 3) fail("the history does not list the three past periods");
    phone.capture("history-list");
    // The row of the period with a drink of each type.
    size_t row = list.users().size();
    // The row starts past the last one to mean not found. The past periods hold 1, 2 and 5 drinks,
    // so just one can match; without it the row stays 3, which fails the check below when three
    // cells are visible.
    for (size_t i = 0; i < list.users().size(); ++i)
        if (list.users()[i]->drinks().size() == 5) row = i;
    // The search covers the whole app, so hidden cells are dropped and the rest sorted from top to
    // bottom: the place in cells then equals the row in users().
    std::vector<std::shared_ptr<InformationCell>> cells;
    for (auto& cell : phone.host().findAll<InformationCell>())
        if (host::Headless::isVisible(*cell)) cells.push_back(cell);
    std::sort(cells.begin(), cells.end(), [](auto& a, auto& b) {
        return host::Headless::screenFrame(*a).y() < host::Headless::screenFrame(*b).y();
    });
    if (row >= cells.size()) fail("no row for the period with a drink of each type");
    phone.tapView(cells[row], "the row of a past period", 1.5);
    auto& graph = phone.expectTop<HistoryGraphController>("a past period's graph");
    phone.capture("history-graph");
    auto past = graph.drinkScrollView()->drinksArray();
    if (past.size() != 5) fail("the past period's strip does not show its five drinks");
    for (size_t i = 0; i < past.size(); ++i) {
        phone.tapStripItem(*graph.drinkScrollView(), i, "drink " + std::to_string(i) + " of the past period");
        auto& editor = phone.expectTop<AddDrinkController>("the read-only editor");
        if (!editor.isInHistoryMode()) fail("the editor from the history is not read-only");
        phone.capture(std::string("editor-history-") + kTypeNames[drinkTypeOf(editor)]);
        phone.tapView(editor.backButton(), "the back button", 1.5);
        phone.expectTop<HistoryGraphController>("the past period's graph");
    }
    phone.tapBack();
    phone.expectTop<HistoryController>("the history list");
    phone.tapText("RENSA HISTORIKEN", 1.0);
    if (!phone.visibleText("RENSA HISTORIKEN?")) fail("no question before the history is cleared");
    // The question is left unanswered; the next part throws this phone away.
    phone.capture("history-clear-alert");
}

// A whole day of drinking: the week's count in red, and the live graph with its curve.
void longDay(Phone& phone) {
    phone.freshHome("long-day");
    Phone::storeProfile(kMan);
    // A dozen drinks, one every two hours, of each type in turn at its usual size.
    const DrinkSeed usual[] = {{0, 0, 4, 0.40f}, {0, 1, 50, 0.05f}, {0, 2, 15, 0.12f}, {0, 3, 33, 0.045f},
                               {0, 4, 20, 0.10f}};
    std::vector<DrinkSeed> seeds;
    for (int i = 0; i < 12; ++i) {
        // The seeds in usual stand in type order, with their time still 0. Here i = 0 gives
        // spirits 23 hours before the start and i = 11 gives beer 1 hour before it, all within the
        // 24-hour period.
        DrinkSeed d = usual[i % 5];
        d.before = (23.0 - 2.0 * i) * kHour;
        seeds.push_back(d);
    }
    phone.storePeriod(kMan, 24 * kHour, true, seeds);
    phone.launch();
    phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(1.0);

    phone.tapIdentifier("addDrinkButton", 2.5);
    auto& editor = phone.expectTop<AddDrinkController>("the new-drink editor");
    phone.runFor(1.0);
    if (editor.navHeaderLabel()->textColor() != tqRedColor()) fail("the week's count is not red");
    phone.capture("editor-weekly-count-red");
    // Aborted, so the curve shown later has just the twelve seeded drinks.
    phone.tapView(editor.abortButton(), "the abort button", 2.5);
    phone.expectTop<DrinkController>("the per-mille screen");
    phone.runFor(2.0);

    phone.host().turn(ui::DeviceOrientation::LandscapeLeft);
    phone.runFor(0.2);
    phone.capture("live-graph-turning");
    phone.runFor(2.0);
    // Fetched only after the turn, and null if another controller or none is there.
    auto graph = std::dynamic_pointer_cast<TQGraphController>(phone.root().graphController());
    if (!graph || !host::Headless::isVisible(*graph->view())) fail("the live graph did not come");
    phone.capture("live-graph-landscape");
    // The finger along the curve: held to the left, earlier hours lie higher on the screen.
    for (int i = 0; i < 6; ++i) {
        // The points belong to the upright screen, whose long side carries the hours when the
        // phone lies on its side. Six drags of 400 points move the curve by 2400 at most, not
        // counting any run-on.
        phone.host().drag({160, 40}, {160, 440}, 0.25);
        phone.runFor(1.0);
    }
    phone.runFor(2.0);
    phone.capture("live-graph-start");
    phone.host().turn(ui::DeviceOrientation::Portrait);
    phone.runFor(2.5);
}

}  // namespace

// The first three are forced, because the tour looks for Swedish texts and local times should not
// depend on the machine. The last three, with 0, keep a value the caller has set. setenv doesn't
// go together with other threads reading the environment, so call this before any are started.
void prepareEnvironment() {
    setenv("LANG", "sv_SE.UTF-8", 1);
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    setenv("TZ", "Europe/Stockholm", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

std::vector<std::string> stateNames() {
    std::vector<std::string> names;
    for (const State& s : kStates) names.emplace_back(s.name);
    return names;
}

// The order of the four parts is the order of kStates, so a part can't be moved without its rows
// in the table. The clock is created outside the try block because the Phone refers to it until it
// is destroyed.
void tour(const TourOptions& options, const ShotHandler& shot) {
    auto clock = std::make_shared<fnd::VirtualClock>(options.start);
    auto previous = fnd::setCurrentClock(clock);
    try {
        Phone phone(options, shot, *clock);
        firstStart(phone);
        evening(phone);
        history(phone);
        longDay(phone);
        phone.shutDown();
        if (!phone.visitedAll()) fail("the tour ended before its last state");
    } catch (...) {
        // The Phone is already destroyed here. The run loop is emptied while the virtual clock is
        // still in place, so that no leftover work meets the former one.
        fnd::RunLoop::main().reset();
        fnd::setCurrentClock(previous);
        throw;
    }
    fnd::RunLoop::main().reset();
    fnd::setCurrentClock(previous);
}

}  // namespace gallery
