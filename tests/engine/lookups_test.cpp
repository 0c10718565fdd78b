// Finding objects by name and tag and components by type: creation order through removals, reused
// slots, renames, re-tags, re-parenting and activity changes.
#include <string>
#include <vector>

#include "support/fixture.h"

using namespace sf;

namespace {

class Weapon : public Component {
 public:
  int serial = 0;
};
class Gun : public Weapon {};
class Rocket : public Weapon {};
// A component whose Component part is not its first base: pointers to it differ from its Component*.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {1, 2, 3};
};
class Radar : public Padding, public Component {
 public:
  int serial = 0;
};

class Lookups : public test::EngineFixture {
 protected:
  Engine& boot() {
    data_.write("scenes/A.json", R"({"objects": []})");
    Engine& e = start();
    e.types().add<Gun>("Gun");
    e.types().add<Rocket>("Rocket");
    e.types().add<Radar>("Radar");
    e.loadFirstScene("A");
    return e;
  }
  template <class T>
  T* make(const std::string& name, int serial) {
    T* c = createObject(name)->addComponent<T>();
    c->serial = serial;
    return c;
  }
  template <class T>
  static std::vector<int> ids(const std::vector<T*>& v) {
    std::vector<int> out;
    for (T* c : v) out.push_back(c->serial);
    return out;
  }
  static std::vector<std::string> names(const std::vector<Object*>& v) {
    std::vector<std::string> out;
    for (Object* o : v) out.push_back(o->name());
    return out;
  }
};

TEST_F(Lookups, ABaseTypeQueryInterleavesItsDerivedTypesInCreationOrderThroughReusedSlots) {
  boot();
  // Asked before any Rocket exists: the type must join the query when its first one is made.
  EXPECT_TRUE(findAllOfType<Weapon>().empty());
  make<Gun>("g1", 1);
  make<Rocket>("r2", 2);
  make<Gun>("g3", 3);
  EXPECT_EQ(ids(findAllOfType<Weapon>()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ids(findAllOfType<Gun>()), (std::vector<int>{1, 3}));

  destroy(findObject("g1"));
  destroy(findObject("r2"));
  frames(1);
  EXPECT_EQ(ids(findAllOfType<Weapon>()), (std::vector<int>{3}));
  // These reuse the freed slots, yet come after the older one.
  make<Rocket>("r4", 4);
  make<Gun>("g5", 5);
  Object* late = findObject("g3");
  late->addComponent<Rocket>()->serial = 6;  // a component added later to an older object
  EXPECT_EQ(ids(findAllOfType<Weapon>()), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(ids(findAllOfType<Rocket>()), (std::vector<int>{4, 6}));

  // Inactive objects and removed components drop out at once; reactivation brings them back.
  Object* r4 = findObject("r4");
  r4->setActive(false);
  destroy(late->getComponent<Rocket>());
  EXPECT_EQ(ids(findAllOfType<Weapon>()), (std::vector<int>{3, 5}));
  r4->setActive(true);
  std::vector<Weapon*> buffer{nullptr, nullptr, nullptr, nullptr, nullptr};
  findAllOfType(buffer);
  EXPECT_EQ(ids(buffer), (std::vector<int>{3, 4, 5})) << "the buffer is cleared, then filled";
}

TEST_F(Lookups, ATypeWhoseInstancesAllWentStillJoinsALaterQuery) {
  boot();
  make<Rocket>("r1", 1);
  destroy(findObject("r1"));
  frames(1);
  EXPECT_TRUE(findAllOfType<Weapon>().empty());  // asked while no Rocket is alive
  make<Rocket>("r2", 2);
  EXPECT_EQ(ids(findAllOfType<Weapon>()), (std::vector<int>{2}));
}

TEST_F(Lookups, HandlesAndQueriesOfAComponentBehindAnotherBase) {
  boot();
  Radar* r = make<Radar>("radar", 7);
  make<Gun>("gun", 8);
  std::vector<Radar*> all = findAllOfType<Radar>();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], r);
  EXPECT_EQ(all[0]->serial, 7);
  Ref<Radar> ref(r);
  EXPECT_EQ(ref.get(), r);
  // An id of another type is no Radar, however it was come by.
  ComponentId gunId = findObject("gun")->getComponent<Gun>()->id();
  EXPECT_EQ(Ref<Radar>::fromId(gunId).get(), nullptr);
  EXPECT_NE(Ref<Weapon>::fromId(gunId).get(), nullptr);
  destroy(findObject("radar"));
  frames(1);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(make<Radar>("radar2", 9)->serial, 9);
  EXPECT_EQ(ref.get(), nullptr) << "a reused slot is not the old component";
}

