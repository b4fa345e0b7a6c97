#pragma once
#include "game/core/publisher.h"

namespace eng {
class Prefs;
}

namespace fog {

// The rewarded adverts used on one game day, for the uses the network caps per day. The count is kept in
// the stored settings too, so leaving and continuing a game does not give the day its adverts back.
class AdvertAllowance {
  public:
    // A continued game: what its day has used so far.
    void load(const eng::Prefs* prefs);
    // A new board or a lost game: nothing used.
    void forget(eng::Prefs* prefs);
    // Used on `day`; a count from another day is none.
    int used(RewardedUse use, int day) const;
    void count(RewardedUse use, int day, eng::Prefs* prefs);

  private:
    int day_ = 0;
    int used_[2] = {0, 0};
};

}  // namespace fog
