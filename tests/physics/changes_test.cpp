// Changes at run time: the kinematic switch, collider fields and layers, enabling and disabling,
// bodies added to and removed from objects that already have colliders, and concave colliders
// riding on a kinematic body.
#include "physics_fixture.h"

using namespace sf;
using namespace sf::test;

namespace {

class Changes : public PhysicsFixture {};

TEST_F(Changes, KinematicSwitchBothWays) {
  boot();
  ground();
  // A truck part held kinematic in the air; made dynamic, physics takes it over.
  Object* part = make("part", Vec3(0, 5, 0));
  addBox(part);
  auto* rb = addBody(part, 1, true);
  steps(10);
  EXPECT_NEAR(part->position().y, 5, 1e-5f);
  rb->isKinematic = false;
  steps(100);
  EXPECT_NEAR(part->position().y, 0.5f, 0.02f);
  // Made kinematic while falling: it stops where it is and follows its object again.
  part->setPosition(Vec3(0, 8, 0));
  rb->setVelocity(Vec3(0, -5, 0));
  steps(5);
  rb->isKinematic = true;
  steps(1);
  float y = part->position().y;
  steps(10);
  EXPECT_EQ(part->position().y, y);
  EXPECT_GT(y, 6);
}

TEST_F(Changes, ColliderFieldsLayersAndEnablingTakeEffectAtTheNextStep) {
  boot();
  Object* box = make("box", Vec3(0, 0, 10));
  auto* c = addBox(box);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  c->size = Vec3(1, 1, 4);
  steps(1);
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  EXPECT_NEAR(hit.distance, 8, 1e-4f);
  // Scale too.
  box->setLocalScale(Vec3(1, 1, 0.5f));
  steps(1);
  ASSERT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  box->setLayer(layerIndex("Ignore Raycast"));
  steps(1);
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  box->setLayer(0);
  c->setEnabled(false);
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));  // gone at once
  c->setEnabled(true);
  EXPECT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
  c->isTrigger = true;
  steps(1);
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit, 100, kAllLayers, QueryTriggers::Ignore));
  EXPECT_TRUE(physics::raycast(Vec3(0), Vec3(0, 0, 1), &hit));
}

TEST_F(Changes, BodiesAddedToAndRemovedFromObjectsWithColliders) {
  boot();
  ground();
  Object* crate = make("crate", Vec3(0, 3, 0));
  Object* lid = make("lid", Vec3(0, 0.6f, 0), crate);
  addBox(crate);
  addBox(lid, Vec3(1, 0.2f, 1));
  steps(10);
  EXPECT_NEAR(crate->position().y, 3, 1e-5f);  // static
  auto* rb = addBody(crate, 2);
  EXPECT_EQ(lid->getComponent<Collider>()->attachedRigidbody(), rb);
  steps(100);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.03f);  // both colliders fell as one body
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.object.get(), lid);
  EXPECT_EQ(hit.bodyObject.get(), crate);
  // Without the body the colliders stay where they are, static.
  destroy(rb);
  steps(1);
  crate->setPosition(Vec3(0, 6, 0));
  steps(20);
  EXPECT_NEAR(crate->position().y, 6, 1e-5f);
  ASSERT_TRUE(physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.object.get(), lid);
  EXPECT_EQ(hit.bodyObject.get(), lid);
  EXPECT_NEAR(hit.point.y, 6.7f, 1e-3f);
}

