#pragma once
#include <memory>
#include <string>

#include "engine/object.h"

namespace eng {
class Scene;
}

namespace fog {

struct SettingsTexts;

// The settings screen, on the title screen and the pause mask: master volume and mute, effects volume,
// fullscreen, camera shake, reduced motion and text size. Each row is a control that steps its setting
// ("Settings_Master", "Settings_Mute", "Settings_Effects", "Settings_Fullscreen", "Settings_Shake",
// "Settings_Motion", "Settings_Text"); a change is stored and applied at once through the engine.
class SettingsScreen : public eng::Behaviour {
  public:
    static constexpr const char* kName = "Settings_Panel";
    void update(float dt) override;                       // keeps the row texts in step with the settings
    bool wants_pointer() const override { return true; }  // the board beneath takes no presses

    // The texts of the screen (the title scene has no controller to ask), shared with its controls.
    const SettingsTexts* texts_ = nullptr;
    std::shared_ptr<const void> keep_;
};

// Builds the hidden panel; `open` names the control that shows it.
eng::GameObject& build_settings_screen(eng::Scene& scene, eng::Transform* open_parent, eng::Vec2 open_anchor,
                                       eng::Vec3 open_pos);
void open_settings(eng::Scene& scene);
// Closes the settings screen if it is showing; false when it was not (the topmost-panel close of Back and
// Escape tries this first).
bool close_settings(eng::Scene& scene);

}  // namespace fog
