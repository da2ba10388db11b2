/*
 * Builds a row of drink items inside a scroll view and keeps two parallel lists, the item views
 * and their drinks. An item's tag is its index in both lists, which is how a tap on its picture
 * finds the drink to hand to the delegate. A running content width places the next item and sizes
 * the scroll area. A new item can be added invisible and remembered in lastAddedDrinkView_;
 * nextAddViewXOrigin looks it up there, and unHideAddedDrinkView shows it and then forgets it. The
 * scroll view is null until initWithCoder has run, so the methods that use it check first.
 */
#include "controls/TQDrinkScrollView.h"

#include <array>
#include <string>

#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "model/Drink.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Numbers.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/Label.h"

namespace {

// The small pictures by drink type code; other codes have none.
gfx::ImagePtr smallPictureForType(std::optional<std::int32_t> type) {
    // The position in the list is the type code: 1 gives beer_small. A missing, negative or larger
    // code gives no picture.
    static constexpr std::array<const char*, 5> kNames = {"shot_small", "beer_small", "wine_small", "bottle_small",
                                                          "drink_small"};
    if (!type || *type < 0 || *type >= static_cast<std::int32_t>(kNames.size())) return nullptr;
    return gfx::Image::named(kNames[static_cast<size_t>(*type)]);
}

// An item's own part by its tag. Not viewWithTag: that looks at the item first, and an
// item's tag is its index, so item 1 or 2 would answer itself.
std::shared_ptr<ui::View> partWithTag(const ui::View& item, int tag) {
    for (const auto& sub : item.subviews())
        if (sub->tag() == tag) return sub;
    return nullptr;
}

// The picture is hidden outright, so it takes no taps, while the time is made transparent, so that
// unHideAddedDrinkView can fade it in.
void hideForFlyIn(const ui::View& item) {
    if (auto icon = partWithTag(item, TQDrinkScrollView::kIconTag)) icon->setHidden(true);
    if (auto time = partWithTag(item, TQDrinkScrollView::kTimeLabelTag)) time->setAlpha(0.0f);
}

}  // namespace

TQDrinkScrollView::TQDrinkScrollView(gfx::Rect frame) : View(frame) {}

TQDrinkScrollView::~TQDrinkScrollView() = default;

void TQDrinkScrollView::initWithCoder(ui::InterfaceCoder&) { setUpStrip(); }

void TQDrinkScrollView::setUpStrip() {
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->setBackgroundColor(gfx::Color::clear());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    addSubview(scrollView_);
    drinksArray_.clear();
    drinkObjectsArray_.clear();
    drinkOffset_ = 24;
    scrollViewContentSizeWidth_ = 0;
}

void TQDrinkScrollView::registerInterfaceClasses() {
    // A static local is initialised once, even when several threads arrive together, so later
    // calls do nothing.
    static const bool registered = [] {
        ui::InterfaceLoader::registerViewClass<TQDrinkScrollView>("TQDrinkScrollView");
        return true;
    }();
    (void)registered;
}

std::shared_ptr<ui::View> TQDrinkScrollView::drinkView(const std::shared_ptr<Drink>& drink) {
    auto icon = std::make_shared<ui::Button>(gfx::Rect(), ui::ButtonType::Custom);
    const gfx::ImagePtr picture = drink ? smallPictureForType(drink->type()) : nullptr;
    icon->setImage(picture, ui::ControlStateNormal);
    // Without a picture the button has no size, and the item is just the 40 points of its time
    // label.
    const gfx::Size iconSize = picture ? picture->size() : gfx::Size();
    icon->setFrame(gfx::Rect(0, 0, iconSize.width, iconSize.height));
    icon->setTag(kIconTag);
    icon->addTarget(sharedAs<TQDrinkScrollView>(),
                    &TQDrinkScrollView::didClickOnDrink, ui::ControlEventTouchUpInside);

    auto item = std::make_shared<ui::View>(gfx::Rect(0, 0, kItemWidth, iconSize.height + kTimeLabelHeight));
    item->addSubview(icon);
    centerHorizontallyInSuperview(*icon);

    // Wider than the item, so a time may reach past its edges; nothing clips it.
    auto time = std::make_shared<ui::Label>(gfx::Rect(0, bottom(*icon), width(*icon) + 40.0f, kTimeLabelHeight));
    time->setTag(kTimeLabelTag);
    time->setBackgroundColor(gfx::Color::clear());
    time->setTextColor(gfx::Color::whiteColor());
    time->setFont(tqRegularFont(kTimeFontSize));
    time->setTextAlignment(gfx::TextAlignment::Center);
    if (drink && drink->date()) {
        fnd::DateFormatter formatter;
        formatter.setDateFormat("HH:mm");
        time->setText(formatter.stringFromDate(*drink->date()));
    }
    item->addSubview(time);
    centerHorizontallyInSuperview(*time);
    return item;
}

