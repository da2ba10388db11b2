/*
 * Shows a per-mille curve in a scroll view with a row of drink icons below it, both built from the
 * active user's drinks. viewDidLoad builds the views; updateView then fills them, reached through
 * a one-shot timer after an appearance or directly when the curve reports that it reached zero. A
 * refresh depends on its order: rebuild the sessions, redraw the curve, place the icons by the
 * curve's pixel positions, then set the hour marks and the content width from where the icons
 * ended. Picture and time views carry over between refreshes in keptIcons_.
 */
#include "graph/TQGraphController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kit/KitInterfaceClasses.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "model/BACCalculator.h"
#include "model/Drink.h"
#include "model/User.h"
#include "graph/YaxisView.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/Label.h"

namespace {

const char* smallPictureOf(std::int32_t type) {
    // An unknown type gives null, and drinkView then uses an empty image view, so the drink still
    // gets an icon with its time.
    switch (type) {
        case 0: return "shot_small";
        case 1: return "beer_small";
        case 2: return "wine_small";
        case 3: return "bottle_small";
        case 4: return "drink_small";
        default: return nullptr;
    }
}

}  // namespace

TQGraphController::TQGraphController(std::string) : ViewController(kInterfaceName) { registerInterfaceClasses(); }

TQGraphController::~TQGraphController() {
    // The run loop holds the timer too, so dropping the pointer alone would not stop it.
    if (timer_) timer_->invalidate();
}

void TQGraphController::registerInterfaceClasses() {
    static const bool registered = [] {
        registerKitInterfaceClasses();
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<TQGraphController>(kInterfaceName, registry);
        registry.registerOutlet<TQGraphController, ui::ScrollView>("scrollView", &TQGraphController::setScrollView);
        registry.registerOutlet<TQGraphController, TQUltraLightLabel>("noSessionLabel",
                                                                      &TQGraphController::setNoSessionLabel);
        registry.registerOutlet<TQGraphController, ui::ActivityIndicatorView>("loadingIndicator",
                                                                              &TQGraphController::setLoadingIndicator);
        return true;
    }();
    (void)registered;
}

void TQGraphController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& root = *view();
    const float w = width(root);
    const float h = height(root);

    if (scrollView_) scrollView_->setShowsHorizontalScrollIndicator(false);

    auto graph = std::make_shared<GraphView>(gfx::Rect(kGraphInset, 25, w, h * 0.5f + 30));
    graph->setDrawAchievementLine(false);
    // shared_from_this needs this screen to be owned by a shared_ptr already, which rules out
    // building these views from the constructor.
    graph->setDelegate(std::dynamic_pointer_cast<GraphViewDelegate>(shared_from_this()));
    if (scrollView_) scrollView_->addSubview(graph);
    // One point per sample. layOutHourMarks counts 60 points to the hour, so a sample stands for a
    // minute.
    graph->setLineOffset(1);
    // Held weakly: without a scroll view nothing else owns the graph, it goes at the end of this
    // method and updateView returns early.
    graphView_ = graph;

    // In a 480 x 320 view the curve is 190 high and ends at y 215, so the row starts at 185 and is
    // 130 high.
    auto row = std::make_shared<ui::View>(gfx::Rect(0, bottom(*graph) - 30, w, h - height(*graph)));
    if (scrollView_) scrollView_->addSubview(row);
    imageContainerView_ = row;

    root.addSubview(std::make_shared<YaxisView>(gfx::Rect(20, 25, 10, height(*graph))));

    // The right edge stays black, with a fade into it over the icons at either end.
    auto strip = std::make_shared<ui::View>(gfx::Rect(0, 30, 20, h));
    strip->setBackgroundColor(gfx::Color::black());
    setRight(*strip, right(root));
    root.addSubview(strip);

    auto fadeRight = std::make_shared<ui::ImageView>(gfx::Image::named("vertical_gradient"));
    setRight(*fadeRight, left(*strip));
    setTop(*fadeRight, bottom(*graph) + 6);
    setHeight(*fadeRight, 200);
    root.addSubview(fadeRight);

    auto fadeLeft = std::make_shared<ui::ImageView>(gfx::Image::named("vertical_gradient_left"));
    setLeft(*fadeLeft, 0);
    setTop(*fadeLeft, top(*fadeRight));
    setHeight(*fadeLeft, 200);
    root.addSubview(fadeLeft);
    rightCover_ = width(*strip) + width(*fadeRight);

    if (loadingIndicator_) loadingIndicator_->stopAnimating();
}

