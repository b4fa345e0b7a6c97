/*
 * Reads the recipe table: find_recipe turns a stack's ids into a key index, and parse_recipe_value
 * takes the value text apart. Both rely on split_commas. The sorted keys are cached in the
 * controller and rebuilt when need_list differs from the copy they were made from.
 */
#include "game/board/recipe_book.h"

#include <algorithm>
#include <charconv>

#include "game/core/game_controller.h"

namespace fog {

namespace {

// The whole field must be the number: "12" passes, while "12a", " 12" and an empty field fail.
bool to_int(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && !s.empty();
}

const GameController::RecipeIndex& key_index(const GameController& gc) {
    const std::vector<std::string>& need_list = gc.need_list;
    GameController::RecipeIndex& index = gc.recipe_index;
    // The lists are compared by content, so an edit of a key in place also rebuilds the index.
    // Entry i of sorted must stay entry i of need_list, since find_recipe returns that position.
    if (index.for_keys != need_list) {
        index.for_keys = need_list;
        index.sorted.clear();
        index.sorted.reserve(need_list.size());
        for (const auto& key : need_list) {
            auto ids = split_commas(key);
            std::sort(ids.begin(), ids.end());
            index.sorted.push_back(std::move(ids));
        }
    }
    return index;
}

}  // namespace

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    size_t begin = 0;
    while (true) {
        size_t comma = text.find(',', begin);
        out.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) return out;
        begin = comma + 1;
    }
}

RecipeValue parse_recipe_value(const std::string& value) {
    RecipeValue r;
    auto f = split_commas(value);
    if (f.empty() || !to_int(f.front(), r.mode) || !to_int(f.back(), r.seconds)) return r;
    size_t last = f.size() - 1;
    // For "1,a,50,b,100,20" last is 5: i = 1 takes a with 50, i = 3 takes b with 100, and 20 stays
    // the seconds. An id with no bound before the seconds, as in "1,a,20", is passed over.
    for (size_t i = 1; i + 1 < last; i += 2) {
        int bound = 0;
        if (!to_int(f[i + 1], bound)) return r;
        r.results.emplace_back(f[i], bound);
    }
    r.ok = true;
    return r;
}

int find_recipe(const GameController& gc, const std::vector<std::string>& ids) {
    const GameController::RecipeIndex& index = key_index(gc);
    // Duplicates count: a stack of a,a,b matches the key "a,b,a" but not "a,b".
    std::vector<std::string> stack(ids);
    std::sort(stack.begin(), stack.end());
    for (size_t i = 0; i < index.sorted.size(); ++i)
        if (index.sorted[i] == stack) return static_cast<int>(i);
    return -1;
}

}  // namespace fog
