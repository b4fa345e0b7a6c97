#include "tools/cardtable/card_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace fog {
namespace {

const char* kKindNames[] = {"coin", "human",    "creature", "enemy",    "basic",
                            "food", "building", "material", "location", "idea"};

int num(const std::string& id, int start, int len) {
    return std::stoi(id.substr(start - 1, len));
}

std::string uses(const std::string& id) {
    int u = num(id, 2, 1);
    return u == 0 ? "unlimited uses" : std::to_string(u) + (u == 1 ? " use" : " uses");
}

// The numbers the id carries, in words, for the kind's digits that mean something.
std::string numbers(const std::string& id) {
    int kind = id[0] - '0';
    std::ostringstream s;
    switch (kind) {
        case 1:
        case 2:
        case 3: {
            s << "health " << num(id, 3, 2);
            if (kind == 1) s << ", eats " << num(id, 5, 2);
            s << ", attack " << num(id, 7, 1) << "-" << num(id, 8, 1) << ", speed " << num(id, 9, 1)
              << ", hits " << std::min(100, num(id, 10, 2) * 10) << "%";
            int icon = num(id, 13, 2) - 1;
            if (kind == 1 && icon >= 4 && icon <= 9)
                s << ", " << num(id, 12, 1) << (num(id, 12, 1) == 1 ? " bolt" : " bolts") << " a turn";
            if (kind == 1 && icon >= 12) s << ", never eats";
            break;
        }
        case 5:
            s << "price " << num(id, 3, 2) << ", food " << num(id, 5, 2) << ", " << uses(id);
            break;
        case 6:
            s << "price " << num(id, 3, 2);
            if (num(id, 5, 2) > 0) s << ", storage +" << num(id, 5, 2);
            break;
        case 8:
            s << uses(id);
            break;
        case 0:
            s << "price " << num(id, 3, 2);
            break;
        default:
            s << "price " << num(id, 3, 2) << ", " << uses(id);
    }
    return s.str();
}

struct Source {
    std::vector<std::string> made;
    std::vector<std::string> used;
};

std::string name_of(const ContentTables& t, const std::string& id) {
    const std::string* n = t.english.find(id);
    return n ? *n : id;
}

// "Villager + 2 Wood"; `without` drops one copy of that id (the card whose row this is).
std::string stack_words(const ContentTables& t, const std::string& key, const std::string& without = "") {
    std::map<std::string, int> count;
    std::vector<std::string> order;
    bool dropped = false;
    for (const auto& id : split(key)) {
        if (id == without && !dropped) {
            dropped = true;
            continue;
        }
        if (!count[id]++) order.push_back(id);
    }
    std::string s;
    for (const auto& id : order) {
        if (!s.empty()) s += " + ";
        s += count[id] > 1 ? std::to_string(count[id]) + " " + name_of(t, id) : name_of(t, id);
    }
    return s;
}

// id, chance in percent for each entry of an id,bound list.
std::vector<std::pair<std::string, int>> chances(const std::vector<std::string>& f, size_t from, size_t to) {
    std::vector<std::pair<std::string, int>> out;
    int last = 0;
    for (size_t i = from; i + 1 < to; i += 2) {
        int bound = std::stoi(f[i + 1]);
        out.emplace_back(f[i], bound - last);
        last = bound;
    }
    return out;
}

std::string pct(int p) {
    return p == 100 ? "" : " " + std::to_string(p) + "%";
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : "; ") + e;
    return s.empty() ? "-" : s;
}

}  // namespace

