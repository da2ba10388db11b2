/*
 * Runs closures on the shared main run loop and on timers while a test clock is moved by hand, so
 * seconds of delay pass without real waiting. Test bodies schedule work that appends to local
 * vectors, move time on through test::runFor or the loop's own runFor, runUntil and run, then
 * compare what ran, in which order and at which clock reading. Because RunLoop::main() is shared
 * and the closures capture locals by reference, repeating timers and frame handlers are ended
 * before their test returns. Later tests also replace the host's wait with a scripted one and
 * suspend the loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnv.h"

namespace {

using fnd::Date;
using fnd::Object;
using fnd::RunLoop;
using fnd::Timer;

// Seconds on the test clock since the start. Tests that compare this with == use delays that are
// multiples of 0.25, which a double holds without rounding.
double since() { return Date::now() - test::kStart; }

TEST(RunLoop, CallsDueTogetherRunInSchedulingOrderAndNeverInsideEachOther) {
    auto& loop = RunLoop::main();
    std::vector<std::string> order;
    loop.callAfter(1.0, [&] {
        order.push_back("a-begin");
        // A post from inside a call only queues. It counts as due at 1.0 like "b", but was
        // scheduled after it, so it comes last, and "a-end" before it shows that nothing ran
        // nested.
        loop.post([&] { order.push_back("posted-in-a"); });
        order.push_back("a-end");
    });
    loop.callAfter(1.0, [&] { order.push_back("b"); });
    test::runFor(0.5);
    EXPECT_TRUE(order.empty());
    // The second half ends exactly at 1.0, so a call due at the very end of a run is included.
    test::runFor(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"a-begin", "a-end", "b", "posted-in-a"}));
}

TEST(RunLoop, EarlierCallsRunFirstWhateverTheirSchedulingOrder) {
    auto& loop = RunLoop::main();
    std::vector<std::pair<std::string, double>> ran;
    loop.callAfter(2.0, [&] { ran.emplace_back("late", since()); });
    loop.callAfter(0.25, [&] { ran.emplace_back("early", since()); });
    // Scheduled last but due at once, so it runs first, with the clock still at 0.0.
    loop.post([&] { ran.emplace_back("posted", since()); });
    test::runFor(3.0);
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{{"posted", 0.0}, {"early", 0.25}, {"late", 2.0}}));
}

TEST(RunLoop, CancelByIdAndPendingState) {
    auto& loop = RunLoop::main();
    int runs = 0;
    auto id = loop.callAfter(1.0, [&] { ++runs; });
    EXPECT_TRUE(loop.isPending(id));
    EXPECT_TRUE(loop.cancel(id));
    EXPECT_FALSE(loop.isPending(id));
    // The first cancel forgot the id, so a second one reports that there was nothing to cancel.
    EXPECT_FALSE(loop.cancel(id));
    auto ran = loop.callAfter(1.0, [&] { ++runs; });
    test::runFor(2.0);
    EXPECT_EQ(runs, 1);
    // A call that has run is no longer pending either. The single run counted comes from this one,
    // not from the cancelled call.
    EXPECT_FALSE(loop.isPending(ran));
}

// Records the names of the requests performed on it. It derives from Object because the loop hands
// the target back to the callback as an Object&.
struct Target : Object {
    std::vector<std::string> calls;
};

TEST(RunLoop, PerformRequestsCancelByTargetAndByTargetAndName) {
    auto& loop = RunLoop::main();
    auto a = std::make_shared<Target>();
    auto b = std::make_shared<Target>();
    auto perform = [&](const std::shared_ptr<Target>& t, const std::string& name) {
        // The name is captured by value because the closure runs a second later, long after this
        // helper returned. The cast holds because only Target objects are passed in.
        loop.performAfterDelay(t, name, 1.0, [name](Object& o) { static_cast<Target&>(o).calls.push_back(name); });
    };
    perform(a, "updatePeak:");
    perform(a, "refresh:");
    perform(a, "updatePeak:");
    perform(b, "updatePeak:");

    // Takes away both "updatePeak:" requests of a, not just the first, while a's other request and
    // b's request of the same name stay.
    loop.cancelPreviousPerformRequests(a.get(), "updatePeak:");
    test::runFor(1.0);
    EXPECT_EQ(a->calls, std::vector<std::string>{"refresh:"});
    EXPECT_EQ(b->calls, std::vector<std::string>{"updatePeak:"});

    perform(a, "updatePeak:");
    perform(a, "refresh:");
    perform(b, "refresh:");
    // Without a name, everything pending for a goes. Its list therefore still holds just the entry
    // from the first round, while b's grows.
    loop.cancelPreviousPerformRequests(a.get());
    test::runFor(1.0);
    EXPECT_EQ(a->calls, std::vector<std::string>{"refresh:"});
    EXPECT_EQ(b->calls, (std::vector<std::string>{"updatePeak:", "refresh:"}));
}

TEST(RunLoop, PerformRequestHoldsItsTargetWeaklyAndSkipsItOnceGone) {
    auto& loop = RunLoop::main();
    int runs = 0;
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> weak = target;
    loop.performAfterDelay(target, "dismiss:", 0.3, [&](Object&) { ++runs; });
    target.reset();
    // Expiring at once, while the request is still pending, shows that the loop holds no owning
    // reference to the target.
    EXPECT_TRUE(weak.expired());
    test::runFor(1.0);
    EXPECT_EQ(runs, 0);
}

TEST(RunLoop, RunUntilEndsWithTheClockAtTheTargetAndRunsWhatIsDueThere) {
    auto& loop = RunLoop::main();
    std::vector<double> ran;
    loop.callAfter(1.0, [&] { ran.push_back(since()); });
    loop.callAfter(2.0, [&] { ran.push_back(since()); });
    // Stays pending throughout: the clock stops at 2.0 and then at 2.25, short of 2.5.
    loop.callAfter(2.5, [&] { ran.push_back(since()); });
    loop.runUntil(test::kStart + 2.0);
    EXPECT_EQ(ran, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(Date::now(), test::kStart + 2.0);
    loop.runFor(0.25);  // nothing due: the clock still moves
    EXPECT_EQ(Date::now(), test::kStart + 2.25);
    EXPECT_EQ(ran.size(), 2u);
}

TEST(RunLoop, ACallRunsWithTheClockAtItsDueTime) {
    auto& loop = RunLoop::main();
    std::vector<double> seen;
    // Each call schedules the next one from its own "now".
    std::function<void()> step = [&] {
        seen.push_back(since());
        // The closure refers to itself by reference, so step must outlive the chain. The size is
        // checked after the append, so the third call, at 1.5, schedules nothing more and the
        // chain ends well within the ten seconds.
        if (seen.size() < 3) loop.callAfter(0.5, step);
    };
    loop.callAfter(0.5, step);
    test::runFor(10.0);
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 1.5}));
}

// ---- Timers

TEST(Timer, RepeatingTimerKeepsItsPhaseAndFireDoesNotMoveIt) {
    std::vector<double> at;
    auto t = Timer::scheduledTimer(10.0, true, [&](Timer&) { at.push_back(since()); });
    // Runs the callback immediately, at 0.0. The next firing stays at 10, and 25 seconds then take
    // in the firings at 10 and 20.
    t->fire();
    test::runFor(25.0);
    EXPECT_TRUE(t->isValid());
    t->invalidate();
    test::runFor(30.0);
    EXPECT_EQ(at, (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_FALSE(t->isValid());
}

TEST(Timer, MissedFiringsCollapseIntoOneAndThePhaseIsKept) {
    auto& loop = RunLoop::main();
    std::vector<double> at;
    auto t = Timer::scheduledTimer(1.0, true, [&](Timer&) { at.push_back(since()); });
    // The loop is busy for 3.25 s from 0.5 s on: the firings at 1, 2 and 3 s are missed.
    loop.callAfter(0.5, [] { test::clock().advance(3.25); });
    // The wait from 0.5 ends at 3.75, where one late firing stands for 1, 2 and 3. The next comes
    // at 4.0 on the old phase; counting from the late firing would have given 4.75.
    loop.runUntil(test::kStart + 5.0);
    EXPECT_EQ(at, (std::vector<double>{3.75, 4.0, 5.0}));
    t->invalidate();
}


// A busy stretch that ends on (or a rounding step off) a firing moment: the firings
// missed still collapse into one, whatever the interval.
TEST(Timer, MissedFiringsCollapseIntoOneAlsoWhenTheLoopWakesOnAFiringMoment) {
    // Multiples of these intervals are mostly inexact as doubles, so the clock may land slightly
    // before or after a firing moment.
    for (double interval : {0.1, 0.3, 0.7, 1.0 / 60.0, 0.05}) {
        for (int k = 2; k <= 40; ++k) {
            SCOPED_TRACE(::testing::Message() << "interval " << interval << ", busy until firing " << k);
            // Each combination starts with an empty loop and the clock back at the start, so no
            // rounding or timer carries over from the previous one.
            RunLoop::main().reset();
            test::clock().set(test::kStart);
            int fired = 0;
            auto t = Timer::scheduledTimer(interval, true, [&](Timer&) { ++fired; });
            // Moves the clock without running the loop, so all k firings are overdue together when
            // the zero-length run below takes its single look at them.
            test::clock().advance(interval * k);
            RunLoop::main().runFor(0.0);
            EXPECT_EQ(fired, 1);
            // A next date equal to now would let the same moment fire twice. The upper bound stops
            // a whole interval from being skipped, with a little slack for rounding.
            EXPECT_GT(t->fireDate(), Date::now());
            EXPECT_LE(t->fireDate() - Date::now(), interval * 1.000001);
            t->invalidate();
        }
    }
}
TEST(Timer, InvalidatingInsideTheCallbackStopsItAndReleasesTheCallback) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    std::vector<double> at;
    // The callback gets its own copy of the shared pointer. Once the local one is reset below, the
    // callback is the sole owner, so watch tells when the callback is destroyed.
    auto t = Timer::scheduledTimer(2.0, true, [&at, captured](Timer& timer) {
        at.push_back(since());
        if (at.size() == 3) timer.invalidate();
    });
    captured.reset();
    test::runFor(20.0);
    EXPECT_EQ(at, (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_FALSE(t->isValid());
    // The timer object is still held by t here, so the release comes from invalidation and not
    // from the timer's destruction.
    EXPECT_TRUE(watch.expired());
}

TEST(Timer, OneShotTimerFiresOnceAndIsThenInvalid) {
    int runs = 0;
    auto t = Timer::scheduledTimer(0.3, false, [&](Timer&) { ++runs; });
    EXPECT_TRUE(t->isValid());
    EXPECT_EQ(t->fireDate(), test::kStart + 0.3);
    test::runFor(0.2);
    EXPECT_EQ(runs, 0);
    test::runFor(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(t->isValid());

    // fire() on a one-shot timer runs it now and ends it: it does not fire again when due.
    auto u = Timer::scheduledTimer(0.3, false, [&](Timer&) { ++runs; });
    // Fires ahead of the due time, taking runs from 1 to 2. The second that follows passes the
    // original due moment without adding a run.
    u->fire();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(u->isValid());
    test::runFor(1.0);
    EXPECT_EQ(runs, 2);
    u->fire();  // an invalid timer does nothing
    EXPECT_EQ(runs, 2);
}

TEST(Timer, TheLoopKeepsAScheduledTimerThatNobodyElseHolds) {
    int runs = 0;
    // The returned shared pointer is gone at the end of this statement, so from here on only the
    // loop keeps the timer alive.
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(1.0, true, [&](Timer&) { ++runs; });
    test::runFor(3.0);
    EXPECT_EQ(runs, 3);
    ASSERT_FALSE(weak.expired());
    weak.lock()->invalidate();
    // The pointer from lock() was a temporary that ended with its statement. Invalidation made the
    // loop let go too, so no owner is left.
    EXPECT_TRUE(weak.expired());
}

TEST(Timer, TimerWithAGoneTargetInvalidatesItselfWithoutCalling) {
    auto target = std::make_shared<Target>();
    int runs = 0;
    // The target is handed over separately and not captured, since a shared pointer inside the
    // callback would keep it alive. The firing at 10.0 then finds it gone and ends the timer.
    auto t = Timer::scheduledTimer(5.0, true, target, [&](Object&, Timer&) { ++runs; });
    test::runFor(5.0);
    EXPECT_EQ(runs, 1);
    target.reset();
    test::runFor(5.0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(t->isValid());
}

TEST(Timer, NonPositiveIntervalIsATenthOfAMillisecond) {
    auto t = Timer::scheduledTimer(0.0, false, [](Timer&) {});
    EXPECT_DOUBLE_EQ(t->timeInterval(), 0.0001);
    t->invalidate();
}

// ---- Frames

TEST(RunLoop, FramesTickOnASixtyHertzGridOnlyWhileRequested) {
    auto& loop = RunLoop::main();
    std::vector<Date> ticks;
    bool keepGoing = true;
    int handler = loop.addFrameHandler([&](Date at) {
        ticks.push_back(at);
        // A request is good for one tick, so the handler has to ask again each time to keep frames
        // coming.
        if (keepGoing) loop.requestFrame();
    });
    test::runFor(1.0);
    EXPECT_TRUE(ticks.empty());  // nobody asked

    loop.requestFrame();
    EXPECT_TRUE(loop.frameRequested());
    test::runFor(0.5);
    // Half a second at sixty frames a second is 30 ticks. One more or less is allowed, depending
    // on where the window's edges fall on the grid.
    ASSERT_GE(ticks.size(), 29u);
    ASSERT_LE(ticks.size(), 31u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // The grid is counted from the reference date and not from the moment of the request, so
        // the tick's date divided by the frame interval must be close to a whole number.
        double k = ticks[i].timeIntervalSinceReferenceDate() / RunLoop::kFrameInterval;
        EXPECT_NEAR(k, std::round(k), 1e-6) << "tick " << i << " is off the grid";
        if (i) {
            EXPECT_NEAR(ticks[i] - ticks[i - 1], RunLoop::kFrameInterval, 1e-6);  // dates near 2027 resolve 0.1 µs
        }
    }
    EXPECT_GT(ticks.front(), test::kStart + 1.0);
    EXPECT_LE(ticks.front(), test::kStart + 1.0 + RunLoop::kFrameInterval);

    keepGoing = false;
    // Lets the request already made run out: its tick still comes, but the handler no longer
    // renews it.
    test::runFor(0.1);
    std::size_t count = ticks.size();
    test::runFor(1.0);
    EXPECT_EQ(ticks.size(), count);
    EXPECT_FALSE(loop.frameRequested());
    loop.removeFrameHandler(handler);
}

TEST(RunLoop, RemovedFrameHandlerIsNotCalledEvenWithinTheSameTick) {
    auto& loop = RunLoop::main();
    std::vector<std::string> calls;
    int second = 0;
    int first = loop.addFrameHandler([&](Date) {
        calls.push_back("first");
        // The id of the second handler is not known yet when this closure is made, so it is
        // captured by reference and read during the tick, after the assignment below.
        loop.removeFrameHandler(second);
    });
    second = loop.addFrameHandler([&](Date) { calls.push_back("second"); });
    loop.requestFrame();
    test::runFor(0.1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    loop.removeFrameHandler(first);
}

// ---- The host's wait

struct ScriptedEvents : fnd::EventSource {
    // One entry for each wait, in order, with nullopt for a wait without a deadline.
    std::vector<std::optional<Date>> deadlines;
    // Stands in for an event arriving during a wait. It is used for one wait only, and the clock
    // does not move in that wait.
    std::function<void()> onIdle;
    void waitForEvents(std::optional<Date> deadline) override {
        deadlines.push_back(deadline);
        if (onIdle) {
            auto f = std::move(onIdle);
            // A moved-from std::function has an unspecified state, so it is cleared by hand. Doing
            // this before the call lets f set a new onIdle without losing it.
            onIdle = nullptr;
            f();
        } else if (deadline) {
            test::clock().set(*deadline);  // "time passes" until the deadline
        }
    }
};

TEST(RunLoop, RunWaitsOnTheHostUntilTheNextDeadlineAndStops) {
    auto& loop = RunLoop::main();
    ScriptedEvents events;
    std::vector<double> ran;
    loop.callAfter(1.0, [&] { ran.push_back(since()); });
    loop.callAfter(3.0, [&] {
        ran.push_back(since());
        // Nothing more is due: the host is asked to wait without a deadline, and an
        // "event" then stops the loop.
        events.onIdle = [&] { loop.stop(); };
    });
    // Three waits follow: until 1.0, until 3.0, and one without a deadline, in which onIdle stops
    // the loop and lets run return.
    loop.run(events);
    EXPECT_FALSE(loop.isRunning());
    EXPECT_EQ(ran, (std::vector<double>{1.0, 3.0}));
    ASSERT_EQ(events.deadlines.size(), 3u);
    EXPECT_EQ(events.deadlines[0], test::kStart + 1.0);
    EXPECT_EQ(events.deadlines[1], test::kStart + 3.0);
    EXPECT_EQ(events.deadlines[2], std::nullopt);
}


// ---- Suspended (the app in the background)

TEST(RunLoop, SuspendedNothingTheAppScheduledRunsAndOnResumeWhatFellDueRunsOnceInItsOrder) {
    auto& loop = RunLoop::main();
    std::vector<std::pair<std::string, double>> ran;
    loop.callAfter(2.0, [&] { ran.emplace_back("late call", since()); });
    loop.callAfter(1.0, [&] { ran.emplace_back("early call", since()); });
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer&) { ran.emplace_back("timer", since()); });
    int frames = 0;
    int handler = loop.addFrameHandler([&](Date) { ++frames; });
    // Stops after the timer's firing at 0.5 and before both the early call and the next firing at
    // 1.0.
    test::runFor(0.75);
    ASSERT_EQ(ran, (std::vector<std::pair<std::string, double>>{{"timer", 0.5}}));

    loop.suspend();
    loop.requestFrame();
    // Scheduled at 0.75, so due at 3.75. It runs on time because suspension holds back the app's
    // calls but not the host's.
    loop.hostCallAfter(3.0, [&] { ran.emplace_back("host", since()); });
    test::runFor(10.0);
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{{"timer", 0.5}, {"host", 3.75}}));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(loop.nextDeadline(), std::nullopt);  // the host may wait without end

    ran.clear();
    loop.resume();
    // A zero-length run at 10.75 is enough to bring out everything overdue.
    test::runFor(0);
    // Each call runs once, and the timer's twenty missed firings collapse into one; in the
    // order they fell due (the call at 1 s was scheduled before the timer's firing at 1 s).
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{
                       {"early call", 10.75}, {"timer", 10.75}, {"late call", 10.75}}));
    EXPECT_EQ(frames, 0);  // the frame asked for runs at the next tick, not the missed one
    ran.clear();
    // A stretch of one frame interval contains one grid moment, which serves the request made
    // while suspended.
    test::runFor(RunLoop::kFrameInterval);
    EXPECT_EQ(frames, 1);
    test::runFor(1.0);
    // The timer kept its phase: on the half seconds from its start.
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{{"timer", 11.0}, {"timer", 11.5}}));
    timer->invalidate();
    loop.removeFrameHandler(handler);
}

TEST(RunLoop, ASuspendedLoopWaitsOnTheHostOnlyForTheHostsOwnCallsAndResetEndsTheSuspension) {
    auto& loop = RunLoop::main();
    ScriptedEvents events;
    bool appCall = false;
    loop.callAfter(1.0, [&] { appCall = true; });
    loop.suspend();
    // When this runs at 2.0 it arms onIdle, so the next wait, which has no deadline, stops the
    // loop. The app's call at 1.0 is overdue by then but sets no deadline.
    loop.hostCallAfter(2.0, [&] { events.onIdle = [&] { loop.stop(); }; });
    loop.run(events);
    EXPECT_FALSE(appCall);
    ASSERT_EQ(events.deadlines.size(), 2u);
    EXPECT_EQ(events.deadlines[0], test::kStart + 2.0);
    EXPECT_EQ(events.deadlines[1], std::nullopt);

    auto host = loop.hostCallAfter(1.0, [] { ADD_FAILURE() << "a cancelled host call ran"; });
    EXPECT_TRUE(loop.cancel(host));
    loop.reset();
    EXPECT_FALSE(loop.isSuspended());
    // appCall is still false here, so finding it true afterwards shows that app calls run again.
    loop.callAfter(1.0, [&] { appCall = true; });
    test::runFor(1.0);
    EXPECT_TRUE(appCall);
}

}  // namespace
