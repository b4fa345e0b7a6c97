#include "game/flow/export_scene_info.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <typeinfo>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/combat/fog.h"
#include "game/core/card.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"
#include "game/core/publisher.h"
#include "game/flow/board_extras.h"
#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"
#include "game/flow/save_worker.h"
#include "game/progress/card_array.h"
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
// known: when not null, the card of each root, already found (a kept row's); the roots are then known to be
// saved card roots and only what the save writes is read. relist (with known): set for each root whose
// card's stack lists changed (Card::list_changed), read while its card is at hand.
template <bool kKeptBars>
void snapshot_rows(const std::vector<eng::GameObject*>& roots, const Card* const* known, std::uint8_t* relist,
                   const GameController& gc, SaveSnapshot& out) {
    // A save reads a few words from each of thousands of objects spread over the heap, and one walk would
    // wait for each cache miss in turn. Roots go in batches instead, each walked a few times: every walk
    // asks for the lines the next one reads, so the misses of a batch overlap. Each walk keeps what it
    // found for the next (the card, its shown timer bar), so every root is looked up once; only the last
    // walk writes the save.
    constexpr size_t kBatch = 16;
    struct Found {
        const Card* card;
        const eng::GameObject* bar;  // the card's timer bar object while it is shown
    } found[kBatch];
    for (size_t begin = 0; begin < roots.size(); begin += kBatch) {
        const size_t n = std::min(kBatch, roots.size() - begin);
        eng::GameObject* const* batch = roots.data() + begin;
        if (known) {
            for (size_t i = 0; i < n; ++i) {
                const eng::GameObject* root = batch[i];
                ahead(root);
                ahead(reinterpret_cast<const char*>(root) + 64);  // the rest of its transform
                const Card* c = known[begin + i];
                found[i] = {c, nullptr};
                ahead(&c->health);
                ahead(&c->cards_id);
                if constexpr (!kKeptBars) ahead(&c->progress_bar);
            }
        } else {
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
        }
        for (size_t i = 0; i < n; ++i) {
            if (const Card* c = found[i].card) {
                if (relist && c->list_changed) relist[begin + i] = 1;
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

// A card's root is active and of the card template; fog areas and packs are roots of their own.
const Card* saved_card_of(const eng::GameObject& root, const GameController& gc) {
    if (!root.active_self() || root.destroy_pending() || root.name != gc.card || root.behaviours().empty())
        return nullptr;
    return behaviour_of<Card>(root);
}

template <bool kKeptBars>
void snapshot_board(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    out.clear();
    out.current_time = gc.current_load_value;
    out.day_num = gc.day_num;
    snapshot_rows<kKeptBars>(scene.root_objects(), nullptr, nullptr, gc, out);
}

}  // namespace

void RowIndex::grow(size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
    used_ = 0;
    for (const Slot& s : old)
        if (s.key) insert(s.key, s.row);
}

void RowIndex::reserve(size_t n) {
    if (n * 2 > slots_.size()) grow(std::bit_ceil(std::max<size_t>(64, n * 2)));
}

void RowIndex::insert(const void* key, std::uint32_t row) {
    if ((used_ + 1) * 2 > slots_.size()) grow(slots_.empty() ? 64 : slots_.size() * 2);
    // Every pair of a key lies between its home and the next empty slot, so one walk finds a copy or the
    // place for it.
    for (size_t i = home(key);; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (!s.key) {
            s = {key, row};
            ++used_;
            return;
        }
        if (s.key == key && s.row == row) return;
    }
}

bool RowIndex::erase(const void* key, std::uint32_t row) {
    if (slots_.empty()) return false;
    size_t hole = home(key);
    for (;; hole = (hole + 1) & mask_) {
        const Slot& s = slots_[hole];
        if (!s.key) return false;
        if (s.key == key && s.row == row) break;
    }
    // Pairs after the hole that may sit in it move up, so no walk ever stops short of a pair at an empty
    // slot (no markers for taken-out pairs).
    for (size_t j = (hole + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
        const size_t from = home(slots_[j].key);
        if (((j - from) & mask_) >= ((j - hole) & mask_)) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --used_;
    return true;
}

bool RowIndex::find(const void* key, std::uint32_t& row) const {
    bool found = false;
    each(key, [&](std::uint32_t r) {
        if (!found) row = r;
        found = true;
    });
    return found;
}

void KeptBoard::forget_members(std::uint32_t r) {
    Row& row = rows_[r];
    for (const eng::GameObject* m : row.members) row_of_member_.erase(m, r);
    row.members.clear();
}

void KeptBoard::drop_row(std::uint32_t r) {
    forget_members(r);
    Row& row = rows_[r];
    row_of_root_.erase(row.root, r);
    row.root = nullptr;
    row.live = false;
    row.dirty = false;
    free_.push_back(r);
}

void KeptBoard::mark_row(std::uint32_t r) {
    Row& row = rows_[r];
    if (!row.dirty) {
        row.dirty = true;
        dirty_.push_back(r);
    }
}

void KeptBoard::mark(const eng::GameObject* object, bool relist) {
    // A card listed by two stacks for a moment marks both.
    row_of_member_.each(object, [&](std::uint32_t r) {
        rows_[r].relist = rows_[r].relist || relist;
        mark_row(r);
    });
}

void KeptBoard::update_extras(SaveDelta& out) {
    // Few, but some change as time runs (a fog counts down): each is read and handed over only when it is
    // not what was handed over last. When the number of rows changes, every row goes again, so a delta
    // joined to a waiting one never leaves a row from before.
    const bool resized = kept_extras_.size() != extras_.size();
    if (resized) kept_extras_.assign(extras_.size(), SavedExtra{});
    out.extra_rows = static_cast<std::uint32_t>(extras_.size());
    for (size_t n = 0; n < extras_.size(); ++n) {
        read_fogs_.clear();
        read_packs_.clear();
        snapshot_board_extra(*extras_[n], read_fogs_, read_packs_);
        SavedExtra& kept = kept_extras_[n];
        bool same = !resized;
        if (!read_fogs_.empty()) {
            const SavedFog& f = read_fogs_.front();
            same = same && kept.kind == SavedExtra::kFog && kept.fog.position == f.position &&
                   kept.fog.day_num == f.day_num && kept.fog.current_time == f.current_time;
            kept.kind = SavedExtra::kFog;
            kept.fog = f;
        } else if (!read_packs_.empty()) {
            SavedPack& p = read_packs_.front();
            same = same && kept.kind == SavedExtra::kPack && kept.pack.position == p.position &&
                   kept.pack.is_new == p.is_new && kept.pack.flag == p.flag &&
                   kept.pack.card_num == p.card_num && kept.pack.id_list == p.id_list;
            kept.kind = SavedExtra::kPack;
            if (!same) kept.pack = std::move(p);
        } else {
            same = same && kept.kind == SavedExtra::kNone;
            kept.kind = SavedExtra::kNone;
        }
        if (!same) out.add_extra(static_cast<std::uint32_t>(n), kept);
    }
}

void KeptBoard::update_stacks(eng::Scene& scene, const GameController& gc, SaveDelta& out) {
    // Addresses of freed objects, looked up and never followed; the next object made at one is new to us.
    // A freed card leaves the index when the stacks that listed it are read again.
    for (const eng::GameObject* g : gone_) {
        mark(g, true);
        if (std::uint32_t r; row_of_root_.find(g, r)) drop_row(r);
    }
    // When most of the board changed, looking each change up costs more than reading every stack again.
    const bool all = changed_.size() > order_.size() / 2;
    if (all) {
        for (const std::uint32_t r : order_)
            if (rows_[r].live) mark_row(r);
    } else {
        // Each look-up is a miss or two: the lines of a few changes ahead are asked for meanwhile.
        constexpr size_t kAhead = 8;
        for (size_t n = 0; n < changed_.size(); ++n) {
            if (n + kAhead < changed_.size()) row_of_member_.ahead(changed_[n + kAhead]);
            mark(changed_[n]);
        }
    }

    if (!started_ || scene.roots_version() != roots_version_) {
        // The roots changed: which are saved stacks, in what order. Known ones keep their rows.
        started_ = true;
        roots_version_ = scene.roots_version();
        ++pass_;
        extras_.clear();
        next_order_.clear();
        // A first look at a large board lists every stack and card at once: room for them, not one doubling
        // after another.
        row_of_root_.reserve(scene.root_objects().size());
        row_of_member_.reserve(scene.root_objects().size() + gc.all_card_list.size());
        for (eng::GameObject* root : scene.root_objects()) {
            if (!root->active_self() || root->destroy_pending()) continue;
            std::uint32_t r = 0;
            if (!row_of_root_.find(root, r)) {
                const Card* c = saved_card_of(*root, gc);
                if (!c) {
                    // Of the other roots only fog areas and packs are saved.
                    if (root->get<Fog>() || root->get<CardArray>()) extras_.push_back(root);
                    continue;
                }
                if (free_.empty()) {
                    r = static_cast<std::uint32_t>(rows_.size());
                    rows_.emplace_back();
                } else {
                    r = free_.back();
                    free_.pop_back();
                }
                Row& row = rows_[r];
                row.root = root;
                row.card = c;
                row.live = true;
                row.relist = true;
                mark_row(r);
                row_of_root_.insert(root, r);
            }
            rows_[r].seen = pass_;
            next_order_.push_back(r);
        }
        // A row whose root is no longer a saved root (stacked, hidden, destroyed) goes.
        for (const std::uint32_t r : order_)
            if (rows_[r].live && rows_[r].seen != pass_) drop_row(r);
        if (next_order_ != order_) {
            order_.swap(next_order_);
            out.reordered = true;
            out.order = order_;
        }
    }

    SaveSnapshot& d = out.changed;
    walk_.clear();
    for (const std::uint32_t r : dirty_) {
        Row& row = rows_[r];
        if (!row.live || !row.dirty) continue;
        row.dirty = false;
        walk_.push_back({row.root, r});
    }
    dirty_.clear();
    // A few stacks changed here and there: read in the order they lie in memory, not the order they changed.
    // When every stack is read, the roots' order is already close to it.
    if (!all)
        std::sort(walk_.begin(), walk_.end(), [](const Dirty& a, const Dirty& b) { return a.root < b.root; });
    dirty_roots_.clear();
    dirty_cards_.clear();
    relist_.clear();
    for (const Dirty& w : walk_) {
        dirty_roots_.push_back(const_cast<eng::GameObject*>(w.root));
        dirty_cards_.push_back(rows_[w.row].card);
        relist_.push_back(rows_[w.row].relist);
        out.rows.push_back(w.row);
    }
    snapshot_rows<true>(dirty_roots_, dirty_cards_.data(), relist_.data(), gc, d);
    FOG_ASSERT(d.stacks.size() == out.rows.size());
    // The objects whose change marks each row read again: its root and the cards it lists.
    // Mostly a stack's numbers changed and its cards are the ones it had: the index is left as it is.
    for (size_t n = 0; n < out.rows.size(); ++n) {
        if (!relist_[n]) continue;
        const std::uint32_t r = out.rows[n];
        rows_[r].relist = false;
        rows_[r].card->list_changed = false;
        members_.clear();
        members_.push_back(rows_[r].root);
        for (const eng::Ref<Card>& at : rows_[r].card->cards)
            if (const Card* c = at.get()) members_.push_back(&c->game_object());
        if (members_ == rows_[r].members) continue;
        forget_members(r);
        rows_[r].members = members_;
        for (const eng::GameObject* m : members_) row_of_member_.insert(m, r);
    }
}

void KeptBoard::update(eng::Scene& scene, const GameController& gc, SaveDelta& out) {
    out.clear();
    out.changed.current_time = gc.current_load_value;
    out.changed.day_num = gc.day_num;
    scene.take_changes(changed_, gone_);
    // A board at rest: nothing of its stacks is looked at.
    if (!started_ || !changed_.empty() || !gone_.empty() || scene.roots_version() != roots_version_)
        update_stacks(scene, gc, out);
    update_extras(out);

#ifdef FOGBOUND_ASSERTS
    // What the rows keep must be what a walk of the board reads; a change that told nobody would otherwise
    // save stale numbers without a sound.
    mirror_.apply(out);
    mirror_.flatten(flat_);
    snapshot_board<false>(scene, gc, walked_);
    if (const std::string diff = first_stack_difference(flat_, walked_); !diff.empty()) {
        eng::log::error("save: kept rows differ from the board at {}", diff);
        FOG_ASSERT(diff.empty());
    }
#endif
}

void ExportSceneInfoToXML::snapshot_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    snapshot_board<true>(scene, gc, out);
#ifdef FOGBOUND_ASSERTS
    // What the cards keep must be what their objects say; a change that forgot to tell its card would
    // otherwise save stale numbers without a sound.
    static SaveSnapshot walked;
    snapshot_board<false>(scene, gc, walked);
    if (const std::string diff = first_stack_difference(out, walked); !diff.empty()) {
        eng::log::error("save: kept records differ from the board at {}", diff);
        FOG_ASSERT(diff.empty());
    }
#endif
}

void ExportSceneInfoToXML::walk_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out) {
    snapshot_board<false>(scene, gc, out);
}

void ExportSceneInfoToXML::ExportXML() {
    // The worker writes it, after any save in flight, and this waits until it has: saves never overlap.
    Save_Later();
    Wait_Saves();
}

void ExportSceneInfoToXML::Save_Later() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    kept_.update(scene(), *gc, *next_);
    // The worker keeps the board the deltas so far make, so every delta goes to it, even one of an empty
    // board (which it does not write: the last save stays as it was).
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
    return worker_ ? worker_->writes() : 0;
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
