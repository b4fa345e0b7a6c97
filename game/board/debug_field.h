#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

// The developer spawn field: makes a card from a typed id at a random spot of the board. The app pushes
// typed text with set_text; the "Spawn_Card" control calls Spawn_Card.
class DebugField : public eng::Behaviour {
  public:
    eng::Ref<eng::TextLabel> input_text;
    bool find_child = false;
    eng::Ref<eng::GameObject> find_child_pos;

    void set_text(std::string text);
    std::string text() const;
    // The made card, or none when the id has no name (the field then reads "error").
    eng::GameObject* Spawn_Card();
};

}  // namespace fog
