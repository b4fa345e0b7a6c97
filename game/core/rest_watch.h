#pragma once
#include "engine/math.h"

namespace fog {

// Where the screen layout last saw a thing on the board, and whether it has moved since it last came to
// rest: things are moved out from under the interface only once they stop.
struct RestWatch {
    eng::Vec3 seen{};
    bool moving = true;

    // True once for each stop: at `p` again after being seen elsewhere.
    bool came_to_rest(eng::Vec3 p) {
        if (!(p == seen)) {
            seen = p;
            moving = true;
            return false;
        }
        if (!moving) return false;
        moving = false;
        return true;
    }
};

}  // namespace fog
