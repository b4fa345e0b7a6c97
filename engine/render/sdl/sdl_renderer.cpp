/*
 * Draws a scene by walking its object tree, turning visible components into items and items into a
 * flat list of textured rectangles, which is then played to SDL. World items are sorted by depth,
 * while screen items keep walk order and go on top; animated panels pass scale, offset and alpha
 * down to their children. Pictures share one atlas that is filled as names are first used, and
 * texts come from a cache of rasterised labels. The command list stays after the frame, so a
 * screenshot can draw it again, and animation states last from frame to frame.
 */
#include "engine/render/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render/png_writer.h"
#include "engine/render/screen.h"
#include "engine/render/sdl/sdl_files.h"
#include "engine/scene.h"

namespace eng {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;
constexpr int kAtlasMaxHeight = 2048;
constexpr int kEmojiFontSize = 109;  // the only bitmap size the colour emoji font has
constexpr int kEmojiCell = 96;       // pictures are kept at most this large in the atlas
constexpr int kMaxTextRaster = 160;  // larger texts are scaled up from this size
// Corner radius of cards and panels as a share of their shorter side.
constexpr float kCornerShare = 0.12f;

constexpr int kRoundSize = 64, kRoundRadius = 24;
constexpr int kFrameThickness = 5;
constexpr int kShadowSize = 96, kShadowRadius = 16, kShadowBlur = 16;

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Runs from 0 at t = 0 to 1 at t = 1, but overshoots to about 1.1 near t = 0.58 before settling,
// which gives panels their pop.
float ease_out_back(float t) {
    const float c = 1.70158f;
    const float u = t - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}
// Fast at first and slow at the end: t = 0.5 is already at 0.875.
float ease_out_cubic(float t) {
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Nearest whole pixel without a libm call per slice edge.
float snap(float v) {
    // The cast truncates toward zero, so half a pixel is added away from zero first: 2.5 gives 3
    // and -2.5 gives -3.
    return static_cast<float>(static_cast<long>(v + (v >= 0 ? 0.5f : -0.5f)));
}

bool has_screen_rect(const GameObject& obj) {
    for (const auto& c : obj.components()) {
        const auto& component = *c;  // typeid of a plain reference reads no expression with effects
        // An exact type match: a class derived from ScreenRect would not count.
        if (typeid(component) == typeid(ScreenRect)) return true;
    }
    return false;
}

bool offscreen(const SDL_FRect& r, Vec2 vp) {
    return r.x > vp.x || r.y > vp.y || r.x + r.w < 0 || r.y + r.h < 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, SdlRendererFonts fonts)
    : sdl_(sdl),
      fonts_(std::move(fonts)),
      atlas_(sdl, kAtlasWidth, kAtlasHeight, kAtlasMaxHeight),
      text_(sdl, fonts_.regular, fonts_.bold),
      labels_(text_) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);

    ArgbImage white;
    white.w = white.h = 8;
    white.px.assign(64, 0xFFFFFFFFu);
    // Only the inner 4x4 of the 8x8 white square is used, so linear filtering at the edges of a
    // stretched rectangle never mixes in neighbouring atlas pixels.
    if (auto r = atlas_.add(white)) white_ = {PictureKind::Plain, {r->x + 2, r->y + 2, 4, 4}};
    pictures_["shape:rect"] = white_;

    // Widens the corner share from the 24 pixels of the radius to a slice of 25: 0.12 * 25 / 24 =
    // 0.125 of the shorter side.
    const float corner_to_slice = static_cast<float>(kRoundRadius + 1) / kRoundRadius;
    auto sliced = [&](const ShapeImage& s, float share) {
        Picture p;
        if (auto r = atlas_.add(s.image)) p = {PictureKind::Sliced, *r, s.slice, share};
        return p;
    };
    pictures_["shape:round"] =
        sliced(make_round_rect(kRoundSize, kRoundRadius), kCornerShare * corner_to_slice);
    pictures_["shape:frame"] =
        sliced(make_frame(kRoundSize, kRoundRadius, kFrameThickness), kCornerShare * corner_to_slice);
    // The shadow's corner slice holds its blur too, so it is a larger share of the side.
    pictures_["shape:shadow"] = sliced(make_shadow(kShadowSize, kShadowRadius, kShadowBlur), 0.2f);
    if (auto r = atlas_.add(make_disc(128))) pictures_["shape:circle"] = {PictureKind::Plain, *r};
}