// The list passed in must not be this strip's own drinkObjectsArray(), because removeAllDrinks
// empties that before the loop reads it. Without a scroll view the items are still built and
// listed, but not shown.
void TQDrinkScrollView::setDrinksAndHideLastAddedDrink(const std::vector<std::shared_ptr<Drink>>& drinks, bool hide) {
    removeAllDrinks();
    drinkWidth_ = 0;
    scrollViewContentSizeWidth_ = 0;
    const auto hidden = lastAddedDrink();
    for (size_t i = 0; i < drinks.size(); ++i) {
        const auto& drink = drinks[i];
        drinkObjectsArray_.push_back(drink);
        auto item = drinkView(drink);
        drinkWidth_ = fnd::saturatingCast<int>(width(*item));
        // The tag must match the drink's place in drinkObjectsArray_, since didClickOnDrink looks
        // the drink up by it.
        item->setTag(fnd::saturatingCast<int>(static_cast<double>(i)));
        if (hide && hidden && drink == hidden) {
            hideForFlyIn(*item);
            lastAddedDrinkView_ = item;
        }
        // The running width includes the gap after the last item. The first item makes it 50 + 48
        // = 98 and stands at 98 - 50 - 24 = 24; the second makes it 172 and stands at 98.
        scrollViewContentSizeWidth_ += i == 0 ? drinkWidth_ + 2 * drinkOffset_ : drinkWidth_ + drinkOffset_;
        setLeft(*item, static_cast<float>(scrollViewContentSizeWidth_ - drinkWidth_ - drinkOffset_));
        drinksArray_.push_back(item);
        if (scrollView_) scrollView_->addSubview(item);
    }
    if (!scrollView_) return;
    scrollView_->setContentSize(gfx::Size{static_cast<float>(scrollViewContentSizeWidth_), height(*scrollView_)});
    // On a strip 320 points wide, four items make exactly 98 + 3 × 74 = 320 and stay at offset 0;
    // a fifth makes 394 and scrolls to 74.
    if (static_cast<float>(scrollViewContentSizeWidth_) > width(*scrollView_))
        scrollView_->setContentOffset(gfx::Point{static_cast<float>(scrollViewContentSizeWidth_) - width(*scrollView_), 0},
                                      false);
    else
        scrollView_->setContentOffset(gfx::Point{0, 0}, false);
}

// Remembers the item in lastAddedDrinkView_ but leaves lastAddedDrink_ alone. The emptiness and
// the tag are read before the item joins drinksArray_, so the tag equals its index there.
void TQDrinkScrollView::addDrink(const std::shared_ptr<Drink>& drink) {
    const bool wasEmpty = drinksArray_.empty();
    drinkObjectsArray_.push_back(drink);
    auto item = drinkView(drink);
    item->setTag(fnd::saturatingCast<int>(static_cast<double>(drinksArray_.size())));
    hideForFlyIn(*item);
    drinkWidth_ = fnd::saturatingCast<int>(width(*item));
    // An emptied strip keeps its old content width; the first item starts it afresh.
    if (wasEmpty)
        scrollViewContentSizeWidth_ = drinkWidth_ + 2 * drinkOffset_;
    else
        scrollViewContentSizeWidth_ += drinkWidth_ + drinkOffset_;
    if (scrollView_)
        scrollView_->setContentSize(gfx::Size{static_cast<float>(scrollViewContentSizeWidth_), height(*scrollView_)});
    // The new item goes before the trailing gap: as the fifth, with a width of 394, it stands at
    // 394 - 24 - 50 = 320.
    setLeft(*item, static_cast<float>(scrollViewContentSizeWidth_ - drinkOffset_ - drinkWidth_));
    if (scrollView_) scrollView_->addSubview(item);
    drinksArray_.push_back(item);
    lastAddedDrinkView_ = item;
    scrollToEndIfWider();
}

