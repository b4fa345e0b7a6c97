#pragma once
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/render/screen.h"
#include "engine/scene.h"

namespace fog {

class GameController;
class Card;

// Smallest side of anything the player presses, in layout units.
inline constexpr float kTouchTarget = 48;

// A world rectangle: what the camera must be able to show.
struct WorldBox {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
};

// One thing the player presses or reads at a glance, where it is on screen (window pixels, y down).
struct ScreenControl {
    std::string name;
    eng::ScreenBox rect;
    bool shown = false;
};

// Lays the interface out from the window's safe area in layout units, every time the window's size, density
// or safe area changes: the pause and speed controls in a band along the top, the counters and the bottom
// buttons in a band along the bottom (one row when they fit, else rows that wrap with narrower counters),
// the describe panel just above the bottom band, notices and the book fitted inside the safe area. The
// board is shown in what the bands leave free: the camera fits the whole board there at its widest zoom,
// and a card or a pack that comes to rest under a band is moved back into view.
class ScreenLayout : public eng::Behaviour {
  public:
    static ScreenLayout* instance;
    struct Units;  // the safe area in units, y up

    ~ScreenLayout() override;
    void awake() override;
    void update(float dt) override;

    // Lays everything out for this window now (also done by update when the window changes).
    void apply(eng::Vec2 viewport, eng::ScreenBox safe);

    // The safe area minus the top and bottom bands, in window pixels: where the board shows.
    eng::ScreenBox board_view() const { return board_view_; }
    const std::vector<eng::ScreenBox>& bands() const { return bands_; }
    eng::Vec2 viewport() const { return viewport_; }
    bool portrait() const { return portrait_; }

    // Looks at a card on this board every few frames from now on, until it is found at rest there.
    void watch(Card& c);
    // How many cards it looks at, in turn, for having come to rest (none on a board at rest).
    size_t watched_cards() const;

  private:
    static constexpr size_t kRestSlices = 6;
    void place_bands(float s, eng::Vec2 viewport, eng::ScreenBox safe);
    void fit_strip(eng::Vec2 viewport);
    void keep_cards_clear();
    bool keep_clear(Card& c, const GameController& gc, const eng::Camera& cam, float per_px);
    float out_of_bands(const eng::ScreenBox& box) const;
    float clear_spot(const Card& c, float y, float dir, const eng::Camera& cam, bool& clear);
    void lay_out_book(const Units& u, float cx, float cy);

    eng::Vec2 viewport_{};
    eng::ScreenBox safe_{};
    float density_ = 0;
    eng::ScreenBox board_view_{};
    std::vector<eng::ScreenBox> bands_;
    bool portrait_ = false;
    size_t rest_round_ = 0;
    // The cards that may come to rest, each looked at in one frame of every kRestSlices; a card found at
    // rest leaves its list until it moves (its update then puts it back), so a board at rest costs nothing.
    std::array<std::vector<eng::Ref<Card>>, kRestSlices> watched_;
    size_t next_slice_ = 0;
    bool seeded_ = false;           // the cards on the board before this layout were put on the lists
    std::vector<eng::Area*> near_;  // kept for its capacity: no allocation in a steady frame
    std::unordered_map<std::string, float> strip_home_;
    std::unordered_map<std::string, float>
        book_heights_;  // each book control's own height  // the scene's own x of each strip item
};

// The board at the current storage level with its margin, and the shop strip above it.
WorldBox board_extent(const GameController& gc);
// Puts the middle of `view` (window pixels) over the middle of the board.
void centre_camera_on_board(eng::Camera& cam, const GameController& gc, eng::ScreenBox view);
// The camera size of the widest zoom-out: the storage level's own, or more when the window needs it to
// show the whole board in the board view.
float widest_size(const GameController& gc, eng::ScreenBox view, float viewport_h);

// The camera size a window starts from: the widest, but where the board view is taller than wide, as close as
// shows the board's whole height and the whole shop strip, and no closer than the desktop look.
float first_view_size(const GameController& gc, eng::ScreenBox view, eng::Vec2 viewport);
// The closest zoom the camera allows.
inline constexpr float kClosestSize = 3;

// The camera size that shows all of `box` inside `view` (window pixels) of a window `viewport_h` high.
float fit_size(const WorldBox& box, eng::ScreenBox view, float viewport_h);

// The screen rectangle of a world box centred at `centre`, as the camera shows it.
eng::ScreenBox world_box_on_screen(const eng::Camera& cam, eng::Vec3 centre, eng::Vec2 size);

// Every screen control (pressable control objects), the shop buttons, the sell area and the counters, with
// whether each can be seen and pressed now: active, and not under a mask or window drawn over it.
std::vector<ScreenControl> screen_controls(eng::Scene& scene);

}  // namespace fog
