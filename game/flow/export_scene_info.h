#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace fog {

class GameController;
struct SaveFile;

// The save writer of the game scene: starts the SDK when the scene is made and saves the board every 3 s
// while a day runs.
class ExportSceneInfoToXML : public eng::Behaviour {
public:
    static ExportSceneInfoToXML* instance;
    ~ExportSceneInfoToXML() override {
        if (instance == this) instance = nullptr;
    }

    void awake() override;
    void ExportXML();
    eng::Routine Save();
    void Save_Formula_Info();

    // The board as it would be saved now.
    static SaveFile snapshot(eng::Scene& scene, const GameController& gc);
    static std::string save_path(const eng::Scene& scene);
    int writes = 0;  // successful file writes, for tests and benchmarks

    // A short banner over the board, hidden again after a few seconds.
    void show_notice(const std::string& text);
    eng::Ref<eng::GameObject> notice;
    eng::Ref<eng::TextLabel> notice_text;

  private:
    eng::TweenHandle notice_hide_;
};

void build_save_writer(eng::Scene& scene, GameController& gc);

}  // namespace fog
