#pragma once
#include "engine/math.h"

namespace fog {

// Where the screen layout last saw a thing on the board, and whether it has moved since it last came to
// rest: things are moved out from under the interface only once they stop.
struct RestWatch {
    eng::Vec3 seen{};
    bool moving = true;
    // Last moved out from under the interface onto other things (nowhere clear in view): if the push puts it
    // back under, it is left there until it rests clear of the interface or is picked up.
    bool crowded = false;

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
