// Registration of the render component types with their saved fields and callable methods.
#include "engine/render/internal.h"

#include <nlohmann/json.hpp>

#include "platform/render.h"
#include "platform/types.h"

namespace sf {
namespace {

// A particle setting: read like any field, and remembered as given so a preset leaves it alone.
template <class F>
void particleField(TypeBuilder<ParticleSystem>& b, uint64_t ParticleSystem::*given, const char* name,
                   F ParticleSystem::*member) {
  // Looked up once at registration and captured by the reader. The name must match the member's
  // spelling in the settings list; otherwise the bit is -1 and the field still loads, but a preset
  // can overwrite it.
  int bit = particleSettingBit(name);
  FieldInfo f;
  f.name = name;
  f.write = [member](const Component& c, Json& j, const CodecContext& ctx) {
    Codec<F>::write(static_cast<const ParticleSystem&>(c).*member, j, ctx);
  };
  f.read = [member, bit, given](Component& c, const Json& j, const CodecContext& ctx) {
    Codec<F>::read(static_cast<ParticleSystem&>(c).*member, j, ctx);
    // The bit is set only after the value was read without an exception, so a rejected value does
    // not count as given.
    if (bit >= 0) static_cast<ParticleSystem&>(c).*given |= uint64_t(1) << bit;
  };
  b.info().fields.push_back(std::move(f));
}

}  // namespace

// The names are the keys that scene and template data use under "fields", and applyJobs in the
// scene loader looks them up here. Renaming one makes existing data fail with "no such field".
void registerRenderTypes(TypeRegistry& r) {
  r.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("isMain", &Camera::isMain);

  // The name "material" matters beyond saving: a placement's "materials" renames look for a field
  // with exactly this name, here and on Terrain.
  r.add<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material_)
      .field("visible", &MeshRenderer::visible)
      .method("SetVisible", &MeshRenderer::setVisible);

  // Intensity goes through its getter and setter, while the other fields are written straight to
  // the member. The same setter is offered as a callable method.
  r.add<Light>("Light")
      .field("type", &Light::lightType)
      .field("color", &Light::color)
      .field("range", &Light::range)
      .property("intensity", &Light::intensity, &Light::setIntensity)
      .method("SetIntensity", &Light::setIntensity);

  r.add<Environment>("Environment")
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("skyBottom", &Environment::skyBottom)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("ambientSky", &Environment::ambientSky)
      .field("ambientGround", &Environment::ambientGround)
      .field("sunSize", &Environment::sunSize);

  // These values are written straight to the members and do not rebuild a terrain that is already
  // built. The heights and mesh are made on first use, or again by regenerate. The material entry
  // binds the saved member rather than material(), so a default looked up for drawing stays out of
  // the data.
  r.add<Terrain>("Terrain")
      .field("size", &Terrain::size)
      .field("resolution", &Terrain::resolution)
      .field("height", &Terrain::height)
      .field("baseHeight", &Terrain::baseHeight)
      .field("frequency", &Terrain::frequency)
      .field("seed", &Terrain::seed)
      .field("shape", &Terrain::shape)
      .field("flatRadius", &Terrain::flatRadius)
      .field("flatHeight", &Terrain::flatHeight)
      .field("sandColor", &Terrain::sandColor)
      .field("grassColor", &Terrain::grassColor)
      .field("rockColor", &Terrain::rockColor)
      .field("snowColor", &Terrain::snowColor)
      .field("sandHeight", &Terrain::sandHeight)
      .field("snowHeight", &Terrain::snowHeight)
      .field("rockSlope", &Terrain::rockSlope)
      .field("material", &Terrain::material_);

  r.add<Water>("Water")
      .field("size", &Water::size)
      .field("deepColor", &Water::deepColor)
      .field("shallowColor", &Water::shallowColor)
      .field("waveHeight", &Water::waveHeight)
      .field("waveLength", &Water::waveLength)
      .field("waveSpeed", &Water::waveSpeed)
      .field("opacity", &Water::opacity);

