#pragma once

namespace eng {
class Scene;
}

namespace fog {

class GameController;
struct SaveFile;

// What the save keeps beside the cards: fogs still counting down and packs not yet emptied.
void snapshot_board_extras(eng::Scene& scene, SaveFile& save);
void restore_board_extras(GameController& gc, const SaveFile& save);

}  // namespace fog