void TQGraphController::viewDidUnload() {
    // The graph and the row are held weakly and need no reset; the kept picture and time views are
    // owned here and would otherwise outlive the view.
    keptIcons_.clear();
    scrollView_.reset();
    noSessionLabel_.reset();
    loadingIndicator_.reset();
    ViewController::viewDidUnload();
}

void TQGraphController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateViewWithDelay(kRefreshDelay);
    // The curve of the last refresh shows until the next one: already at the present,
    // not wherever the user left it.
    scrollToPresentMoment();
    // Read back after the scroll, which rounds and clamps, because updateView compares it for
    // exact equality.
    if (scrollView_) offsetAtAppearance_ = scrollView_->contentOffset();
}

void TQGraphController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    offsetAtAppearance_.reset();
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (auto graph = graphView_.lock()) graph->stopRedrawingGraphView();
}

bool TQGraphController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) {
    return ui::isLandscape(orientation);
}

void TQGraphController::updateViewWithDelay(double seconds) {
    // Cancelling first keeps at most one refresh pending, so quick turns back and forth restart
    // the delay.
    if (timer_) timer_->invalidate();
    timer_ = fnd::Timer::scheduledTimer(seconds, false, shared_from_this(), [](fnd::Object& target, fnd::Timer& t) {
        static_cast<TQGraphController&>(target).handleTimer(&t);
    });
}

void TQGraphController::handleTimer(fnd::Timer*) {
    // timer_ is cleared after the refresh, so hasPendingRefresh() stays true while it runs.
    updateView();
    timer_.reset();
}

void TQGraphController::animateLoader(fnd::Object*) {
    if (loadingIndicator_) loadingIndicator_->startAnimating();
}

void TQGraphController::graphViewReachedZero() { updateView(); }

void TQGraphController::scrollToPresentMoment() {
    auto graph = graphView_.lock();
    if (!scrollView_ || !graph || graph->drinksData().empty()) return;
    const float present = left(*graph) + static_cast<float>(graph->pixelForDate(fnd::Date::now()));
    const float visible = width(*scrollView_);
    const float furthest = std::max(0.0f, scrollView_->contentSize().width - visible);
    // With 480 visible, a present at 700 gives 700 - 320 = 380; if the content is 800 wide,
    // furthest is 320 and the offset stops there. The max with 0 keeps the bounds of clamp in
    // order when the content is narrower than the screen.
    const float x = std::clamp(std::round(present - visible * kPresentPlace), 0.0f, furthest);
    scrollView_->setContentOffset({x, scrollView_->contentOffset().y});
}

int TQGraphController::caluclateLeftOffset() {
    auto u = User::updateActiveUser(fnd::Date::now());
    if (!u) return 0;
    auto drinks = u->drinksSortedByDate();
    if (drinks.empty()) return 0;
    auto date = drinks.front()->date();
    if (!date) return 60;
    // A first drink at 21:25 gives 25 + 60 = 85. At one point a minute x 0 is then 20:00, and full
    // hours fall on multiples of 60, as layOutHourMarks assumes.
    return fnd::Calendar::gregorian().components(fnd::kCalendarUnitHour | fnd::kCalendarUnitMinute, *date).minute +
           60;
}

