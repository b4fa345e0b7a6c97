#pragma once
// How a bot plays. The game run answers the notices (feeding, selling down, the next day, deaths) and asks
// the strategy, while the day runs, for one decision at a time.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/balance/board.h"

namespace balance {

class Player;

class Strategy {
  public:
    virtual ~Strategy() = default;
    virtual std::string name() const = 0;
    // One decision while the day runs: look, choose, act. False when there was nothing worth doing.
    virtual bool act(Player& p, const std::vector<Recipe>& recipes) = 0;
    // Brings the board back within its storage after the sell prompt came up; false when it found
    // nothing it could sell.
    virtual bool sell_down(Player& p);
    virtual bool watches_adverts() const { return false; }

    int coins_spent = 0;  // coins paid at the shop so far

  protected:
    // The order in which `sell_down` gives cards up: the lowest rank goes first.
    static constexpr int kStorageRank = 5;
    virtual int sell_rank(const fog::Card& c, const fog::GameController& gc) const;
    // Cards `sale` may choose.
    virtual bool may_sell(const fog::Card&) const { return true; }
    // The card `sell_down` sells next, or none.
    fog::Card* sale(Player& p) const;
};

// The names `make_strategy` knows, in the order of the standard set.
const std::vector<std::string>& strategy_names();
// None for an unknown name.
std::unique_ptr<Strategy> make_strategy(const std::string& name, std::uint64_t seed);

}  // namespace balance
