/*
 * Keeps the process-wide PhoneIds under a mutex, creating the desktop version on first use or on
 * the next request after a null Install.
 */
#include "sdk/analytics/phone_ids.h"

#include <mutex>

namespace ZindoNameSpace {

namespace {
std::mutex g_mutex;
std::shared_ptr<PhoneIds> g_ids;
}  // namespace

PhoneIds& PhoneIds::Current() {
    std::lock_guard lock(g_mutex);
    if (!g_ids) g_ids = std::make_shared<DesktopPhoneIds>();
    return *g_ids;
}

void PhoneIds::Install(std::shared_ptr<PhoneIds> ids) {
    std::lock_guard lock(g_mutex);
    g_ids = std::move(ids);
}

}  // namespace ZindoNameSpace