std::string card_table_markdown(const ContentTables& t, const SceneValues& scene) {
    std::map<std::string, Source> src;
    std::set<std::string> all = made_ids(t, scene);
    for (const auto& [key, text] : t.english)
        if (is_card_id(key)) all.insert(key);

    for (size_t i = 0; i < scene.starter_pack.size(); ++i)
        src[scene.starter_pack[i]].made.push_back("starter pack");
    for (int g = 0; g < SceneValues::kFogGroups; ++g) {
        std::set<std::string> once(scene.fog_groups[g].begin(), scene.fog_groups[g].end());
        for (const auto& id : once) src[id].made.push_back("fog group " + std::to_string(g + 1));
    }
    src[scene.fog_card_id].made.push_back("placed by the day cycle and the blood moon");
    for (const auto& [key, value] : t.rule) {
        auto f = split(key);
        auto v = split(value);
        if (v.size() < 4) continue;
        std::string results;
        for (const auto& [id, p] : chances(v, 1, v.size() - 1)) {
            src[id].made.push_back(stack_words(t, key) + pct(p) + ", " + v.back() + " s");
            results += (results.empty() ? "" : ", ") + name_of(t, id) + pct(p);
        }
        std::set<std::string> once(f.begin(), f.end());
        for (const auto& id : once) {
            std::string with = stack_words(t, key, id);
            src[id].used.push_back((with.empty() ? "alone" : "with " + with) + " -> " + results);
        }
    }
    for (const auto& [flag, value] : t.array) {
        auto v = split(value);
        const std::string* pack = t.english.find("pack_" + flag + "_name");
        for (const auto& [id, p] : chances(v, 1, v.size() - 1))
            src[id].made.push_back((pack ? *pack : "pack " + flag) + pct(p));
    }
    for (const auto& [who, value] : t.fight) {
        auto v = split(value);
        std::string drops;
        for (const auto& [id, p] : chances(v, 0, v.size())) {
            src[id].made.push_back("dropped by " + name_of(t, who) + pct(p));
            drops += (drops.empty() ? "" : ", ") + name_of(t, id) + pct(p);
        }
        src[who].used.push_back("drops " + drops);
    }
    for (const auto& [task, value] : t.reward) {
        auto v = split(value);
        std::string what = "reward of " + task;
        if (v[0] == ids::kIdeaCard && v.size() > 1 && v[1] != "0" && v[1] != "1")
            what += " (idea: " + name_of(t, v[1]) + ")";
        src[v[0]].made.push_back(what);
    }
    src[ids::kCoin].made.push_back("selling any card with a price");
    for (const auto& id : idea_ids(t.english)) src[id].used.push_back("has an idea in the idea book");

    std::ostringstream out;
    out << "# Cards\n\n"
        << "This folder holds the game's data: the tables Rule (recipes), English (texts), Array (packs), "
           "Fight (loot)\n"
        << "and Reward (task rewards), and scene.json (timings, fog groups, starter pack, shop, pictures, "
           "colours).\n\n"
        << "Generated by `fogbound-cardtable` (tools/cardtable) from the tables in this folder; do not edit "
           "by hand.\n"
        << "The content test fails when this file and the tables disagree.\n\n"
        << "A card id has 14 digits: kind, uses (0 = unlimited), health or price (2), food or storage (2), "
           "attack min,\n"
        << "attack max, speed, hit rating (2), bolts, picture (2). Chances are per roll; times are seconds "
           "at speed 1.\n\n"
        << "| Id | Kind | Name | Numbers | Made by | Used in |\n"
        << "|---|---|---|---|---|---|\n";
    for (const auto& id : all) {
        if (!is_card_id(id)) continue;
        const Source& s = src[id];
        out << "| " << id << " | " << kKindNames[id[0] - '0'] << " | " << name_of(t, id) << " | "
            << numbers(id) << " | " << join(s.made) << " | " << join(s.used) << " |\n";
    }
    out << "\n# Tasks\n\n| Task | Name | Goal | Reward |\n|---|---|---|---|\n";
    for (int n : task_numbers(t.english)) {
        std::string k = "task_" + std::to_string(n);
        auto text = [&](const std::string& part) {
            const std::string* v = t.english.find(k + part);
            return v ? *v : std::string("-");
        };
        out << "| " << n << " | " << text("_name") << " | " << text("_desc") << " | " << text("_rewd")
            << " |\n";
    }
    return out.str();
}

}  // namespace fog
