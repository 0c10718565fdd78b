// The screen size, the named material registry with its data codec, and the built-in materials.
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

namespace {
// Built on first use, so it is ready whichever code asks first. The transparent comparator lets
// find() search by string_view without making a string.
std::map<std::string, MaterialPtr, std::less<>>& registry() {
  static std::map<std::string, MaterialPtr, std::less<>> r;
  return r;
}
}  // namespace

namespace materials {
// A name already taken is replaced in the registry, while whoever holds the earlier material keeps
// it. Set the name before adding, because it becomes the key; renaming the material later does not
// move the entry.
void add(MaterialPtr m) {
  if (!m) return;
  registry()[m->name] = std::move(m);
}
// Hands out the registered instance itself, so a change made through it shows for everyone sharing
// it. Use MeshRenderer::material() or a "base" object for a separate copy.
MaterialPtr find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}
// Drops the registry's references; materials still held elsewhere live on.
void clear() { registry().clear(); }
}  // namespace materials

// Takes three forms: null for no material, a string for the shared registered one, or an object
// for a new private one. The output is assigned once the whole value has been read, so a throw
// leaves the previous material in place.
void Codec<MaterialPtr>::read(MaterialPtr& v, const Json& j, const CodecContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (j.is_string()) {
    MaterialPtr m = materials::find(j.get<std::string>());
    if (!m) throw CodecError("unknown material '" + j.get<std::string>() + "'");
    v = m;
    return;
  }
  if (!j.is_object()) detail::codecFail("a material name or object", j);
  auto m = std::make_shared<Material>();
  // The base is looked up before the loop so that it never overwrites other settings, whatever the
  // order of the keys. {"base": "glass", "specular": 0.2} keeps the glass texture and replaces its
  // 0.9. The whole material is copied, including glow and strobe, which have no key of their own
  // below.
  if (auto it = j.find("base"); it != j.end()) {
    if (!it->is_string()) throw CodecError("material 'base': expected a material name");
    MaterialPtr b = materials::find(it->get<std::string>());
    if (!b) throw CodecError("material 'base': unknown material '" + it->get<std::string>() + "'");
    *m = *b;
  }
  // The copy must not carry the base's name, since it is not the registered material; a "name" key
  // can still set one.
  m->name.clear();
  for (auto& [key, value] : j.items()) {
    try {
      // Already applied above; without this skip it would be rejected as an unknown setting.
      if (key == "base") continue;
      else if (key == "color") Codec<Color>::read(m->color, value, ctx);
      else if (key == "texture") Codec<Texture>::read(m->texture, value, ctx);
      else if (key == "tiling") Codec<Vec2>::read(m->tiling, value, ctx);
      else if (key == "emissive") Codec<Color>::read(m->emissive, value, ctx);
      else if (key == "transparent") Codec<bool>::read(m->transparent, value, ctx);
      else if (key == "additive") Codec<bool>::read(m->additive, value, ctx);
      else if (key == "unlit") Codec<bool>::read(m->unlit, value, ctx);
      else if (key == "doubleSided") Codec<bool>::read(m->doubleSided, value, ctx);
      else if (key == "specular") Codec<float>::read(m->specular, value, ctx);
      else if (key == "name") Codec<std::string>::read(m->name, value, ctx);
      else throw CodecError("no such material setting");
    } catch (const CodecError& e) {
      // Names the setting in the message, as in "material 'shine': no such material setting".
      throw CodecError("material '" + key + "': " + e.what());
    }
  }
  v = std::move(m);
}

