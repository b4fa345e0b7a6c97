// libFuzzer target: the content tables. The text is read as a table and then checked in every role (recipes,
// packs, loot, rewards, texts) beside otherwise empty tables, and as the scene values. Nothing may crash or
// hang, and the problem list shown stays bounded however many problems there are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/content_check.h"
#include "game/core/scene_values.h"
#include "game/core/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    (void)fog::parse_scene_values(text, &problems);
    problems.clear();
    auto table = fog::parse_table(text, "Rule.json", &problems);
    if (!table) return 0;
    fog::SceneValues scene;
    for (fog::Table fog::ContentTables::*role :
         {&fog::ContentTables::rule, &fog::ContentTables::english, &fog::ContentTables::array,
          &fog::ContentTables::fight, &fog::ContentTables::reward}) {
        fog::ContentTables t;
        t.*role = *table;
        auto lines = fog::check_content(t, scene);
        auto shown = fog::bounded_problems(lines);
        if (shown.size() > 40 + 40 + 1) __builtin_trap();
    }
    return 0;
}
