#pragma once
#include <array>

#include "engine/render/sdl/raster_shapes.h"
#include "game/core/scene_values.h"

namespace app {

// The game's icon: three cards stacked as on the board, title strips showing, in the card colours of the
// content, over a band of fog. Square, `size` pixels, transparent around the cards.
eng::ArgbImage draw_icon(int size, const std::array<fog::SceneValues::Rgb, 3>& cards);

// The three card colours the icon uses, picked from the content's card backgrounds.
std::array<fog::SceneValues::Rgb, 3> icon_colours(const fog::SceneValues& values);

}  // namespace app
