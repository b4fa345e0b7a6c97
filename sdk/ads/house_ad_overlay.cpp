/*
 * Builds the advert's on-screen face out of engine screen objects: a dark full-screen overlay with
 * title, unit name, countdown and close button, and a separate banner strip. The presenter creates
 * and destroys these objects, while the ad network keeps the state of the show. Each frame the
 * view copies the network's countdown into the label, and the close button asks the network to end
 * the show, which in turn calls Hide(). The show id links the two sides: a view destroyed while it
 * still holds a nonzero id reports its show as abandoned.
 */
#include "sdk/ads/house_ad_overlay.h"

#include <cmath>

#include "engine/render/components.h"
#include "engine/scene.h"

namespace ZindoNameSpace {

namespace {

constexpr float kScreenW = 1280;
constexpr float kScreenH = 720;

eng::GameObject& screen_child(eng::Scene& s, const char* name, eng::Transform& parent, eng::Vec2 pos,
                              eng::Vec2 size) {
    eng::GameObject& obj = s.create(name, &parent);
    obj.transform().set_local_position({pos.x, pos.y, 0});
    auto& rect = obj.add<eng::ScreenRect>();
    rect.size = size;
    return obj;
}

eng::TextLabel& label(eng::GameObject& obj, const std::string& text, float size, eng::Color color) {
    auto& l = obj.add<eng::TextLabel>();
    l.set_text(text);
    l.size = size;
    l.color = color;
    l.align = eng::TextAlign::Center;
    return l;
}

// Seconds are rounded up, so 4.2 s left reads "Reward in 5 s" and the text does not show 0 s while
// time remains. Formats other than Rewarded have no countdown and get a fixed line.
std::string countdown_text(HouseAdFormat format) {
    if (format != HouseAdFormat::Rewarded) return "Close the advert whenever you like";
    double left = HouseAds::instance().countdown_left();
    if (left <= 0) return "Reward earned - close the advert";
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
}

eng::Vec2 anchor_of(BannerPosition pos) {
    switch (pos) {
        case BannerPosition::TopLeft:
            return {0, 1};
        case BannerPosition::TopCenter:
            return {0.5f, 1};
        case BannerPosition::TopRight:
            return {1, 1};
        case BannerPosition::Centered:
            return {0.5f, 0.5f};
        case BannerPosition::CenterLeft:
            return {0, 0.5f};
        case BannerPosition::CenterRight:
            return {1, 0.5f};
        case BannerPosition::BottomLeft:
            return {0, 0};
        case BannerPosition::BottomCenter:
            return {0.5f, 0};
        case BannerPosition::BottomRight:
            return {1, 0};
    }
    // Reached only for a value outside the cases above, which is then treated as bottom centre.
    return {0.5f, 0};
}

}  // namespace

HouseAdOverlayPresenter::HouseAdOverlayPresenter(std::function<eng::Scene*()> currentScene)
    : scene(std::move(currentScene)) {}

// Replaces an overlay that is still up, then builds the new one in whichever scene is current at
// this moment. Returns false with nothing built when there is no scene, and the network then
// reports a display failure.
bool HouseAdOverlayPresenter::Show(HouseAdFormat format, const std::string& unitId, std::uint64_t showId) {
    Hide();
    eng::Scene* s = scene ? scene() : nullptr;
    if (!s) return false;
    eng::GameObject& root = s->create(OVERLAY_NAME);
    auto& rect = root.add<eng::ScreenRect>();
    rect.anchor = {0.5f, 0.5f};
    rect.size = {kScreenW, kScreenH};
    auto& back = root.add<eng::SpriteRenderer>();
    back.picture = "shape:rect";
    back.color = {0.04f, 0.06f, 0.09f, 0.94f};
    back.size = {kScreenW, kScreenH};

    eng::GameObject& title = screen_child(*s, "HouseAdTitle", root.transform(), {0, 120}, {900, 80});
    label(title,
          format == HouseAdFormat::Rewarded ? "House advert: watch to earn your reward" : "House advert", 44,
          {1, 1, 1, 1});
    eng::GameObject& unit = screen_child(*s, "HouseAdUnit", root.transform(), {0, 60}, {900, 40});
    label(unit, unitId, 22, {0.7f, 0.75f, 0.8f, 1});
    eng::GameObject& count = screen_child(*s, COUNTDOWN_NAME, root.transform(), {0, -40}, {900, 60});
    label(count, countdown_text(format), 36, {1, 0.85f, 0.3f, 1});

    // The centre lies at (580, 300) from the middle of the screen, so the 72-unit button ends 24
    // units short of the right and top edges.
    eng::GameObject& close =
        screen_child(*s, CLOSE_NAME, root.transform(), {kScreenW / 2 - 60, kScreenH / 2 - 60}, {72, 72});
    auto& closeBack = close.add<eng::SpriteRenderer>();
    closeBack.picture = "shape:round";
    closeBack.color = {0.85f, 0.85f, 0.88f, 1};
    closeBack.size = {72, 72};
    closeBack.order = 1;
    label(close, "X", 40, {0.1f, 0.1f, 0.12f, 1});
    close.add<HouseAdCloseControl>();

    // The view gets its format, id and label before the tree is awakened.
    auto& v = root.add<HouseAdOverlayView>();
    v.format = format;
    v.showId = showId;
    v.countdown = &count;
    s->awake_tree(root);
    overlay = &root;
    view = &v;
    // Freezing stops the game below. The view and the close control keep working because they
    // declare that they run while frozen.
    s->set_frozen(true);
    return true;
}

// Clearing the id has to come before the destroy, or the view's destructor would report a
// deliberate hide as an abandoned show. Does nothing visible when no overlay is up, so Show() can
// call it unconditionally.
void HouseAdOverlayPresenter::Hide() {
    if (HouseAdOverlayView* v = view.get()) v->showId = 0;  // hidden on purpose: nothing to abandon
    if (eng::GameObject* o = overlay.get()) {
        o->scene().set_frozen(false);
        o->scene().destroy(*o);
    }
    overlay = nullptr;
    view = nullptr;
}

void HouseAdOverlayPresenter::ShowBanner(const std::string& unitId, BannerPosition pos,
                                         std::array<float, 4> background) {
    // One strip is held at a time, so the previous one goes first, whichever unit it belonged to.
    HideBanner(unitId);
    eng::Scene* s = scene ? scene() : nullptr;
    if (!s) return;
    const eng::Vec2 size{640, 100};
    // For TopLeft the anchor is {0, 1} and the offset below becomes (320, -50), half the strip's
    // size inward from the corner. Centered gives no offset.
    eng::Vec2 anchor = anchor_of(pos);
    eng::GameObject& root = s->create(BANNER_NAME);
    auto& rect = root.add<eng::ScreenRect>();
    rect.anchor = anchor;
    rect.size = size;
    // Keep the strip inside the screen at edge anchors.
    root.transform().set_local_position({(0.5f - anchor.x) * size.x, (0.5f - anchor.y) * size.y, 0});
    auto& back = root.add<eng::SpriteRenderer>();
    back.picture = "shape:rect";
    back.color = {background[0], background[1], background[2], background[3]};
    back.size = size;
    label(root, "House banner " + unitId, 26, {0.15f, 0.15f, 0.2f, 1});
    s->awake_tree(root);
    banner = &root;
}

void HouseAdOverlayPresenter::HideBanner(const std::string&) {
    if (eng::GameObject* b = banner.get()) b->scene().destroy(*b);
    banner = nullptr;
}

// A nonzero id means the overlay went away without Hide(), for example with its scene. The network
// ignores the id if that show is no longer the current one.
HouseAdOverlayView::~HouseAdOverlayView() {
    if (showId) HouseAds::instance().abandon_current(showId);
}

// The frame time is not used: the text is worked out afresh from the network's clock, so it cannot
// drift from the moment the reward is due.
void HouseAdOverlayView::update(float) {
    if (auto* c = countdown.get())
        if (auto* l = c->get<eng::TextLabel>()) l->set_text(countdown_text(format));
}

// Passing false grants no reward here; one already earned by the countdown has been delivered and
// stays.
void HouseAdCloseControl::on_pointer_up(const eng::PointerEvent&) {
    HouseAds::instance().finish_current(false);
}

}  // namespace ZindoNameSpace
