/*
 * Builds the screen for one archived period in a single pass through viewDidLoad: heading, curve,
 * the fixed views over and beside it, then the drink strip. The curve belongs to the scrolling
 * area and moves with it, while the axis, the black edge and the shades belong to the root view
 * and stay put. Sizes are passed down the method, so its order matters: the curve's height comes
 * from the scrolling area, and the scrolling width comes from the rebuilt curve. A tap in the
 * strip comes back through the delegate method and opens the editor.
 */
#include "graph/HistoryGraphController.h"

#include "graph/GraphView.h"
#include "graph/YaxisView.h"
#include "kit/SoundCall.h"
#include "kit/UIFontTQ.h"
#include "kit/UIViewTornsval.h"
#include "kit/Utilities.h"
#include "model/Drink.h"
#include "model/Session.h"
#include "model/User.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "screens/AddDrinkController.h"

HistoryGraphController::HistoryGraphController(std::shared_ptr<User> user)
    : ViewController(kInterfaceName), user_(std::move(user)) {
    registerInterfaceClasses();
}

HistoryGraphController::~HistoryGraphController() = default;

void HistoryGraphController::registerInterfaceClasses() {
    static const bool registered = [] {
        TQDrinkScrollView::registerInterfaceClasses();
        auto& registry = ui::InterfaceRegistry::shared();
        ui::InterfaceLoader::registerObjectClass<HistoryGraphController>("HistoryGraphController", registry);
        registry.registerOutlet<HistoryGraphController, ui::ScrollView>("scrollView",
                                                                         &HistoryGraphController::setScrollView);
        registry.registerOutlet<HistoryGraphController, TQRegularLabel>("dateLabel", &HistoryGraphController::setDateLabel);
        registry.registerOutlet<HistoryGraphController, TQDrinkScrollView>("drinkScrollView",
                                                                           &HistoryGraphController::setDrinkScrollView);
        return true;
    }();
    (void)registered;
}

void HistoryGraphController::viewDidLoad() {
    ViewController::viewDidLoad();
    const std::shared_ptr<ui::View> root = view();

    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 110, 40), ui::ButtonType::Custom);
    back->setImage(gfx::Image::named("history_backbutton"), ui::ControlStateNormal);
    // The inset shifts the image only; the whole 110 by 40 frame still takes taps.
    back->setImageEdgeInsets(gfx::EdgeInsets{0, 8, 0, 0});
    back->addTarget(sharedAs<ViewController>(), &ViewController::backButtonPushed, ui::ControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(back));

    if (dateLabel_) {
        // Without a user, a session or a start date the heading is empty, and it still replaces
        // whatever text the label was loaded with.
        const auto sessions = user_ ? user_->sessionsSortedByDate() : std::vector<std::shared_ptr<Session>>{};
        std::string heading;
        if (!sessions.empty() && sessions.front()->startDate())
            heading = fnd::upperCase(Utilities::stringFromDate(*sessions.front()->startDate()));
        dateLabel_->setText(heading);
        dateLabel_->setFont(tqRegularFont(18));
    }

    const float scrollTop = scrollView_ ? top(*scrollView_) : 0.0f;
    const float scrollHeight = scrollView_ ? height(*scrollView_) : 0.0f;

    auto graph = std::make_shared<GraphView>(gfx::Rect(0, 10, width(*root), scrollHeight - 40));
    graph->setDrawAchievementLine(false);
    graph->setIsInHistoryMode(true);
    // GraphView takes a null user to mean the active period, so the archived one has to be in
    // place before redrawGraph.
    graph->setUser(user_);
    if (scrollView_) scrollView_->addSubview(graph);
    // Held weakly, since the scrolling area owns the curve; the local pointer keeps it alive for
    // the rest of this method.
    graphView_ = graph;

    // Beside the scrolling area, so that it stays in place while the curve scrolls.
    root->addSubview(std::make_shared<YaxisView>(gfx::Rect(10, 40, 10, height(*graph))));

    // Made at x 0 and then moved to the right side: in a root view 320 wide it covers x 305 to
    // 320.
    auto edge = std::make_shared<ui::View>(gfx::Rect(0, scrollTop, 15, scrollHeight));
    edge->setBackgroundColor(gfx::Color::black());
    setRight(*edge, right(*root));
    root->addSubview(edge);

    auto rightShade = std::make_shared<ui::ImageView>(gfx::Image::named("vertical_gradient"));
    // Placed against the edge strip, which must therefore have its final position by now. With the
    // strip's bottom at 350, the shade runs from 326 to 346.
    setRight(*rightShade, left(*edge));
    setTop(*rightShade, bottom(*edge) - 24);
    setHeight(*rightShade, 20);
    root->addSubview(rightShade);
    auto leftShade = std::make_shared<ui::ImageView>(gfx::Image::named("vertical_gradient_left"));
    setLeft(*leftShade, 0);
    setTop(*leftShade, top(*rightShade));
    setHeight(*leftShade, 20);
    root->addSubview(leftShade);

    // Set before the rebuild, because the width that redrawGraph works out depends on the padding.
    graph->setLeftPadding(caluclateLeftOffset());
    graph->redrawGraph();
    // Read after redrawGraph, which writes graphWidth. The content is exactly as high as the area,
    // so the curve scrolls sideways only.
    if (scrollView_) scrollView_->setContentSize(gfx::Size{static_cast<float>(graph->graphWidth()), scrollHeight});

    if (drinkScrollView_) {
        drinkScrollView_->setDelegate(sharedAs<HistoryGraphController>());
        const auto drinks = user_ ? user_->drinksSortedByDate() : std::vector<std::shared_ptr<Drink>>{};
        if (!drinks.empty()) drinkScrollView_->setDrinksAndHideLastAddedDrink(drinks, false);
    }
}

// user_ stays, so a later load can build the same period again; graphView_ is weak and keeps
// nothing alive.
void HistoryGraphController::viewDidUnload() {
    scrollView_.reset();
    dateLabel_.reset();
    drinkScrollView_.reset();
    ViewController::viewDidUnload();
}

int HistoryGraphController::caluclateLeftOffset() const {
    // Every archived period has a drink; without one there is no hour to start from.
    const auto drinks = user_ ? user_->drinksSortedByDate() : std::vector<std::shared_ptr<Drink>>{};
    if (drinks.empty() || !drinks.front()->date()) return 0;
    const fnd::DateComponents parts =
        fnd::Calendar().components(fnd::kCalendarUnitMinute, *drinks.front()->date());
    // A first drink at 20:15 gives 15 + 60 = 75. At one point per minute 19:00 then lies at x 0,
    // 20:00 at 60 and the drink at 75.
    return parts.minute + 60;
}

void HistoryGraphController::tqDrinkScrollViewDidSelectDrink(const std::shared_ptr<Drink>& drink) {
    playEffectVolume("menyval.wav.caf", 0.02f);
    // Both callbacks are empty because this screen does nothing when the editor finishes or is
    // aborted.
    auto editor = AddDrinkController::initWithSelectedDrinkBlockAndAbortBlockAndDrink(
        [](const std::shared_ptr<Drink>&) {}, [] {}, drink);
    // Set before the push, so the editor is already in history mode when it comes on screen.
    editor->setIsInHistoryMode(true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(editor, true);
}
