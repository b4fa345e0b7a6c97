/*
 * Decides from its text alone whether an origin may be contacted. origin_allowed splits the string
 * into scheme, host and optional port and refuses malformed ones whatever the scheme; plain HTTP
 * must then also pass is_loopback_host. No name is looked up, so a host counts as loopback by its
 * spelling.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/http.h"

namespace eng {

namespace {

bool is_loopback_host(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted quad.
    int parts = 0;
    size_t i = 0;
    int first = -1;
    while (i <= host.size()) {
        size_t j = host.find('.', i);
        if (j == std::string::npos) j = host.size();
        std::string piece = host.substr(i, j - i);
        // Three digits at most keep stoi in range. The empty check refuses "127..0.1" and a
        // trailing dot, which leaves one more, empty piece.
        if (piece.empty() || piece.size() > 3 ||
            !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        int v = std::stoi(piece);
        if (v > 255) return false;
        if (parts == 0) first = v;
        ++parts;
        i = j + 1;
        if (j == host.size()) break;
    }
    // Short forms such as "127.1" are refused here: they have two parts, not four.
    return parts == 4 && first == 127;
}

}  // namespace

bool origin_allowed(const std::string& origin) {
    auto sep = origin.find("://");
    if (sep == std::string::npos) return false;
    std::string scheme = origin.substr(0, sep);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string rest = origin.substr(sep + 3);
    // An origin is scheme, host and optional port: no path, query, user part or white space.
    if (rest.empty() || rest.find_first_of("/?#@ \t\r\n\\") != std::string::npos) return false;
    std::string host;
    if (rest[0] == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos) return false;
        // The brackets stay in the host because is_loopback_host compares with "[::1]";
        // "[::1]:8080" gives that host and ":8080".
        host = rest.substr(0, close + 1);
        std::string after = rest.substr(close + 1);
        if (!after.empty() && after[0] != ':') return false;
        rest = after;
    } else {
        auto colon = rest.find(':');
        host = rest.substr(0, colon);
        // The colon stays in rest, so "localhost:" is refused for its empty port while "localhost"
        // simply has none.
        rest = colon == std::string::npos ? "" : rest.substr(colon);
    }
    if (host.empty()) return false;
    if (!rest.empty()) {
        std::string port = rest.substr(1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(port) > 65535)
            return false;
    }
    if (scheme == "https") return true;
    return scheme == "http" && is_loopback_host(host);
}

}  // namespace eng
