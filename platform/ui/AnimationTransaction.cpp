// View animations: the begin/commit and block forms, nesting, and the bookkeeping that
// turns the layer animations of one block into one completion.
#include <algorithm>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationValues.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The changes of one block (or begin/commit pair) and who waits for their end.
class Transaction : public AnimationDelegate, public std::enable_shared_from_this<Transaction> {
public:
    std::function<void(bool finished)> onDone;

    // The animation's address serves only as an identity to match in the stop callback and is
    // never dereferenced. An owning pointer would form a cycle, because the animation retains this
    // transaction. A null view means that no touches were blocked for this entry.
    void add(const Animation* animation, const std::shared_ptr<View>& blockedView) {
        entries_.push_back({animation, blockedView});
        ++outstanding_;
    }

    // Until this call the count may fall to 0 without finishing, as the block may still add
    // animations. If it is 0 by now, no later stop callback will finish the transaction, so the
    // finish is posted here.
    void commit() {
        committed_ = true;
        if (outstanding_ == 0) {
            // Nothing moves: the completion still comes from the run loop, not from here.
            auto self = shared_from_this();
            // The captured pointer keeps the transaction alive until the run loop gets to it,
            // since the frame that owned it is gone by then.
            fnd::RunLoop::main().post([self] { self->finish(); });
        }
    }

    void animationDidStopFinished(Animation& animation, bool finished) override;

private:
    struct Entry {
        const Animation* animation;
        std::weak_ptr<View> blocked;
    };
    void finish() {
        if (done_) return;
        done_ = true;
        if (onDone) {
            // Moved out before the call so that the callback and all it captured are released when
            // it returns, not when the transaction dies.
            auto fn = std::move(onDone);
            onDone = nullptr;
            fn(allFinished_);
        }
    }

    std::vector<Entry> entries_;
    int outstanding_ = 0;
    // One animation that was removed or replaced early makes the whole transaction report false.
    bool allFinished_ = true;
    bool committed_ = false;
    bool done_ = false;
};

// Settings of one open block or begin/commit pair. The defaults are those of a pair, which
// therefore does not block touches; a block overwrites duration, delay, curve and touch blocking.
// Each new frame makes its own transaction, so nested frames complete separately.
struct Frame {
    std::string animationID;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool blocksTouches = false;
    bool isBlock = false;
    std::weak_ptr<fnd::Object> delegate;
    View::DidStopSelector selector;
    std::shared_ptr<Transaction> transaction = std::make_shared<Transaction>();
};

// Open frames, innermost last, shared by all views. Nothing here locks, so every use must stay on
// one thread.
std::vector<Frame>& stack() {
    static std::vector<Frame> frames;
    return frames;
}

bool& enabled() {
    static bool on = true;
    return on;
}

TimingFunction timingFor(AnimationCurve curve) {
    switch (curve) {
        case AnimationCurve::EaseInOut: return TimingFunction::easeInEaseOut();
        case AnimationCurve::EaseIn: return TimingFunction::easeIn();
        case AnimationCurve::EaseOut: return TimingFunction::easeOut();
        case AnimationCurve::Linear: return TimingFunction::linear();
    }
    return TimingFunction::easeInEaseOut();
}

void commitFrame(Frame frame) { frame.transaction->commit(); }

}  // namespace

// Keeps a count per view rather than a flag, so with overlapping animations touches stay blocked
// until the last of them ends.
class AnimationEngine {
public:
    static void unblock(View& view) {
        if (view.touchBlockingAnimations_ > 0) --view.touchBlockingAnimations_;
    }
    static void block(View& view) { ++view.touchBlockingAnimations_; }
};

void Transaction::animationDidStopFinished(Animation& animation, bool finished) {
    // Holds the transaction through this call, because the completion may release the last other
    // reference to it.
    auto self = shared_from_this();
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.animation == &animation; });
    // A stop for an animation that is not listed, such as one already handled, must not lower the
    // count again.
    if (it == entries_.end()) return;
    // Unblocking comes before finish, so a completion that runs from here finds this view already
    // released.
    if (auto v = it->blocked.lock()) AnimationEngine::unblock(*v);
    entries_.erase(it);
    if (!finished) allFinished_ = false;
    if (--outstanding_ == 0 && committed_) finish();
}

