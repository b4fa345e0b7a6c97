#include "game/flow/export_scene_info.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"
#include "game/core/publisher.h"
#include "game/flow/board_extras.h"
#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"
#include "game/flow/save_worker.h"
#include "game/ui/ui.h"

namespace fog {

ExportSceneInfoToXML* ExportSceneInfoToXML::instance = nullptr;

namespace {

// A behaviour of the object, looked for among its few behaviours rather than all its components. The
// exact type is a compare where a cast walks the class tree, so it is tried first.
template <class T>
const T* behaviour_of(const eng::GameObject& obj) {
    for (const eng::Behaviour* b : obj.behaviours())
        if (typeid(*b) == typeid(T)) return static_cast<const T*>(b);
    for (const eng::Behaviour* b : obj.behaviours())
        if (auto* t = dynamic_cast<const T*>(b)) return t;
    return nullptr;
}

// Asks for the cache line at p; a hint only, it never faults.
inline void ahead(const void* p) {
    __builtin_prefetch(p);
}

// The same for every line of n contiguous T.
template <class T>
void ahead_all(const T* first, size_t n) {
    const char* p = reinterpret_cast<const char*>(first);
    for (size_t at = 0; at < n * sizeof(T); at += 64) ahead(p + at);
}

// Asks to own the lines the next `count` elements of a kept buffer will be written to. A save's buffer was
// last touched seconds ago, often by the save worker's core, so each line written would otherwise wait for
// its turn. Only the room the buffer already has is asked for.
template <class Buffer>
void ahead_for_writing(const Buffer& buffer, size_t count) {
    const char* p = reinterpret_cast<const char*>(buffer.data());
    const size_t element = sizeof(*buffer.data());
    const size_t end = std::min(buffer.capacity(), buffer.size() + count) * element;
    for (size_t at = buffer.size() * element; at < end; at += 64) __builtin_prefetch(p + at, 1);
}

}  // namespace

std::string ExportSceneInfoToXML::save_path(const eng::Scene& scene) {
    const eng::Assets* assets = scene.services().assets;
    return (assets ? assets->data_dir() : std::string(".")) + "/my.xml";
}

void ExportSceneInfoToXML::awake() {
    instance = this;
    if (publisher) publisher->start_sdk();
    scene().start_routine(*this, Save());
}

eng::Routine ExportSceneInfoToXML::Save() {
    while (true) {
        GameController* gc = GameController::instance;
        // The first frame a day runs saves at once (a restored board, the first card out of the starter
        // pack, a resume), then every 3 s. Nothing saves once the game has ended: the lost board's file was
        // deleted and stays deleted.
        if (gc && gc->is_day_start && !gc->is_gameover) {
            Save_Later();
            co_await eng::wait(3.0);
        } else {
            co_await eng::wait(0);
        }
    }
}

void ExportSceneInfoToXML::show_notice(const std::string& text) {
    if (!notice) return;
    notice->set_active(true);
    if (notice_text) notice_text->set_text(text);
    notice_hide_.kill();
    eng::Ref<eng::GameObject> shown = notice;
    // A tween of nothing but time: the notice stays for its seconds of frame time whatever the game does.
    notice_hide_ =
        scene().tweens().scale(*notice, notice->transform().local_scale(), 6.0f).on_complete([shown] {
            if (shown) shown->set_active(false);
        });
}

ExportSceneInfoToXML::ExportSceneInfoToXML() = default;

ExportSceneInfoToXML::~ExportSceneInfoToXML() {
    if (instance == this) instance = nullptr;
    worker_.reset();  // the last save lands before the scene is gone
}

SaveFile ExportSceneInfoToXML::snapshot(eng::Scene& scene, const GameController& gc) {
    SaveSnapshot flat;
    snapshot_into(scene, gc, flat);
    SaveFile save;
    save_file_of(flat, save);
    return save;
}

namespace {

// kKeptBars: a root card's timer bar is read from the copy the card keeps (Card::kept_bar) rather than from
// the bar's own objects.
template <bool kKeptBars>
void snapshot_rows(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    out.clear();
    out.current_time = gc.current_load_value;
    out.day_num = gc.day_num;
    // A save reads a few words from each of thousands of objects spread over the heap, and one walk would
    // wait for each cache miss in turn. Roots go in batches instead, each walked a few times: every walk
    // asks for the lines the next one reads, so the misses of a batch overlap. Each walk keeps what it
    // found for the next (the card, its shown timer bar), so every root is looked up once; only the last
    // walk writes the save.
    constexpr size_t kBatch = 16;
    const std::vector<eng::GameObject*>& roots = scene.root_objects();
    struct Found {
        const Card* card;
        const eng::GameObject* bar;  // the card's timer bar object while it is shown
    } found[kBatch];
    for (size_t begin = 0; begin < roots.size(); begin += kBatch) {
        const size_t n = std::min(kBatch, roots.size() - begin);
        eng::GameObject* const* batch = roots.data() + begin;
        for (size_t i = 0; i < n; ++i) {
            const eng::GameObject* root = batch[i];
            ahead(root);
            ahead(reinterpret_cast<const char*>(root) + 64);  // the rest of its transform
            ahead(&root->name);
            ahead(&root->behaviours());
        }
        // A card's root is active and of the card template; fog areas and packs are roots of their own.
        bool named[kBatch];
        for (size_t i = 0; i < n; ++i) {
            const eng::GameObject* root = batch[i];
            named[i] = root->active_self() && root->name == gc.card && !root->behaviours().empty();
            if (named[i]) ahead(root->behaviours().data());
        }
        for (size_t i = 0; i < n; ++i)
            if (named[i])
                for (const eng::Behaviour* b : batch[i]->behaviours()) ahead(b);
        for (size_t i = 0; i < n; ++i) {
            const Card* c = named[i] ? behaviour_of<Card>(*batch[i]) : nullptr;
            found[i] = {c, nullptr};
            if (!c) continue;
            // What a save reads of a card is kept at its front, from its numbers to its bar.
            ahead(&c->health);
            ahead(&c->cards_id);
            ahead(&c->progress_bar);
        }
        for (size_t i = 0; i < n; ++i) {
            if (const Card* c = found[i].card) {
                ahead_all(c->cards.data(), c->cards.size());
                ahead_all(c->cards_id.data(), c->cards_id.size());
            }
        }
        size_t stacks = 0, cards = 0;
        for (size_t i = 0; i < n; ++i)
            if (const Card* c = found[i].card) {
                ++stacks;
                cards += c->cards_id.size();
            }
        ahead_for_writing(out.stacks, stacks);
        ahead_for_writing(out.cards, cards);
        ahead_for_writing(out.ids, cards * 16);  // ids are a little shorter than that
        for (size_t i = 0; i < n; ++i) {
            const Card* c = found[i].card;
            if (!c) continue;
            for (const eng::Ref<Card>& at : c->cards)
                if (const Card* a = at.get()) ahead(&a->health);
            if constexpr (!kKeptBars) {
                if (const eng::GameObject* bar = c->progress_bar.get()) {
                    found[i].bar = bar;
                    ahead(bar);
                    ahead(&bar->behaviours());
                }
            }
        }
        if constexpr (!kKeptBars) {
            for (size_t i = 0; i < n; ++i) {
                const eng::GameObject* bar = found[i].bar;
                if (!bar) continue;
                if (!bar->active_self() || bar->behaviours().empty())
                    found[i].bar = nullptr;
                else
                    ahead(bar->behaviours().data());
            }
            for (size_t i = 0; i < n; ++i)
                if (const eng::GameObject* bar = found[i].bar)
                    for (const eng::Behaviour* b : bar->behaviours()) {
                        ahead(b);
                        // A bar's numbers may start the next line; a hint, so any address will do.
                        ahead(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(b) + 63));
                    }
        }

        for (size_t i = 0; i < n; ++i) {
            const eng::GameObject* root = batch[i];
            if (!root->active_self() || root->destroy_pending()) continue;
            const Card* c = found[i].card;
            if (!c) {
                snapshot_board_extra(*root, out.fogs, out.packs);
                continue;
            }
            SnapshotStack& s = out.add_stack(root->transform().position());
            if constexpr (kKeptBars) {
                if (c->kept_bar.shown) {
                    s.has_bar = true;
                    s.bar_current = c->kept_bar.current;
                    s.bar_max = c->kept_bar.max;
                    s.bar_card_num = c->kept_bar.card_num;
                }
            } else if (found[i].bar) {
                if (const ProgressBar* bar = behaviour_of<ProgressBar>(*found[i].bar)) {
                    s.has_bar = true;
                    s.bar_current = bar->current_time;
                    s.bar_max = bar->load_time;
                    s.bar_card_num = bar->card_num;
                }
            }
            s.health = c->health;
            s.trans_count = c->trans_count;
            s.price = c->price;
            s.food_count = c->food_value;
            const size_t listed = c->cards.size();
            for (size_t k = 0; k < c->cards_id.size(); ++k) {
                const Card* at = k < listed ? c->cards[k].get() : nullptr;
                if (at)
                    out.add_card(c->cards_id[k], at->trans_count, at->health, at->food_value);
                else
                    out.add_card(c->cards_id[k]);
            }
        }
    }
}

}  // namespace

