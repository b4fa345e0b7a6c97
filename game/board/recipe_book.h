#pragma once
#include <string>
#include <utility>
#include <vector>

namespace fog {

class GameController;

// One value of the recipe table: mode,id1,p1,...,idk,pk,seconds.
struct RecipeValue {
    bool ok = false;  // mode and seconds are integers and every bound that follows an id is one
    int mode = 0;
    std::vector<std::pair<std::string, int>> results;  // ids with their cumulative bounds, in roll order
    int seconds = 0;
};

// Parses without throwing; a value whose numbers are not integers comes back with ok false.
RecipeValue parse_recipe_value(const std::string& value);

// Index of the first recipe key of gc.need_list naming exactly the ids of a stack (any order), or -1.
// The keys are split and sorted once per table, so a lookup costs one sort of the stack's ids.
int find_recipe(const GameController& gc, const std::vector<std::string>& ids);

// Splits at commas, keeping empty fields.
std::vector<std::string> split_commas(const std::string& text);

}  // namespace fog