// Label textures are dropped and made again as their texts are next drawn. pictures_ is kept,
// since its entries hold atlas rectangles and no textures.
void SdlRenderer::rebuild_textures() {
    labels_.clear();
    atlas_.rebuild();
    log::info("textures rebuilt after the renderer lost them");
}

void SdlRenderer::drop_text_cache() {
    labels_.clear();
    log::info("memory is low: rendered texts dropped");
}

// The SDL renderer is not destroyed here; it belongs to the caller and has to outlive this object,
// whose cached textures were made with it.
SdlRenderer::~SdlRenderer() {
    labels_.clear();
    if (emoji_font_) TTF_CloseFont(emoji_font_);
}

Vec2 SdlRenderer::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

SdlRenderer::Picture SdlRenderer::make_emoji(const std::string& hex_list) {
    const auto utf8 = codepoints_to_utf8(hex_list);
    if (!utf8) {
        log::warn("picture \"emoji:{}\": not a list of code points", hex_list);
        return {};
    }
    // The font is opened at the first emoji and tried only once, so a missing font file is neither
    // reopened nor logged again for every further emoji.
    if (!emoji_font_tried_) {
        emoji_font_tried_ = true;
        emoji_font_ = sdl_open_font(fonts_.emoji, kEmojiFontSize);
        if (!emoji_font_) log::error("emoji font {}: {}", fonts_.emoji, TTF_GetError());
    }
    if (!emoji_font_) return {};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(emoji_font_, utf8->c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        log::warn("picture \"emoji:{}\": {}", hex_list, TTF_GetError());
        return {};
    }
    // One known 32-bit layout lets the crop below read a pixel as a single word with alpha in its
    // top 8 bits.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return {};
    // Crop to the drawn pixels: the glyph box carries the font's whole line height.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    auto pixel = [&](int x, int y) {
        // pitch is the row length in bytes and can exceed four times the width, so rows are
        // stepped in bytes and only then read as words.
        return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                      static_cast<size_t>(y) * argb->pitch)[x];
    };
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            if (pixel(x, y) >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Picture pic;
    // If no pixel had any alpha, x1 is still -1 and x0 the full width, so a blank glyph ends in
    // the warning below.
    if (x1 >= x0) {
        ArgbImage crop;
        crop.w = x1 - x0 + 1;
        crop.h = y1 - y0 + 1;
        crop.px.resize(static_cast<size_t>(crop.w) * crop.h);
        for (int y = 0; y < crop.h; ++y)
            for (int x = 0; x < crop.w; ++x)
                crop.px[static_cast<size_t>(y) * crop.w + x] = pixel(x0 + x, y0 + y);
        // The longer side comes down to 96 with the proportions kept: a 120x60 crop has k = 0.8
        // and becomes 96x48. Smaller crops are not enlarged, and a very thin one keeps at least
        // one pixel per side.
        const float k = std::min(1.0f, static_cast<float>(kEmojiCell) / std::max(crop.w, crop.h));
        const int w = std::max(1, static_cast<int>(std::lround(crop.w * k)));
        const int h = std::max(1, static_cast<int>(std::lround(crop.h * k)));
        if (auto r = atlas_.add(downscale(crop, w, h)))
            pic = {PictureKind::Fit, *r};
        else
            log::error("picture \"emoji:{}\": the picture atlas is full", hex_list);
    } else {
        log::warn("picture \"emoji:{}\": the emoji font has no picture for it", hex_list);
    }
    SDL_FreeSurface(argb);
    return pic;
}

// Items keep a pointer to the returned entry until the frame is emitted, while later lookups may
// add more names. The container must therefore not move its entries on insertion.
const SdlRenderer::Picture& SdlRenderer::picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    Picture pic;
    if (name.rfind("emoji:", 0) == 0)
        pic = make_emoji(name.substr(6));
    else
        log::warn("picture \"{}\" is not a known shape or emoji", name);
    // Failures are remembered too, so a bad name costs one log line, not one per frame.
    return pictures_.emplace(name, pic).first->second;
}

