// The login reply's reading, kept apart from the title screen so it builds and is fuzzed on its own.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "game/flow/main_window.h"

namespace fog {

bool MainWindow::parse_login_reply(const std::string& reply, std::string& uid, std::string& down) {
    // Compact JSON: the key's closing quote and the colon sit between each key and its value.
    const std::string_view uid_key = "uid", down_key = "down";
    size_t u = reply.find(uid_key);
    size_t d = reply.find(down_key);
    if (u == std::string::npos || d == std::string::npos) return false;
    u += uid_key.size() + 2;
    d += down_key.size() + 2;
    if (u + 9 > reply.size() || d + 4 > reply.size()) return false;
    std::string id = reply.substr(u, 9);
    // The user id goes into every report's query as it stands, so only the nine digits of the contract pass.
    if (!std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    uid = std::move(id);
    down = reply.substr(d, 4);
    return true;
}

}  // namespace fog
