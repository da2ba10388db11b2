/*
 * Runs a child program round after round on one home folder, kills it at a drawn moment and
 * compares the store it leaves with what it had printed. In a round, spawn starts the child,
 * readUntil gathers its output, and lines and parseIntent turn that into changes: a change
 * followed by "saved" enters the map of known drinks, a last one without it is kept apart as under
 * way. The store is then opened in this process and held against both. What it holds becomes the
 * map for the next round, so the rounds depend on their order.
 */
#include "tests/kill/KillHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "model/Drink.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/Model.h"

namespace killtest {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Compared exactly, although one side went through text: the child prints nine significant digits
// for a float and seventeen for a double, enough to read back the same value. A missing field is
// -1 on both sides, so missing equals missing.
struct Values {
    int type = -1;
    float amount = -1, alcoholContent = -1;
    double date = -1;
    bool operator==(const Values&) const = default;
};

std::string describe(std::int64_t id, const Values& v) {
    std::ostringstream out;
    out << "drink " << id << " (type " << v.type << ", " << v.amount << " cl, " << v.alcoholContent << ", at "
        << static_cast<std::int64_t>(v.date) << ")";
    return out.str();
}

struct Change {
    std::string op;  // add, change, delete
    std::int64_t id = 0;
    Values values;
};

// Takes a line such as "intent add 12 1 40 0.05 820500000". Unless all six fields are read there
// is no change, which is how "open" and "saved" fall through. The width 15 leaves room in op for
// the closing zero.
std::optional<Change> parseIntent(const std::string& line) {
    Change c;
    char op[16];
    std::int64_t id;
    int type;
    double amount, alcohol, date;
    if (std::sscanf(line.c_str(), "intent %15s %" SCNd64 " %d %lf %lf %lf", op, &id, &type, &amount, &alcohol, &date) != 6)
        return std::nullopt;
    c.op = op;
    c.id = id;
    c.values = {type, static_cast<float>(amount), static_cast<float>(alcohol), date};
    return c;
}

// The process and the read end of the pipe its standard output goes to. A pid of -1 means that no
// child was started.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const Options& options, std::uint64_t seed, double start) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const std::string seedText = std::to_string(seed);
    char startText[64];
    std::snprintf(startText, sizeof startText, "%.3f", start);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(options.child.c_str(), options.child.c_str(), options.home.c_str(), seedText.c_str(), startText,
              static_cast<char*>(nullptr));
        // Reached when execl fails. _exit leaves without flushing the output buffers copied from
        // the parent or running its exit handlers.
        _exit(127);
    }
    // The parent must let go of its own write end: while that is open, read never reports the end
    // of the output and the loop that drains the pipe would not finish.
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads what the child wrote, waiting at most until the deadline; false once it is closed.
bool readUntil(int fd, std::string& into, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
        // A deadline already past still gives one poll without waiting, so what lies in the pipe
        // by then is taken.
        if (left < 0) left = 0;
        const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd p{fd, POLLIN, 0};
        // ppoll takes nanoseconds; the whole milliseconds of poll would be coarse for kills drawn
        // within a few of them. A timeout or an interrupted wait returns true, since the pipe is
        // not known to be closed.
        int ready = ppoll(&p, 1, &wait, nullptr);
        if (ready <= 0) return true;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<size_t>(n));
        // A child that keeps writing would make the pipe ready again and again; this ends the loop
        // on time all the same.
        if (Clock::now() >= deadline) return true;
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Only whole lines count: a line cut off by the kill was never finished.
    for (std::string line; std::getline(in, line);)
        if (!in.eof()) out.push_back(line);
    return out;
}

// Holds what lasts from round to round: known_ is what the store must contain, start_ the next
// child's clock. known_ begins empty, so a drink already in the home folder would be reported as
// one that no save made.
class Harness {
public:
    explicit Harness(const Options& options) : options_(options), random_(options.seed) {}

