/*
 * Ends a failed FOG_ASSERT: an error line and abort under FOGBOUND_ASSERTS, else a debug line and
 * false.
 */
#include "game/core/fog_assert.h"

#include <cstdlib>

#include "engine/log.h"

namespace fog {

bool contract_broken(const char* cond, const char* file, int line) {
#ifdef FOGBOUND_ASSERTS
    eng::log::error("contract broken: {} ({}:{})", cond, file, line);
    std::abort();
#else
    eng::log::debug("contract broken: {} ({}:{})", cond, file, line);
    return false;
#endif
}

}  // namespace fog
