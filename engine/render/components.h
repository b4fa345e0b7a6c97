#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

// Marks an object (and its subtree) as a screen object. Screen objects draw on top of the world, in sibling
// order, and get pointer presses first. Their transforms are in reference pixels of a 1280 x 720 screen
// scaled to the window: a root's local position is relative to its anchor (0..1 of the screen, y up), a
// child's to its parent; size is the box used for drawing backgrounds and for hit tests.
class ScreenRect : public Component {
  public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{100, 40};
};

// A picture names what to draw: "emoji:1F33E" (a colour emoji by code points, joined with '-' for
// sequences), or a shape "shape:rect", "shape:round" (rounded rectangle), "shape:circle", "shape:frame"
// (rounded outline), "shape:shadow" (soft rounded shadow).
class SpriteRenderer : public Component {
  public:
    std::string picture;
    Color color{};
    Vec2 size{1, 1};  // world units, or reference pixels on screen objects
    bool visible = true;
    int order = 0;  // among siblings' renderers at equal depth: higher draws later
    // Drawn this far from the object's position, in its local units (z: depth, nearer when lower), so one
    // object can carry several pictures and labels side by side.
    Vec3 offset{};
};

enum class TextAlign { Left, Center, Right };

// Text is kept behind a setter so renderers can cache the rendered label until it changes.
class TextLabel : public Component {
  public:
    Color color{0, 0, 0, 1};
    float size = 0.25f;  // glyph height: world units, or reference pixels on screen objects
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool visible = true;
    Vec2 box{0, 0};  // wrap width (0 = no wrap) and height hint
    Vec3 offset{};   // as SpriteRenderer::offset

    const std::string& text() const { return text_; }
    void set_text(std::string t) {
        if (t != text_) {
            text_ = std::move(t);
            ++revision_;
        }
    }
    std::uint32_t revision() const { return revision_; }

  private:
    std::string text_;
    std::uint32_t revision_ = 0;
};

// A filled bar: draws the first fill_amount of its box along x.
class FillImage : public Component {
  public:
    Color color{};
    Color back{0, 0, 0, 0.35f};
    Vec2 size{1, 0.1f};
    bool visible = true;

    float fill_amount() const { return fill_; }
    void set_fill_amount(float f) { fill_ = clamp01(f); }

  private:
    float fill_ = 1;
};

// Boolean flags that screen objects animate. Known flags: "Show" (pop in when set, hide when cleared),
// "Down" (slide the panel into view when set), "Jump" (bounce while set).
class Animator : public Component {
  public:
    void set_bool(const std::string& flag, bool value) { flags_[flag] = value; }
    bool get_bool(const std::string& flag) const {
        auto it = flags_.find(flag);
        return it != flags_.end() && it->second;
    }
    const std::map<std::string, bool>& flags() const { return flags_; }

  private:
    std::map<std::string, bool> flags_;
};

}  // namespace eng
