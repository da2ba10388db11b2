#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "graph/GraphView.h"
#include "kit/TQUltraLightLabel.h"
#include "kit/ViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class Drink;

// The landscape screen of the current drinking period's per-mille curve, shown while the
// phone is held sideways on the per-mille tab. Under the curve runs a row of drink icons,
// one per drink with its time; the per-mille axis stands fixed at the left while the curve
// and the icons scroll sideways together.
//
// The root container owns the screen, keeps its view in the landscape container and sends
// it the appearance calls when it swaps it in and out. Every appearance refreshes the
// whole screen 0.3 s later; a disappearance cancels a pending refresh and stops the
// curve's now-marker. The icons and the curve stay as they were until the next refresh.
class TQGraphController : public ViewController, public GraphViewDelegate {
public:
    static constexpr const char* kInterfaceName = "TQGraphController";
    static constexpr double kRefreshDelay = 0.3;
    // The sessions are rebuilt from this long before the period began.
    static constexpr double kRebuildLead = 10800.0;
    // An icon's label and its gap to the next icon.
    static constexpr int kIconLabelTag = 2;
    static constexpr float kIconTop = 46;
    static constexpr float kIconGap = 10;
    // The row starts 15 points left of the curve.
    static constexpr float kGraphInset = 15;
    // After a turn the present moment stands this far across the visible width, so that
    // the hour to come shows to its right.
    static constexpr float kPresentPlace = 2.0f / 3.0f;

    // The original's initWithNibName:bundle: reached by a plain init: whatever name is
    // given, the screen loads "TQGraphController".
    explicit TQGraphController(std::string ignoredNibName = {});
    ~TQGraphController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    // Schedules the refresh.
    void viewWillAppear(bool animated) override;
    // Cancels a pending refresh and stops the now-marker.
    void viewWillDisappear(bool animated) override;

    // Landscape only, either way round.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    bool shouldAutorotate() const { return true; }
    // The two landscape orientations, as a mask of interface-orientation bits.
    unsigned supportedInterfaceOrientations() const { return (1u << 3) | (1u << 4); }

    // Replaces a pending refresh by one after the delay.
    void updateViewWithDelay(double seconds);
    void handleTimer(fnd::Timer* timer);
    // The refresh: rebuilds the active period's sessions, lays out the icon row and
    // rebuilds the curve.
    void updateView();
    // The active period's first drink's minute + 60 (0 without drinks): the full hour
    // before that drink then stands at the curve's x 0, where its time axis starts.
    int caluclateLeftOffset();
    // A drink's icon: the type's small picture over the time, "HH:mm". The caller does
    // not own it until it adds it somewhere.
    std::shared_ptr<ui::View> drinkView(const std::shared_ptr<Drink>& drink);
    void animateLoader(fnd::Object* sender);

    // The curve ran out: refresh at once.
    void graphViewReachedZero() override;

    // Scrolls the curve so that the present moment stands about a third of the width from
    // the right edge, as far as the content allows. Nothing without a drink on the curve.
    void scrollToPresentMoment();

    // ---- Outlets
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<TQUltraLightLabel>& noSessionLabel() const { return noSessionLabel_; }
    void setNoSessionLabel(std::shared_ptr<TQUltraLightLabel> label) { noSessionLabel_ = std::move(label); }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }
    void setLoadingIndicator(std::shared_ptr<ui::ActivityIndicatorView> view) { loadingIndicator_ = std::move(view); }

    // ---- What a caller can see
    std::shared_ptr<GraphView> graphView() const { return graphView_.lock(); }
    std::shared_ptr<ui::View> imageContainerView() const { return imageContainerView_.lock(); }
    // The right edge of the last icon of the latest refresh, 0 without icons.
    int maximumRightOffset() const { return maximumRightOffset_; }
    bool hasPendingRefresh() const { return timer_ != nullptr; }

    // The names the interface file uses. Safe to call more than once; the constructor
    // calls it.
    static void registerInterfaceClasses();

private:
    // An icon holding a drink's picture and time, each centred in it.
    static std::shared_ptr<ui::View> iconWith(const std::shared_ptr<ui::View>& picture,
                                              const std::shared_ptr<ui::View>& time);
    // Hands the curve its hour-mark limit and exclusions for the icons of this refresh.
    void layOutHourMarks(GraphView& graph);

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<TQUltraLightLabel> noSessionLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
    // Owned by the view hierarchy (the scroll view).
    std::weak_ptr<GraphView> graphView_;
    std::weak_ptr<ui::View> imageContainerView_;
    int maximumRightOffset_ = 0;
    // The black edge and its fade cover this much of the visible right end.
    float rightCover_ = 0;
    // From an appearance to the refresh that follows it: the offset the appearance left,
    // so that the refresh can tell whether the user has scrolled since.
    std::optional<gfx::Point> offsetAtAppearance_;
    // Held by the run loop; it holds this screen weakly.
    std::shared_ptr<fnd::Timer> timer_;
    // The icons' time formatter while a refresh makes them.
    std::optional<fnd::DateFormatter> iconTimeFormatter_;
    // The parts of the latest refresh's icons, by drink, with what each was made from: a
    // drink whose picture and time read as before keeps its picture and its time (laid out
    // and drawn already) in the new icon that the refresh makes for it.
    struct IconSource {
        std::optional<std::int32_t> type;
        fnd::Date date;
        std::string timeZone;
        std::string locale;
        bool operator==(const IconSource&) const = default;
    };
    struct KeptIcon {
        std::weak_ptr<Drink> drink;
        IconSource source;
        std::shared_ptr<ui::View> picture;
        std::shared_ptr<ui::View> time;
    };
    std::unordered_map<const Drink*, KeptIcon> keptIcons_;
};
