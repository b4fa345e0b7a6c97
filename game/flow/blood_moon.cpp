/*
 * Works out what the blood moon days will bring and when to warn of them. A fixed day table gives
 * fog numbers, the forecast turns those into enemy groups and adds up their health, and the tip
 * functions choose a text key and the values to fill it with.
 */
#include "game/flow/blood_moon.h"

#include <string>

#include "game/combat/fog.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"

namespace fog {

std::vector<int> blood_moon_fogs(int day) {
    switch (day) {
        case 31:
            return {8, 12, 16};
        case 32:
            return {20, 24};
        case 33:
            return {32};
        default:
            return {};
    }
}

BloodMoonForecast forecast_blood_moon(const SceneValues& values) {
    BloodMoonForecast f;
    for (int d = 0; d < kBloodMoonDays; ++d) {
        for (int n : blood_moon_fogs(kBloodMoonFirstDay + d)) {
            int g = fog_group_of(n);
            // A fog number with no group in the scene values adds nothing to the forecast.
            if (g < 0 || g >= static_cast<int>(values.fog_groups.size())) continue;
            for (const std::string& id : values.fog_groups[static_cast<size_t>(g)]) {
                int health = Card::Get_health(id);
                f.enemy_health[static_cast<size_t>(d)] += health;
                // Strictly greater, so the first of several equally strong enemies is kept, and
                // one with health 0 is never named.
                if (health > f.strongest_health) {
                    f.strongest_health = health;
                    f.strongest = id;
                }
            }
        }
    }
    return f;
}

std::string blood_moon_tip(const GameController& gc) {
    int left = kBloodMoonFirstDay - gc.day_num;
    // Day 24 leaves 7 and is the first to warn, day 30 leaves 1 and gets the "tomorrow" text, and
    // day 31 leaves 0 and gets none.
    if (left < 1 || left > kBloodMoonWarningDays || !gc.scene_values) return "";
    return left == 1 ? "tips_blood_moon_tomorrow" : "tips_blood_moon";
}

// The warning window is not checked here, so blood_moon_tip decides whether these values are
// wanted.
std::vector<std::string> blood_moon_tip_args(const GameController& gc) {
    if (!gc.scene_values) return {};
    BloodMoonForecast f = forecast_blood_moon(*gc.scene_values);
    std::vector<std::string> args{std::to_string(kBloodMoonFirstDay - gc.day_num)};
    for (int h : f.enemy_health) args.push_back(std::to_string(h));
    args.push_back(f.strongest.empty() ? "" : gc.Get(f.strongest));
    args.push_back(std::to_string(f.strongest_health));
    return args;
}

}  // namespace fog