void SdlRenderer::render(Scene& scene) {
    const Vec2 vp = viewport();
    // A minimised window has no pixels: keep the last frame and leave the camera's viewport alone.
    if (vp.x <= 0 || vp.y <= 0) return;
    viewport_ = vp;
    time_ = scene.time();
    world_.clear();
    world_order_.clear();
    screen_.clear();
    cmds_.clear();

    Camera* cam = scene.main_camera();
    // Without a camera the frame is cleared to black and world objects are skipped, but screen
    // objects are still drawn.
    clear_ = cam ? cam->background : Color{0, 0, 0, 1};
    float ppu = 0;
    set_screen_density(density_);
    if (cam) {
        cam->set_viewport(viewport_);
        cam->set_safe_area(safe_area());
        // Pixels per world unit, with ortho_size as half the visible height: 720 pixels and an
        // ortho_size of 5 give 72. A size of zero gives 0, which makes world items too small to
        // draw.
        ppu = cam->ortho_size > 0 ? viewport_.y / (2 * cam->ortho_size) : 0;
    }
    for (GameObject* root : scene.roots()) {
        if (!root->active_self()) continue;
        if (has_screen_rect(*root))
            collect_screen(*root, Effect{});
        else if (cam)
            collect_world(*root, Vec3{}, Vec3{1, 1, 1}, *cam, ppu);
    }

    // Far first; at equal depth by renderer order, then in walk order. Small keys sort faster than items.
    std::sort(world_order_.begin(), world_order_.end(), [](const SortKey& a, const SortKey& b) {
        // std::sort is not stable, so the index is the last tie-breaker; without it, equal items
        // could swap places between frames and flicker.
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    for (const SortKey& key : world_order_) emit(world_[key.index]);
    for (const Item& item : screen_) emit(item);

    draw_cmds();
    SDL_RenderPresent(sdl_);
    labels_.end_frame();
    rendered_ = true;

    // States are keyed by animator address and outlive their objects, so every 120 frames those
    // whose object is gone are removed.
    if (++frames_ % 120 == 0) std::erase_if(anims_, [](const auto& kv) { return kv.second.life.expired(); });
}

// Position and scale are composed without rotation: under a parent at x = 2 with scale 2, a child
// at local x = 3 lands at 2 + 2 * 3 = 8. An inactive child is skipped with its whole subtree.
void SdlRenderer::collect_world(const GameObject& obj, Vec3 parent_pos, Vec3 parent_scale, const Camera& cam,
                                float ppu) {
    const Transform& tr = obj.transform();
    // World values composed on the way down, as Transform does, but without walking up from every object.
    const Vec3 pos = parent_pos + parent_scale.scaled(tr.local_position());
    const Vec3 scale = parent_scale.scaled(tr.local_scale());
    // Below a world root only an object's own ScreenRect can make it a screen object.
    if (has_screen_rect(obj)) {
        // The walk does not come back to world space: the object's children are collected as
        // screen objects too.
        collect_screen(obj, Effect{});
        return;
    }
    if (!obj.components().empty()) {
        const Vec2 center = cam.world_to_screen(pos);
        // Sizes use the absolute scale, so a negative scale neither mirrors a picture nor makes
        // its box negative.
        add_items(obj, center, Vec2{std::abs(scale.x) * ppu, std::abs(scale.y) * ppu}, pos.z, scale.z, 1,
                  false);
    }
    for (const Transform* child : tr.children()) {
        const GameObject& c = child->game_object();
        if (c.active_self()) collect_world(c, pos, scale, cam, ppu);
    }
}

// fx arrives by value, so an object's animation reaches its own children but not its siblings.
// Returning early hides the whole subtree.
void SdlRenderer::collect_screen(const GameObject& obj, Effect fx) {
    const Vec2 raw_center = screen_position(obj, viewport_);
    if (const auto* anim = obj.get<Animator>()) {
        if (!animate(obj, *anim, raw_center, fx)) return;
    }
    if (fx.alpha <= 0) return;
    if (!obj.components().empty()) {
        // Pixels per layout unit for this object, found by measuring a 1x1 size; add_items
        // multiplies component sizes by it.
        const Vec2 unit = screen_size(obj, Vec2{1, 1}, viewport_);
        add_items(obj, fx.apply(raw_center), Vec2{std::abs(unit.x), std::abs(unit.y)} * fx.scale, 0, 1,
                  fx.alpha, true);
    }
    for (const Transform* child : obj.transform().children()) {
        const GameObject& c = child->game_object();
        if (c.active_self()) collect_screen(c, fx);
    }
}

// Advances the animator's state to the current time and folds its effect into fx; false means the
// object and its children are hidden. center is the object's position before any effect, because
// the parents' effect is applied last.
bool SdlRenderer::animate(const GameObject& obj, const Animator& anim, Vec2 center, Effect& fx) {
    const auto& life = obj.lifetime();
    auto [it, fresh] = anims_.try_emplace(&anim);
    AnimState& st = it->second;
    // A new animator can get the address of a deleted one. Comparing the owners of the lifetime
    // handles tells them apart, so the new one does not inherit old timings.
    const bool same =
        !fresh && !st.life.owner_before(life) && !life.owner_before(st.life) && !st.life.expired();
    // Looking the flags up by find separates a flag that was never set from one that is false: an
    // object with no "Show" entry is not hidden for lack of it.
    const auto& flags = anim.flags();
    const auto show_it = flags.find("Show");
    const auto down_it = flags.find("Down");
    const bool show = show_it != flags.end() && show_it->second;
    const bool down = down_it != flags.end() && down_it->second;
    const bool jump = anim.get_bool("Jump");
    // A start time of -1e9 makes the elapsed time huge, so a flag that is clear at first sight
    // counts as a way out that ended long ago.
    if (!same) {
        // First sight: a panel already set plays its way in (a notice opened in the frame it was
        // activated); one that is clear starts hidden without playing its way out.
        st = AnimState{life, show, down, jump, show ? time_ : -1e9, down ? time_ : -1e9, time_};
    }
    // Start times change only when a flag flips, so a flag that stays set does not restart its
    // animation each frame.
    if (show != st.show) st.show = show, st.show_at = time_;
    if (down != st.down) st.down = down, st.down_at = time_;
    if (jump != st.jump) st.jump = jump, st.jump_at = time_;

    if (reduced_motion_) {
        // Reduced motion: panels are simply there or not, and nothing bounces.
        return !(show_it != flags.end() && !st.show) && !(down_it != flags.end() && !st.down);
    }
    // Scale and offset about the object's own centre, composed with what its parents already apply.
    float k = 1, alpha = 1;
    Vec2 offset{};
    if (show_it != flags.end()) {
        const float t = static_cast<float>(time_ - st.show_at);
        // On the way in, scale goes from 0.5 past 1 to about 1.05 and settles at 1 after 0.25 s,
        // while alpha is full after 0.12 s. On the way out, 0.075 s gives scale 0.9 and alpha 0.5,
        // and from 0.15 s on the object is hidden.
        if (st.show) {
            const float u = std::clamp(t / 0.25f, 0.0f, 1.0f);
            k = 0.5f + 0.5f * ease_out_back(u);
            alpha = std::clamp(t / 0.12f, 0.0f, 1.0f);
        } else {
            if (t >= 0.15f) return false;
            const float u = std::clamp(t / 0.15f, 0.0f, 1.0f);
            k = 1 - 0.2f * u;
            alpha = 1 - u;
        }
    }
    if (down_it != flags.end()) {
        // Hidden above the top edge; "Down" slides it into place.
        const auto* rect = obj.get<ScreenRect>();
        const float half_h =
            rect ? std::abs(screen_size(obj, rect->size, viewport_).y) * 0.5f : viewport_.y * 0.5f;
        // The shift that puts the bottom edge 4 pixels above the window: a centre at 100 with half
        // height 40 gives -144, so the centre moves to -44 and the bottom edge to -4.
        const float hidden = -(center.y + half_h + 4);
        const float t = std::clamp(static_cast<float>(time_ - st.down_at) / 0.3f, 0.0f, 1.0f);
        if (!st.down && t >= 1) return false;
        // Halfway in, an eighth of the shift is left; halfway out, an eighth of it has been made.
        // The panel thus slows down on arrival and speeds up on leaving.
        offset.y += hidden * (st.down ? 1 - ease_out_cubic(t) : t * t * t);
    }
    if (st.jump) {
        const float t = static_cast<float>(time_ - st.jump_at);
        // The absolute sine gives one hop every 0.6 s, highest at 0.3 s with 10 layout units.
        // Subtracting moves up, since screen y grows downward.
        offset.y -= std::abs(std::sin(t * 3.14159265f / 0.6f)) * 10 * screen_scale(viewport_);
    }
    // p' = centre + (p - centre) * k + offset, then the parents' effect.
    const Effect local{k, center * (1 - k) + offset, alpha};
    // Scaling about the centre becomes a plain offset: with a centre at 100 and k = 0.5 the offset
    // is 50, so a point at 120 goes to 60 + 50 = 110, half as far from the centre. Children get
    // the same effect and so scale about this object's centre.
    fx = Effect{fx.scale * local.scale, fx.apply(local.offset), fx.alpha * local.alpha};
    return true;
}

// Makes at most one item per component. scale is in pixels per unit of the object, and types are
// matched exactly, so a component of a derived class is skipped.
void SdlRenderer::add_items(const GameObject& obj, Vec2 center, Vec2 scale, float z, float z_scale,
                            float alpha, bool screen) {
    for (const auto& c : obj.components()) {
        const auto& component = *c;
        const std::type_info& type = typeid(component);
        Item item{ItemKind::Sprite, nullptr, nullptr, {}, {}, {}, 0, alpha};
        int order = 0;
        float depth = z;
        // Screen y grows downward; offsets are in the object's units, y up.
        auto moved = [&](Vec3 offset) {
            // Besides returning the position, this sets depth, so it has to run before the sort
            // key is made. Fill bars do not call it and stay at the object's own depth.
            depth = z + offset.z * z_scale;
            return Vec2{center.x + offset.x * scale.x, center.y - offset.y * scale.y};
        };
        if (type == typeid(SpriteRenderer)) {
            const auto& s = static_cast<const SpriteRenderer&>(*c);
            if (!s.visible || s.picture.empty() || s.color.a * alpha <= 0) continue;
            const float w = s.size.x * scale.x, h = s.size.y * scale.y;
            const Vec2 at = moved(s.offset);
            item.box = SDL_FRect{at.x - w / 2, at.y - h / 2, w, h};
            // Tested before the picture is looked up, so an emoji is not rasterised until it first
            // comes into view.
            if (w <= 0 || h <= 0 || offscreen(item.box, viewport_)) continue;
            item.picture = &picture(s.picture);
            if (item.picture->kind == PictureKind::None) continue;
            item.color = s.color;
            order = s.order;
        } else if (type == typeid(FillImage)) {
            const auto& f = static_cast<const FillImage&>(*c);
            if (!f.visible) continue;
            const float w = f.size.x * scale.x, h = f.size.y * scale.y;
            item.kind = ItemKind::Fill;
            item.box = SDL_FRect{center.x - w / 2, center.y - h / 2, w, h};
            if (w <= 0 || h <= 0 || offscreen(item.box, viewport_)) continue;
            item.color = f.color;
            item.back = f.back;
            item.fill = f.fill_amount();
        } else if (type == typeid(TextLabel)) {
            const auto& t = static_cast<const TextLabel&>(*c);
            if (!t.visible || t.text().empty() || t.color.a * alpha <= 0) continue;
            const Vec2 at = moved(t.offset);
            // Skip labels far outside the window before sorting or rasterising anything for them.
            const float px = t.size * scale.y;
            // A generous guess at how far the text extends, at one full size per byte: 10 bytes at
            // 20 pixels with no box reach 200 + 20 = 220 pixels to each side. The exact test
            // follows in emit_text, once the real size is known.
            const float reach = std::max(static_cast<float>(t.text().size()) * px, t.box.x * scale.x) + px;
            if (at.x + reach < 0 || at.x - reach > viewport_.x || at.y + reach < 0 ||
                at.y - reach > viewport_.y)
                continue;
            item.kind = ItemKind::Text;
            item.label = &t;
            // For texts the box holds the anchor point and the scale, not a rectangle; emit_text
            // unpacks it the same way.
            item.box = SDL_FRect{at.x, at.y, scale.x, scale.y};
            item.text_k = screen ? text_scale_ : 1.0f;
            item.color = t.color;
            // Labels go over their object's pictures.
            order = std::numeric_limits<int>::max();
        } else {
            continue;
        }
        if (screen) {
            screen_.push_back(item);
        } else {
            // The key refers to its item by index, so sorting the keys leaves world_ in walk
            // order.
            world_order_.push_back(SortKey{depth, order, static_cast<std::uint32_t>(world_.size())});
            world_.push_back(item);
        }
    }
}

void SdlRenderer::emit(const Item& item) {
    switch (item.kind) {
        case ItemKind::Sprite:
            emit_sprite(item);
            break;
        case ItemKind::Text:
            emit_text(item);
            break;
        case ItemKind::Fill:
            // The back covers the full bar and the front is laid over its left part: a fill of
            // 0.25 on a bar 200 wide draws 50 pixels.
            emit_rect(item.box, item.back, item.alpha);
            emit_rect(SDL_FRect{item.box.x, item.box.y, item.box.w * item.fill, item.box.h}, item.color,
                      item.alpha);
            break;
    }
}

// Plain rectangles are stretched from the white patch in the atlas, so they need no texture of
// their own between pictures.
void SdlRenderer::emit_rect(const SDL_FRect& dst, Color c, float alpha) {
    if (dst.w <= 0 || dst.h <= 0 || white_.kind == PictureKind::None) return;
    const auto& r = white_.rect;
    push(nullptr, SDL_Rect{r.x, r.y, r.w, r.h}, dst, c, alpha);
}

void SdlRenderer::emit_sprite(const Item& item) {
    const SDL_FRect& dst = item.box;
    const float w = dst.w, h = dst.h;
    const Vec2 center{dst.x + w / 2, dst.y + h / 2};
    const Picture& p = *item.picture;
    const AtlasRect& r = p.rect;
    switch (p.kind) {
        case PictureKind::None:
            return;
        case PictureKind::Plain:
            push(nullptr, SDL_Rect{r.x, r.y, r.w, r.h}, dst, item.color, item.alpha);
            return;
        case PictureKind::Fit: {
            // The smaller ratio keeps the whole picture inside the box: 96x48 in a 192x192 box has
            // k = 2 and is drawn at 192x96, centred.
            const float k = std::min(w / r.w, h / r.h);
            const SDL_FRect fit{center.x - r.w * k / 2, center.y - r.h * k / 2, r.w * k, r.h * k};
            push(nullptr, SDL_Rect{r.x, r.y, r.w, r.h}, fit, item.color, item.alpha);
            return;
        }
        case PictureKind::Sliced: {
            // The drawn corner size, capped at half of each side so that opposite corners cannot
            // overlap. A 200x100 card with a share of 0.125 gets corners of 12.5 pixels before
            // snapping.
            const float d = std::min({std::min(w, h) * p.slice_frac, w / 2, h / 2});
            const int sl = p.slice;
            const int sx[4] = {r.x, r.x + sl, r.x + r.w - sl, r.x + r.w};
            const int sy[4] = {r.y, r.y + sl, r.y + r.h - sl, r.y + r.h};
            // Slice edges on whole pixels: renderers that truncate rectangles would otherwise leave
            // one-pixel gaps between neighbouring slices.
            const float dx[4] = {snap(dst.x), snap(dst.x + d), snap(dst.x + w - d), snap(dst.x + w)};
            const float dy[4] = {snap(dst.y), snap(dst.y + d), snap(dst.y + h - d), snap(dst.y + h)};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) {
                    const SDL_FRect part{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
                    // On small targets the middle slices can shrink to nothing; the corners then
                    // cover the box alone.
                    if (part.w < 1 || part.h < 1) continue;
                    push(nullptr, SDL_Rect{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                         part, item.color, item.alpha);
                }
            return;
        }
    }
}

void SdlRenderer::emit_text(const Item& item) {
    const TextLabel& t = *item.label;
    const Vec2 center{item.box.x, item.box.y}, scale{item.box.w, item.box.h};
    float px = t.size * scale.y * item.text_k;
    if (px < 1) return;
    const float box_w = t.box.x * scale.x;
    const int raster = text_raster_size(std::min(px, static_cast<float>(kMaxTextRaster)));
    // k stretches the raster to the wanted size, and the wrap width is given in raster pixels: at
    // 50 pixels from a raster of 40, k is 1.25 and a box 300 wide wraps at 240.
    const float k = px / raster;
    const int wrap = t.box.x > 0 ? std::max(1, static_cast<int>(std::lround(box_w / k))) : 0;
    const TextImage* img = labels_.get(t, raster, wrap);
    if (!img) return;
    float w = img->w * k, h = img->h * k;
    // A text taller than its box shrinks to fit it rather than running past it.
    const float box_h = t.box.y * scale.y;
    // Both sides shrink by the same factor, so letters keep their shape: 300x60 in a 200x40 box
    // becomes 200x40. The width test below works on the size already reduced here.
    if (t.box.y > 0 && h > box_h && h > 0) {
        const float fit = box_h / h;
        w *= fit;
        h *= fit;
    }
    // Unwrapped text wider than its box shrinks the same way.
    if (t.box.x > 0 && w > box_w && w > 0) {
        const float fit = box_w / w;
        w *= fit;
        h *= fit;
    }
    float x = center.x - w / 2;
    // With a box the text sits against the box's edge; without one, the anchor itself is the left
    // or right end of the text.
    if (t.align == TextAlign::Left) x = t.box.x > 0 ? center.x - box_w / 2 : center.x;
    if (t.align == TextAlign::Right) x = t.box.x > 0 ? center.x + box_w / 2 - w : center.x - w;
    const SDL_FRect dst{x, center.y - h / 2, w, h};
    if (offscreen(dst, viewport_)) return;
    push(static_cast<SDL_Texture*>(img->handle), SDL_Rect{0, 0, img->w, img->h}, dst, t.color, item.alpha);
}

// A null texture stands for the atlas. Only alpha is multiplied in here; the colour goes through
// unchanged.
void SdlRenderer::push(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, Color c, float alpha) {
    cmds_.push_back(Cmd{tex, src, dst, SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)}});
}

void SdlRenderer::draw_cmds() {
    SDL_SetRenderDrawColor(sdl_, byte(clear_.r), byte(clear_.g), byte(clear_.b), 255);
    SDL_RenderClear(sdl_);
    // Fetched once emission is over, so pictures added to the atlas during this frame are
    // included.
    SDL_Texture* atlas = atlas_.texture();
    for (const Cmd& c : cmds_) {
        SDL_Texture* tex = c.tex ? c.tex : atlas;
        if (!tex || c.mod.a == 0) continue;
        // The colour and alpha modulation belong to the texture, and all atlas pictures share one,
        // so they are set again before every copy.
        SDL_SetTextureColorMod(tex, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(tex, c.mod.a);
        SDL_RenderCopyF(sdl_, tex, &c.src, &c.dst);
    }
}

// Counts runs of commands with the same texture: atlas, atlas, label, atlas makes 3. The start
// value 1 is an address that no command has and is only compared, so a first command on the atlas,
// which is null, counts too.
int SdlRenderer::texture_switches() const {
    int switches = 0;
    const SDL_Texture* last = reinterpret_cast<const SDL_Texture*>(1);
    for (const Cmd& c : cmds_)
        if (c.tex != last) ++switches, last = c.tex;
    return switches;
}

// Fills rgb with three bytes per pixel and no padding between rows. width and height are written
// only on success, while rgb may have been resized even when this fails.
bool SdlRenderer::read_pixels(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    if (!rendered_) return false;
    // Draw the last frame again without presenting it: after a present the back buffer's content is
    // undefined on most drivers.
    draw_cmds();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        log::error("screenshot: reading pixels: {}", SDL_GetError());
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool SdlRenderer::screenshot(const std::string& png_path) {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    if (!read_pixels(rgb, w, h)) {
        log::error("screenshot {}: nothing rendered yet or the pixels could not be read", png_path);
        return false;
    }
    if (!write_png(png_path, w, h, 3, rgb.data(), static_cast<size_t>(w) * 3)) {
        log::error("screenshot {}: the file could not be written", png_path);
        return false;
    }
    return true;
}

}  // namespace eng