TEST_F(Changes, ReparentingMovesCollidersBetweenBodiesAndStatic) {
  boot();
  Object* ship = make("ship", Vec3(0, 5, 0));
  addBox(ship);
  auto* rb = addBody(ship);
  rb->useGravity = false;
  Object* plate = make("plate", Vec3(4, 5, 0));
  addBox(plate);
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(4, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.bodyObject.get(), plate);
  plate->setParent(ship);  // keeps its world pose
  steps(1);
  ASSERT_TRUE(physics::raycast(Vec3(4, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.bodyObject.get(), ship);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 2, 1e-3f);  // two equal boxes
  rb->setVelocity(Vec3(0, 0, 1));
  steps(50);
  EXPECT_NEAR(plate->position().z, 1, 0.01f);  // it moves with the body now
  plate->setParent(nullptr);
  steps(1);
  rb->setVelocity(Vec3(0, 0, 1));
  steps(50);
  EXPECT_NEAR(plate->position().z, 1, 0.03f);  // left behind, static
  EXPECT_NEAR(ship->position().z, 2, 0.03f);
  ASSERT_TRUE(physics::raycast(Vec3(4, 10, plate->position().z), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.bodyObject.get(), plate);
}

TEST_F(Changes, ConcaveMeshOnAKinematicBodyCarriesWhatRestsOnIt) {
  boot();
  // A 10 x 10 deck of two triangles, clockwise from above, on a kinematic barge.
  auto deck = std::make_shared<MeshData>();
  deck->name = "deck";
  deck->positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  deck->indices = {0, 1, 2, 0, 2, 3};
  Object* barge = make("barge", Vec3(0, 0, 0));
  barge->addComponent<MeshCollider>()->mesh = deck;
  addBody(barge, 100, true);
  Object* box = dynamicBox("box", Vec3(0, 0.6f, 0));
  auto* r = box->addComponent<Recorder>();
  steps(50);
  EXPECT_NEAR(box->position().y, 0.5f, 0.03f);
  EXPECT_EQ(r->count("begin"), 1);
  EXPECT_EQ(r->contacts.front().otherBodyObject.get(), barge);
  for (int i = 0; i < 100; ++i) {
    barge->translate(Vec3(0.02f, 0, 0), Space::World);  // 1 unit per second
    steps(1);
  }
  EXPECT_GT(box->position().x, 1.5f);  // carried by friction
  EXPECT_NEAR(box->position().y, 0.5f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(-2, 5, 3), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.bodyObject.get(), barge);
  // Made dynamic, the mesh becomes its convex hull and the barge falls.
  barge->getComponent<Rigidbody>()->isKinematic = false;
  steps(20);
  EXPECT_LT(barge->position().y, -0.5f);
}

TEST_F(Changes, ScenesAndTemplatesCarryBodiesAndColliders) {
  data_.write("templates/shell.json", R"({"root": {"name": "shell", "layer": "Player", "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.25, "friction": 0.3}},
      {"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false, "angularDrag": 0}}]}})");
  data_.write("scenes/B.json", R"({"objects": [
      {"name": "wall", "position": [0, 0, 20], "components": [
        {"type": "BoxCollider", "fields": {"size": [10, 10, 1], "center": [0, 1, 0]}},
        {"type": "Recorder"}]},
      {"name": "zone", "position": [0, 0, 10], "components": [
        {"type": "CapsuleCollider", "fields": {"isTrigger": true, "radius": 2, "height": 6, "direction": 0}}]},
      {"name": "crate", "position": [3, 0, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "freezeRotationY": true}},
        {"type": "BoxCollider"}]}]})");
  boot();
  dynamicBox("old", Vec3(0, 3, 0));
  steps(2);
  loadScene("B");
  steps(2);  // the load takes effect at the end of the first frame
  BulletPhysics::Stats st = physics_->stats();
  EXPECT_EQ(st.colliders, 3);  // the old scene's box went with its scene
  EXPECT_EQ(st.bodies, 1);
  Object* shell = instantiate("shell", Vec3(0), identityQuat());
  ASSERT_NE(shell, nullptr);
  auto* rb = shell->getComponent<Rigidbody>();
  EXPECT_FALSE(rb->useGravity);
  rb->setVelocity(Vec3(0, 0, 10));  // at once after the copy is made
  steps(100);
  Object* wall = findObject("wall");
  auto* rec = wall->getComponent<Recorder>();
  ASSERT_EQ(rec->count("begin"), 1);
  EXPECT_EQ(rec->events.front(), "begin shell(Clone)");
  EXPECT_NEAR(shell->position().z, 20 - 0.5f - 0.25f, 0.05f);
  EXPECT_TRUE(findObject("crate")->getComponent<Rigidbody>()->isKinematic);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(-10, 0, 10), Vec3(1, 0, 0), &hit));
  EXPECT_EQ(hit.object->name(), "zone");
  EXPECT_NEAR(hit.distance, 7, 1e-3f);  // the x capsule reaches 3 units from its centre
}

TEST_F(Changes, DataFileSetsGravityAndTheLayerMatrix) {
  data_.write("physics.json", R"({"gravity": [0, -5, 0], "ignoreLayerCollisions": [["Player", "Water"], [4, 4], ["Nope", "Default"]],
                                  "contactOnlyLayerCollisions": [["Player"], ["Player", "Projectile"]]})");
  boot();
  EXPECT_EQ(physics::gravity(), Vec3(0, -5, 0));
  EXPECT_TRUE(physics::isIgnoringLayerCollision(layerIndex("Water"), layerIndex("Player")));
  EXPECT_TRUE(physics::isIgnoringLayerCollision(4, 4));
  EXPECT_FALSE(physics::isIgnoringLayerCollision(0, 0));
  EXPECT_EQ(logCount("physics.json: ignoreLayerCollisions[2]: expected two known layers"), 1);
  EXPECT_EQ(logCount("physics.json: contactOnlyLayerCollisions[0]: expected two known layers"), 1);
  Object* o = dynamicBox("o", Vec3(0, 10, 0));
  steps(50);  // 1 s at 5 m/s^2
  EXPECT_NEAR(o->position().y, 10 - 2.5f, 0.06f);
}

TEST_F(Changes, ABrokenDataFileLeavesTheDefaults) {
  data_.write("physics.json", "{\"gravity\": [0, ");
  boot();
  EXPECT_EQ(physics::gravity(), Vec3(0, -9.81f, 0));
  EXPECT_EQ(logCount("physics.json: not valid JSON"), 1);
}

}  // namespace
