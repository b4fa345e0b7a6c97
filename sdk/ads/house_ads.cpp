/*
 * Simulates an advert network inside the process: loads are answered after a delay with a random
 * fill or failure, and shows run until something ends them. A load marks a slot for its format and
 * unit as ready, show_ad uses that slot up and sets current_, and end_current clears it and sends
 * the hidden event. Delayed steps go through ZindoCommon's action queue and check alive_ before
 * touching the object, since Reset may have replaced it. Event handlers may call back into this
 * class, so state is updated and handler lists are copied before they run.
 */
#include "sdk/ads/house_ads.h"

#include <algorithm>
#include <chrono>

#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {

// Codes reported to subscribers: kNoFill goes to loadFailed, the other three to displayFailed.
constexpr std::int32_t kNoFill = 204;
constexpr std::int32_t kDisplayFailed = -5201;
constexpr std::int32_t kNotReady = -24;
constexpr std::int32_t kAlreadyShowing = -23;
constexpr const char* kNetworkName = "house";

// The enum value indexes events_ and loadsStarted_, both of length 4, so a new format needs both
// arrays enlarged.
int index(HouseAdFormat f) {
    return static_cast<int>(f);
}

// Created on first use and replaced by Reset, so a reference obtained from instance() must not be
// kept across a Reset.
std::unique_ptr<HouseAds>& holder() {
    static std::unique_ptr<HouseAds> h = std::make_unique<HouseAds>();
    return h;
}

}  // namespace

// Load state of one format and unit pair. loading and ready are not true together: a load starts
// only when both are false, and its answer clears loading before it may set ready.
struct HouseAds::Slot {
    HouseAdFormat format;
    std::string unitId;
    bool loading = false;
    bool ready = false;
};

// The one full-screen show in progress. Its id is at least 1, which leaves 0 free to mean that
// nothing is showing.
struct HouseAds::Showing {
    std::uint64_t id;
    HouseAdFormat format;
    std::string unitId;
    HouseAdInfo info;
    double rewardAt = 0;  // game time at which a rewarded advert earns its reward
    bool rewarded = false;
};

// A banner's settings as last requested; visible keeps repeated show or hide calls from reaching
// the presenter twice.
struct HouseAds::Banner {
    std::string unitId;
    BannerPosition pos;
    bool loaded = false;
    bool visible = false;
    std::array<float, 4> background{1, 1, 1, 1};
};

HouseAds::HouseAds() = default;
HouseAds::~HouseAds() {
    *alive_ = false;
}

HouseAds& HouseAds::instance() {
    return *holder();
}

// The overlay is hidden while the old network still exists, and no hidden event is sent. The new
// instance starts with default settings, no presenter and no subscribers, so all of these must be
// set again.
void HouseAds::Reset() {
    auto& h = holder();
    if (h && h->presenter_ && h->current_) h->presenter_->Hide();
    h = std::make_unique<HouseAds>();
}

// Out-of-range values are pulled into range instead of rejected: a fill of 1.5 becomes 1 and a
// latency of -2 becomes 0. A nonzero seed makes the sequence of fills and failures repeatable.
void HouseAds::configure(const HouseAdsSettings& settings) {
    settings_ = settings;
    settings_.fill = std::clamp(settings_.fill, 0.0, 1.0);
    settings_.failRate = std::clamp(settings_.failRate, 0.0, 1.0);
    settings_.latencySeconds = std::max(0.0, settings_.latencySeconds);
    settings_.countdownSeconds = std::max(0.0, settings_.countdownSeconds);
    settings_.dailyRevivals = std::max(0, settings_.dailyRevivals);
    settings_.dailyFreeCoins = std::max(0, settings_.dailyFreeCoins);
    std::uint64_t seed = settings_.seed;
    if (seed == 0)
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_.seed(seed);
}

// Draws from the half-open range 0 to 1, so comparing with "less than p" succeeds with probability
// p.
double HouseAds::roll() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

void HouseAds::subscribe_initialized(std::function<void()> handler) {
    initHandlers_.push_back(std::move(handler));
}

// Completes on a later action, not inside this call; calls made while it is pending or after it is
// done are ignored.
void HouseAds::initialize_sdk() {
    if (initialized_ || initializing_) return;
    initializing_ = true;
    // The weak pointer expires when this object is destroyed, so an action still queued after
    // Reset returns without using the dangling this.
    std::weak_ptr<bool> alive = alive_;
    ZindoCommon::DelayRunActionNext([this, alive] {
        if (alive.expired()) return;
        initializing_ = false;
        initialized_ = true;
        if (verbose_) ZindoCommon::DebugLog("house network initialised");
        // Handlers run on a copy because one may subscribe another and reallocate the list.
        // initialized_ is already true, so they can start loads at once.
        auto handlers = initHandlers_;
        for (auto& h : handlers)
            if (h) h();
    });
}

void HouseAds::show_mediation_debugger() {
    std::string line = "house network debugger:";
    for (const auto& s : slots_)
        line += " [" + s->unitId + (s->ready ? " ready" : s->loading ? " loading" : " idle") + "]";
    ZindoCommon::DebugLog(line);
}

