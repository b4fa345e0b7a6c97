#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"

namespace fog {

class Card;
class GameController;
class Publisher;
class SaveWorker;

// Rows by an object's address, in one flat table: a look-up reads one or two cache lines where a map of
// nodes misses once per node, and the line can be asked for ahead. An object may have several rows (a card
// listed by two stacks for a moment).
class RowIndex {
  public:
    // Adds the pair unless it is there already.
    void insert(const void* key, std::uint32_t row);
    // Takes the pair out; whether it was there.
    bool erase(const void* key, std::uint32_t row);
    // Calls f(row) for every row of key.
    template <class F>
    void each(const void* key, F&& f) const {
        if (slots_.empty()) return;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.key) return;
            if (s.key == key) f(s.row);
        }
    }
    // Room for n pairs without growing.
    void reserve(size_t n);
    // The first row of key, if any.
    bool find(const void* key, std::uint32_t& row) const;
    // Asks for the line a look-up of key starts at; a hint only.
    void ahead(const void* key) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[home(key)]);
    }
    size_t size() const { return used_; }

  private:
    struct Slot {
        const void* key = nullptr;
        std::uint32_t row = 0;
    };
    size_t home(const void* key) const {
        return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void grow(size_t size);

    std::vector<Slot> slots_;  // a power of two of them, at most half full
    size_t mask_ = 0;
    unsigned shift_ = 63;
    size_t used_ = 0;
};

// The save writer of the game scene: starts the SDK when the scene is made and saves the board on the
// first frame a day runs, then every 3 s while it runs.
// The routine's saves take a snapshot on the main thread and leave the writing to a worker; the scene's
// end waits for the write in flight.
// The save's record of the board's stacks, one row each, read again at a save only where something changed
// since: a card object told its scene (its place, parent or numbers, its stack lists or timer bar), a listed
// card was freed, or the roots changed. A save of a board at rest then reads next to nothing of it. Fogs and
// packs are rows too, compared with what was last handed over and handed over again only when they differ.
class KeptBoard {
  public:
    // What changed since the last call, as a delta for the save worker's mirror (all of it the first time).
    void update(eng::Scene& scene, const GameController& gc, SaveDelta& out);

  private:
    struct Row {
        const eng::GameObject* root = nullptr;
        const Card* card = nullptr;
        std::vector<const eng::GameObject*> members;  // the root and the cards it lists
        std::uint64_t seen = 0;                       // the last roots pass that found it
        bool live = false;
        bool dirty = false;
        bool relist = false;  // which cards it holds must be looked at again: new, or one of them freed
    };
    struct Dirty {
        const eng::GameObject* root;
        std::uint32_t row;
    };
    void forget_members(std::uint32_t r);
    void drop_row(std::uint32_t r);
    void mark(const eng::GameObject* object, bool relist = false);
    void mark_row(std::uint32_t r);
    void update_stacks(eng::Scene& scene, const GameController& gc, SaveDelta& out);
    void update_extras(SaveDelta& out);

    std::vector<Row> rows_;
    std::vector<std::uint32_t> free_;
    RowIndex row_of_root_;
    RowIndex row_of_member_;
    std::vector<std::uint32_t> order_, next_order_;  // saved rows in the roots' order
    std::vector<const eng::GameObject*> extras_;     // the roots holding a fog or a pack, in the roots' order
    std::vector<SavedExtra> kept_extras_;            // what each of them saved at the last update
    std::vector<SavedFog> read_fogs_;
    std::vector<SavedPack> read_packs_;
    std::vector<std::uint32_t> dirty_;
    std::vector<Dirty> walk_;
    std::vector<eng::GameObject*> dirty_roots_;
    std::vector<const Card*> dirty_cards_;
    std::vector<std::uint8_t> relist_;  // of each row read: which cards it holds is to be looked at again
    std::vector<const eng::GameObject*> members_;
    std::vector<const eng::GameObject*> changed_, gone_;
    std::uint64_t roots_version_ = 0, pass_ = 0;
    bool started_ = false;
    // Checked builds compare every update with a walk of the board (the header is the same in all builds).
    SaveMirror mirror_;
    SaveSnapshot flat_, walked_;
};

class ExportSceneInfoToXML : public eng::Behaviour {
  public:
    static ExportSceneInfoToXML* instance;
    Publisher* publisher = nullptr;  // starts the SDK as the game scene is created
    ExportSceneInfoToXML();
    ~ExportSceneInfoToXML() override;

    void awake() override;
    // Writes the save file now, after any write in flight.
    void ExportXML();
    // The routine's save: a snapshot now, written by the worker.
    void Save_Later();
    eng::Routine Save();
    void Save_Formula_Info();
    // Returns once every save handed to the worker is on disk (before the file is deleted, or the app
    // quits or goes to the background).
    void Wait_Saves();
    // A save handed to the worker is not on disk yet.
    bool saving() const;

    // The board as it would be saved now.
    static SaveFile snapshot(eng::Scene& scene, const GameController& gc);
    // What a save copies on the main thread, into a kept buffer, reusing its room.
    static void snapshot_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out);
    // The same read from the board's objects alone, none of the copies cards keep for the save: what
    // snapshot_into must always equal.
    static void walk_into(eng::Scene& scene, const GameController& gc, SaveSnapshot& out);
    static std::string save_path(const eng::Scene& scene);
    int writes() const;  // successful file writes, for tests and benchmarks

    // A short banner over the board, hidden again after a few seconds.
    void show_notice(const std::string& text);
    eng::Ref<eng::GameObject> notice;
    eng::Ref<eng::TextLabel> notice_text;

  private:
    eng::TweenHandle notice_hide_;
    KeptBoard kept_;
    std::unique_ptr<SaveDelta> next_ = std::make_unique<SaveDelta>();
    std::unique_ptr<SaveWorker> worker_;
};

void build_save_writer(eng::Scene& scene, GameController& gc);

}  // namespace fog