// Runs after the layer's model has taken the new value: `before` supplies the start and the model
// the end. When it returns early the change simply shows at once, and a frame that gathered no
// animations still completes through commit.
void View::animateProperty(const char* key, const Animation::Values& before, bool changed) {
    if (stack().empty() || !enabled()) return;
    Frame& frame = stack().back();
    // The same value again does not restart what is running.
    if (!changed && layer_->animationForKey(key)) return;
    // A duration of 0 means no animation here. Passed on, it would be taken as the platform
    // default of 0.25 s.
    if (!(frame.duration > 0)) return;
    auto from = valueForKeyPath(before, key);
    auto to = valueForKeyPath(layer_->model(), key);
    if (!from || !to) return;
    auto animation = BasicAnimation::animationWithKeyPath(key);
    animation->setFromValue(*from);
    animation->setToValue(*to);
    animation->setDuration(frame.duration);
    animation->setBeginOffset(frame.delay);
    animation->setTimingFunction(timingFor(frame.curve));
    animation->setRetainedDelegate(frame.transaction);
    layer_->addAnimation(animation, key);
    // Stop callbacks are matched by address, so the entry must name the instance the layer holds
    // under this key, not the one configured above.
    auto running = layer_->animationForKey(key);
    if (!running) return;
    std::shared_ptr<View> self;
    if (frame.blocksTouches) {
        self = std::static_pointer_cast<View>(weak_from_this().lock());
        if (self) AnimationEngine::block(*self);
    }
    frame.transaction->add(running.get(), self);
}

void View::beginAnimationsContext(const std::string& animationID, void* context) {
    Frame f;
    f.animationID = animationID;
    f.context = context;
    stack().push_back(std::move(f));
}

void View::commitAnimations() {
    auto& s = stack();
    // Only a begin/commit pair closes here; a stray commit does nothing.
    auto it = std::find_if(s.rbegin(), s.rend(), [](const Frame& f) { return !f.isBlock; });
    if (it == s.rend()) return;
    // The frame is moved out before the erase destroys its slot. A reverse iterator's base() lies
    // one past its element, hence std::next: with a pair at index 0 and a block at index 1,
    // it.base() is index 1 and std::next(it).base() is index 0.
    Frame frame = std::move(*it);
    s.erase(std::next(it).base());
    std::weak_ptr<fnd::Object> delegate = frame.delegate;
    DidStopSelector selector = frame.selector;
    std::string animationID = frame.animationID;
    void* context = frame.context;
    if (selector) {
        // The values are captured by copy because the frame is gone when this runs. The delegate
        // is held weakly, so if it has died the selector is not called.
        frame.transaction->onDone = [delegate, selector, animationID, context](bool finished) {
            if (auto d = delegate.lock()) selector(*d, animationID, finished, context);
        };
    }
    commitFrame(std::move(frame));
}

// The setters below reach a pair only while it is innermost. Inside a block, or with nothing open,
// they do nothing.
static Frame* openBeginCommitFrame() {
    auto& s = stack();
    if (s.empty() || s.back().isBlock) return nullptr;
    return &s.back();
}

void View::setAnimationDuration(double duration) {
    if (auto* f = openBeginCommitFrame()) f->duration = duration;
}

void View::setAnimationDelay(double delay) {
    if (auto* f = openBeginCommitFrame()) f->delay = std::max(0.0, delay);
}

void View::setAnimationCurve(AnimationCurve curve) {
    if (auto* f = openBeginCommitFrame()) f->curve = curve;
}

void View::setAnimationBeginsFromCurrentState(bool) {
    // Every animation here starts from what is on screen.
}

void View::setAnimationDelegate(const std::shared_ptr<fnd::Object>& delegate) {
    if (auto* f = openBeginCommitFrame()) f->delegate = delegate;
}

void View::setAnimationDidStopSelector(DidStopSelector selector) {
    if (auto* f = openBeginCommitFrame()) f->selector = std::move(selector);
}

void View::animateWithDurationAnimations(double duration, Animations animations) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, ViewAnimationOptionNone, std::move(animations),
                                                        nullptr);
}

void View::animateWithDurationAnimationsCompletion(double duration, Animations animations, Completion completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, ViewAnimationOptionNone, std::move(animations),
                                                        std::move(completion));
}

void View::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay,
                                                               AnimationOptions options, Animations animations,
                                                               Completion completion) {
    Frame f;
    f.isBlock = true;
    f.duration = duration;
    f.delay = std::max(0.0, delay);
    // The curve sits in bits 16 and 17 of the options: 0x20000 shifted right by 16 and masked with
    // 3 gives the curve of value 2.
    f.curve = static_cast<AnimationCurve>((options >> 16) & 3u);
    f.blocksTouches = (options & ViewAnimationOptionAllowUserInteraction) == 0;
    auto transaction = f.transaction;
    if (completion) transaction->onDone = std::move(completion);
    stack().push_back(std::move(f));
    // Remembers the frame's position, since the top may differ after the block. At depth 2 with a
    // pair left open inside, the size is 3: index 1 is removed and committed, and the open pair
    // moves down to index 1.
    size_t depth = stack().size();
    if (animations) animations();
    // The block's own frame, even if the block left a begin/commit pair open inside it.
    auto& s = stack();
    if (s.size() >= depth) {
        Frame frame = std::move(s[depth - 1]);
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(depth - 1));
        commitFrame(std::move(frame));
    }
}

// Applies to all views and is consulted when a property changes, so animations already running go
// on.
void View::setAnimationsEnabled(bool on) { enabled() = on; }

bool View::areAnimationsEnabled() { return enabled(); }

}  // namespace ui
