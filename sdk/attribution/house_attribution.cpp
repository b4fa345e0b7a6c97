/*
 * Reads install attributions from a JSON file on a worker thread and passes each one to the
 * configured callback. start stores the config and launches run, which parses the whole file
 * before it reports. The mutex guards cfg, id and running, and is not held during the callback, so
 * the callback may call adid or config.
 */
#include "sdk/attribution/house_attribution.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/log.h"

namespace ZindoNameSpace {

namespace {

std::string text(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

HouseAttributionSource::HouseAttributionSource(std::string attributionFile)
    : file(std::move(attributionFile)) {}

HouseAttributionSource::~HouseAttributionSource() {
    // The worker uses this object's members, and destroying a joinable std::thread ends the
    // process, so the thread is waited for first.
    join();
}

void HouseAttributionSource::start(Config config) {
    std::lock_guard lock(mutex);
    // running is never cleared, so an object reads its file once, even after the worker has
    // finished.
    if (running) return;
    running = true;
    cfg = std::move(config);
    worker = std::thread([this] { run(); });
}

bool HouseAttributionSource::started() const {
    std::lock_guard lock(mutex);
    return running;
}

HouseAttributionSource::Config HouseAttributionSource::config() const {
    std::lock_guard lock(mutex);
    return cfg;
}

std::string HouseAttributionSource::adid() const {
    std::lock_guard lock(mutex);
    return id;
}

void HouseAttributionSource::join() {
    // A callback that calls join is on the worker itself, and a thread cannot join itself; that
    // call returns at once.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

void HouseAttributionSource::run() {
    Config c = config();
    bool verbose = c.logLevel == LogLevel::Verbose;
    if (file.empty()) {
        if (verbose) eng::log::info("house attribution: no attribution file is set");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (verbose) eng::log::info("house attribution: {} does not exist; nothing to report", file);
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value, neither object nor array, and
    // ends in the empty-reports warning.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    std::vector<nlohmann::json> reports;
    if (doc.is_object())
        reports.push_back(doc);
    else if (doc.is_array())
        for (auto& r : doc)
            if (r.is_object()) reports.push_back(r);
    if (reports.empty()) {
        eng::log::warn("house attribution: {} holds no attribution object", file);
        return;
    }
    for (const auto& r : reports) {
        {
            // The id is stored before the callback runs, so a callback asking for adid() gets the
            // one belonging to this report.
            std::lock_guard lock(mutex);
            id = text(r, "adid");
        }
        HouseAttribution a{text(r, "network"), text(r, "campaign"), text(r, "adgroup"), text(r, "creative")};
        if (verbose)
            eng::log::info("house attribution ({}): network {}",
                           c.environment == Environment::Sandbox ? "sandbox" : "production", a.network);
        if (c.attributionChanged) c.attributionChanged(a);
    }
}

}  // namespace ZindoNameSpace