// A strip that is not wider than its view keeps its offset, unlike in a full rebuild, which goes
// back to 0.
void TQDrinkScrollView::scrollToEndIfWider() {
    if (!scrollView_) return;
    const float content = static_cast<float>(scrollViewContentSizeWidth_);
    if (content > width(*scrollView_)) scrollView_->setContentOffset(gfx::Point{content - width(*scrollView_), 0}, false);
}

void TQDrinkScrollView::unHideAddedDrinkView() {
    if (lastAddedDrinkView_)
        if (auto icon = partWithTag(*lastAddedDrinkView_, kIconTag)) icon->setHidden(false);
    const auto time = lastAddedDrinkView_ ? partWithTag(*lastAddedDrinkView_, kTimeLabelTag) : nullptr;
    // The end of the animation holds the strip weakly, so a strip dropped during the fade is not
    // kept alive by it. The time label is held for the fade itself.
    std::weak_ptr<TQDrinkScrollView> weak = sharedAs<TQDrinkScrollView>();
    ui::View::animateWithDurationAnimationsCompletion(
        kUnhideDuration,
        [time] {
            if (time) time->setAlpha(1.0f);
        },
        [weak](bool) {
            if (auto strip = weak.lock()) strip->lastAddedDrinkView_.reset();
        });
}

// Relies on lastAddedDrinkView_, so it must be asked before unHideAddedDrinkView has finished and
// forgotten the item. It also uses the item width of the latest build. An empty strip gives 0.
float TQDrinkScrollView::nextAddViewXOrigin() const {
    const size_t n = drinksArray_.size();
    const int o = drinkOffset_, w = drinkWidth_;
    if (n == 1) return static_cast<float>(o);
    // Up to four items fit without scrolling, so the item's place in the content is its place on
    // screen: index 2 gives 24 + 2 × 74 = 172.
    if (n < 5) {
        for (size_t i = 0; i < n; ++i)
            if (drinksArray_[i] == lastAddedDrinkView_ && lastAddedDrinkView_)
                return static_cast<float>(o + static_cast<int>(i) * (o + w));
        return 0.0f;
    }
    // Here the strip is taken as scrolled to its end, and b counts back from the last item. The
    // last one is at 3 × 50 + 4 × 24 = 246, the fourth from the end at 24, and the fifth at -50,
    // just out of sight. An item further back, or none, gives -74.
    for (int b = 0; b < 5; ++b)
        if (lastAddedDrinkView_ && drinksArray_[n - 1 - static_cast<size_t>(b)] == lastAddedDrinkView_)
            return static_cast<float>(3 * w + 4 * o - b * (w + o));
    return static_cast<float>(-(o + w));
}

// The old content width stays behind, which is why addDrink starts it afresh on an empty strip.
void TQDrinkScrollView::removeAllDrinks() {
    drinksArray_.clear();
    drinkObjectsArray_.clear();
    if (scrollView_) removeAllSubviews(*scrollView_);
}

// The sender is the picture's button, and its superview is the item that carries the index. The
// range check drops a tap whose tag no longer matches a listed drink.
void TQDrinkScrollView::didClickOnDrink(fnd::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    ui::View* item = button ? button->superview() : nullptr;
    if (!item) return;
    const int index = item->tag();
    if (index < 0 || static_cast<size_t>(index) >= drinkObjectsArray_.size()) return;
    // Held for the call: the delegate may rebuild the strip while it handles the tap.
    const std::shared_ptr<Drink> drink = drinkObjectsArray_[static_cast<size_t>(index)];
    if (auto delegate = delegate_.lock()) delegate->tqDrinkScrollViewDidSelectDrink(drink);
}
