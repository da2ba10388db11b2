/*
 * Plays a person with the whole app on a headless phone: random touches, turns, passing time,
 * kills and relaunches, with checks of the app's data in between. A Driver draws its choices from
 * one seeded generator and performs one event at a time. A save raises a flag, and after the event
 * noteWhatIsSaved copies what the store holds; after a relaunch checkSavedDrinks compares the
 * store with that copy. In between, check tests how periods, sessions and drinks fit together and
 * compares the sessions with a fresh rebuild. Failures are collected in the report with the events
 * that led to them.
 */
#include "tests/monkey/Monkey.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "kit/WindowOverlay.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Headless.h"
#include "platform/store/CoreData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/AddDrinkController.h"
#include "shell/TabBarController.h"
#include "tests/support/TestEnv.h"

namespace monkey {

namespace {

constexpr double kMinute = 60.0, kHour = 3600.0, kDay = 86400.0;
constexpr gfx::Rect kScreen{0, 0, 320, 480};

// What the store keeps of a drink.
struct Kept {
    std::optional<std::int32_t> type;
    std::optional<float> amount, alcoholContent;
    std::optional<fnd::Date> date;
    // Zero stands for a drink without a period.
    std::int64_t user = 0;
    bool operator==(const Kept&) const = default;
};

// Copies plain values instead of holding the drink, so the copy can still be compared after the
// store was closed and opened again.
Kept keptOf(const Drink& drink) {
    auto user = drink.user();
    return {drink.type(), drink.amount(), drink.alcoholContent(), drink.date(), user ? user->objectID() : 0};
}

std::string describe(const Kept& k) {
    std::ostringstream out;
    out << "type " << k.type.value_or(-1) << ", " << k.amount.value_or(-1) << " cl, " << k.alcoholContent.value_or(-1)
        << ", at " << (k.date ? k.date->timeIntervalSinceReferenceDate() : -1.0) << ", period " << k.user;
    return out.str();
}

// Compared as a whole in checkSessionsOf to tell whether the profile changed since the sessions
// last matched a rebuild.
struct Profile {
    std::optional<float> weight, height, age;
    std::optional<bool> male;
    bool operator==(const Profile&) const = default;
};

Profile profileOf(const User& user) { return {user.weight(), user.height(), user.age(), user.male()}; }

// One ancestor with interaction switched off is enough to keep touches from the view, so the whole
// chain is walked.
bool takesTouchesAlongTheWay(const ui::View& view) {
    for (const ui::View* v = &view; v; v = v->superview())
        if (!v->isUserInteractionEnabled()) return false;
    return true;
}

// For a button the enabled state alone decides, even if it also carries a tap recognizer.
bool isTappable(const ui::View& view) {
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) return button->isEnabled();
    if (dynamic_cast<const ui::TableViewCell*>(&view)) return true;
    for (auto& r : view.gestureRecognizers())
        if (dynamic_cast<const ui::TapGestureRecognizer*>(r.get())) return true;
    return false;
}

// One Driver outlives many runs of the app. The phone and the delegate go with each shutDown,
// while the report, the trail, the copy of what was saved and the profiles stay, so that the next
// launch can be compared with them.
class Driver {
public:
    // The observer only raises a flag, because a save can come in the middle of an event; the
    // store is read when the event is over. It captures this, so the destructor has to remove it.
    explicit Driver(const Options& options) : options_(options), random_(options.seed) {
        report_.seed = options.seed;
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, store::kContextDidSaveNotification, nullptr,
            [this](const fnd::Notification&) { savedNow_ = true; });
    }
    ~Driver() {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
        shutDown();
    }

