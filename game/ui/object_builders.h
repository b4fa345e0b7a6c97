/*
 * Shortens the building of templates: one helper creates a placed child object, the other gives an
 * object a picture.
 */
#pragma once
// Small steps the scene's templates are built from.
#include <string>

#include "engine/render/components.h"
#include "engine/scene.h"

namespace fog::build {

inline eng::GameObject& child(eng::Scene& scene, const std::string& name, eng::Transform& parent,
                              eng::Vec3 local) {
    eng::GameObject& obj = scene.create(name, &parent);
    // The position is relative to the parent, so a template's parts keep their layout wherever the
    // copy is placed.
    obj.transform().set_local_position(local);
    return obj;
}

inline eng::GameObject& child(eng::Scene& scene, const std::string& name, eng::GameObject& parent,
                              eng::Vec3 local) {
    return child(scene, name, parent.transform(), local);
}

inline eng::SpriteRenderer& sprite(eng::GameObject& obj, const std::string& picture, eng::Vec2 size,
                                   eng::Color color) {
    // Returns the new component so the caller can set further properties on it.
    auto& s = obj.add<eng::SpriteRenderer>();
    s.picture = picture;
    s.size = size;
    s.color = color;
    return s;
}

}  // namespace fog::build
