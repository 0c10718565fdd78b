// The Bullet world's configuration (data/physics.json) and the shapes built for colliders.
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Configuration] data/physics.json
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::ensureConfig() {
  if (configLoaded) return;
  // Set before reading, so a missing or broken file is not tried again.
  configLoaded = true;
  auto path = engine.config().dataDir / "physics.json";
  std::ifstream in(path);
  if (!in) return;
  const std::string file = path.string();
  nlohmann::json j;
  try {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Depth is checked on the raw text before parsing; the throw lands in the catch below and is
    // logged like a parse failure.
    if (jsonNestingDepth(text) > kMaxJsonDepth) throw std::runtime_error("arrays and objects nested too deeply");
    j = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    log::error(file + ": not valid JSON (" + e.what() + "); using the default physics settings");
    return;
  }
  if (!j.is_object()) {
    log::error(file + ": expected an object; using the default physics settings");
    return;
  }
  if (j.contains("gravity")) {
    const auto& g = j["gravity"];
    if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
      gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    else
      log::error(file + ": \"gravity\" must be [x, y, z]");
  }
  // A list of [layer, layer] pairs (by name or index); each good pair goes to `apply`.
  auto layerPairs = [&](const char* key, auto apply) {
    if (!j.contains(key)) return;
    const auto& l = j[key];
    if (!l.is_array()) {
      log::error(file + ": \"" + key + "\" must be an array of [layer, layer] pairs");
      return;
    }
    for (size_t i = 0; i < l.size(); ++i) {
      const auto& p = l[i];
      // Returns a layer index, or -1 for a bad entry. Integers must be 0 to 31, because a layer is
      // one bit in a 32-bit mask.
      auto idx = [&](const nlohmann::json& v) {
        if (v.is_number_integer()) return v.get<int>() >= 0 && v.get<int>() < 32 ? v.get<int>() : -1;
        if (v.is_string()) return engine.scenes().layerIndex(v.get<std::string>());
        return -1;
      };
      int a = p.is_array() && p.size() == 2 ? idx(p[0]) : -1;
      int b = p.is_array() && p.size() == 2 ? idx(p[1]) : -1;
      if (a < 0 || b < 0) {
        log::error(file + ": " + key + "[" + std::to_string(i) + "]: expected two known layers, got " + p.dump());
        continue;
      }
      apply(a, b);
    }
  };
  layerPairs("ignoreLayerCollisions", [&](int a, int b) {
    // Both rows are changed to keep the table symmetric: [3, 5] clears bit 5 of matrix[3] and bit
    // 3 of matrix[5].
    matrix[a] &= ~(1u << b);
    matrix[b] &= ~(1u << a);
  });
  layerPairs("contactOnlyLayerCollisions", [&](int a, int b) {
    dispatcher.contactOnly[a] |= 1u << b;
    dispatcher.contactOnly[b] |= 1u << a;
    dispatcher.anyContactOnly = true;
  });
  world.setGravity(bt(gravity));
}

//------------------------------------------------------------------------------------------------
// [Shapes]
//------------------------------------------------------------------------------------------------
ShapeParams BulletPhysics::Impl::paramsOf(const Collider& c, const BodyRec* owner) const {
  ShapeParams p;
  p.kind = c.shape();
  p.center = c.center;
  p.scale = c.object().lossyScale();
  bool concave = false;
  switch (p.kind) {
    case ColliderShape::Box: p.size = static_cast<const BoxCollider&>(c).size; break;
    case ColliderShape::Sphere: p.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ColliderShape::Capsule: {
      const auto& cc = static_cast<const CapsuleCollider&>(c);
      p.radius = cc.radius;
      p.height = cc.height;
      p.direction = cc.direction;
      break;
    }
    case ColliderShape::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      p.data = mc.mesh.get();
      p.version = mc.mesh ? mc.mesh->version : 0;
      p.hull = mc.convex;
      concave = !mc.convex;
      break;
    }
    case ColliderShape::Terrain: {
      concave = true;
      // buildShape works out a terrain's offset from its samples, so the collider's own centre is
      // not used.
      p.center = Vec3(0);
      for (Component* comp : c.object().components())
        if (auto* src = dynamic_cast<const HeightfieldSource*>(comp)) {
          p.data = src->heightfield().get();
          break;
        }
      break;
    }
  }
  // The role follows from the body and the shape: no body gives Static, a body gives Child, and a
  // concave shape on a kinematic body gives Follower. Being a trigger overrides all three.
  if (!owner) {
    p.role = c.isTrigger ? Role::Trigger : Role::Static;
  } else if (c.isTrigger) {
    p.role = Role::Trigger;
  } else if (concave) {
    const auto* rb = static_cast<const Rigidbody*>(component(owner->id));
    // Once settings have been applied, the applied kinematic flag decides; before that the
    // component's flag is read, and a component that isn't found counts as dynamic.
    bool kinematic = owner->appliedOnce ? owner->applied.kinematic : rb && rb->isKinematic;
    if (kinematic) {
      p.role = Role::Follower;
    } else {
      p.role = Role::Child;
      p.hull = true;  // a dynamic body needs a convex shape
    }
  } else {
    p.role = Role::Child;
  }
  return p;
}