std::shared_ptr<ui::View> TQGraphController::drinkView(const std::shared_ptr<Drink>& drink) {
    gfx::ImagePtr picture;
    if (const char* name = smallPictureOf(drink->type().value_or(-1))) picture = gfx::Image::named(name);
    auto image = picture ? std::make_shared<ui::ImageView>(picture) : std::make_shared<ui::ImageView>(gfx::Rect{});
    const gfx::Size pictureSize = image->frame().size;

    auto label = std::make_shared<ui::Label>(gfx::Rect(0, bottom(*image), pictureSize.width + 20, 40));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(tqRegularFont(18));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTag(kIconLabelTag);
    // One formatter for all the icons of a refresh (made at its start, in the time zone of
    // that moment); an icon made outside a refresh has one of its own.
    std::optional<fnd::DateFormatter> own;
    // own is declared outside this expression because formatter may point into it until the text
    // is set.
    const fnd::DateFormatter* formatter = iconTimeFormatter_ ? &*iconTimeFormatter_ : &own.emplace();
    if (!iconTimeFormatter_) own->setDateFormat("HH:mm");
    if (auto date = drink->date()) label->setText(formatter->stringFromDate(*date));

    return iconWith(image, label);
}

std::shared_ptr<ui::View> TQGraphController::iconWith(const std::shared_ptr<ui::View>& picture,
                                                      const std::shared_ptr<ui::View>& time) {
    const gfx::Size pictureSize = picture->frame().size;
    auto icon = std::make_shared<ui::View>(gfx::Rect(0, 0, pictureSize.width + 20, pictureSize.height + 40));
    // Picture first, time second: updateView takes them back out as subviews 0 and 1.
    icon->addSubview(picture);
    icon->addSubview(time);
    centerHorizontallyInSuperview(*picture);
    centerHorizontallyInSuperview(*time);
    return icon;
}

void TQGraphController::updateView() {
    animateLoader(nullptr);
    auto graph = graphView_.lock();
    auto row = imageContainerView_.lock();
    if (row) {
        removeAllSubviews(*row);
        if (scrollView_) setWidth(*row, scrollView_->contentSize().width);
    }
    maximumRightOffset_ = 0;

    iconTimeFormatter_.emplace();
    iconTimeFormatter_->setDateFormat("HH:mm");
    auto u = User::updateActiveUser(fnd::Date::now());
    if (u) {
        // The lead is 10800 s, three hours, so a period created at 20:00 is rebuilt from 17:00.
        const fnd::Date from =
            u->creationDate() ? *u->creationDate() - kRebuildLead : fnd::Date::distantPast();
        BACCalculator::updateSessionsUsingDrinkAlterationDate(u, from);
    }
    const auto drinks = u ? u->drinksSortedByDate() : std::vector<std::shared_ptr<Drink>>{};
    if (noSessionLabel_) noSessionLabel_->setHidden(true);
    if (!graph) {
        // This way out must drop the formatter too, or a later drinkView call would go on using
        // its time zone, and must stop the spinner started at the top.
        iconTimeFormatter_.reset();
        if (loadingIndicator_) loadingIndicator_->stopAnimating();
        return;
    }
    graph->setLeftPadding(caluclateLeftOffset());
    // The curve is rebuilt before the now-marker starts and the icons are placed, so that
    // both are measured from the period's first drink as it is now (also at the very first
    // refresh, and when that drink has just changed).
    graph->redrawGraph();
    if (!drinks.empty()) graph->startRedrawingGraphView();

    std::optional<float> previousCentre;
    std::unordered_map<const Drink*, KeptIcon> kept;
    for (const auto& drink : drinks) {
        auto date = drink->date();
        if (!date) continue;
        // Holds what the picture and the time text depend on, so a new type, date, time zone or
        // locale leads to a new icon.
        IconSource source{drink->type(), *date, iconTimeFormatter_->timeZoneName(), iconTimeFormatter_->localeIdentifier()};
        std::shared_ptr<ui::View> icon;
        auto it = keptIcons_.find(drink.get());
        // The key is a bare address that a new drink could reuse once the old one is freed;
        // comparing the locked weak pointer rules that out.
        if (it != keptIcons_.end() && it->second.drink.lock() == drink && it->second.source == source) {
            icon = iconWith(it->second.picture, it->second.time);
            keptIcons_.erase(it);
        } else {
            icon = drinkView(drink);
        }
        const auto& parts = icon->subviews();
        kept[drink.get()] = KeptIcon{drink, std::move(source), parts.at(0), parts.at(1)};
        const float x = static_cast<float>(graph->pixelForDate(*date));
        const float iconWidth = width(*icon);
        // The row starts at 0 in the scroll view and the curve at 15, hence the inset.
        float centre = x + kGraphInset;
        if (previousCentre) {
            // Icons never overlap: one that would comes right after the one before.
            const float c = std::trunc(*previousCentre);
            // With icons 50 wide and the last centre at 115, a drink at x 130 is 15 past it, less
            // than 60, and moves to 115 + 60 + 15 = 190; one at x 180 keeps its own 195. Just the
            // icon before is compared, so the drinks must come in date order, and a shifted icon
            // can push the next one.
            if (x - c < iconWidth + kIconGap) centre = c + iconWidth + kIconGap + kGraphInset;
        }
        setCenterX(*icon, centre);
        setTop(*icon, kIconTop);
        if (row) row->addSubview(icon);
        previousCentre = centre;
        maximumRightOffset_ = static_cast<int>(std::trunc(right(*icon)));
    }

    keptIcons_ = std::move(kept);
    layOutHourMarks(*graph);
    // Every icon can be scrolled to, clear of the black edge and its fade, also when the
    // row reaches past the curve.
    float contentWidth = static_cast<float>(graph->graphWidth());
    if (maximumRightOffset_ > 0)
        contentWidth = std::max(contentWidth, static_cast<float>(maximumRightOffset_) + rightCover_);
    if (scrollView_) {
        // Set before scrollToPresentMoment, which clamps against this width.
        scrollView_->setContentSize({contentWidth, height(*scrollView_)});
        // The first refresh after a turn shows the present, unless the user has scrolled
        // in the meantime.
        if (offsetAtAppearance_ && scrollView_->contentOffset() == *offsetAtAppearance_) scrollToPresentMoment();
    }
    // Used up by the first refresh, so later ones do not jump to the present again.
    offsetAtAppearance_.reset();
    iconTimeFormatter_.reset();
    if (loadingIndicator_) loadingIndicator_->stopAnimating();
}

