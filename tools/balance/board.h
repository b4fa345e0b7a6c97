#pragma once
// What a player sees on the board, read once per decision: the free cards, the piles, the enemies, and
// what the recipes would make of them.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/card.h"

namespace fog {
class GameController;
}

namespace balance {

struct Recipe {
    std::vector<std::string> ids;                         // ingredients, as the table lists them
    std::vector<std::pair<std::string, double>> results;  // result ids with their chances (0..1)
    int seconds = 0;
    int mode = 0;  // what completion uses up (1 and 3 take the humans too)
};

// The recipes of the content, read from the controller's tables once per game.
std::vector<Recipe> read_recipes(const fog::GameController& gc);

struct Board {
    std::vector<fog::Card*> roots;       // registered root cards, in registry order
    std::vector<fog::Card*> free;        // idle cards a press takes alone: lone roots and the tops of piles
    std::vector<fog::Card*> humans;      // eating humans, free or not
    std::vector<fog::Card*> enemies;     // released enemies on the board
    std::vector<fog::Card*> coin_piles;  // roots of piles of coins only, largest first
    std::vector<fog::Card*> piles;  // idle roots of piles of one id (not coins, not places): each top in turn
    bool fighting = false;          // some card is in a fight

    // Cards of this id in the roots' stacks.
    int count(const std::string& id) const {
        auto it = counts.find(id);
        return it == counts.end() ? 0 : it->second;
    }
    std::unordered_map<std::string, int> counts;
};

class Player;
// Cards that came onto the board less than a second ago are still landing and count as not free.
Board read_board(Player& p);

inline int kind_of(const std::string& id) {
    return id.empty() ? -1 : id[0] - '0';
}
bool is_human(const fog::Card& c);
// The card carries other cards or a timer bar: it is at work.
bool busy(const fog::Card& c);

}  // namespace balance