    // Ends after the set number of events, after the set minutes of real time (zero or less sets
    // no limit), or at ten failures. An exception becomes a failure and ends the loop too. Real
    // time comes from the steady clock, while virtualDays is measured on the app's own clock.
    Report run() {
        const fnd::Date start = fnd::Date::now();
        const auto wallStart = std::chrono::steady_clock::now();
        try {
            freshPhone();
            launch();
            for (long i = 0; i < options_.events; ++i) {
                if (options_.minutes > 0 &&
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() >
                        options_.minutes * 60.0)
                    break;
                event_ = i;
                step();
                ++report_.events;
                noteWhatIsSaved();
                // The copy of what was saved is renewed before the check. checkEvery is a divisor
                // and must not be zero; with 50, the checks follow the events numbered 49, 99 and
                // so on.
                if ((i + 1) % options_.checkEvery == 0) check();
                if (report_.failures.size() >= 10) break;
            }
            // The last check is made with the app in front, after a second in which it can catch
            // up with the time that passed.
            if (phone_ && phone_->isInBackground()) phone_->pressHome();
            if (phone_) {
                phone_->runFor(1.0);
                check();
            }
        } catch (const std::exception& e) {
            fail(std::string("an exception left the app: ") + e.what());
        }
        report_.virtualDays = (fnd::Date::now() - start) / kDay;
        shutDown();
        return report_;
    }

private:
    // ---- The phone

    void freshPhone() {
        // The store is closed before the home is replaced, and the defaults and the overlay are
        // reset afterwards, so that nothing held in memory carries over from an earlier run. About
        // half of the runs then go through the first start, and the others skip it with a random
        // profile.
        store::closeDefaultStore();
        test::makeFreshHome();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
        if (chance(0.5)) {
            // The first start was completed earlier, with some profile.
            auto& defaults = fnd::UserDefaults::standard();
            defaults.setBool(AppDelegate::kHasSeenWarningKey, true);
            defaults.setBool("kMaleKey", chance(0.5));
            defaults.setFloat("KWeightKey", static_cast<float>(uniformInt(45, 140)));
            // Drawn in whole centimetres and stored in metres: 172 becomes 1.72.
            defaults.setFloat("kLengthKey", static_cast<float>(uniformInt(150, 205)) / 100.0f);
            defaults.setFloat("KAgeKey", static_cast<float>(uniformInt(18, 85)));
            defaults.synchronize();
        }
    }

    void launch() {
        phone_ = std::make_unique<host::Headless>(1);
        delegate_ = std::dynamic_pointer_cast<AppDelegate>(delegateFromMainInterface());
        if (!delegate_) throw std::runtime_error("the main interface file gave no AppDelegate");
        phone_->launch(delegate_);
        phone_->runFor(2.5);
        ++report_.launches;
        // What a launch finds in the store was confirmed before.
        confirmed_.clear();
        // Filled directly and not through noteWhatIsSaved, which would count these drinks as newly
        // confirmed a second time.
        for (auto& drink : store::findAll<Drink>()) confirmed_.insert(drink->objectID());
        noteWhatIsSaved();
    }

    // The process ends: nothing more of it runs, and what it did not save is gone.
    void shutDown() {
        // Nothing is saved here, which is what makes this a kill. It also serves as the cleanup at
        // the end, and may run twice, since the pointers are then already empty.
        phone_.reset();
        delegate_.reset();
        fnd::RunLoop::main().reset();
        store::closeDefaultStore();
        fnd::UserDefaults::resetStandardForTesting();
        WindowOverlay::resetSingleton();
    }

    // The note comes first, so that a failure during the launch already shows the kill in its
    // trail.
    void relaunchAfter(const char* how) {
        note(how);
        shutDown();
        launch();
        checkSavedDrinks();
        check();
    }

    host::Headless& phone() { return *phone_; }

    // ---- Choices

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int uniformInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    // Stays one point inside the edges of the 320 by 480 screen.
    gfx::Point anywhere() {
        return {static_cast<float>(uniform(1, 319)), static_cast<float>(uniform(1, 479))};
    }
    // Returns an index with a chance in proportion to its weight; the weights need not add up to
    // 100.
    size_t weighted(std::initializer_list<double> weights) {
        std::discrete_distribution<size_t> d(weights);
        return d(random_);
    }

    void note(std::string what) {
        // Only the first word is counted, so "kill" and "kill in the background" share one count,
        // and "time 12" and "time 900" another. The trail keeps the full text.
        ++report_.eventCounts[what.substr(0, what.find(' '))];
        trail_.push_back(std::to_string(event_) + " " + what);
        if (trail_.size() > 12) trail_.pop_front();
    }

