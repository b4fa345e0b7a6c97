#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Assets;
}

namespace fog {

// Everything the game scene takes from content/scene.json rather than from the five tables: timings, the
// fog's enemy groups, the starter pack, shop buttons, picture sets and colours.
struct SceneValues {
    struct Rgb {
        int r = 0, g = 0, b = 0;  // 0..255
    };
    struct Bounds {
        float max_x = 0, max_y = 0, min_x = 0, min_y = 0;
    };
    // A shop button sits in the strip above the board: x in world units, y_above above the board's top edge
    // (max_y), so it follows the board when the board grows.
    struct ShopButton {
        std::string flag;    // pack kind: key of the pack table and of the "pack_<flag>_..." texts
        int cost_value = 0;  // price of the first purchase; later ones cost what the pack table says
        float x = 0;
        float y_above = 0;
    };
    struct Place {
        float x = 0;
        float y_above = 0;
    };

    static constexpr int kKinds = 10;
    static constexpr int kLevels = 4;
    static constexpr int kFogGroups = 6;
    // Kind digit -> key of its picture list in scene.json.
    static constexpr std::array<const char*, kKinds> kKindKeys{
        "coin", "human", "middle", "enemy", "basic", "food", "building", "material", "location", "idea"};

    float day_length = 0;        // max_load_value: seconds of one day at speed 1
    float start_load_value = 0;  // current_load_value of a new game

    std::string fog_card_id;  // the fog's own card; a location, so it counts against nothing
    float fog_countdown = 0;  // load_time of every fog, seconds of running day at speed 1
    std::array<std::vector<std::string>, kFogGroups> fog_groups;  // enemy_1 .. enemy_6, in release order

    std::vector<std::string> starter_pack;  // released in this order; the first two teach the tutorial pair
    std::vector<ShopButton> shop_buttons;   // left to right; flag "1" first
    Place sell_area;

    // Size of the card template's `enemy` array. Its slots stay empty, so a card is never fully engaged and a
    // whole dropped stack of humans joins a fight; 0 would let only the top card join.
    int card_enemy_slots = 0;

    int start_storage_level = 0;  // storage_level before the first card registers
    Bounds start_bounds;          // board bounds before the first card registers
    float camera_size = 0;        // orthographic half height at start (storage level 0 allows 3..4)

    // Picture sets by kind digit: emoji code points, "1F9D1" or a sequence "1F9D1-200D-1F33E".
    std::array<std::vector<std::string>, kKinds> pictures;
    std::array<Rgb, kKinds> card_bg;    // card background colour by kind digit
    std::array<Rgb, kLevels> board_bg;  // board background colour by storage level

    const std::vector<std::string>& picture_set(int kind) const { return pictures.at(kind); }
};

// Parses scene.json. Every problem is one line "scene.json: <key>: <problem>"; any problem gives none.
std::optional<SceneValues> parse_scene_values(const std::string& text, std::vector<std::string>* problems);
// Loads the text asset "scene"; a missing asset is a problem too.
std::optional<SceneValues> load_scene_values(const eng::Assets& assets, std::vector<std::string>* problems);

}  // namespace fog