    Report run() {
        fs::create_directories(options_.home);
        // One check can add several failures at once, so the list may end up longer than ten.
        for (long k = 0; k < options_.kills && report_.failures.size() < 10; ++k) round(k);
        report_.drinksAtEnd = static_cast<long>(known_.size());
        return report_;
    }

private:
    void fail(long round, const std::string& what) {
        report_.failures.push_back("seed " + std::to_string(options_.seed) + ", kill " + std::to_string(round) + ": " +
                                   what);
    }

    void round(long k) {
        // The first start makes the store; later ones open it.
        const bool whileOpening = k == 0 || std::uniform_real_distribution<double>(0, 1)(random_) < 0.15;
        Child child = spawn(options_, random_(), start_);
        if (child.pid < 0) return fail(k, "the child could not be started");
        std::string output;
        const auto spawned = Clock::now();
        bool open = true;
        if (whileOpening) {
            // Somewhere in the start-up, up to the moment the store is open.
            const double ms = std::uniform_real_distribution<double>(0, 1.2 * openMs_)(random_);
            open = readUntil(child.out, output, spawned + std::chrono::microseconds(static_cast<long>(ms * 1000)));
        } else {
            // readUntil waits out its deadline even when output has come, hence the steps of 200
            // µs: "open" is noticed soon after it is written, and the saving time is counted from
            // there.
            const auto giveUp = spawned + std::chrono::seconds(20);
            while (open && output.find("open\n") == std::string::npos && Clock::now() < giveUp)
                open = readUntil(child.out, output, std::min(giveUp, Clock::now() + std::chrono::microseconds(200)));
            // How long a start takes on this machine and build, for the kills while opening.
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - spawned).count();
            // A moving average: from 10 ms, a start that took 20 ms makes it 12, and the next kill
            // while opening is drawn from 0 to 14.4 ms.
            openMs_ = 0.8 * openMs_ + 0.2 * took;
            const double ms = std::uniform_real_distribution<double>(0, options_.maxSavingMs)(random_);
            if (open) open = readUntil(child.out, output, Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000)));
        }
        kill(child.pid, SIGKILL);
        // The pipe outlives the child: a "saved" written just before the kill is still in it and
        // counts. A timeout only starts another wait; the closed pipe ends the loop.
        while (readUntil(child.out, output, Clock::now() + std::chrono::seconds(5))) {
        }
        close(child.out);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ++report_.kills;
        // A child that had already exited, as it does after a failed save, keeps its exit status
        // although the signal was sent, and so is told apart here.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            const auto written = lines(output);
            const std::string last = written.empty() ? "" : written.back();
            return fail(k, "the child ended by itself (status " + std::to_string(status) + ", last line \"" + last + "\")");
        }
        // Judged by what the child reached, not by whileOpening: a kill meant for the start-up may
        // come after the store was open.
        if (output.find("open\n") == std::string::npos) ++report_.killedWhileOpening;

        // What the child reported: every change followed by "saved" is in the store.
        std::optional<Change> underWay;
        // An intent waits for its "saved". After "add 7", "saved", "change 7", known_ has drink 7
        // as it was added and the change is left under way.
        for (const auto& line : lines(output)) {
            if (auto intent = parseIntent(line)) {
                underWay = intent;
            } else if (line == "saved" && underWay) {
                ++report_.savesReported;
                if (underWay->op == "delete")
                    known_.erase(underWay->id);
                else
                    known_[underWay->id] = underWay->values;
                underWay.reset();
            }
        }
        check(k, underWay);
    }

    void check(long k, const std::optional<Change>& underWay) {
        const fs::path file = options_.home / "Library" / "CoreDataStore.sqlite";
        fnd::LogCapture capture;
        auto logged = [&capture] {
            std::string text;
            for (const auto& line : capture.lines()) text += (text.empty() ? "" : " / ") + line;
            return text;
        };
        auto context = store::Context::openStore(model_, file);
        if (!context->isPersistent()) return fail(k, "the store does not open after the kill: " + logged());
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
            const std::string name = entry.path().filename().string();
            // SQLite's -wal and -shm files belong beside the store. A store moved aside stays in
            // the folder, so seenAside_ keeps it from being counted again after the next kill.
            if (name.rfind("CoreDataStore.sqlite", 0) == 0 && name != "CoreDataStore.sqlite" &&
                name != "CoreDataStore.sqlite-wal" && name != "CoreDataStore.sqlite-shm" && !seenAside_.count(name)) {
                seenAside_.insert(name);
                ++report_.movedAside;
                if (everSaved_ || !known_.empty()) {
                    fail(k, "the store was moved aside after the kill (" + name + "): " + logged());
                } else {
                    ++report_.movedAsideBeforeFirstSave;
                }
            }
        }
        // Stays true when deletions empty the store later; known_ alone could not tell that from a
        // store never saved to.
        if (!known_.empty()) everSaved_ = true;

        std::map<std::int64_t, Values> found;
        store::FetchRequest request;
        request.entity = "Drink";
        for (auto& object : context->executeFetchRequest(request)) {
            auto drink = std::dynamic_pointer_cast<Drink>(object);
            if (!drink) continue;
            found[drink->objectID()] = {drink->type().value_or(-1), drink->amount().value_or(-1),
                                        drink->alcoholContent().value_or(-1),
                                        drink->date() ? drink->date()->timeIntervalSinceReferenceDate() : -1.0};
            // The next clock starts at least an hour after the latest drink found. The child dates
            // drinks up to 30 minutes before its clock, so new ones still come after those stored.
            start_ = std::max(start_, found[drink->objectID()].date + 3600.0);
        }
        for (const auto& [id, values] : known_) {
            ++report_.drinksChecked;
            auto it = found.find(id);
            // With a change from 40 to 44 cl under way both amounts pass, but a mixture of old and
            // new fields does not. A delete under way may have taken the drink or left it.
            const bool mayDiffer = underWay && underWay->id == id;
            if (it == found.end()) {
                if (!(mayDiffer && underWay->op == "delete")) fail(k, describe(id, values) + " was saved and is gone");
            } else if (!(it->second == values) && !(mayDiffer && it->second == underWay->values)) {
                fail(k, describe(id, values) + " was saved and reads " + describe(id, it->second));
            }
        }
        for (const auto& [id, values] : found) {
            if (known_.count(id)) continue;
            // An add under way is not in known_ yet, so it turns up here and passes if its values
            // are complete.
            const bool added = underWay && underWay->id == id && underWay->op == "add" && values == underWay->values;
            if (!added) fail(k, describe(id, values) + " is in the store though no save made it");
        }
        // What the store now holds is what the next round starts from.
        known_ = found;
    }

    Options options_;
    std::mt19937_64 random_;
    const std::shared_ptr<const store::Model> model_ = store::Model::mergedModelsOfBundle();
    Report report_;
    std::map<std::int64_t, Values> known_;
    std::set<std::string> seenAside_;
    bool everSaved_ = false;
    double openMs_ = 10;
    double start_ = 820497600.0;  // 2027-01-01
};

}  // namespace

Report run(const Options& options) {
    Harness harness(options);
    return harness.run();
}

std::string summary(const Report& r) {
    std::ostringstream out;
    out << r.kills << " kills (" << r.killedWhileOpening << " while opening), " << r.savesReported
        << " saves reported, " << r.drinksChecked << " saved drinks checked, " << r.drinksAtEnd
        << " drinks at the end, " << r.movedAside << " stores moved aside (" << r.movedAsideBeforeFirstSave
        << " before any save), " << r.failures.size() << " failures\n";
    for (const auto& f : r.failures) out << "  FAILURE " << f << "\n";
    return out.str();
}

}  // namespace killtest
