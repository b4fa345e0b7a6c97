/*
 * Turns a card ID into a working card and rebuilds saved stacks. Init decodes digits of the ID
 * into kind, numbers, picture and labels, and enters the card in its own two lists; Load_Init runs
 * Init for the bottom card, then makes, parents and registers each card above it, overwriting
 * decoded values with saved ones. Changes to saved values are reported to the game object through
 * the note functions. Decorations are made when first shown.
 */
#include "game/core/card.h"

#include <limits>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/card_ids.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

struct KindLook {
    eng::Color name;
    bool right = false;  // right label shows health (kinds 1-3) or food (kind 5)
    eng::Color right_color;
    bool left = false;  // left label shows the price
    eng::Color left_color;
};

// Name colours keep 4.5:1 against their kind's background (scene card_bg); the card test checks it.
const KindLook& look_of(int kind) {
    using C = eng::Color;
    static const KindLook looks[10] = {
        {C::rgb255(71, 55, 24), false, {}, false, {}},
        {C::rgb255(0, 0, 0), true, C::rgb255(209, 201, 175), false, {}},
        {C::rgb255(46, 39, 32), true, C::rgb255(83, 67, 54), false, {}},
        {C::rgb255(215, 204, 204), true, C::rgb255(49, 16, 16), false, {}},
        {C::rgb255(226, 226, 226), false, {}, true, C::rgb255(41, 41, 41)},
        {C::rgb255(20, 10, 0), true, C::rgb255(95, 57, 22), true, C::rgb255(95, 57, 22)},
        {C::rgb255(183, 204, 158), false, {}, true, C::rgb255(172, 193, 147)},
        {C::rgb255(0, 0, 0), false, {}, true, C::rgb255(166, 166, 166)},
        {C::rgb255(198, 172, 219), false, {}, false, {}},
        {C::rgb255(179, 222, 230), false, {}, true, C::rgb255(154, 201, 208)},
    };
    // A kind outside 0 to 9 gets the look of kind 0 instead of reading past the table.
    return looks[kind < 0 || kind > 9 ? 0 : kind];
}

// What the corner numbers count: price in coins, food it gives, health.
constexpr const char* kPriceMark = "emoji:1FA99";
constexpr const char* kFoodMark = "emoji:1F374";
constexpr const char* kHealthMark = "emoji:2764-FE0F";

// The number at the start of s as atoi reads it (spaces, a sign, digits up to the first other byte, held to
// a long as strtol holds it), without the C library's call: a board's load reads three for each stacked card.
int leading_int(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    using ULong = unsigned long;
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign.
    const ULong limit =
        negative ? ULong(std::numeric_limits<long>::max()) + 1 : ULong(std::numeric_limits<long>::max());
    ULong v = 0;
    bool over = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        const auto d = static_cast<ULong>(*s - '0');
        // Tests before multiplying, so v never wraps. With a limit of 2147483647 and v at
        // 214748364, a 7 still fits, but an 8 compares against 214748363 and sets over.
        if (v > (limit - d) / 10) over = true;
        if (!over) v = v * 10 + d;
    }
    if (over) v = limit;
    // The sign is applied in unsigned arithmetic because the lowest long has no positive
    // counterpart to negate.
    return static_cast<int>(static_cast<long>(negative ? ULong(0) - v : v));
}

void show_mark(eng::SpriteRenderer* mark, const char* picture) {
    // A mark is optional on a card; a null picture hides the mark and leaves its old picture in
    // place.
    if (!mark) return;
    if (picture) mark->picture = picture;
    mark->visible = picture != nullptr;
}

}  // namespace

// start counts from 1: start 2 and length 1 on "3512" give 5. One non-digit or a position outside
// the string makes the whole result 0, not the digits read so far.
int Card::StringToInt(int start, int lenth, const std::string& str) {
    int v = 0;
    for (int i = 0; i < lenth; ++i) {
        // A start below 1 wraps to a huge index, which the size check then rejects; Get_icon
        // relies on this for IDs shorter than two characters.
        size_t at = static_cast<size_t>(start - 1 + i);
        if (at >= str.size() || str[at] < '0' || str[at] > '9') return 0;
        v = v * 10 + (str[at] - '0');
    }
    return v;
}

int Card::Get_transCount(const std::string& id) {
    int n = StringToInt(2, 1, id);
    // A second digit of 0, or none at all, becomes 999; "3512" gives 5.
    return n == 0 ? 999 : n;
}

int Card::Get_icon(const std::string& id) {
    // The last two digits count from 1, so an ID ending in "07" gives index 6. Unreadable digits
    // give -1, which Init treats as no picture.
    return StringToInt(static_cast<int>(id.size()) - 1, 2, id) - 1;
}

std::string Card::Get_name(const std::string& id) {
    auto* gc = GameController::instance;
    if (gc && gc->textStr)
        if (const std::string* s = gc->textStr->find(id)) return *s;
    return id;
}

