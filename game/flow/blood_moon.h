#pragma once
#include <array>
#include <string>
#include <vector>

namespace fog {

class GameController;
struct SceneValues;

inline constexpr int kBloodMoonFirstDay = 31;
inline constexpr int kBloodMoonDays = 3;
// The tips warn of the blood moon from this many days before its first day.
inline constexpr int kBloodMoonWarningDays = 7;

// The fog numbers (they pick the enemy groups) that a blood-moon day starts with; none on other days.
std::vector<int> blood_moon_fogs(int day);

// What the blood moon brings, from the fog groups its days release.
struct BloodMoonForecast {
    std::array<int, kBloodMoonDays> enemy_health{};  // all its enemies' health, day by day
    std::string strongest;                           // card id of its strongest enemy ("" for none)
    int strongest_health = 0;
};
BloodMoonForecast forecast_blood_moon(const SceneValues& values);

// The tip that warns of the blood moon today ("" when none is due) and the words it is filled with: days
// left, each day's enemy health, the strongest enemy's name and health.
std::string blood_moon_tip(const GameController& gc);
std::vector<std::string> blood_moon_tip_args(const GameController& gc);

}  // namespace fog
