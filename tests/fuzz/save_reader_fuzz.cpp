// libFuzzer target: the save reader on arbitrary bytes never crashes, never hangs, never returns a card
// whose id is not a known name, and reads every text as the XML library's way of reading it does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/core/table.h"
#include "game/flow/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fog::Table names = [] {
        fog::Table t;
        for (const char* id : {"10050111505102", "43010000000003", "51010100000002", "60010000000005"})
            t.add(id, "x");
        return t;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto save = fog::parse_save_text(text, &names, &why);
    if (save)
        for (const auto& card : save->cards)
            for (const auto& entry : card.id_list)
                if (!names.contains(entry.substr(0, 14))) __builtin_trap();
    std::string markup_why;
    auto markup = fog::parse_save_markup(text, &names, &markup_why);
    if (save.has_value() != markup.has_value()) __builtin_trap();
    if (save
            ? fog::write_save_text(*save) != fog::write_save_text(*markup) || save->skipped != markup->skipped
            : why != markup_why)
        __builtin_trap();
    return 0;
}