    // ---- What a person does

    void step() {
        if (phone().isInBackground()) {
            // The app saved on its way out, and nothing of it runs out there: a kill now
            // loses nothing.
            if (store::defaultContext().isPersistent() && store::defaultContext().hasChanges())
                fail("the app's data changed in the background after its save");
            switch (weighted({60, 30, 10})) {
                // pressHome works both ways: it puts the app away when it is in front and brings
                // it back when it is not.
                case 0: note("back-in-front"); phone().pressHome(); settle(); break;
                case 1: passTime(true); break;
                default: relaunchAfter("kill in the background"); ++report_.kills; break;
            }
            return;
        }
        // The case numbers are positions in this list. The weights add up to 99.5, so a tap on a
        // tappable view comes about 30 times in 100 and a kill 1.5 times. A new weight needs its
        // own case, or it falls into the default and terminates the app.
        switch (weighted({30, 8, 10, 8, 3, 5, 4, 5, 3, 9, 1.5, 1, 12})) {
            case 0: tapSomethingTappable(); break;
            case 12: doWhatTheScreenIsFor(); break;
            case 1: tapAnywhere(); break;
            case 2: drag(); break;
            case 3: fling(); break;
            case 4: dragThenHome(); break;
            case 5: wheel(); break;
            case 6: turn(); break;
            case 7: back(); break;
            case 8: note("home"); phone().pressHome(); break;
            case 9: passTime(false); break;
            case 10: relaunchAfter("kill"); ++report_.kills; break;
            default:
                note("terminate");
                phone().terminate();
                // The app can save while it terminates. The copy has to be renewed here, before
                // relaunchAfter closes the store.
                noteWhatIsSaved();
                ++report_.terminations;
                relaunchAfter("relaunch-after-terminate");
                break;
        }
    }

    // In about a third of the cases no time passes, so the next event meets the app in the middle
    // of its reaction to this one.
    void settle() { phone().runFor(chance(0.3) ? 0 : uniform(0.05, 1.5)); }

    void tapAt(gfx::Point p) {
        phone().tap(p);
        // Now and then a second tap follows quickly.
        if (chance(0.15)) {
            phone().runFor(uniform(0.02, 0.3));
            phone().tap(p);
        }
        settle();
    }

    // Chooses evenly among the tappable views with a part on the screen, and taps within the
    // middle 60 percent of that part: one from x 100 to 150 is hit between 110 and 140.
    void tapSomethingTappable() {
        std::vector<gfx::Rect> targets;
        for (auto& view : phone().allViews()) {
            if (!isTappable(*view) || !host::Headless::isVisible(*view) || !takesTouchesAlongTheWay(*view)) continue;
            gfx::Rect f = host::Headless::screenFrame(*view).intersection(kScreen);
            if (!f.isEmpty()) targets.push_back(f);
        }
        if (targets.empty()) return tapAnywhere();
        const gfx::Rect f = targets[static_cast<size_t>(uniformInt(0, static_cast<int>(targets.size()) - 1))];
        const gfx::Point p{f.x() + f.width() * static_cast<float>(uniform(0.2, 0.8)),
                           f.y() + f.height() * static_cast<float>(uniform(0.2, 0.8))};
        note("tap-view");
        tapAt(p);
    }

    // What a person mostly comes for: adding a drink, confirming it, getting through the
    // first start.
    void doWhatTheScreenIsFor() {
        static const std::set<std::string> kGoals{"addDrinkButton", "warning.done", "secondWarning.done",
                                                  "profileEntry.done"};
        // The done buttons of open editors are recognized by address, the other goals by their
        // identifier. Where the screen offers neither, a tappable view is tapped instead.
        std::set<const ui::View*> dones;
        forEachEditor([&](AddDrinkController& editor) {
            if (editor.doneButton()) dones.insert(editor.doneButton().get());
        });
        std::vector<gfx::Rect> targets;
        for (auto& view : phone().allViews()) {
            if (!kGoals.count(view->accessibilityIdentifier()) && !dones.count(view.get())) continue;
            if (!host::Headless::isVisible(*view) || !takesTouchesAlongTheWay(*view)) continue;
            gfx::Rect f = host::Headless::screenFrame(*view).intersection(kScreen);
            if (!f.isEmpty()) targets.push_back(f);
        }
        if (targets.empty()) return tapSomethingTappable();
        const gfx::Rect f = targets[static_cast<size_t>(uniformInt(0, static_cast<int>(targets.size()) - 1))];
        note("tap-goal");
        tapAt({f.midX(), f.midY()});
    }

