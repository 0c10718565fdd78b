// Ray casts, ray casts through everything, line casts and sphere overlaps against every collider kind.
#include <cmath>

#include "physics_fixture.h"

using namespace sf;
using namespace sf::test;

namespace {

class Queries : public PhysicsFixture {
 protected:
  // Three unit boxes on the x axis at 5, 10 and 15; the middle one is on "Ignore Raycast".
  void row() {
    for (int i = 1; i <= 3; ++i) {
      Object* o = make("box" + std::to_string(i), Vec3(5.0f * float(i), 0, 0));
      addBox(o);
      o->setTag("Crate");
      boxes.push_back(o);
    }
    boxes[1]->setLayer(layerIndex("Ignore Raycast"));
  }
  std::vector<Object*> boxes;
};

TEST_F(Queries, RaycastClosestAllSortedAndMasks) {
  boot();
  row();
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(2, 0, 0), &hit));  // the direction need not be unit length
  EXPECT_EQ(hit.object.get(), boxes[0]);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(distance(hit.point, Vec3(4.5f, 0, 0)), 0, 1e-4f);
  EXPECT_NEAR(distance(hit.normal, Vec3(-1, 0, 0)), 0, 1e-4f);
  EXPECT_EQ(hit.tag, "Crate");
  EXPECT_EQ(hit.layerName, "Default");
  EXPECT_EQ(hit.collider.get(), boxes[0]->getComponent<BoxCollider>());
  // The default mask leaves out "Ignore Raycast"; every layer hits all three, nearest first.
  auto all = physics::raycastAll(Vec3(0), Vec3(1, 0, 0));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].object.get(), boxes[2]);
  all = physics::raycastAll(Vec3(20, 0, 0), Vec3(-1, 0, 0), 100, kAllLayers);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object.get(), boxes[2]);
  EXPECT_EQ(all[1].object.get(), boxes[1]);
  EXPECT_EQ(all[2].object.get(), boxes[0]);
  EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
  // A mask with only the middle box's layer.
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(1, 0, 0), &hit, 100, physics::layerMask({"Ignore Raycast"})));
  EXPECT_EQ(hit.object.get(), boxes[1]);
  // Too short, and a zero or non-finite direction.
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(1, 0, 0), &hit, 4));
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0), &hit));
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(NAN, 0, 0), &hit));
}

TEST_F(Queries, RayEndAndRayStartRules) {
  boot();
  row();
  // A hit exactly at the end of the ray counts.
  EXPECT_TRUE(physics::raycast(Vec3(0), Vec3(1, 0, 0), nullptr, 4.5f));
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(1, 0, 0), nullptr, 4.49f));
  // A ray from inside a collider does not report it, whatever its shape.
  Object* s = make("s", Vec3(0, 10, 0));
  addSphere(s, 1);
  Object* c = make("c", Vec3(0, 20, 0));
  c->addComponent<CapsuleCollider>();
  Object* h = make("h", Vec3(0, 30, 0));
  auto cube = std::make_shared<MeshData>();
  cube->name = "cube";
  for (int i = 0; i < 8; ++i) cube->positions.push_back(Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
  cube->indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
  auto* hull = h->addComponent<MeshCollider>();
  hull->mesh = cube;
  hull->convex = true;
  for (Object* o : {boxes[0], s, c, h}) {
    RaycastHit hit;
    bool any = physics::raycast(o->position(), Vec3(0, 0, 1), &hit, 50);
    EXPECT_FALSE(any) << o->name() << " hit " << (any ? hit.object->name() : "");
    // From outside each one is hit.
    ASSERT_TRUE(physics::raycast(o->position() - Vec3(0, 0, 10), Vec3(0, 0, 1), &hit, 50)) << o->name();
    EXPECT_EQ(hit.object.get(), o);
  }
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0, 30, -10), Vec3(0, 0, 1), &hit));
  EXPECT_NEAR(hit.distance, 9, 0.05f);  // the hull's face (with Bullet's small margin)
}

TEST_F(Queries, TriggersAreHitUnlessTold) {
  boot();
  Object* zone = make("zone", Vec3(0, 0, 5));
  addBox(zone, Vec3(2))->isTrigger = true;
  Object* wall = make("wall", Vec3(0, 0, 10));
  addBox(wall);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  EXPECT_EQ(hit.object.get(), zone);
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit, 100, physics::defaultRaycastLayers(), QueryTriggers::Ignore));
  EXPECT_EQ(hit.object.get(), wall);
  EXPECT_EQ(physics::overlapSphere(Vec3(0, 0, 5), 0.5f).size(), 1u);
  EXPECT_TRUE(physics::overlapSphere(Vec3(0, 0, 5), 0.5f, kAllLayers, QueryTriggers::Ignore).empty());
}

