/*
 * Decides which browser pages may call the server, and adds the web build when there is one. The
 * origin check works on the header's text alone, with no name lookup, and is used twice: to answer
 * preflight requests, and to add the allowing header to responses.
 */
#include "tools/devserver/web_serving.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace fog {

bool loopback_page_origin(const std::string& origin) {
    std::string o = origin;
    std::transform(o.begin(), o.end(), o.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string rest;
    if (o.rfind("http://", 0) == 0)
        rest = o.substr(7);
    else if (o.rfind("https://", 0) == 0)
        rest = o.substr(8);
    else
        return false;
    std::string host = rest, port;
    // Tested before the search for a colon, because this host contains colons itself. "[::1]:8080"
    // leaves ":8080" as the port.
    if (rest.rfind("[::1]", 0) == 0) {
        host = "[::1]";
        port = rest.substr(5);
    } else if (auto colon = rest.find(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon);
    }
    if (!port.empty()) {
        // The port still carries its colon, so sizes 2 to 6 mean one to five digits. Text after
        // "[::1]" that is no port fails here too.
        if (port[0] != ':' || port.size() < 2 || port.size() > 6 ||
            !std::all_of(port.begin() + 1, port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
    }
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 as a dotted quad of decimal numbers.
    int parts = 0, first = -1;
    size_t i = 0;
    // `<=` gives a trailing dot one more, empty piece, so "127.0.0." is refused.
    while (i <= host.size()) {
        size_t j = std::min(host.find('.', i), host.size());
        std::string piece = host.substr(i, j - i);
        // The length and digit tests come first so that std::stoi cannot throw. They also refuse
        // names that merely begin like an address: "127.0.0.1.example.com" fails at "example".
        if (piece.empty() || piece.size() > 3 ||
            !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(piece) > 255)
            return false;
        if (parts++ == 0) first = std::stoi(piece);
        i = j + 1;
        if (j == host.size()) break;
    }
    return parts == 4 && first == 127;
}

void serve_pages(httplib::Server& server, const std::string& web_root) {
    // Access-Control-Allow-Origin is not set here; the post-routing handler below adds it to this
    // reply as well.
    server.Options(".*", [](const httplib::Request& req, httplib::Response& res) {
        if (!loopback_page_origin(req.get_header_value("Origin"))) {
            res.status = 403;
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        // The log upload checks these three headers, and a browser sends them across origins only
        // after a preflight allows them.
        res.set_header("Access-Control-Allow-Headers", "Content-Type, x-log-apiversion, x-log-bodyrawsize");
        res.set_header("Access-Control-Max-Age", "600");
    });
    const bool web = !web_root.empty();
    if (web) {
        // DevServer::start calls this before binding, so a missing build is reported before any
        // port is taken.
        if (!std::filesystem::exists(std::filesystem::path(web_root) / "index.html") ||
            !std::filesystem::exists(std::filesystem::path(web_root) / "fogbound.wasm"))
            throw std::runtime_error("devserver: no web build in " + web_root + " (./dev web builds one)");
        if (!server.set_mount_point("/", web_root))
            throw std::runtime_error("devserver: cannot serve " + web_root);
        // Streaming compilation needs the exact WebAssembly type.
        server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    }
    server.set_post_routing_handler([web](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        if (loopback_page_origin(origin)) {
            // Names the calling origin instead of "*", so the response differs by caller; Vary
            // tells caches so.
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
        }
        if (web) {
            res.set_header("Cross-Origin-Opener-Policy", "same-origin");
            res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
            // A site does not include the port, so a page on another port of the same host may
            // still embed these files.
            res.set_header("Cross-Origin-Resource-Policy", "same-site");
            // A rebuilt page must never meet a stale half of itself from the cache.
            res.set_header("Cache-Control", "no-cache");
        }
    });
}

}  // namespace fog