// Stores the byte distance from the card to this member instead of a pointer. changed() subtracts
// it to get back to the card, so this works only for a number that lives inside the card passed
// here.
SavedNumber::SavedNumber(Card* card)
    : from_card_(static_cast<std::int32_t>(reinterpret_cast<const char*>(this) -
                                           reinterpret_cast<const char*>(card))) {}

void SavedNumber::changed() {
    reinterpret_cast<Card*>(reinterpret_cast<char*>(this) - from_card_)->note_saved_change();
}

void Card::note_saved_change() {
    game_object().note_change();
}

void Card::note_list_change() {
    // List changes also raise this flag, which a change to a plain number does not.
    list_changed = true;
    game_object().note_change();
}

void Card::awake() {
    game_object().watch_changes();
    // Init adds the card to its own list later, so the list has to be empty by then.
    cards.clear();
    rb = game_object().get<eng::Body>();
    bg = game_object().get<eng::SpriteRenderer>();
    if (frame) frame_sp = frame->get<eng::SpriteRenderer>();
    audio = game_object().get<eng::AudioSource>();
    is_same = true;
}

void Card::start() {
    // The arrival flight; until it ends the card neither highlights nor slides nor clamps.
    eng::Ref<Card> self(this);
    // spawn_pos must hold the destination before start runs. The Ref covers a card destroyed
    // during its half-second flight.
    scene().tweens().move(game_object(), spawn_pos, 0.5f).on_complete([self] {
        if (self) {
            self->is_start = true;
            self->wake();
            self->settle(true);
        }
    });
}

// Call once per card, since it appends to both lists. idea_id matters only for the idea card: "0"
// draws an idea through Find_idea, "1" leaves formula_id alone, and anything else is taken as the
// formula itself.
void Card::Init(const std::string& id, const std::string& idea_id) {
    GameController& gc = *GameController::instance;
    objectID = id;
    if (name_text) name_text->set_text(Get_name(id));
    cards_id.push_back(objectID);
    note_list_change();
    flag = Get_kind(id);
    trans_count = Get_transCount(id);
    if (bg && flag < static_cast<int>(gc.card_bg.size())) bg->picture = gc.card_bg[static_cast<size_t>(flag)];
    if (bg && flag < static_cast<int>(gc.card_bg_color.size()))
        bg->color = gc.card_bg_color[static_cast<size_t>(flag)];
    can_drag = true;

    const KindLook& look = look_of(flag);
    if (name_text) name_text->color = look.name;
    switch (flag) {
        case 1:
            health = Get_health(id);
            food_value = Get_foodValue(id);
            // Kind 1 needs the same combat numbers as kinds 2 and 3; the test below only avoids
            // decoding its health again.
            [[fallthrough]];
        case 2:
        case 3:
            if (flag != 1) health = Get_health(id);
            min_attack_value = Get_Min_attackValue(id);
            max_attack_value = Get_Max_attackValue(id);
            attack_speed = Get_attackSpeed(id);
            attack_get = Get_attackGet(id);
            attack_count = Get_attackCount(id);
            break;
        case 5:
            price = Get_price(id);
            food_value = Get_foodValue(id);
            break;
        case 6:
            price = Get_price(id);
            add_value = Get_AddValue(id);
            break;
        case 0:
        case 4:
        case 7:
        case 9:
            price = Get_price(id);
            break;
        default:
            break;
    }
    if (icon) {
        std::vector<std::string>* set = gc.icon_set(flag);
        // An index outside the set, including the -1 for unreadable digits, leaves the icon's
        // picture as it was.
        int index = Get_icon(id);
        if (set && index >= 0 && index < static_cast<int>(set->size()))
            icon->picture = (*set)[static_cast<size_t>(index)];
    }
    if (right_text) {
        // Cleared first, so a kind without this label shows no text left from the template.
        right_text->set_text("");
        if (look.right) {
            right_text->set_text(std::to_string(flag == 5 ? food_value : health));
            right_text->color = look.right_color;
        }
    }
    show_mark(right_mark.get(), look.right ? (flag == 5 ? kFoodMark : kHealthMark) : nullptr);
    show_mark(left_mark.get(), look.left ? kPriceMark : nullptr);
    if (left_text) {
        left_text->set_text("");
        if (look.left) {
            left_text->set_text(std::to_string(price));
            left_text->color = look.left_color;
        }
    }
    // Places stay where they were found: a forest or a lake moves only on a handcart (Card::movable).
    if (flag == 2 || flag == 3 || flag == 8) can_drag = false;

    if (flag == 3) {
        start_enemy_walk();
    }
    if (flag == 9 && objectID == ids::kIdeaCard) {
        if (idea_id == "0") {
            formula_id = Find_idea();
        } else if (idea_id == "1") {
            eng::log::debug("formula_id");
        } else {
            formula_id = idea_id;
            // A named formula is marked as 1 both in the controller's map and, where settings
            // exist, under its own ID there.
            gc.formula_prefs[idea_id] = 1;
            if (auto* prefs = scene().services().prefs) {
                prefs->remove(idea_id);
                prefs->set_int(idea_id, 1);
            }
        }
    }
    // With the push to cards_id above, this makes the card entry 0 of both lists, so equal indexes
    // mean the same card.
    cards.emplace_back(this);
}

