// fogbound-icon CONTENT_DIR OUT_DIR: draws the game's icon in the usual theme sizes from the content's card
// colours, as OUT_DIR/<N>x<N>/apps/fogbound.png.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/icon.h"
#include "engine/assets.h"
#include "engine/render/png_writer.h"
#include "game/core/scene_values.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: fogbound-icon CONTENT_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out_dir = argv[2];
    eng::Assets assets(argv[1], out_dir.string());
    std::vector<std::string> problems;
    const auto values = fog::load_scene_values(assets, &problems);
    if (!values) {
        // Nothing has been written yet at this point, so broken content leaves existing icons as
        // they were.
        for (const auto& p : problems) std::fprintf(stderr, "fogbound-icon: %s\n", p.c_str());
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const eng::ArgbImage icon = app::draw_icon(size, app::icon_colours(*values));
        std::vector<std::uint8_t> rgba;
        rgba.reserve(icon.px.size() * 4);
        // Each pixel is one number with alpha in the top byte, and the shifts put out red, green,
        // blue, then alpha: 0xFF102030 becomes 10 20 30 FF.
        for (std::uint32_t p : icon.px)
            for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(p >> shift));
        const auto dir = out_dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        // With `ec` passed, failure is returned instead of thrown, and a directory that already
        // exists is no error, so the tool can run again over its own output.
        std::filesystem::create_directories(dir, ec);
        const auto path = (dir / "fogbound.png").string();
        // A failed directory skips the write and shares its message. The last argument is the
        // bytes in a row, 64 for size 16. Sizes written before a failure stay on disk.
        if (ec || !eng::write_png(path, size, size, 4, rgba.data(), static_cast<std::size_t>(size) * 4)) {
            std::fprintf(stderr, "fogbound-icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
