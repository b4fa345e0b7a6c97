#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sdk/core/zindo_sdk_config.h"

namespace ZindoNameSpace {

// What our own ad-mediation layer reports with its events.
struct HouseAdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
    std::string placement;
    double revenue = 0;
};

struct HouseErrorInfo {
    std::int32_t code = 0;
    std::string message;
};

struct HouseReward {
    std::string label;
    int amount = 0;
};

enum class HouseAdFormat { Rewarded, Interstitial, AppOpen, Banner };

// Handlers of one format; any may be empty. Subscribing twice delivers every event twice.
struct HouseAdEvents {
    std::function<void(const std::string&, const HouseAdInfo&)> loaded;
    std::function<void(const std::string&, const HouseErrorInfo&)> loadFailed;
    std::function<void(const std::string&, const HouseAdInfo&)> displayed;
    std::function<void(const std::string&, const HouseErrorInfo&, const HouseAdInfo&)> displayFailed;
    std::function<void(const std::string&, const HouseAdInfo&)> hidden;
    std::function<void(const std::string&, const HouseAdInfo&)> clicked;
    std::function<void(const std::string&, const HouseAdInfo&)> revenuePaid;
    std::function<void(const std::string&, const HouseReward&, const HouseAdInfo&)> receivedReward;
    std::function<void(const std::string&, const HouseAdInfo&)> expanded;
    std::function<void(const std::string&, const HouseAdInfo&)> collapsed;
};

struct HouseAdsSettings {
    double fill = 1.0;            // share of loads that find an advert; the others fail with "No Fill"
    double latencySeconds = 1.0;  // game time from a load to its answer
    double failRate = 0.0;        // share of shows of a loaded advert that fail to display
    double countdownSeconds = 5.0;
    double revenue = 0.01;  // per impression, in dollars
    // Rewarded adverts a game day allows for each use the game caps; the game keeps the count.
    int dailyRevivals = 1;
    int dailyFreeCoins = 3;
    std::uint64_t seed = 0;  // 0 seeds from the clock
};

// Draws the showing advert; the desktop build shows a full-screen overlay (house_ad_overlay.h).
class HouseAdPresenter {
  public:
    virtual ~HouseAdPresenter() = default;
    // False when the advert cannot be drawn now (no scene): the show then fails to display.
    // showId names this show for abandon_current.
    virtual bool Show(HouseAdFormat format, const std::string& unitId, std::uint64_t showId) = 0;
    virtual void Hide() = 0;
    virtual void ShowBanner(const std::string& unitId, BannerPosition pos,
                            std::array<float, 4> background) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;
};

// The "house" advert network standing in for an ad-mediation SDK. Loads answer after the configured
// latency in game time; a full-screen advert shows until it is closed, and a rewarded one earns its
// reward when its countdown ends. Every event is delivered on the main thread. At most one load per
// format and unit is in flight, and one advert shows at a time.
class HouseAds {
  public:
    HouseAds();
    ~HouseAds();
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    static HouseAds& instance();
    // Drops every advert, subscriber and pending answer (process shutdown and tests).
    static void Reset();

    void configure(const HouseAdsSettings& settings);
    const HouseAdsSettings& settings() const { return settings_; }
    void set_presenter(std::shared_ptr<HouseAdPresenter> presenter) { presenter_ = std::move(presenter); }

    // SDK-wide calls.
    void subscribe_initialized(std::function<void()> handler);
    void set_sdk_key(const std::string& key) { sdkKey_ = key; }
    void set_verbose_logging(bool verbose) { verbose_ = verbose; }
    void initialize_sdk();
    bool is_initialized() const { return initialized_; }
    void show_mediation_debugger();

    // Per format.
    void subscribe(HouseAdFormat format, HouseAdEvents events);
    void load_ad(HouseAdFormat format, const std::string& unitId);
    bool is_ad_ready(HouseAdFormat format, const std::string& unitId) const;
    void show_ad(HouseAdFormat format, const std::string& unitId);

    // Banners show in place once loaded; they reload by themselves after a failure.
    void create_banner(const std::string& unitId, BannerPosition pos);
    void set_banner_background_color(const std::string& unitId, float r, float g, float b, float a);
    void show_banner(const std::string& unitId);
    void hide_banner(const std::string& unitId);
    bool banner_visible(const std::string& unitId) const;

    // The showing advert. finish_current ends it as a viewer would: rewarded = true watches it to the end
    // (a rewarded advert earns its reward unless it already has), false closes it early. Both hide it.
    // Returns false when no advert is showing. Headless scripts and the overlay's close control call it.
    bool finish_current(bool rewarded);
    // The overlay of the showing advert went away with its scene: end the advert as closed.
    void abandon_current(std::uint64_t showId);
    bool showing() const { return current_ != nullptr; }
    std::uint64_t current_show_id() const;
    HouseAdFormat showing_format() const;
    // Seconds left until a showing rewarded advert earns its reward (0 once earned or when none shows).
    double countdown_left() const;
    std::uint64_t loads_started(HouseAdFormat format) const;

  private:
    struct Slot;
    struct Showing;
    struct Banner;
    Slot& slot(HouseAdFormat format, const std::string& unitId);
    const Slot* find_slot(HouseAdFormat format, const std::string& unitId) const;
    std::vector<HouseAdEvents>& events(HouseAdFormat format);
    HouseAdInfo make_info(const std::string& unitId) const;
    void answer_load(HouseAdFormat format, const std::string& unitId);
    void finish_countdown(std::uint64_t showId);
    bool end_current(bool rewarded, bool hidePresenter);
    double roll();

    HouseAdsSettings settings_;
    std::shared_ptr<HouseAdPresenter> presenter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::mt19937_64 random_{1};
    std::string sdkKey_;
    bool verbose_ = false;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void()>> initHandlers_;
    std::vector<HouseAdEvents> events_[4];
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::unique_ptr<Banner>> banners_;
    std::unique_ptr<Showing> current_;
    std::uint64_t nextShowId_ = 1;
    std::uint64_t loadsStarted_[4] = {0, 0, 0, 0};
};

}  // namespace ZindoNameSpace