// Builds the shape from r.params, which must be filled in first. A rejected collider is logged and
// leaves r.shape null, which the queries skip.
void BulletPhysics::Impl::buildShape(ColliderRec& r, const Collider& c) {
  const ShapeParams& p = r.params;
  // The shape goes first because Bullet's triangle mesh and heightfield shapes point into the data
  // released after it.
  r.shape.reset();
  r.triangles.reset();
  r.mesh.reset();
  r.heightfield.reset();
  r.shapeOffset = p.center;
  r.volume = 0;
  Vec3 s = glm::abs(p.scale);
  auto bad = [&](const std::string& why) { log::error(describe(c) + ": " + why + "; the collider is left out"); };
  if (!finite(p.scale) || !finite(p.center)) return bad("non-finite scale or centre");
  switch (p.kind) {
    case ColliderShape::Box: {
      if (!finite(p.size)) return bad("non-finite size");
      // Half extents with a floor of 1e-4, so a flat box keeps some thickness. Size (2, 1, 4) with
      // scale (1, 3, -1) gives (1, 1.5, 2) and a volume of 24.
      Vec3 half = glm::max(glm::abs(p.size) * s * 0.5f, Vec3(1e-4f));
      r.shape = std::make_unique<btBoxShape>(bt(half));
      r.volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Sphere: {
      if (!std::isfinite(p.radius)) return bad("non-finite radius");
      // A sphere shape cannot stretch into an ellipsoid, so the largest axis scale applies to the
      // whole radius.
      float rad = std::max(std::fabs(p.radius) * std::max({s.x, s.y, s.z}), 1e-4f);
      r.shape = std::make_unique<btSphereShape>(rad);
      r.volume = 4.18879f * rad * rad * rad;
      break;
    }
    case ColliderShape::Capsule: {
      if (!std::isfinite(p.radius) || !std::isfinite(p.height)) return bad("non-finite radius or height");
      int axis = p.direction;
      if (axis < 0 || axis > 2) {
        log::warning(describe(c) + ": direction must be 0, 1 or 2; using 1 (y)");
        axis = 1;
      }
      // Thickness follows the larger scale across the axis; height follows the scale along it.
      float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      float rad = std::max(std::fabs(p.radius) * other, 1e-4f);
      // The collider's height includes both round ends, while Bullet wants just the straight part:
      // radius 0.5 and height 2 at scale 1 give a length of 1. A height under twice the radius
      // gives 0, which is a sphere.
      float len = std::max(std::fabs(p.height) * s[axis] - 2 * rad, 0.0f);
      if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(rad, len);
      else if (axis == 1) r.shape = std::make_unique<btCapsuleShape>(rad, len);
      else r.shape = std::make_unique<btCapsuleShapeZ>(rad, len);
      r.volume = 3.14159265f * rad * rad * len + 4.18879f * rad * rad * rad;
      break;
    }
    case ColliderShape::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      const MeshData* m = mc.mesh.get();
      if (!m) return bad("no mesh");
      const std::string name = "mesh '" + m->name + "'";
      if (m->indices.size() % 3 != 0) return bad(name + " has an index count that is not a multiple of 3");
      for (uint32_t i : m->indices)
        if (i >= m->positions.size()) return bad(name + " has an index out of range");
      for (Vec3 v : m->positions)
        if (!finite(v)) return bad(name + " has a non-finite vertex");
      // Mirroring on one or three axes turns the winding inside out; on two axes it does not.
      bool flip = p.scale.x * p.scale.y * p.scale.z < 0;
      int good = 0;
      Vec3 lo(INFINITY), hi(-INFINITY);
      for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vec3 a = m->positions[m->indices[i]] * p.scale, b = m->positions[m->indices[i + 1]] * p.scale,
             d = m->positions[m->indices[i + 2]] * p.scale;
        // The cross product's length is twice the triangle's area, taken after scaling, so a zero
        // scale can also make a triangle degenerate.
        if (glm::length(glm::cross(b - a, d - a)) > 1e-12f) ++good;
      }
      if (good == 0) return bad(name + " has no triangle with an area (degenerate)");
      if (p.hull) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 v : m->positions) {
          Vec3 q = v * p.scale;
          hull->addPoint(bt(q), false);
          lo = glm::min(lo, q);
          hi = glm::max(hi, q);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        Vec3 ext = hi - lo;
        // An estimate, not the true volume: half the bounding box, so a 2 x 2 x 2 extent gives 4.
        r.volume = ext.x * ext.y * ext.z * 0.5f;
        r.shape = std::move(hull);
      } else {
        r.triangles = std::make_unique<btTriangleMesh>(true, false);
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
          Vec3 a = m->positions[m->indices[i]] * p.scale, b = m->positions[m->indices[i + 1]] * p.scale,
               d = m->positions[m->indices[i + 2]] * p.scale;
          if (glm::length(glm::cross(b - a, d - a)) <= 1e-12f) continue;
          // Swapping two corners undoes the flip, so the back-face filter in rayShape still sees
          // the mesh's intended front.
          if (flip) std::swap(b, d);
          r.triangles->addTriangle(bt(a), bt(b), bt(d), false);
        }
        // The shape refers to r.triangles without owning it, so the record has to keep both.
        r.shape = std::make_unique<btBvhTriangleMeshShape>(r.triangles.get(), true, true);
      }
      r.mesh = mc.mesh;
      break;
    }
    case ColliderShape::Terrain: {
      std::shared_ptr<const Heightfield> hf;
      for (Component* comp : c.object().components())
        if (auto* src = dynamic_cast<const HeightfieldSource*>(comp)) {
          hf = src->heightfield();
          break;
        }
      if (!hf) return bad("no sibling component provides a heightfield");
      if (r.params.role == Role::Child) return bad("a terrain cannot move with a dynamic body");
      // One cell needs 2 x 2 samples, and Bullet reads heights by column and row, so the count
      // must match exactly. The negated test also rejects a NaN cell size.
      if (hf->columns < 2 || hf->rows < 2 || hf->heights.size() != size_t(hf->columns) * size_t(hf->rows) ||
          !(hf->cellSize > 0) || !std::isfinite(hf->cellSize))
        return bad("the heightfield's size does not match its samples");
      float lo = INFINITY, hi = -INFINITY;
      for (float h : hf->heights) {
        if (!std::isfinite(h)) return bad("the heightfield has a non-finite height");
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
      // Bullet keeps the pointer to the samples and does not copy them, so r.heightfield has to
      // hold them for as long as the shape lives.
      auto shape = std::make_unique<btHeightfieldTerrainShape>(hf->columns, hf->rows, hf->heights.data(), lo, hi, 1, false);
      // Bullet spaces samples one unit apart, so the cell size comes in through the scaling.
      shape->setLocalScaling(btVector3(hf->cellSize * s.x, s.y, hf->cellSize * s.z));
      // After the scaling: ray casts against terrain walk this grid instead of every cell.
      shape->buildAccelerator();
      // Bullet centres a heightfield on its bounds, whereas the grid here starts at its corner;
      // the offset makes up the difference. With 5 columns, 3 rows, cell size 2 and heights 0 to
      // 10 it is (4, 5, 2), before the object's scale.
      r.shapeOffset = Vec3((hf->columns - 1) * hf->cellSize * 0.5f, (lo + hi) * 0.5f, (hf->rows - 1) * hf->cellSize * 0.5f);
      r.shape = std::move(shape);
      r.heightfield = std::move(hf);
      break;
    }
  }
}

}  // namespace sf
