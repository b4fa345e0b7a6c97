#pragma once
#include <vector>

namespace eng {
class GameObject;
}

namespace fog {

class GameController;
struct SaveFile;
struct SavedFog;
struct SavedPack;

// What the save keeps beside the cards: fogs still counting down and packs not yet emptied.
// A root of the board that is a fog or a pack goes into its list when it is still to be kept; the save
// asks every root that is not a card, so the board is walked once.
void snapshot_board_extra(const eng::GameObject& root, std::vector<SavedFog>& fogs,
                          std::vector<SavedPack>& packs);
void restore_board_extras(GameController& gc, const SaveFile& save);

}  // namespace fog
