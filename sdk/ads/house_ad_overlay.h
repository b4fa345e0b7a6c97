#pragma once
#include <functional>
#include <string>

#include "engine/object.h"
#include "sdk/ads/house_ads.h"

namespace eng {
class Scene;
}

namespace ZindoNameSpace {

class HouseAdOverlayView;

// The desktop face of the house network: a full-screen overlay in the current scene with the advert's
// countdown and a close control, and a banner strip at its anchor. The scene under a full-screen advert is
// frozen until it hides, as a phone app is suspended under a real one. Built from engine screen objects, so
// it also exists (undrawn) in headless runs, where scripts end it through HouseAds::finish_current.
class HouseAdOverlayPresenter : public HouseAdPresenter {
  public:
    static constexpr const char* OVERLAY_NAME = "HouseAdOverlay";
    static constexpr const char* CLOSE_NAME = "HouseAdClose";
    static constexpr const char* COUNTDOWN_NAME = "HouseAdCountdown";
    static constexpr const char* BANNER_NAME = "HouseAdBanner";

    explicit HouseAdOverlayPresenter(std::function<eng::Scene*()> currentScene);

    bool Show(HouseAdFormat format, const std::string& unitId, std::uint64_t showId) override;
    void Hide() override;
    void ShowBanner(const std::string& unitId, BannerPosition pos, std::array<float, 4> background) override;
    void HideBanner(const std::string& unitId) override;

  private:
    std::function<eng::Scene*()> scene;
    eng::Ref<eng::GameObject> overlay;
    eng::Ref<HouseAdOverlayView> view;
    eng::Ref<eng::GameObject> banner;
};

// Shows the seconds left to the reward; swallows presses so the board beneath stays still.
class HouseAdOverlayView : public eng::Behaviour {
  public:
    HouseAdFormat format = HouseAdFormat::Rewarded;
    std::uint64_t showId = 0;  // set once the network has accepted the show
    eng::Ref<eng::GameObject> countdown;

    // A scene load removes the overlay with its scene; the advert must not stay open without a face.
    ~HouseAdOverlayView() override;

    void update(float dt) override;
    bool wants_pointer() const override { return true; }
    bool runs_while_frozen() const override { return true; }
};

// The close control: ends the advert as a viewer closing it (the reward stands if it was earned).
class HouseAdCloseControl : public eng::Behaviour {
  public:
    bool wants_pointer() const override { return true; }
    bool runs_while_frozen() const override { return true; }
    void on_pointer_up(const eng::PointerEvent&) override;
};

}  // namespace ZindoNameSpace
