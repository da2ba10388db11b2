#pragma once

#include <memory>
#include <vector>

#include "controls/TQDrinkScrollViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/InterfaceCoder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class Drink;

// A sideways strip of a drinking period's drinks: one item per drink, the drink type's
// small picture over the time it was drunk ("HH:mm"), the newest at the right end. A tap
// on a picture names its drink to the delegate. The strip plays no sound of its own.
//
// Item i stands at x = 24 + i × 74 in the content (50 points wide, 24 between items and
// before the first); a strip 320 points wide shows exactly four.
//
// The per-mille screen lets a new drink fly onto its place: it names the drink in
// setLastAddedDrink, rebuilds with hide YES (the item is there but invisible and takes no
// taps), flies its picture to nextAddViewXOrigin() and then calls unHideAddedDrinkView.
//
// Made from interface files ("TQDrinkScrollView"); the inner scroll view takes the
// strip's bounds at that moment. Screens call registerInterfaceClasses() before they load
// a file that names it.
class TQDrinkScrollView : public ui::View {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kTimeLabelTag = 2;
    static constexpr float kItemWidth = 50.0f;
    static constexpr float kTimeLabelHeight = 40.0f;
    static constexpr float kTimeFontSize = 18.0f;
    static constexpr double kUnhideDuration = 0.5;

    explicit TQDrinkScrollView(gfx::Rect frame = {});
    ~TQDrinkScrollView() override;

    // The from-file set-up: the inner scroll view with the strip's bounds, clear, without a
    // sideways indicator, and an empty strip.
    void initWithCoder(ui::InterfaceCoder& coder);

    // Registers the class with the interface loader; runs once however often it is called.
    static void registerInterfaceClasses();

    // Replaces every item by one per drink, in the order given. With hide YES the item of
    // lastAddedDrink (the very object) is made invisible and becomes lastAddedDrinkView.
    // Scrolls to the end when the content is wider than the strip, else to the start.
    void setDrinksAndHideLastAddedDrink(const std::vector<std::shared_ptr<Drink>>& drinks, bool hide);
    // Appends one item, hidden like a just-added drink, and scrolls to the end.
    void addDrink(const std::shared_ptr<Drink>& drink);
    // One item for the drink: its type's small picture (none for an unknown type) over its
    // time, 50 points wide.
    std::shared_ptr<ui::View> drinkView(const std::shared_ptr<Drink>& drink);
    // Shows the hidden item: its picture at once, its time fading in over 0.5 s; then
    // forgets it.
    void unHideAddedDrinkView();
    // The x of the hidden item relative to the strip's visible left edge (for a strip 320
    // points wide, scrolled to its end when it holds five items or more).
    float nextAddViewXOrigin() const;
    // Empties the item lists and the scroll view; the content size, the offset and the
    // last-added drink and view stay as they are.
    void removeAllDrinks();
    bool hasDrinks() const { return !drinksArray_.empty(); }
    // The action of every item's picture.
    void didClickOnDrink(fnd::Object* sender);

    // Not retained.
    std::shared_ptr<TQDrinkScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TQDrinkScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> scrollView) { scrollView_ = std::move(scrollView); }
    const std::vector<std::shared_ptr<ui::View>>& drinksArray() const { return drinksArray_; }
    void setDrinksArray(std::vector<std::shared_ptr<ui::View>> items) { drinksArray_ = std::move(items); }
    const std::vector<std::shared_ptr<Drink>>& drinkObjectsArray() const { return drinkObjectsArray_; }
    void setDrinkObjectsArray(std::vector<std::shared_ptr<Drink>> drinks) { drinkObjectsArray_ = std::move(drinks); }
    // Not retained: the drink whose item the next rebuild with hide YES hides.
    std::shared_ptr<Drink> lastAddedDrink() const { return lastAddedDrink_.lock(); }
    void setLastAddedDrink(const std::shared_ptr<Drink>& drink) { lastAddedDrink_ = drink; }
    // The item hidden for the fly-in, or none.
    const std::shared_ptr<ui::View>& lastAddedDrinkView() const { return lastAddedDrinkView_; }
    void setLastAddedDrinkView(std::shared_ptr<ui::View> view) { lastAddedDrinkView_ = std::move(view); }
    int drinkOffset() const { return drinkOffset_; }

private:
    void setUpStrip();
    void scrollToEndIfWider();

    std::weak_ptr<TQDrinkScrollViewDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::View>> drinksArray_;
    std::vector<std::shared_ptr<Drink>> drinkObjectsArray_;
    std::weak_ptr<Drink> lastAddedDrink_;
    std::shared_ptr<ui::View> lastAddedDrinkView_;
    int drinkOffset_ = 24;
    int drinkWidth_ = 0;
    int scrollViewContentSizeWidth_ = 0;
};
