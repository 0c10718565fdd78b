// Cameras (projection between world and screen), mesh renderer materials and bounds, the
// scene's environment lookup, and the spinner.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

// Tries an enabled camera marked as main, then the object named "Main Camera", then whichever
// enabled camera comes first. Callers must handle null, the result when none is enabled.
Camera* Camera::main() {
  static std::vector<Camera*> all;  // reused: asked many times a frame (screen markers)
  findAllOfType(all);
  for (Camera* c : all)
    if (c->isMain && c->enabled()) return c;
  if (Object* o = findObject("Main Camera"))
    if (Camera* c = o->getComponent<Camera>(); c && c->enabled()) return c;
  for (Camera* c : all)
    if (c->enabled()) return c;
  return nullptr;
}

namespace {
// A window that has no size yet counts as one pixel, so projections stay finite.
float screenW() { return float(std::max(1, device::screenWidth())); }
float screenH() { return float(std::max(1, device::screenHeight())); }
}  // namespace

float Camera::aspect() const { return screenW() / screenH(); }

// The rightmost factor applies first: the world is moved so the camera sits at the origin, then
// the camera's rotation is undone. The object's scale plays no part.
Mat4 Camera::worldToCamera() const {
  const Object& o = object();
  Mat4 r = glm::mat4_cast(inverse(o.rotation()));
  return r * glm::translate(Mat4(1), -o.position());
}

// The field of view is vertical and in degrees. With 90 degrees on a 200 by 100 screen, the
// camera-space point (2, 1, 2) lands at (150, 75). The returned z is the depth; when it is
// negative the point is behind the camera and x and y are mirrored, so check it before using them.
Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Object& o = object();
  Vec3 v = inverse(o.rotation()) * (world - o.position());
  float t = std::tan(fieldOfView * 0.5f * kDegToRad);
  // Keeps the divisor away from zero without changing its sign; the depth returned stays the
  // unadjusted one.
  float z = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  float nx = v.x / (z * t * aspect()), ny = v.y / (z * t);
  return {(nx * 0.5f + 0.5f) * screenW(), (ny * 0.5f + 0.5f) * screenH(), v.z};
}

// The inverse of worldToScreenPoint, with s.z as depth along the view axis, not distance from the
// camera.
Vec3 Camera::screenToWorldPoint(Vec3 s) const {
  const Object& o = object();
  float t = std::tan(fieldOfView * 0.5f * kDegToRad);
  float nx = s.x / screenW() * 2 - 1, ny = s.y / screenH() * 2 - 1;
  Vec3 v{nx * t * aspect() * s.z, ny * t * s.z, s.z};
  return o.position() + o.rotation() * v;
}

// Starts on the near plane and aims at the same pixel one unit deeper. Off-centre that step is
// longer than one unit, hence the normalising.
ScreenRay Camera::screenPointToRay(Vec2 s) const {
  ScreenRay r;
  r.origin = screenToWorldPoint({s.x, s.y, nearClip});
  r.direction = sf::normalize(screenToWorldPoint({s.x, s.y, nearClip + 1}) - r.origin);
  return r;
}

// Copies the shared material on the first call, so changes through the reference reach this
// renderer alone; later calls return the same copy.
Material& MeshRenderer::material() {
  if (!ownMaterial_) {
    auto own = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    own->name.clear();  // an instance is no longer the registered one
    material_ = std::move(own);
    ownMaterial_ = true;
  }
  return *material_;
}

// Clearing the flag makes the next material() call copy again instead of editing the shared one.
void MeshRenderer::setSharedMaterial(MaterialPtr m) {
  material_ = std::move(m);
  ownMaterial_ = false;
}

// Centres the sphere on the middle of the vertices' box and reaches to the farthest vertex. The
// largest scale axis stretches the radius, so uneven scaling stays covered: radius 2 at scale (1,
// 3, 1) becomes 6. Without a mesh it is the object's position and radius 0.
void MeshRenderer::worldBounds(Vec3& centre, float& radius) const {
  const Object& o = object();
  centre = o.position();
  radius = 0;
  if (!mesh) return;
  Vec3 lo{1e30f}, hi{-1e30f};
  for (const Vec3& p : mesh->positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Vec3 mid = mesh->positions.empty() ? Vec3{} : (lo + hi) * 0.5f;
  float r = 0;
  for (const Vec3& p : mesh->positions) r = std::max(r, glm::length(p - mid));
  Vec3 s = glm::abs(o.lossyScale());
  centre = o.transformPoint(mid);
  radius = r * std::max(s.x, std::max(s.y, s.z));
}

Environment* Environment::current() {
  static std::vector<Environment*> all;  // reused: asked every frame
  findAllOfType(all);
  for (Environment* e : all)
    if (e->enabled()) return e;
  return nullptr;
}

// The first enabled terrain decides. The raw ground height is tested against hideBelow before
// minHeight lifts it: ground 2, minHeight 5 and offset 1 give y = 6.
void GroundSnap::onStart() {
  for (Terrain* t : findAllOfType<Terrain>()) {
    if (!t->enabled()) continue;
    Vec3 p = object().position();
    float ground = t->heightAt(p);
    if (ground < hideBelow) {
      object().setActive(false);
      return;
    }
    p.y = std::max(ground, minHeight) + offset;
    object().setPosition(p);
    return;
  }
}

void Spinner::onFrame() { object().rotate(axis, degreesPerSecond * time::delta(), Space::Self); }

}  // namespace sf
