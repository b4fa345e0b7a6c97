/*
 * Turns JSON text into an ordered Table and collects complaints about its members on the way.
 * load_table fetches the asset and hands its text to parse_table, which runs a SAX handler over it
 * and then decides whether there is a table to return. A problem with a single member leaves the
 * table usable; a missing asset, broken syntax or a top value that is not an object gives none.
 */
#include "game/core/tables.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/assets.h"
#include "engine/log.h"

namespace fog {
namespace {

// nlohmann's DOM keeps only the last of two equal member names, so the table is built from SAX events, which
// see every member.
class TableSax : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Keeps a reference to the file name, so that string must outlive the handler.
    TableSax(const std::string& file, std::vector<std::string>* problems)
        : file_(file), problems_(problems) {}

    Table table;
    bool top_is_object = false;

    bool null() override { return scalar("a null"); }
    bool boolean(bool) override { return scalar("a boolean"); }
    bool number_integer(number_integer_t) override { return scalar("a number"); }
    bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
    bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
    bool binary(binary_t&) override { return scalar("binary data"); }
    bool string(string_t& val) override {
        // Depth 1 is directly inside the top value. In {"a":"x","b":{"c":"y"}} only a is added: b
        // is reported as an object, and y arrives at depth 2, where it is ignored.
        if (depth_ == 1 && !duplicate_) table.add(key_, val);
        return true;
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) top_is_object = true;
        if (depth_ == 1) report("is an object, not a string");
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1) report("is an array, not a string");
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& val) override {
        if (depth_ == 1) {
            key_ = val;
            // The second part of insert's result is false for a name already seen, whatever type
            // its first value had. For {"a":"x","a":"y"} the flag is set at the second a, so y is
            // skipped and x stays.
            duplicate_ = !seen_.insert(val).second;
            if (duplicate_) report("given twice");
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        error_position = position;
        // False stops the parser and becomes the result of sax_parse, which is how parse_table
        // learns of bad syntax.
        return false;
    }

    std::string error;
    std::size_t error_position = 0;

  private:
    bool scalar(const char* what) {
        if (depth_ == 1) report(std::string("is ") + what + ", not a string");
        return true;
    }
    void report(const std::string& problem) {
        if (problems_) problems_->push_back(file_ + ": " + key_ + ": " + problem);
    }

    const std::string& file_;
    std::vector<std::string>* problems_;
    int depth_ = 0;
    std::string key_;
    bool duplicate_ = false;
    std::unordered_set<std::string> seen_;
};

}  // namespace

std::optional<Table> parse_table(const std::string& text, const std::string& file,
                                 std::vector<std::string>* problems) {
    // Kept apart from the caller's list until the top value is known to be an object. The elements
    // of a top-level array are at depth 1 too, and their complaints are dropped in favour of one
    // line about the whole text.
    std::vector<std::string> local;
    TableSax sax(file, &local);
    bool ok = nlohmann::json::sax_parse(text, &sax);
    if (!ok || !sax.top_is_object) {
        if (problems) {
            if (!ok)
                problems->push_back(file + ": not valid JSON (" + sax.error + ")");
            else
                problems->push_back(file + ": not a JSON object");
        }
        return std::nullopt;
    }
    if (problems) problems->insert(problems->end(), local.begin(), local.end());
    return std::move(sax.table);
}

std::optional<Table> load_table(const eng::Assets& assets, const std::string& name,
                                std::vector<std::string>* problems) {
    auto text = assets.text(name);
    if (!text) {
        eng::log::warn(" -- cannot find locale {}", name);
        if (problems) problems->push_back(name + ".json: missing");
        return std::nullopt;
    }
    return parse_table(*text, name + ".json", problems);
}

}  // namespace fog