void ExportSceneInfoToXML::snapshot_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    snapshot_rows<true>(scene, gc, out);
#ifdef FOGBOUND_ASSERTS
    // What the cards keep must be what their objects say; a change that forgot to tell its card would
    // otherwise save stale numbers without a sound.
    static SaveSnapshot walked;
    snapshot_rows<false>(scene, gc, walked);
    if (const std::string diff = first_stack_difference(out, walked); !diff.empty()) {
        eng::log::error("save: kept records differ from the board at {}", diff);
        FOG_ASSERT(diff.empty());
    }
#endif
}

void ExportSceneInfoToXML::walk_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    snapshot_rows<false>(scene, gc, out);
}

void ExportSceneInfoToXML::ExportXML() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    Wait_Saves();  // saves never overlap: the worker and this write share the temporary file
    snapshot_into(scene(), *gc, next_);
    // With no card on the board the last save stays as it was.
    if (next_.stacks.empty()) return;
    SaveFile save;
    save_file_of(next_, save);
    std::string why;
    if (replace_file_durably(save_path(scene()), write_save_text(save), &why)) {
        ++own_writes_;
    } else {
        eng::log::warn("save failed: {}", why);
    }
}

void ExportSceneInfoToXML::Save_Later() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    snapshot_into(scene(), *gc, next_);
    if (next_.stacks.empty()) return;
    if (!worker_) worker_ = std::make_unique<SaveWorker>(save_path(scene()));
    worker_->submit(next_);
}

