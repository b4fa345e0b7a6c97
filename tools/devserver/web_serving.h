#pragma once
#include <string>

namespace httplib {
class Server;
}

namespace fog {

// True for http(s)://127.x.x.x, localhost and [::1] origins, with an optional port: the pages that may
// call the dev server from another port of the same machine.
bool loopback_page_origin(const std::string& origin);

// Answers cross-origin calls (and their preflight requests) from loopback pages, so a page served on
// one port can reach the game-server and log endpoints on another; other origins get no CORS headers,
// so a page from the internet cannot drive the dev server through a developer's browser. With a
// non-empty `web_root`, also serves the web build from there at "/", cross-origin isolated (COOP and
// COEP), which the page's shared-memory threads need. Throws std::runtime_error when `web_root` holds
// no web build.
void serve_pages(httplib::Server& server, const std::string& web_root);

}  // namespace fog
