#pragma once
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "game/flow/save_file.h"
#include "game/flow/save_snapshot.h"

namespace fog {

class GameController;
class Publisher;
class SaveWorker;

// The save writer of the game scene: starts the SDK when the scene is made and saves the board on the
// first frame a day runs, then every 3 s while it runs.
// The routine's saves take a snapshot on the main thread and leave the writing to a worker; the scene's
// end waits for the write in flight.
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
    SaveSnapshot next_;
    std::unique_ptr<SaveWorker> worker_;
    int own_writes_ = 0;
};

void build_save_writer(eng::Scene& scene, GameController& gc);

}  // namespace fog
