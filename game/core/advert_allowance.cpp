/*
 * Keeps two advert counters for a single day and writes them to the settings after each use. The
 * stored day belongs to both: asking about another day gives 0, and the first use on another day
 * clears both before counting.
 */
#include "game/core/advert_allowance.h"

#include "engine/prefs.h"

namespace fog {

namespace {

constexpr const char* kDayKey = "advert_day";
// Same order as slot(): load and count pair these keys with used_ by index.
constexpr const char* kUseKeys[] = {"advert_revivals", "advert_free_coins"};

int slot(RewardedUse use) {
    return use == RewardedUse::Revival ? 0 : 1;
}

}  // namespace

void AdvertAllowance::load(const eng::Prefs* prefs) {
    day_ = 0;
    used_[0] = used_[1] = 0;
    if (!prefs) return;
    day_ = prefs->get_int(kDayKey, 0);
    for (int i = 0; i < 2; ++i) used_[i] = prefs->get_int(kUseKeys[i], 0);
}

void AdvertAllowance::forget(eng::Prefs* prefs) {
    day_ = 0;
    used_[0] = used_[1] = 0;
    if (!prefs) return;
    prefs->remove(kDayKey);
    for (const char* key : kUseKeys) prefs->remove(key);
}

int AdvertAllowance::used(RewardedUse use, int day) const {
    return day == day_ ? used_[slot(use)] : 0;
}

void AdvertAllowance::count(RewardedUse use, int day, eng::Prefs* prefs) {
    if (day != day_) {
        day_ = day;
        used_[0] = used_[1] = 0;
    }
    ++used_[slot(use)];
    if (!prefs) return;
    prefs->set_int(kDayKey, day_);
    for (int i = 0; i < 2; ++i) prefs->set_int(kUseKeys[i], used_[i]);
}

}  // namespace fog