TEST_F(Lookups, FindObjectGivesTheOldestActiveOfANameThroughRenamesAndReusedSlots) {
  boot();
  Object* a = createObject("Target");
  Object* b = createObject("Other");
  Object* c = createObject("Target");
  EXPECT_EQ(findObject("Target"), a);
  a->setActive(false);
  EXPECT_EQ(findObject("Target"), c);
  a->setActive(true);
  a->setName("Gone");
  EXPECT_EQ(findObject("Target"), c);
  EXPECT_EQ(findObject("Gone"), a);
  b->setName("Target");  // older than c: it comes first although renamed last
  EXPECT_EQ(findObject("Target"), b);
  destroy(b);
  frames(1);
  EXPECT_EQ(findObject("Target"), c);
  Object* d = createObject("Target");  // reuses b's slot
  EXPECT_EQ(findObject("Target"), c);
  destroy(c);
  frames(1);
  EXPECT_EQ(findObject("Target"), d);
  EXPECT_EQ(findObject("Other"), nullptr);
  EXPECT_EQ(findObject("Gone"), a);
}

TEST_F(Lookups, TagListsKeepCreationOrderThroughManyRemovalsAndRetags) {
  boot();
  std::vector<Object*> all;
  for (int i = 0; i < 60; ++i) {
    all.push_back(createObject("e" + std::to_string(i)));
    all.back()->setTag("Enemy");
  }
  // Remove two of every three, in an order that leaves holes everywhere (the list closes up on
  // the way), then re-tag some of the rest and bring one back.
  for (int i = 59; i >= 0; i -= 3) destroy(all[size_t(i)]);
  for (int i = 0; i < 60; i += 3) destroy(all[size_t(i)]);
  frames(1);
  all[4]->setTag("Untagged");
  all[31]->setTag("Friend");
  all[31]->setTag("Enemy");
  std::vector<std::string> want;
  for (int i = 1; i < 60; i += 3)
    if (i != 4) want.push_back("e" + std::to_string(i));
  std::vector<Object*> found;
  findAllWithTag("Enemy", found);
  EXPECT_EQ(names(found), want);
  EXPECT_EQ(findWithTag("Enemy")->name(), "e1");
  EXPECT_TRUE(findAllWithTag("Friend").empty());
  // Every object starts "Untagged"; that tag is still found, in creation order.
  EXPECT_EQ(findWithTag("Untagged")->name(), "e4");
  EXPECT_EQ(findAllWithTag("Untagged").size(), 1u);
  // What is left can still be removed one by one after the list closed up.
  for (int i = 1; i < 60; i += 3) destroy(all[size_t(i)]);
  frames(1);
  EXPECT_EQ(findWithTag("Enemy"), nullptr);
}

TEST_F(Lookups, ChildrenAndRootsKeepTheirOrderThroughRemovalAndReparenting) {
  Engine& e = boot();
  Object* parent = createObject("parent");
  std::vector<Object*> kids;
  for (int i = 0; i < 30; ++i) {
    kids.push_back(createObject("k" + std::to_string(i)));
    kids.back()->setParent(parent);
  }
  for (int i = 0; i < 30; ++i)
    if (i % 4 != 1) destroy(kids[size_t(i)]);
  frames(1);
  kids[25]->setParent(nullptr);  // to the roots, after "parent"
  std::vector<std::string> got;
  for (int i = 0; i < parent->childCount(); ++i) got.push_back(parent->child(i)->name());
  EXPECT_EQ(got, (std::vector<std::string>{"k1", "k5", "k9", "k13", "k17", "k21", "k29"}));
  EXPECT_EQ(findObject("parent/k21"), kids[21]);
  std::vector<std::string> roots;
  for (ObjectId id : e.world().roots())
    if (Object* o = e.world().get(id)) roots.push_back(o->name());
  EXPECT_EQ(roots, (std::vector<std::string>{"parent", "k25"}));
  destroy(parent);
  frames(1);
  EXPECT_EQ(e.world().objectCount(), 1u);
  EXPECT_EQ(findObject("k25"), kids[25]);
}

}  // namespace