void ExportSceneInfoToXML::Wait_Saves() {
    if (worker_) worker_->wait_idle();
}

bool ExportSceneInfoToXML::saving() const {
    return worker_ && worker_->pending();
}

int ExportSceneInfoToXML::writes() const {
    return own_writes_ + (worker_ ? worker_->writes() : 0);
}

void ExportSceneInfoToXML::Save_Formula_Info() {
    GameController* gc = GameController::instance;
    eng::Prefs* prefs = scene().services().prefs;
    if (!gc || !prefs) return;
    for (const auto& [id, state] : gc->formula_prefs) {
        if (prefs->has(id)) {
            prefs->remove(id);
            prefs->set_int(id, state);
        } else {
            prefs->set_int(id, 0);
        }
    }
}

void build_save_writer(eng::Scene& scene, GameController& gc) {
    auto& writer = scene.create("ExportSceneInfoToXML").add<ExportSceneInfoToXML>();
    writer.publisher = gc.publisher;
    // Tells the player when a damaged save was replaced by the one before it, or could not be read at all.
    eng::GameObject& panel = ui::panel(scene, "Save_Notice", nullptr, {0.5f, 1.0f}, {0, -250, 0}, {640, 64});
    writer.notice = &panel;
    writer.notice_text = &ui::label(scene, "Save_Notice_Text", &panel.transform(), {0, 0, 0}, "", 20,
                                    ui::Style::text, eng::TextAlign::Center, {620, 56});
    panel.set_active(false);
}

}  // namespace fog