std::vector<HouseAdEvents>& HouseAds::events(HouseAdFormat format) {
    return events_[index(format)];
}

void HouseAds::subscribe(HouseAdFormat format, HouseAdEvents e) {
    events(format).push_back(std::move(e));
}

// Finds or creates the slot. Slots are held by pointer, so the returned reference stays valid when
// a handler's load adds another slot and the vector grows.
HouseAds::Slot& HouseAds::slot(HouseAdFormat format, const std::string& unitId) {
    for (auto& s : slots_)
        if (s->format == format && s->unitId == unitId) return *s;
    slots_.push_back(std::make_unique<Slot>(Slot{format, unitId}));
    return *slots_.back();
}

const HouseAds::Slot* HouseAds::find_slot(HouseAdFormat format, const std::string& unitId) const {
    for (const auto& s : slots_)
        if (s->format == format && s->unitId == unitId) return s.get();
    return nullptr;
}

HouseAdInfo HouseAds::make_info(const std::string& unitId) const {
    return HouseAdInfo{unitId, kNetworkName, "", settings_.revenue};
}

// A request made before initialization or with an empty unit is dropped without an event. So is
// one for a slot already loading or ready, whose advert is still waiting to be shown.
void HouseAds::load_ad(HouseAdFormat format, const std::string& unitId) {
    if (!initialized_ || unitId.empty()) return;
    Slot& s = slot(format, unitId);
    if (s.loading || s.ready) return;  // one load per format and unit at a time
    s.loading = true;
    ++loadsStarted_[index(format)];
    std::weak_ptr<bool> alive = alive_;
    ZindoCommon::DelayRunActionDelay(
        [this, alive, format, unitId] {
            if (!alive.expired()) answer_load(format, unitId);
        },
        settings_.latencySeconds);
}

void HouseAds::answer_load(HouseAdFormat format, const std::string& unitId) {
    Slot& s = slot(format, unitId);
    // Cleared before the handlers run, so a loadFailed handler can call load_ad for the same unit
    // straight away.
    s.loading = false;
    auto handlers = events(format);
    // With a fill of 0.25, a roll of 0.1 finds an advert and 0.3 does not. A fill of 0 fails
    // without drawing a random number.
    if (settings_.fill <= 0 || roll() >= settings_.fill) {
        HouseErrorInfo err{kNoFill, "No Fill"};
        for (auto& h : handlers)
            if (h.loadFailed) h.loadFailed(unitId, err);
    } else {
        s.ready = true;
        if (format == HouseAdFormat::Banner) {
            for (auto& b : banners_)
                if (b->unitId == unitId) b->loaded = true;
        }
        HouseAdInfo info = make_info(unitId);
        for (auto& h : handlers)
            if (h.loaded) h.loaded(unitId, info);
    }
    // Banners refresh by themselves until they have an advert.
    if (format == HouseAdFormat::Banner && !s.ready) {
        // The retry goes through load_ad, so it does nothing if a handler has already started
        // another load for this unit or obtained an advert.
        std::weak_ptr<bool> alive = alive_;
        ZindoCommon::DelayRunActionDelay(
            [this, alive, unitId] {
                if (!alive.expired()) load_ad(HouseAdFormat::Banner, unitId);
            },
            30);
    }
}

bool HouseAds::is_ad_ready(HouseAdFormat format, const std::string& unitId) const {
    const Slot* s = find_slot(format, unitId);
    return s && s->ready;
}

// Each refusal is reported through displayFailed, not returned. An advert already on screen takes
// precedence over a missing one when the error is chosen.
void HouseAds::show_ad(HouseAdFormat format, const std::string& unitId) {
    HouseAdInfo info = make_info(unitId);
    auto handlers = events(format);
    Slot* s = unitId.empty() ? nullptr : &slot(format, unitId);
    if (!s || !s->ready || current_) {
        HouseErrorInfo err = current_ ? HouseErrorInfo{kAlreadyShowing, "another advert is showing"}
                                      : HouseErrorInfo{kNotReady, "no advert is ready"};
        for (auto& h : handlers)
            if (h.displayFailed) h.displayFailed(unitId, err, info);
        return;
    }
    // The loaded advert is used up here, before the display can fail, so a failed show also needs
    // a new load.
    s->ready = false;
    if (settings_.failRate > 0 && roll() < settings_.failRate) {
        HouseErrorInfo err{kDisplayFailed, "the advert failed to display"};
        for (auto& h : handlers)
            if (h.displayFailed) h.displayFailed(unitId, err, info);
        return;
    }
    // The presenter receives the id the show will have, but the counter moves on only after it
    // accepts. Without a presenter the show goes ahead undrawn.
    if (presenter_ && !presenter_->Show(format, unitId, nextShowId_)) {
        HouseErrorInfo err{kDisplayFailed, "there is no screen to show the advert on"};
        for (auto& h : handlers)
            if (h.displayFailed) h.displayFailed(unitId, err, info);
        return;
    }
    current_ = std::make_unique<Showing>(Showing{nextShowId_++, format, unitId, info});
    std::uint64_t id = current_->id;
    if (format == HouseAdFormat::Rewarded) {
        // The timer below delivers the reward, while rewardAt only feeds countdown_left. Both use
        // the same countdown length.
        current_->rewardAt = ZindoCommon::GameTime() + settings_.countdownSeconds;
        std::weak_ptr<bool> alive = alive_;
        ZindoCommon::DelayRunActionDelay(
            [this, alive, id] {
                if (!alive.expired()) finish_countdown(id);
            },
            settings_.countdownSeconds);
    }
    // A displayed handler may already end the show, so this loop uses the local handlers and info
    // and does not touch current_.
    for (auto& h : handlers) {
        if (h.displayed) h.displayed(unitId, info);
        if (h.revenuePaid) h.revenuePaid(unitId, info);
    }
}

