// libFuzzer target: the login reply, as the title screen reads it after deciphering, never crashes and
// only ever yields a nine-digit user id and a four-character stop flag.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/main_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reply(reinterpret_cast<const char*>(data), size);
    std::string uid, down;
    if (fog::MainWindow::parse_login_reply(reply, uid, down)) {
        if (uid.size() != 9 || down.size() != 4) __builtin_trap();
        for (char c : uid)
            if (c < '0' || c > '9') __builtin_trap();
    }
    return 0;
}
