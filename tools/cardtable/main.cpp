// fogbound-cardtable CONTENT_DIR [--write FILE | --check FILE]
// Prints the card table made from the content tables, writes it to FILE, or exits 1 when FILE differs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "engine/assets.h"
#include "tools/cardtable/card_table.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: fogbound-cardtable CONTENT_DIR [--write FILE | --check FILE]\n";
        return 2;
    }
    std::string mode = argc == 4 ? argv[2] : "";
    if (argc == 4 && mode != "--write" && mode != "--check") {
        std::cerr << "unknown option " << mode << "\n";
        return 2;
    }
    eng::Assets assets(argv[1], std::filesystem::temp_directory_path().string());
    std::vector<std::string> problems;
    std::optional<fog::SceneValues> scene;
    auto tables = fog::load_content(assets, &scene, &problems);
    // The table is only as good as the content: broken content is reported, never tabulated.
    for (const auto& p : problems) std::cerr << p << "\n";
    if (!tables || !scene || !problems.empty()) return 1;
    std::string text = fog::card_table_markdown(*tables, *scene);

    if (mode.empty()) {
        std::cout << text;
        return 0;
    }
    std::string file = argv[3];
    // The balance section at the end is written by the balance run (./dev balance), not from the tables:
    // it is kept as it is and not compared.
    const std::string marker = "<!-- balance -->";
    std::string have;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        have = ss.str();
    }
    const size_t cut = have.find(marker);
    const std::string tail = cut == std::string::npos ? "" : have.substr(cut);
    if (cut != std::string::npos) have.resize(cut);
    if (mode == "--write") {
        std::ofstream out(file, std::ios::binary);
        out << text << tail;
        return out ? 0 : 1;
    }
    if (have != text && have != text + "\n") {
        std::cerr << file << " is out of date: run fogbound-cardtable " << argv[1] << " --write " << file
                  << "\n";
        return 1;
    }
    return 0;
}