  {
    // The builder is kept in a variable because the fields below are added through particleField,
    // not through its own field method.
    auto b = r.add<ParticleSystem>("ParticleSystem");
    // A pointer to the member that holds the given bits. particleField receives it as an argument
    // and sets the bits through it.
    uint64_t ParticleSystem::*given = &ParticleSystem::setByData_;
    FieldInfo f;
    f.name = "preset";
    f.write = [](const Component& c, Json& j, const CodecContext&) { j = static_cast<const ParticleSystem&>(c).preset; };
    // Applying a preset fills many fields at once, yet the order of keys in the data does not
    // matter. A rate read before the preset has its bit set and is left alone; a rate read after
    // it simply overwrites the preset's value.
    f.read = [](Component& c, const Json& j, const CodecContext&) {
      if (!j.is_string()) detail::codecFail("a preset name", j);
      // applyPreset returns false before changing anything, so an unknown name leaves the
      // component as it was. The names in the message repeat the branches of presetSettings and
      // must be extended along with them.
      if (!static_cast<ParticleSystem&>(c).applyPreset(j.get<std::string>(), false))
        throw CodecError("unknown particle preset '" + j.get<std::string>() +
                         "' (smoke, fire, explosion, explosion_smoke, muzzle_flash, water_splash, sparks, dust)");
    };
    b.info().fields.push_back(std::move(f));
    // Each name here also appears in the particle settings list. A new setting needs an entry in
    // both places to be loaded from data and protected from presets.
    particleField(b, given, "playOnCreate", &ParticleSystem::playOnCreate);
    particleField(b, given, "looping", &ParticleSystem::looping);
    particleField(b, given, "duration", &ParticleSystem::duration);
    particleField(b, given, "rate", &ParticleSystem::rate);
    particleField(b, given, "bursts", &ParticleSystem::bursts);
    particleField(b, given, "lifetime", &ParticleSystem::lifetime);
    particleField(b, given, "lifetimeVariation", &ParticleSystem::lifetimeVariation);
    particleField(b, given, "speed", &ParticleSystem::speed);
    particleField(b, given, "speedVariation", &ParticleSystem::speedVariation);
    particleField(b, given, "direction", &ParticleSystem::direction);
    particleField(b, given, "spread", &ParticleSystem::spread);
    particleField(b, given, "emitRadius", &ParticleSystem::emitRadius);
    particleField(b, given, "startSize", &ParticleSystem::startSize);
    particleField(b, given, "endSize", &ParticleSystem::endSize);
    particleField(b, given, "sizeVariation", &ParticleSystem::sizeVariation);
    particleField(b, given, "colors", &ParticleSystem::colors);
    particleField(b, given, "spin", &ParticleSystem::spin);
    particleField(b, given, "gravity", &ParticleSystem::gravity);
    particleField(b, given, "drag", &ParticleSystem::drag);
    particleField(b, given, "worldSpace", &ParticleSystem::worldSpace);
    particleField(b, given, "additive", &ParticleSystem::additive);
    particleField(b, given, "maxParticles", &ParticleSystem::maxParticles);
    particleField(b, given, "texture", &ParticleSystem::texture);
    particleField(b, given, "destroyOnEnd", &ParticleSystem::destroyOnEnd);
    // Emit adds its particles at once whether or not the system is playing, and the count is
    // scaled by the quality setting.
    b.method("Play", &ParticleSystem::play).method("Stop", &ParticleSystem::stopEmitting).method("Emit", &ParticleSystem::emit);
  }

  // play is overloaded, so the cast selects the version without arguments. PlayClip is registered
  // under its own name.
  r.add<Animation>("Animation")
      .field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("playOnCreate", &Animation::playOnCreate)
      .field("speed", &Animation::speed)
      .method("Play", static_cast<bool (Animation::*)()>(&Animation::play))
      .method("PlayClip", &Animation::playClip)
      .method("Stop", &Animation::stop);

  r.add<GroundSnap>("GroundSnap")
      .field("offset", &GroundSnap::offset)
      .field("minHeight", &GroundSnap::minHeight)
      .field("hideBelow", &GroundSnap::hideBelow);
  r.add<Spinner>("Spinner").field("axis", &Spinner::axis).field("degreesPerSecond", &Spinner::degreesPerSecond);
}

}  // namespace sf
