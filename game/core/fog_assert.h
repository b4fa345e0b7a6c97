#pragma once
// FOG_ASSERT(cond) checks a contract that must hold: a template's shape, the controller of the game scene
// being there. In debug and sanitizer builds a broken one logs the condition and where, then aborts; in
// release builds it only yields the condition, so a caller can still step around the missing object:
//     if (!FOG_ASSERT(gc)) return;

namespace fog {

// Logs and aborts when FOGBOUND_ASSERTS is on; returns false otherwise.
bool contract_broken(const char* cond, const char* file, int line);

}  // namespace fog

#define FOG_ASSERT(cond) (static_cast<bool>(cond) || ::fog::contract_broken(#cond, __FILE__, __LINE__))