    void tapAnywhere() {
        note("tap");
        tapAt(anywhere());
    }

    void drag() {
        const gfx::Point from = anywhere(), to = anywhere();
        const double seconds = uniform(0.1, 1.2);
        note("drag");
        if (chance(0.3)) {
            // Held still before the finger lifts: no coasting.
            phone().touchDown(from);
            // Sixty moves per second of the drag: half a second makes 30 steps.
            moveFinger(from, to, std::max(1, static_cast<int>(seconds * 60)));
            phone().runFor(uniform(0.1, 0.5));
            phone().touchUp(to);
        } else {
            phone().drag(from, to, seconds);
        }
        settle();
    }

    // A finger already down goes from `from` to `to` in `steps` frames.
    void moveFinger(gfx::Point from, gfx::Point to, int steps) {
        // Starts at 1 because the finger already rests at the starting point; the last step has t
        // = 1 and reaches the end. Time passes before each move, so no two moves fall on the same
        // moment. Lifting the finger is left to the caller.
        for (int i = 1; i <= steps; ++i) {
            phone().runFor(1.0 / 60);
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            phone().touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
    }

    // Covers 60 to 250 points in 0.05 to 0.15 seconds, so at least 400 points per second. The end
    // may lie outside the screen.
    void fling() {
        const gfx::Point from = anywhere();
        const float length = static_cast<float>(uniform(60, 250)) * (chance(0.5) ? 1.0f : -1.0f);
        const bool sideways = chance(0.7);
        const gfx::Point to = sideways ? gfx::Point{from.x + length, from.y} : gfx::Point{from.x, from.y + length};
        note("fling");
        phone().drag(from, to, uniform(0.05, 0.15));
        // The comma keeps both calls under the condition. Home is pressed with no time in between,
        // while the view may still be moving.
        if (chance(0.3)) note("home-while-coasting"), phone().pressHome();
        else settle();
    }

    // The finger is never lifted: the app goes to the background with the touch still under way.
    void dragThenHome() {
        const gfx::Point from = anywhere();
        const gfx::Point to{from.x + static_cast<float>(uniform(-150, 150)), from.y + static_cast<float>(uniform(-40, 40))};
        note("home-mid-drag");
        phone().touchDown(from);
        moveFinger(from, to, uniformInt(2, 40));
        phone().pressHome();
    }

    // The axis, direction and size are chosen once for the whole series, so up to eight notches of
    // 4 to 40 add up instead of cancelling out.
    void wheel() {
        const gfx::Point at = anywhere();
        const bool sideways = chance(0.5);
        const float notch = (chance(0.5) ? 40.0f : -40.0f) * static_cast<float>(uniform(0.1, 1.0));
        note("wheel");
        for (int i = uniformInt(1, 8); i > 0; --i) {
            phone().scroll(at.x, at.y, sideways ? notch : 0, sideways ? 0 : notch);
            phone().runFor(uniform(0.01, 0.08));
        }
        settle();
    }

    void turn() {
        using O = ui::DeviceOrientation;
        static constexpr O kOrientations[] = {O::Portrait, O::LandscapeLeft, O::LandscapeRight, O::PortraitUpsideDown};
        note("turn");
        phone().turn(kOrientations[uniformInt(0, 3)]);
        settle();
    }

    // The left button of a navigation bar, where there is one.
    void back() {
        for (auto& view : phone().allViews()) {
            auto* button = dynamic_cast<ui::Button*>(view.get());
            if (!button || !button->isEnabled() || !host::Headless::isVisible(*view) || !takesTouchesAlongTheWay(*view))
                continue;
            const gfx::Rect f = host::Headless::screenFrame(*view);
            // A navigation bar button is known by its place alone: it ends within the top 70
            // points and begins within the left 100. The first match is tapped; without one the
            // tap goes anywhere.
            if (f.maxY() <= 70 && f.x() < 100 && !f.isEmpty()) {
                note("back");
                tapAt({f.midX(), f.midY()});
                return;
            }
        }
        tapAnywhere();
    }

    // More than half of the waits are a few seconds. The long ones reach past the six hours after
    // which a period can end, so rollovers happen during a run.
    void passTime(bool inBackground) {
        double seconds;
        switch (weighted({55, 30, 10, 5})) {
            case 0: seconds = uniform(0.2, 15); break;
            case 1: seconds = uniform(kMinute, 30 * kMinute); break;
            case 2: seconds = uniform(kHour, 12 * kHour); break;
            default: seconds = uniform(kDay, 3 * kDay); break;
        }
        // Hours and days pass with the phone put away, as they do for a person.
        const bool away = !inBackground && seconds > kHour;
        note(std::string(away || inBackground ? "time-away " : "time ") + std::to_string(static_cast<long>(seconds)));
        if (away) phone().pressHome();
        phone().runFor(seconds);
        if (away) {
            phone().pressHome();
            settle();
        }
    }

    // ---- What is saved

    // Every drink editor on a navigation stack or presented.
    template <class F>
    void forEachEditor(F&& f) const {
        // Walks the controllers with a list of its own instead of recursion. Null entries are
        // skipped when taken out, so a missing delegate or modal controller needs no test where it
        // is added. The callers collect into sets, so meeting an editor twice would change
        // nothing.
        std::vector<ui::ViewController*> todo{delegate_ ? delegate_->tabBarController().get() : nullptr};
        while (!todo.empty()) {
            ui::ViewController* vc = todo.back();
            todo.pop_back();
            if (!vc) continue;
            if (auto* editor = dynamic_cast<AddDrinkController*>(vc)) f(*editor);
            if (auto* nav = dynamic_cast<ui::NavigationController*>(vc))
                for (auto& child : nav->viewControllers()) todo.push_back(child.get());
            if (auto* tabs = dynamic_cast<ui::TabBarController*>(vc))
                for (auto& child : tabs->viewControllers()) todo.push_back(child.get());
            todo.push_back(vc->modalViewController());
        }
    }

    // Every drink that an editor holds: one that was never confirmed may still go.
    std::set<std::int64_t> drinksInEditors() const {
        std::set<std::int64_t> held;
        forEachEditor([&held](AddDrinkController& editor) {
            if (editor.drink()) held.insert(editor.drink()->objectID());
        });
        return held;
    }

    // After each event: which drinks are confirmed, and, right after a save that returned,
    // what the store now holds.
    void noteWhatIsSaved() {
        if (!phone_) return;
        auto& context = store::defaultContext();
        const auto held = drinksInEditors();
        auto drinks = store::findAll<Drink>();
        // A drink counts as confirmed once it is seen outside the editors, and it stays so when it
        // is opened again for editing. The insert reports a new entry only once, so each is
        // counted a single time per launch.
        for (auto& drink : drinks)
            if (!held.count(drink->objectID()) && confirmed_.insert(drink->objectID()).second) ++report_.drinksConfirmed;
        // The flag is lowered only when a copy is really taken, so a save is not forgotten while
        // the store is not persistent.
        if (!savedNow_ || !context.isPersistent()) return;
        savedNow_ = false;
        // When something changed after the save within the same event, what was saved is
        // known only for the drinks that did not change since.
        exact_ = !context.hasChanges();
        saved_.clear();
        inFile_.clear();
        for (auto& drink : drinks) {
            const std::int64_t id = drink->objectID();
            inFile_.insert(id);
            // A drink changed again since the save is in the file, but with values no longer known
            // here, so it enters inFile_ and not saved_.
            if (!confirmed_.count(id) || drink->isUpdated() || drink->isInserted()) continue;
            saved_[id] = keptOf(*drink);
        }
    }

    // Right after a relaunch: the store holds what the last save that returned wrote.
    void checkSavedDrinks() {
        std::map<std::int64_t, std::shared_ptr<Drink>> found;
        for (auto& drink : store::findAll<Drink>()) found[drink->objectID()] = drink;
        // Looks in both directions: first that each saved drink is there with the same values,
        // then that no other drink has appeared. A deletion that was not saved is undone by a
        // kill, so the copy is the measure and not what was last on the screen.
        for (const auto& [id, kept] : saved_) {
            ++report_.savedDrinksChecked;
            auto it = found.find(id);
            if (it == found.end()) {
                fail("a confirmed drink saved as " + describe(kept) + " is gone after the relaunch");
                continue;
            }
            Kept now = keptOf(*it->second);
            if (!(now == kept)) fail("a confirmed drink saved as " + describe(kept) + " came back as " + describe(now));
        }
        // After a save followed by further changes, inFile_ may list drinks that were never
        // written or lack some that were, so the second direction is left out.
        if (!exact_) return;
        for (const auto& [id, drink] : found)
            if (!inFile_.count(id)) fail("drink " + std::to_string(id) + " is back although no save kept it");
    }

    // ---- The invariants

    void check() {
        // Exactly one period must be active, and a period without an active value counts as
        // inactive. Drinks and sessions must name each other, a drink may be in one session only,
        // and both must belong to the same period. Only the active period's sessions are compared
        // with a rebuild.
        ++report_.checks;
        auto users = store::findAll<User>();
        std::vector<std::shared_ptr<User>> active;
        for (auto& u : users)
            if (u->active().value_or(false)) active.push_back(u);
        if (active.size() != 1) fail(std::to_string(active.size()) + " periods are active");

        auto sessions = store::findAll<Session>();
        report_.mostDrinks = std::max(report_.mostDrinks, static_cast<long>(store::findAll<Drink>().size()));
        report_.mostPeriods = std::max(report_.mostPeriods, static_cast<long>(users.size()));
        report_.mostSessions = std::max(report_.mostSessions, static_cast<long>(sessions.size()));
        std::set<std::int64_t> inSessions;
        for (auto& session : sessions) {
            for (auto& drink : session->drinks()) {
                if (!inSessions.insert(drink->objectID()).second)
                    fail("drink " + std::to_string(drink->objectID()) + " is in two sessions");
                if (drink->session() != session)
                    fail("drink " + std::to_string(drink->objectID()) + " is listed by a session it does not name");
                if (drink->user() != session->user())
                    fail("drink " + std::to_string(drink->objectID()) + " is in a session of another period");
            }
        }
        for (auto& user : active) checkSessionsOf(user);
    }

    // Splits the period's drinks afresh and compares the groups and their start dates with the
    // stored sessions. A difference is a failure only if none of the known reasons for a delayed
    // rebuild applies.
    void checkSessionsOf(const std::shared_ptr<User>& user) {
        const std::int64_t id = user->objectID();
        // The profile the period had when its sessions last matched a fresh rebuild.
        auto matchedProfile = profiles_.emplace(id, profileOf(*user)).first;
        std::vector<std::vector<std::int64_t>> stored;
        std::vector<fnd::Date> starts;
        bool emptied = false, staleStart = false;
        for (auto& session : user->sessionsSortedByDate()) {
            auto drinks = session->drinksSortedByDate();
            if (drinks.empty()) {
                emptied = true;
                continue;
            }
            std::vector<std::int64_t> ids;
            for (auto& d : drinks) ids.push_back(d->objectID());
            // Sorted by ID, so that drinks with the same date cannot make equal groups look
            // different.
            std::sort(ids.begin(), ids.end());
            stored.push_back(ids);
            starts.push_back(session->startDate().value_or(fnd::Date{}));
            // The start no longer fits when the session's first drink was moved or removed without
            // a rebuild.
            if (session->startDate() != drinks.front()->date()) staleStart = true;
        }

        std::vector<std::vector<std::int64_t>> fresh;
        std::vector<fnd::Date> freshStarts;
        auto sorted = user->drinksSortedByDate();
        std::optional<fnd::Date> first;
        for (auto& d : sorted)
            if (d->date()) {
                first = d->date();
                break;
            }
        if (first) {
            // firstSessionAfterUser takes only drinks after the given date, so one second is taken
            // off to include the first. Each later call starts from the last drink of the run
            // before, and null ends the loop.
            auto run = BACCalculator::firstSessionAfterUser(*first - 1.0, user);
            while (run && !run->empty()) {
                std::vector<std::int64_t> ids;
                for (auto& d : *run) ids.push_back(d->objectID());
                std::sort(ids.begin(), ids.end());
                fresh.push_back(ids);
                freshStarts.push_back(run->front()->date().value_or(fnd::Date{}));
                run = BACCalculator::firstSessionAfterUser(run->back()->date().value_or(fnd::Date{}), user);
            }
        }
        if (!fresh.empty()) ++report_.sessionComparisons;
        if (stored == fresh && starts == freshStarts) {
            if (emptied) ++report_.explained["an emptied session awaits the next cleanup"];
            matchedProfile->second = profileOf(*user);
            return;
        }

        // The reasons are tried in this order and only the first that applies is counted, so the
        // numbers under explained do not overlap.
        bool marked = false;
        for (auto& d : sorted)
            if (d->hasImportantChanges().value_or(false)) marked = true;
        if (marked)
            ++report_.explained["a changed drink awaits its rebuild"];
        else if (!(matchedProfile->second == profileOf(*user)))
            ++report_.explained["a profile copy without a rebuild"];
        else if (staleStart || emptied)
            ++report_.explained["a session kept before a later rebuild point"];
        else
            fail("the period's " + std::to_string(stored.size()) + " sessions differ from the " +
                 std::to_string(fresh.size()) + " of a fresh rebuild");
    }

    // Records and carries on, so one run can show several failures. The seed, the event number and
    // the last events, at most twelve, are there to find the way back to the failure.
    void fail(const std::string& what) {
        std::ostringstream out;
        out << "seed " << options_.seed << ", event " << event_ << ": " << what << "; last events:";
        for (auto& t : trail_) out << " [" << t << "]";
        report_.failures.push_back(out.str());
    }

    Options options_;
    // All choices draw from this generator in turn, so one more draw anywhere shifts every later
    // choice and a known seed then plays a different run.
    std::mt19937_64 random_;
    Report report_;
    // Stays -1 during the first launch, so a failure with that number came before the first event.
    long event_ = -1;
    std::deque<std::string> trail_;

    std::unique_ptr<host::Headless> phone_;
    std::shared_ptr<AppDelegate> delegate_;

    bool savedNow_ = false;
    // What the store file holds: the drinks the last save that returned left there, and
    // the values of those that were confirmed then (exact_: of every drink in the file).
    bool exact_ = true;
    std::set<std::int64_t> inFile_;
    std::map<std::int64_t, Kept> saved_;
    std::set<std::int64_t> confirmed_;
    // Keyed by the period's ID and kept across launches, unlike confirmed_, which each launch
    // fills anew.
    std::map<std::int64_t, Profile> profiles_;
};

}  // namespace

Report run(const Options& options) {
    Driver driver(options);
    return driver.run();
}

// The explained differences are listed apart from the failures and are not part of their number.
std::string summary(const Report& report) {
    std::ostringstream out;
    out << "seed " << report.seed << ": " << report.events << " events, " << report.checks << " checks, "
        << report.launches << " launches (" << report.kills << " kills, " << report.terminations
        << " terminations), " << report.savedDrinksChecked << " saved drinks found again, " << report.virtualDays
        << " days on the clock, " << report.failures.size() << " failures\n  " << report.drinksConfirmed
        << " drinks confirmed; at most " << report.mostDrinks << " drinks, " << report.mostPeriods << " periods, "
        << report.mostSessions << " sessions; " << report.sessionComparisons << " session comparisons\n  events:";
    for (auto& [kind, n] : report.eventCounts) out << " " << kind << " " << n;
    out << "\n";
    for (auto& [why, n] : report.explained) out << "  explained, " << why << ": " << n << "\n";
    for (auto& f : report.failures) out << "  FAILURE " << f << "\n";
    return out.str();
}

}  // namespace monkey