// A registered material is written as its name, so reading it gives the shared instance again;
// others are written out setting by setting.
void Codec<MaterialPtr>::write(const MaterialPtr& v, Json& j, const CodecContext& ctx) {
  if (!v) {
    j = nullptr;
    return;
  }
  // Compares the pointers, not just the names: a copy that happens to bear a registered name, or a
  // material since replaced in the registry, must be written in full or its own values would be
  // lost.
  if (!v->name.empty() && materials::find(v->name) == v) {
    j = v->name;
    return;
  }
  j = Json::object();
  Codec<Color>::write(v->color, j["color"], ctx);
  Codec<Texture>::write(v->texture, j["texture"], ctx);
  Codec<Vec2>::write(v->tiling, j["tiling"], ctx);
  Codec<Color>::write(v->emissive, j["emissive"], ctx);
  j["transparent"] = v->transparent;
  j["additive"] = v->additive;
  j["unlit"] = v->unlit;
  j["doubleSided"] = v->doubleSided;
  j["specular"] = v->specular;
}

void Codec<LightType>::write(LightType v, Json& j, const CodecContext&) {
  j = v == LightType::Point ? "point" : "directional";
}

// "sun" is accepted as another word for directional, but write() gives back "directional". A value
// that is not a string matches neither and fails like an unknown word.
void Codec<LightType>::read(LightType& v, const Json& j, const CodecContext&) {
  if (j == "point") v = LightType::Point;
  else if (j == "directional" || j == "sun") v = LightType::Directional;
  else detail::codecFail("\"directional\" or \"point\"", j);
}