void TQGraphController::layOutHourMarks(GraphView& graph) {
    // No hour marks under the icon row, as long as that leaves one before the curve's end.
    int limit = maximumRightOffset_;
    XaxisView::Exclusions exclusions;
    const auto& samples = graph.drinkCoordinates();
    auto row = imageContainerView_.lock();
    if (!samples.empty() && row) {
        const int curveEnd = graph.leftPadding() + (static_cast<int>(samples.size()) - 1) * graph.lineOffset();
        const int hour = 60;
        // Take a padding of 85 and 600 samples, which end the curve at 684. A row ending at 500
        // gives 500 / 60 = 8 and a first mark at 540, within the curve, so the limit stands. A row
        // ending at 700 gives 720, past the end, and takes the branch below. A row ending exactly
        // on a mark, as at 540, moves on to 600.
        const int firstMarkPastRow = (std::max(limit, 0) / hour + 1) * hour;
        if (firstMarkPastRow > std::min(curveEnd, XaxisView::kHours * hour)) {
            // A row that reaches past the curve would leave no hour marked at all: they
            // stand up to the curve's end then, left out only where an icon's time would
            // overlap them.
            limit = 0;
            exclusions.end = curveEnd;
            for (const auto& icon : row->subviews()) {
                // Converted because the marks are the graph's, while the labels lie inside icons
                // of the row. The icons must already be in their places.
                if (ui::View* time = icon->viewWithTag(kIconLabelTag))
                    exclusions.obstacles.push_back(time->convertRectToView(time->bounds(), &graph));
            }
        }
    }
    graph.setPixelOffsetLimit(limit);
    // Handed over even when empty, so that exclusions from an earlier refresh do not linger.
    graph.setHourMarkExclusions(std::move(exclusions));
}