// Reached from the timer and from end_current; the checks make the reward come at most once per
// show. If show 1 is closed after 2 s of a 5 s countdown and show 2 opens, the timer of show 1
// finds id 2 and leaves it alone.
void HouseAds::finish_countdown(std::uint64_t showId) {
    if (!current_ || current_->id != showId || current_->rewarded) return;
    current_->rewarded = true;
    // Copied because a reward handler may close the advert, which destroys the Showing object
    // these come from.
    std::string unitId = current_->unitId;
    HouseAdInfo info = current_->info;
    auto handlers = events(HouseAdFormat::Rewarded);
    for (auto& h : handlers)
        if (h.receivedReward) h.receivedReward(unitId, HouseReward{"coin", 1}, info);
}

bool HouseAds::finish_current(bool rewarded) {
    return end_current(rewarded, true);
}

// Called as the overlay is being destroyed, so the presenter is not asked to hide it again. An id
// from an earlier show is ignored.
void HouseAds::abandon_current(std::uint64_t showId) {
    if (current_ && current_->id == showId) end_current(false, false);
}

std::uint64_t HouseAds::current_show_id() const {
    return current_ ? current_->id : 0;
}

bool HouseAds::end_current(bool rewarded, bool hidePresenter) {
    if (!current_) return false;
    // The reward goes out before the hidden event, so subscribers know the outcome by the time the
    // advert closes.
    if (rewarded && current_->format == HouseAdFormat::Rewarded) finish_countdown(current_->id);
    if (!current_) return true;  // a reward handler may already have closed it
    // Taking the show out of current_ first lets a hidden handler start the next advert, and stops
    // a nested call from ending this show twice.
    std::unique_ptr<Showing> done = std::move(current_);
    // Hiding must precede the handlers, or it would take down an advert that one of them has just
    // opened.
    if (presenter_ && hidePresenter) presenter_->Hide();
    auto handlers = events(done->format);
    for (auto& h : handlers)
        if (h.hidden) h.hidden(done->unitId, done->info);
    return true;
}

// Rewarded is also the answer when nothing is showing, so check showing() first.
HouseAdFormat HouseAds::showing_format() const {
    return current_ ? current_->format : HouseAdFormat::Rewarded;
}

// With a 5 s countdown begun at game time 10, this gives 3 at time 12. It is held at 0 if the time
// has passed but the reward timer has not yet run.
double HouseAds::countdown_left() const {
    if (!current_ || current_->format != HouseAdFormat::Rewarded || current_->rewarded) return 0;
    return std::max(0.0, current_->rewardAt - ZindoCommon::GameTime());
}

std::uint64_t HouseAds::loads_started(HouseAdFormat format) const {
    return loadsStarted_[index(format)];
}

// A repeated call for the same unit only stores the new position and starts no load. A visible
// strip does not move until it is hidden and shown again.
void HouseAds::create_banner(const std::string& unitId, BannerPosition pos) {
    if (unitId.empty()) return;
    for (auto& b : banners_)
        if (b->unitId == unitId) {
            b->pos = pos;
            return;
        }
    banners_.push_back(std::make_unique<Banner>(Banner{unitId, pos}));
    load_ad(HouseAdFormat::Banner, unitId);
}

// Stored for the next show_banner; a strip already on screen keeps its colour. A unit without a
// banner is ignored.
void HouseAds::set_banner_background_color(const std::string& unitId, float r, float g, float b, float a) {
    for (auto& banner : banners_)
        if (banner->unitId == unitId) banner->background = {r, g, b, a};
}

void HouseAds::show_banner(const std::string& unitId) {
    for (auto& b : banners_)
        if (b->unitId == unitId && !b->visible) {
            b->visible = true;
            if (presenter_) presenter_->ShowBanner(unitId, b->pos, b->background);
        }
}

void HouseAds::hide_banner(const std::string& unitId) {
    for (auto& b : banners_)
        if (b->unitId == unitId && b->visible) {
            b->visible = false;
            if (presenter_) presenter_->HideBanner(unitId);
        }
}

bool HouseAds::banner_visible(const std::string& unitId) const {
    for (const auto& b : banners_)
        if (b->unitId == unitId) return b->visible;
    return false;
}

}  // namespace ZindoNameSpace
