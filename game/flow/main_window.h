#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/scene.h"
#include "engine/tween.h"

namespace fog {

class Publisher;

// The title screen: logs in, offers a first game or a new game and continuing, and fades to the game.
class MainWindow : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> start_game;
    eng::Ref<eng::GameObject> start_new_game;
    eng::Ref<eng::GameObject> continue_game;
    eng::Ref<eng::SpriteRenderer> load;
    Publisher* publisher = nullptr;

    void awake() override;
    void start() override;
    void Start_New_Game();
    void Continue_Game();

    // Reads the user id and the stop flag out of a login reply; false when either key is missing, the reply
    // is too short after them or the user id is not nine digits.
    static bool parse_login_reply(const std::string& reply, std::string& uid, std::string& down);

  private:
    void on_login(const std::string& reply);
    void report(const std::string& evt);
    void leave_for_game();
    std::string save_path() const;
    bool leaving_ = false;
    eng::TweenHandle cover_fade_;
};

struct SceneValues;

// The title scene "Main"; publisher may be none (an offline title screen).
void build_main_scene(eng::Scene& scene, const SceneValues& values, Publisher* publisher);

}  // namespace fog
