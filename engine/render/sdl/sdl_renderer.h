#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/components.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl/label_cache.h"
#include "engine/render/sdl/sdl_atlas.h"
#include "engine/render/sdl/sdl_text.h"

namespace eng {

class Camera;
class GameObject;

// Font files (font_lookup.h finds them); an empty path leaves that face out.
struct SdlRendererFonts {
    std::string regular;
    std::string bold;
    // The colour emoji font has one bitmap size; pictures are rendered at it once and scaled down.
    std::string emoji;
};

// Draws a scene through its main camera into an SDL renderer it borrows (the platform owns it).
// World objects with a SpriteRenderer, TextLabel or FillImage draw by world z, far first; screen objects
// draw on top in sibling order, parents before children. Shapes and emoji pictures share one atlas
// texture; texts are rendered once per look and reused until a label's text changes.
class SdlRenderer final : public Renderer {
  public:
    explicit SdlRenderer(SDL_Renderer* sdl, SdlRendererFonts fonts = {});
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void render(Scene& scene) override;
    Vec2 viewport() const override;
    float density() const override { return density_; }
    void set_density(float d) { density_ = d > 0 ? d : 1; }
    bool screenshot(const std::string& png_path) override;

    // What the last render showed, as tightly packed RGB rows; false before the first render.
    bool read_pixels(std::vector<std::uint8_t>& rgb, int& width, int& height);

    // After the renderer lost its textures (a reset render target or device): the atlas is made again from
    // its kept pixels and every text is rendered again when next drawn.
    void rebuild_textures();
    // Frees every rendered text; they are rendered again when next drawn.
    void drop_text_cache();
    std::size_t cached_texts() const { return labels_.size(); }

    // Texts rasterised since construction: a steady frame adds none.
    std::uint64_t text_renders() const { return labels_.renders(); }
    std::size_t draw_count() const { return cmds_.size(); }
    // Distinct textures the last frame drew from (the atlas counts once).
    int texture_switches() const;

  private:
    enum class PictureKind : std::uint8_t { None, Plain, Sliced, Fit };
    struct Picture {
        PictureKind kind = PictureKind::None;
        AtlasRect rect;
        int slice = 0;         // source pixels of each nine-slice corner
        float slice_frac = 0;  // drawn corner size as a share of the shorter side
    };
    enum class ItemKind : std::uint8_t { Sprite, Text, Fill };
    // Everything needed to draw, taken while the component is at hand, so drawing after the depth sort
    // does not visit the scene again (labels excepted: their cache needs the label).
    struct Item {
        ItemKind kind;
        const Picture* picture;  // sprites
        const TextLabel* label;  // texts
        SDL_FRect box;           // window pixels: the sprite's or bar's box; for texts the centre and scale
        Color color;
        Color back;  // bars
        float fill;  // bars
        float alpha;
        float text_k = 1;  // texts: the player's text size on screen objects, 1 in the world
    };
    struct SortKey {
        float z;
        int order;
        std::uint32_t index;  // into world_, also the walk order
    };
    struct Cmd {
        SDL_Texture* tex;  // null draws from the atlas, resolved when drawing since the atlas may grow
        SDL_Rect src;
        SDL_FRect dst;
        SDL_Color mod;
    };
    // Uniform scale and offset that an animated screen object applies to its subtree (window pixels).
    struct Effect {
        float scale = 1;
        Vec2 offset{};
        float alpha = 1;
        Vec2 apply(Vec2 p) const { return p * scale + offset; }
    };
    struct AnimState {
        std::weak_ptr<Lifetime> life;
        bool show = false, down = false, jump = false;
        double show_at = -1e9, down_at = -1e9, jump_at = 0;
    };

    void collect_world(const GameObject& obj, Vec3 parent_pos, Vec3 parent_scale, const Camera& cam,
                       float ppu);
    void collect_screen(const GameObject& obj, Effect fx);
    // scale: pixels per unit of the object; z and z_scale: its world depth and depth scale.
    void add_items(const GameObject& obj, Vec2 center, Vec2 scale, float z, float z_scale, float alpha,
                   bool screen);
    bool animate(const GameObject& obj, const Animator& anim, Vec2 center, Effect& fx);
    void emit(const Item& item);
    void emit_sprite(const Item& item);
    void emit_text(const Item& item);
    void emit_rect(const SDL_FRect& dst, Color c, float alpha);
    void push(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, Color c, float alpha);
    const Picture& picture(const std::string& name);
    Picture make_emoji(const std::string& hex_list);
    void draw_cmds();

    // SDL_ttf counts its users; this holds one use for as long as the fonts below live.
    struct TtfUse {
        TtfUse() { TTF_Init(); }
        ~TtfUse() { TTF_Quit(); }
    };

    SDL_Renderer* sdl_;
    SdlRendererFonts fonts_;
    TtfUse ttf_;
    SdlAtlas atlas_;
    SdlTextRasterizer text_;
    LabelCache labels_;
    TTF_Font* emoji_font_ = nullptr;
    bool emoji_font_tried_ = false;
    std::unordered_map<std::string, Picture> pictures_;
    Picture white_;
    std::unordered_map<const Animator*, AnimState> anims_;

    std::vector<Item> world_;
    std::vector<SortKey> world_order_;
    std::vector<Item> screen_;
    std::vector<Cmd> cmds_;
    Color clear_{};
    Vec2 viewport_{};
    float density_ = 1;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool rendered_ = false;
};

}  // namespace eng
