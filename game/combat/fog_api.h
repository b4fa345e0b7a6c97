#pragma once

namespace eng {
class GameObject;
}

namespace fog {

// Sets the day number a fog was made with (it selects the group the fog releases). `fog` is an object made
// from the controller's fog template; implemented with the fog behaviour in combat/fog.cpp.
void set_fog_day(eng::GameObject& fog, int day_num);

}  // namespace fog