// Materials look their textures up as they are made, so the textures must be available before this
// runs. Calling it again replaces the entries of the same names with fresh instances.
void registerBuiltinMaterials() {
  // Sets name, colour and texture, then lets the callback adjust the rest before the material is
  // registered. A null texture name means plain colour.
  auto add = [](const char* name, const char* texture, Color color, auto&& more) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    if (texture) {
      m->texture = assets::findTexture(texture);
      // A missing texture costs a warning, not the material: it is registered without one, so
      // lookups by name still succeed.
      if (!m->texture) log::warning(std::string("material '") + name + "': no texture '" + texture + "'");
    }
    more(*m);
    materials::add(std::move(m));
  };
  auto none = [](Material&) {};
  // Vehicles and their burnt looks.
  for (const char* t : {"camo_green", "camo_desert", "camo_snow", "camo_navy", "metal", "metal_dark", "hull_grey",
                        "deck", "hazard"}) {
    // Each of the nine names serves as both material and texture, and brings a "_burnt" partner
    // with its own texture and much less shine: "metal" at 0.25, "metal_burnt" at 0.02. That makes
    // 18 materials from this loop.
    add(t, t, {1, 1, 1, 1}, [](Material& m) { m.specular = 0.25f; });
    std::string burnt = std::string(t) + "_burnt";
    add(burnt.c_str(), burnt.c_str(), {1, 1, 1, 1}, [](Material& m) { m.specular = 0.02f; });
  }
  add("glass", "glass", {1, 1, 1, 1}, [](Material& m) { m.specular = 0.9f; });
  // Shares the glass texture but is see-through, with the opacity in the colour's alpha of 0.55.
  add("canopy", "glass", {0.8f, 0.9f, 1, 0.55f}, [](Material& m) {
    m.transparent = true;
    m.specular = 1;
  });
  add("rotor_blur", "rotor_blur", {1, 1, 1, 1}, [](Material& m) {
    m.transparent = true;
    m.doubleSided = true;
    m.specular = 0;
  });
  add("rubber", nullptr, {0.09f, 0.09f, 0.1f, 1}, [](Material& m) { m.specular = 0.05f; });
  add("black", nullptr, {0.06f, 0.06f, 0.07f, 1}, none);
  add("white_paint", "noise", {1, 1, 1, 1}, [](Material& m) { m.tiling = {0.5f, 0.5f}; });
  add("red_paint", "noise", {0.75f, 0.12f, 0.1f, 1}, [](Material& m) { m.tiling = {0.5f, 0.5f}; });
  add("skin", nullptr, {0.78f, 0.58f, 0.44f, 1}, [](Material& m) { m.specular = 0.05f; });
  add("uniform_green", "camo_green", {0.9f, 0.95f, 0.9f, 1}, [](Material& m) {
    m.tiling = {0.5f, 0.5f};
    m.specular = 0.05f;
  });
  add("uniform_desert", "camo_desert", {1, 1, 1, 1}, [](Material& m) {
    m.tiling = {0.5f, 0.5f};
    m.specular = 0.05f;
  });
  // The two light materials are the ones here that set glow and strobe. They share the same
  // values, so change both to keep red and green lights alike.
  add("light_red", nullptr, {1, 0.2f, 0.15f, 1}, [](Material& m) {
    m.emissive = {1, 0.15f, 0.1f, 1};
    m.unlit = true;
    m.glow = 16;
    m.strobe = 1.5f;
  });
  add("light_green", nullptr, {0.2f, 1, 0.3f, 1}, [](Material& m) {
    m.emissive = {0.15f, 1, 0.25f, 1};
    m.unlit = true;
    m.glow = 16;
    m.strobe = 1.5f;
  });
  add("engine_glow", "particle_soft", {1, 0.6f, 0.25f, 1}, [](Material& m) {
    m.transparent = m.additive = m.unlit = true;
    m.doubleSided = true;
  });
  // A soft dark patch under vehicles and people standing on the ground.
  add("blob_shadow", "particle_soft", {0, 0, 0, 0.5f}, [](Material& m) {
    m.transparent = m.unlit = true;
    m.specular = 0;
  });
  // Buildings and nature.
  add("windows", "windows", {1, 1, 1, 1}, [](Material& m) { m.specular = 0.1f; });
  add("windows_sand", "windows_sand", {1, 1, 1, 1}, [](Material& m) { m.specular = 0.05f; });
  add("sandstone", "sandstone", {1, 1, 1, 1}, [](Material& m) { m.specular = 0.02f; });
  add("plaster", "plaster", {0.95f, 0.92f, 0.86f, 1}, [](Material& m) { m.specular = 0.02f; });
  // The materials on the "noise" texture differ in colour and specular, so a change to that
  // texture shows on paint, concrete, domes, roofs, bushes and pines together.
  add("concrete", "noise", {0.72f, 0.72f, 0.7f, 1}, [](Material& m) { m.specular = 0.03f; });
  add("dome_blue", "noise", {0.25f, 0.5f, 0.75f, 1}, [](Material& m) { m.specular = 0.5f; });
  add("dome_gold", "noise", {0.85f, 0.68f, 0.3f, 1}, [](Material& m) { m.specular = 0.7f; });
  add("roof_red", "noise", {0.62f, 0.25f, 0.18f, 1}, [](Material& m) { m.specular = 0.05f; });
  add("bark", "bark", {1, 1, 1, 1}, [](Material& m) { m.specular = 0; });
  // The frond mesh has both faces of its own, so the leaf material culls like any other.
  add("leaf", "leaf", {1, 1, 1, 1}, [](Material& m) { m.specular = 0.1f; });
  add("bush", "noise", {0.3f, 0.42f, 0.2f, 1}, [](Material& m) { m.specular = 0.02f; });
  add("bush_dry", "noise", {0.55f, 0.5f, 0.3f, 1}, [](Material& m) { m.specular = 0.02f; });
  add("pine", "noise", {0.2f, 0.36f, 0.22f, 1}, [](Material& m) { m.specular = 0.02f; });
  add("rock", "rock", {0.62f, 0.58f, 0.54f, 1}, [](Material& m) { m.specular = 0.05f; });
  add("rock_sand", "rock", {0.86f, 0.72f, 0.52f, 1}, [](Material& m) { m.specular = 0.03f; });
  add("rock_snow", "rock", {0.8f, 0.82f, 0.86f, 1}, [](Material& m) { m.specular = 0.1f; });
  // Terrain is coloured per vertex; a detail texture over most of the screen costs a software
  // rasteriser more than the rest of the frame's surfaces together ("terrain_detail" for scenes that want it).
  add("terrain", nullptr, {1, 1, 1, 1}, [](Material& m) { m.specular = 0.02f; });
  add("terrain_textured", "terrain_detail", {1, 1, 1, 1}, [](Material& m) {
    m.tiling = {96, 96};
    m.specular = 0.02f;
  });
}

}  // namespace sf