TEST_F(Queries, LinecastBlockedAndClear) {
  boot();
  row();
  RaycastHit hit;
  EXPECT_TRUE(physics::linecast(Vec3(0), Vec3(20, 0, 0), &hit));
  EXPECT_EQ(hit.object.get(), boxes[0]);
  EXPECT_FALSE(physics::linecast(Vec3(0), Vec3(4, 0, 0)));
  EXPECT_FALSE(physics::linecast(Vec3(0, 2, 0), Vec3(20, 2, 0)));  // above the row
  EXPECT_FALSE(physics::linecast(Vec3(1), Vec3(1)));
}

TEST_F(Queries, HitsReportTheColliderItsObjectAndItsBody) {
  boot();
  Object* tank = make("tank", Vec3(0, 0, 10));
  tank->setTag("Enemy");
  addBody(tank, 10, true);
  Object* turret = make("Turret", Vec3(0, 2, 0), tank);
  turret->setLayer(layerIndex("Water"));
  addBox(turret);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), &hit));
  EXPECT_EQ(hit.object.get(), turret);
  EXPECT_EQ(hit.bodyObject.get(), tank);
  EXPECT_EQ(hit.collider.get(), turret->getComponent<Collider>());
  EXPECT_EQ(hit.tag, "Untagged");  // the collider's object's
  EXPECT_EQ(hit.layerName, "Water");
  // The child follows its kinematic body when the body moves.
  tank->setPosition(Vec3(5, 0, 10));
  steps(1);
  ASSERT_TRUE(physics::raycast(Vec3(5, 2, 0), Vec3(0, 0, 1), &hit));
  EXPECT_EQ(hit.object.get(), turret);
  EXPECT_FALSE(physics::raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), &hit));
}

TEST_F(Queries, OverlapSphereWithMaskInAStableOrder) {
  boot();
  Object* a = make("a", Vec3(1, 0, 0));
  addBox(a);
  Object* b = make("b", Vec3(-1.2f, 0, 0));
  addSphere(b, 0.5f);
  Object* c = make("c", Vec3(0, 0, 1.4f));
  c->addComponent<CapsuleCollider>()->direction = 2;
  c->setLayer(layerIndex("Player"));
  Object* far = make("far", Vec3(0, 0, 9));
  addBox(far);
  auto names = [](const std::vector<Collider*>& v) {
    std::string s;
    for (Collider* x : v) s += x->name() + " ";
    return s;
  };
  EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 1)), "a b c ");
  EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 1, ~physics::layerMask({"Player"}))), "a b ");
  EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 0.4f)), "c ");  // touching the capsule's end counts
  EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 0.35f)), "");
  EXPECT_TRUE(physics::overlapSphere(Vec3(0), -1).empty());
}

TEST_F(Queries, TerrainAndTriangleMeshes) {
  boot();
  // A 33 x 33 heightfield, 2 units a cell, of gentle waves.
  auto hf = std::make_shared<Heightfield>();
  hf->columns = hf->rows = 33;
  hf->cellSize = 2;
  for (int j = 0; j < 33; ++j)
    for (int i = 0; i < 33; ++i) hf->heights.push_back(3 * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f));
  Object* land = make("land", Vec3(-32, 0, -32));
  land->setTag("Terrain");
  land->addComponent<TestTerrain>()->field = hf;
  land->addComponent<TerrainCollider>();
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(7.3f, 0, -11.1f), Vec3(-20.5f, 0, 13)}) {
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast(Vec3(p.x, 50, p.z), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.tag, "Terrain");
    // The field's triangles and its bilinear sample agree to a few centimetres on these slopes.
    EXPECT_NEAR(hit.point.y, hf->sample(p.x + 32, p.z + 32), 0.1f);
    EXPECT_GT(hit.normal.y, 0.5f);
  }
  // A ball dropped on the terrain rests on it.
  Object* ball = make("ball", Vec3(0, 10, 0));
  addSphere(ball, 0.5f);
  addBody(ball)->freezeRotationX = true;
  steps(200);
  EXPECT_LT(ball->position().y, 10);
  EXPECT_GT(ball->position().y, -4);
  EXPECT_EQ(physics::overlapSphere(ball->position(), 0.6f, kAllLayers).size(), 2u);

  // A concave mesh (one quad facing up, clockwise from above): hit from above, not from below.
  auto quad = std::make_shared<MeshData>();
  quad->name = "quad";
  quad->positions = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  quad->indices = {0, 1, 2, 0, 2, 3};
  Object* roof = make("roof", Vec3(100, 5, 0));
  roof->addComponent<MeshCollider>()->mesh = quad;
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(100, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_FALSE(physics::raycast(Vec3(100, 0, 0), Vec3(0, 1, 0), &hit));
  EXPECT_EQ(physics::overlapSphere(Vec3(100, 5.3f, 0), 0.5f).size(), 1u);
}

}  // namespace