void Card::udpateValues(int trans, int hp, int food) {
    // trans applies to every kind, but hp only to kinds 1 to 3 and food only to kind 5; other
    // kinds drop them. Kind 1 keeps the food value decoded from its ID.
    trans_count = trans;
    if (flag == 1 || flag == 2 || flag == 3) {
        health = hp;
        if (right_text) right_text->set_text(std::to_string(health));
    } else if (flag == 5) {
        food_value = food;
        if (right_text) right_text->set_text(std::to_string(food_value));
    }
}

void Card::Load_Init(eng::Vec3 pos, const std::string& id, const std::vector<std::string>& id_list, int trans,
                     int hp, int food, int pr) {
    GameController& gc = *GameController::instance;
    spawn_pos = pos;
    // The stack's size is known: each card's lists are made once at their length instead of grown.
    cards.reserve(id_list.size());
    cards_id.reserve(id_list.size());
    // Passing "1" keeps a loaded idea card from drawing a new idea. Init must precede
    // udpateValues, or the decoded defaults would replace the saved numbers.
    Init(id, "1");
    udpateValues(trans, hp, food);
    if (flag == 6) {
        price = pr;
        if (left_text) left_text->set_text(std::to_string(price));
    }
    gc.Add_Card_To_All(*this);
    // Entry 0 is this card, already set up from the separate arguments, so the loop starts with
    // the card above it.
    for (size_t k = 1; k < id_list.size(); ++k) {
        // Each card sits 0.3 lower and 0.01 less in depth than the one before: for k = 2 that is
        // 0.6 and 0.02 from the bottom card.
        eng::Vec3 at{pos.x, pos.y - 0.3f * static_cast<float>(k), pos.z - 0.01f * static_cast<float>(k)};
        // Counts on Add_Card in the previous pass having put that card in this list.
        Card* below = cards[k - 1].get();
        eng::GameObject& obj = scene().instantiate(gc.card, at);
        Card& c = *obj.get<Card>();
        obj.transform().set_parent(&below->transform());
        c.spawn_pos = at;
        // A card's lists hold itself and those stacked on it: with five entries, the card at k = 2
        // needs room for three.
        c.cards.reserve(id_list.size() - k);
        c.cards_id.reserve(id_list.size() - k);

        // "id,trans,health,food": each number is read where it starts, up to the comma after it.
        const std::string& entry = id_list[k];
        // These point into entry and copy nothing. For "1203,4,10,0" the first points at "4,10,0",
        // and leading_int stops at the comma and returns 4.
        const char* number[3] = {};
        size_t fields = 1;
        for (size_t at = entry.find(','); at != std::string::npos; at = entry.find(',', at + 1), ++fields)
            if (fields <= 3) number[fields - 1] = entry.c_str() + at + 1;
        c.Init(entry.substr(0, entry.find(',')), "1");
        // An entry with fewer than four fields keeps the values Init decoded from its ID.
        if (fields > 3)
            c.udpateValues(leading_int(number[0]), leading_int(number[1]), leading_int(number[2]));
        c.last_cover_card = &below->game_object();
        c.Add_Card(c.transform());
        gc.Add_Card_To_All(c);
    }
    // Runs after the loop so that each check sees the finished stack, not a part of it.
    for (auto& c : cards)
        if (c) c->Check_same();
}

Card* Card::parent_card() const {
    // Null for a card at the top level and for one whose parent object carries no Card.
    eng::Transform* p = transform().parent();
    return p ? p->game_object().get<Card>() : nullptr;
}

Card& Card::root_card() {
    Card* c = Find_Parent(transform()).game_object().get<Card>();
    // Falls back to this card when the topmost object is not a card, so callers always get a valid
    // reference.
    return c ? *c : *this;
}

void Card::play(int sound) {
    // A card without an audio source or a sound number outside the list plays nothing.
    if (audio && sound >= 0 && sound < static_cast<int>(sound_list.size()))
        audio->play(sound_list[static_cast<size_t>(sound)]);
}

bool Card::bar_shown() const {
    return progress_bar && progress_bar->active_self();
}

eng::GameObject* Card::made_decoration(Decoration d) const {
    switch (d) {
        case Decoration::Frame:
            return frame.get();
        case Decoration::White:
            return white.get();
        case Decoration::BattleIcon:
            return battle_icon.get();
        case Decoration::Shadow:
            return shadow.get();
        case Decoration::ProgressBar:
            return progress_bar.get();
    }
    return nullptr;
}

eng::GameObject* Card::decoration(Decoration d) {
    if (eng::GameObject* made = made_decoration(d)) return made;
    // Without a factory the result is null, so callers have to check it.
    return make_decoration ? make_decoration(*this, d) : nullptr;
}

void Card::show_decoration(Decoration d, bool shown) {
    // Only showing may create the object; hiding a decoration that was never made does nothing.
    eng::GameObject* obj = shown ? decoration(d) : made_decoration(d);
    if (obj && obj->active_self() != shown) obj->set_active(shown);
}

}  // namespace fog
