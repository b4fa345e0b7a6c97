#pragma once
// Ids with a fixed role in the rules, and the results and stacks that complete tasks. The game plays them
// and the content check proves the shipped content can reach every one, so both read this one list.
#include <array>
#include <string>

namespace fog {

namespace ids {
inline const std::string kCoin = "01000000000001";
inline const std::string kCoinChest = "60010000000005";  // holds coins; pays and is paid into like a coin
inline const std::string kIdeaCard = "90010000000001";
inline const std::string kVillager = "10050111505102";
inline const std::string kBerryBush = "43010000000003";
inline const std::string kBerry = "51010100000002";     // the tutorial tip's result
inline const std::string kBoss = "30990034508106";      // the last fog group's; its death is reported
inline const std::string kTaskRat = "30040011404101";   // its death in melee completes task 13
inline const std::string kTaskBoar = "20030011604101";  // its death in melee completes task 15
inline const std::string kCart = "60050000000015";      // a stack holding it can be dragged whatever it is
}  // namespace ids

inline constexpr int kRatTask = 13;
inline constexpr int kBoarTask = 15;

// Result ids whose making completes a task.
struct TaskResult {
    const char* id;
    int task;
};
inline constexpr std::array<TaskResult, 16> kTaskResults{{
    {"51010100000002", 2},
    {"71010000000004", 6},
    {"71010000000001", 7},
    {"71020000000002", 8},
    {"60050000000008", 9},
    {"10010000000001", 10},
    {"10050111505102", 11},
    {"10040212606105", 12},
    {"71040000000003", 16},
    {"71040000000006", 17},
    {"60050000000006", 18},
    {"60050000000007", 19},
    {"71030000000013", 20},
    {"71040000000014", 22},
    {"60050000000013", 23},
    {"60050000000012", 24},
}};

// Two-card stacks with a rule of their own: the tutorial pair (task 0: the tip moves on) and the stacks whose
// recipe completes a task when it starts.
struct TaskStack {
    const char* first;
    const char* second;
    int task;
};
inline constexpr std::array<TaskStack, 3> kTaskStacks{{
    {"10050111505102", "43010000000003", 0},
    {"51010100000002", "70010000000011", 3},
    {"10060111306104", "80000000000001", 21},
}};

}  // namespace fog
