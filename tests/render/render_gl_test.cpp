// The renderer on SDL's offscreen driver: what lands on which pixel, materials, visibility,
// lights, batching, the 2D overlay and repeatable headless screenshots.
#include <fstream>
#include <set>
#include <sstream>

#include <stb/stb_image.h>

#include "content/textures.h"
#include "engine/io/device_module.h"
#include "render_fixture.h"
#include "support/run_game.h"

using namespace sf;

namespace {

// Draws small scenes into a hidden 800 x 480 window and checks the pixels that come back. A test
// builds its scene from JSON, steps it with frames(), then either reads an Image from shot() or
// takes counts such as draw calls and instances from the stats of video_. Expected positions come
// from the camera's own worldToScreenPoint, so projection and drawing are held against each other.
// The HeadlessScreenshots tests run the whole game through runGame instead and judge it by exit
// code, stderr and the PNG it leaves.
class RenderGl : public test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    startRender(true);
  }
  // Looked up on each call, since loading another scene replaces the objects and a kept pointer
  // would dangle.
  Camera* camera() { return findObject("Main Camera")->getComponent<Camera>(); }
  // An unlit cube of `size` at `pos` with an inline material of `colour`.
  static std::string cube(const std::string& name, Vec3 pos, const std::string& material, float size = 2) {
    // The material text is pasted into the JSON as it is, so the caller passes either a quoted
    // name or a whole inline object.
    std::ostringstream s;
    s << R"({"name": ")" << name << R"(", "position": [)" << pos.x << "," << pos.y << "," << pos.z << R"(], "scale": [)"
      << size << "," << size << "," << size << R"(], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": )"
      << material << "}}]}";
    return s.str();
  }
};

// The colour of all three sky bands and of the fog in kCameraAndSky, so background pixels match it
// wherever they are.
const Color kSky{0, 0, 0.3f};

TEST_F(RenderGl, CubeLandsOnThePixelWorldToScreenPredictsAndItsRayHitsIt) {
  // The first cube is nearly centred; its 0.01 offset only makes the comparisons with 400 and 240
  // decidable.
  struct Case {
    Vec3 pos;
    bool right, above;  // which side of the screen centre our conventions put it
  } cases[] = {{{0.01f, 0.01f, 20}, true, true}, {{-6, 3, 25}, false, true}, {{8, -4, 30}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cube at " << c.pos.x << "," << c.pos.y << "," << c.pos.z);
    loadScene(std::string(test::kCameraAndSky) + "," + cube("Cube", c.pos, R"({"color": [1, 0, 0], "unlit": true})"));
    frames(1);
    Vec3 s = camera()->worldToScreenPoint(c.pos);
    EXPECT_EQ(s.x > 400, c.right);
    EXPECT_EQ(s.y > 240, c.above);  // y counts up from the bottom
    EXPECT_NEAR(s.z, c.pos.z, 1e-4);
    Image im = shot();
    ASSERT_EQ(im.width, 800);
    // Nine pixels around the predicted point must all be red. At 60 degrees the view has about 416
    // pixels per unit at distance 1, so the front face of the first cube, at 19, reaches some 22
    // pixels from its centre.
    for (int dx : {-2, 0, 2})
      for (int dy : {-2, 0, 2}) EXPECT_TRUE(near(pixel(im, int(s.x) + dx, int(s.y) + dy), {1, 0, 0}));
    // Well outside the cube's image: sky.
    EXPECT_TRUE(near(pixel(im, int(s.x) + (c.right ? -60 : 60), int(s.y)), kSky));
    ScreenRay r = camera()->screenPointToRay({s.x, s.y});
    Vec3 toCube = c.pos - r.origin;
    // The point of the ray nearest to the cube's centre, found by projecting onto the direction;
    // this needs a direction of unit length.
    Vec3 closest = r.origin + r.direction * dot(toCube, r.direction);
    EXPECT_LT(distance(closest, c.pos), 1e-3f * length(toCube));
    // The projection works on the endless line, so a ray pointing away from the cube would pass
    // the distance check; this one rules that out.
    EXPECT_GT(dot(toCube, r.direction), 0);
  }
}

TEST_F(RenderGl, SwappedTextureChangesOnlyItsOwnRenderer) {
  auto shared = std::make_shared<Material>();
  shared->name = "shared_white";
  shared->texture = assets::findTexture("white");
  shared->unlit = true;
  // Must come before loadScene: a scene that names an unknown material fails to load.
  materials::add(shared);
  loadScene(std::string(test::kCameraAndSky) + "," + cube("A", {-4, 0, 20}, R"("shared_white")") + "," +
            cube("B", {4, 0, 20}, R"("shared_white")"));
  auto blue = std::make_shared<Image>(content::makeSolid(4, {0, 0, 1, 1}));
  blue->name = "test_blue";
  MeshRenderer* a = findObject("A")->getComponent<MeshRenderer>();
  MeshRenderer* b = findObject("B")->getComponent<MeshRenderer>();
  a->setTexture(blue);
  frames(1);
  Image im = shot();
  Vec3 pa = camera()->worldToScreenPoint({-4, 0, 20}), pb = camera()->worldToScreenPoint({4, 0, 20});
  EXPECT_TRUE(near(pixel(im, int(pa.x), int(pa.y)), {0, 0, 1}));
  EXPECT_TRUE(near(pixel(im, int(pb.x), int(pb.y)), {1, 1, 1}));
  // The pixels alone could hide a replaced material, so B must still hold the very same object,
  // and that object its white texture.
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(shared->texture, assets::findTexture("white"));
}

TEST_F(RenderGl, HiddenRendererLeavesTheBackground) {
  loadScene(std::string(test::kCameraAndSky) + "," + cube("Cube", {0, 0, 15}, R"({"color": [0, 1, 0], "unlit": true})"));
  frames(1);
  Vec3 s = camera()->worldToScreenPoint({0, 0, 15});
  Image shown = shot();
  findObject("Cube")->getComponent<MeshRenderer>()->setVisible(false);
  Image hidden = shot();
  findObject("Cube")->setActive(false);
  Image gone = shot();
  EXPECT_TRUE(near(pixel(shown, int(s.x), int(s.y)), {0, 1, 0}));
  EXPECT_TRUE(near(pixel(hidden, int(s.x), int(s.y)), kSky));
  // A renderer switched off and an object switched off must give the same picture, down to the
  // last pixel.
  EXPECT_EQ(hidden.rgba, gone.rgba);
}

TEST_F(RenderGl, RuggedTerrainShowsNoSkyThroughItsLevelOfDetailSeams) {
  // Looking down over mountains: near chunks are drawn finer than far ones, and wherever two
  // levels meet the coarser edge must not leave gaps to the sky behind.
  loadScene(std::string(test::kCameraAndSky) + R"(,
    {"name": "Ground", "position": [-1000, -150, -300], "components": [{"type": "Terrain", "fields": {
       "size": 2000, "resolution": 129, "shape": "mountains", "height": 160, "frequency": 6, "seed": 3}}]})");
  Object* cam = findObject("Main Camera");
  // The scene's far clip of 500 would cut off most of the 2000 m ground and let sky show for a
  // reason that has nothing to do with seams.
  camera()->farClip = 3000;
  for (float yaw : {0.0f, 37.0f, 71.0f}) {
    cam->setPosition({0, 120, 0});
    cam->setEulerAngles({22, yaw, 0});
    frames(1);
    Image im = shot();
    int sky = 0;
    // Only the lower two fifths of the picture, 192 rows. The camera is pitched 22 degrees down,
    // so even the top one looks about 28 degrees below the horizon, where there is only ground.
    for (int y = 0; y < im.height * 2 / 5; ++y)
      for (int x = 0; x < im.width; ++x) sky += near(pixel(im, x, y), kSky, 0.02f);
    EXPECT_EQ(sky, 0) << "yaw " << yaw;
  }
}

TEST_F(RenderGl, GroundThatSurelyHidesTheSkyLeavesOnlyThoseSkyCellsOut) {
  // A red sky, a blue clear colour and no fog: a blue pixel is a hole where the sky was left out
  // but the ground does not reach.
  const std::string env = R"(
    {"name": "Main Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 800}}]},
    {"name": "Env", "components": [{"type": "Environment", "fields": {
       "skyTop": [0.8, 0, 0], "skyHorizon": [0.8, 0, 0], "skyBottom": [0.8, 0, 0], "fogColor": [0, 0, 0.3],
       "fogStart": 5000, "fogEnd": 6000, "sunSize": 0, "ambientSky": [0.5, 0.5, 0.5], "ambientGround": [0.5, 0.5, 0.5]}}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"type": "directional", "intensity": 0}}]})";
  const std::string hills = R"(,{"name": "Ground", "position": [-100, 0, -100], "components": [{"type": "Terrain", "fields": {
       "size": 200, "resolution": 65, "shape": "hills", "height": 20, "seed": 5}}]})";
  const std::string sea = R"(,{"name": "Sea", "position": [0, 0, 0], "components": [{"type": "Water", "fields": {
       "size": 200, "opacity": 1}}]})";
  struct Case {
    const char* what;
    const std::string* ground;
    Vec3 pos, euler;
    // Bounds on the sky cells drawn: 0 to 0 means the ground hides the whole sky, a maximum of all
    // - 1 that at least one cell was left out, and a maximum of all leaves the verdict to the
    // search for holes.
    int minCells, maxCells;  // of the 10 x 14 grid
  };
  const int all = 140;
  const Case cases[] = {
      {"looking down into the hills", &hills, {0, 50, 0}, {75, 0, 0}, 0, 0},
      {"the hills' far edge under the horizon", &hills, {0, 60, -20}, {12, 0, 0}, 1, all - 1},
      {"from outside the hills, their near edge", &hills, {0, 60, -150}, {32, 0, 0}, 1, all - 1},
      {"over the hills, below their highest point", &hills, {0, 14, 0}, {25, 35, 0}, 1, all},
      {"looking down at the sea", &sea, {0, 40, 0}, {70, 0, 0}, 0, 0},
      {"the sea's edge", &sea, {0, 40, 0}, {15, 0, 0}, 1, all - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadScene(env + *c.ground);
    Object* cam = findObject("Main Camera");
    cam->setPosition(c.pos);
    cam->setEulerAngles(c.euler);
    frames(1);
    const int cells = video_->stats().skyCells;
    EXPECT_GE(cells, c.minCells);
    EXPECT_LE(cells, c.maxCells);
    Image im = shot();
    int holes = 0;
    // The count of cells shows that sky was saved, this scan that nothing needed was lost: one
    // blue pixel anywhere fails the case.
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) holes += near(pixel(im, x, y), {0, 0, 0.3f}, 0.03f);
    EXPECT_EQ(holes, 0);
  }
}

TEST_F(RenderGl, SunIsDrawnWhereItStandsAndCostsNothingOutOfView) {
  // The light shines along its own forward axis, 30 degrees down towards +Z, so the sun stands 30
  // degrees up towards -Z. Pitch -30 and yaw 180 aim the camera right at it.
  loadScene(R"(
    {"name": "Main Camera", "euler": [-30, 180, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
    {"name": "Env", "components": [{"type": "Environment", "fields": {
       "skyTop": [0, 0, 0.3], "skyHorizon": [0, 0, 0.3], "skyBottom": [0, 0, 0.3], "fogColor": [0, 0, 0.3], "sunSize": 1}}]},
    {"name": "Sun", "euler": [30, 0, 0], "components": [{"type": "Light", "fields": {"type": "directional"}}]})");
  frames(1);
  Image facing = shot();
  int callsFacing = video_->stats().drawCalls;
  // The camera looks straight at the sun: its disc is at the centre, a halo around it, the plain
  // sky well away from it.
  EXPECT_TRUE(near(pixel(facing, 400, 240), {1, 1, 1}));
  // The halo adds to the sky's blue of 0.3: 40 pixels above the centre must be clearly brighter
  // than 200 pixels above it.
  EXPECT_GT(pixel(facing, 400, 240 + 40).b, pixel(facing, 400, 240 + 200).b + 0.05f);
  // 75 degrees to the side: ahead of the camera, but its halo is out of view.
  findObject("Main Camera")->setEulerAngles({-30, 105, 0});
  frames(1);
  // Exactly one call fewer: the sun is skipped altogether when neither disc nor halo can be seen.
  EXPECT_EQ(video_->stats().drawCalls, callsFacing - 1);
  Image away = shot();
  EXPECT_TRUE(near(pixel(away, 400, 240), pixel(away, 400, 440), 0.02f));
}

TEST_F(RenderGl, PointLightBrightensAndNeverGoesBelowDark) {
  loadScene(std::string(test::kCameraAndSky) + "," +
            cube("Wall", {0, 0, 12}, R"({"color": [0.8, 0.8, 0.8], "specular": 0})", 6) + R"(,
    {"name": "Flash", "position": [0, 0, 6], "components": [{"type": "Light", "fields": {"type": "point", "range": 15, "intensity": 0}}]})");
  frames(1);
  Light* flash = findObject("Flash")->getComponent<Light>();
  auto brightness = [&] {
    Image im = shot();
    Color c = pixel(im, 400, 240);
    return c.r + c.g + c.b;
  };
  // The level with ambient light alone, as both the sun and the flash have intensity 0.
  float dark = brightness();
  flash->setIntensity(2);
  float lit = brightness();
  // 2 - 5 would be -3; it must be held at 0, as a negative light would take brightness away from
  // the wall.
  flash->setIntensity(flash->intensity() - 5);  // a fade that overshoots
  EXPECT_EQ(flash->intensity(), 0);
  EXPECT_GT(lit, dark + 0.5f);
  EXPECT_FLOAT_EQ(brightness(), dark);
}

TEST_F(RenderGl, RenderersSharingMeshAndTextureAreDrawnInOneCall) {
  std::string objs = test::kCameraAndSky;
  // A 10 x 10 grid 40 away, all of it in view. Odd cubes use the named material and even ones a
  // tinted material based on it, so mesh and texture agree while the colour differs from one
  // instance to the next.
  for (int i = 0; i < 100; ++i)
    objs += "," + cube("C" + std::to_string(i), {float(i % 10) * 3 - 14, float(i / 10) * 2 - 9, 40},
                       i % 2 ? R"("camo_green")" : R"({"base": "camo_green", "color": [1, 0.5, 0.5]})", 1);
  loadScene(objs);
  frames(2);
  EXPECT_EQ(video_->stats().instances, 100);
  EXPECT_LE(video_->stats().drawCalls, 2);  // the cubes and the sky
  // A second texture is a second run.
  findObject("C3")->getComponent<MeshRenderer>()->setTexture(assets::findTexture("metal"));
  frames(1);
  // One call more at most: the cube with the other texture cannot share the first run.
  EXPECT_LE(video_->stats().drawCalls, 3);
}

TEST_F(RenderGl, ParticlesShowAsSpritesInFrontOfTheCamera) {
  loadScene(std::string(test::kCameraAndSky) + R"(,
    {"name": "Fire", "position": [0, 0, 10], "components": [{"type": "ParticleSystem", "fields": {
       "rate": 0, "bursts": [[0, 30]], "speed": 0, "lifetime": 10, "startSize": 3, "endSize": 3,
       "colors": [[1, 0.8, 0.2, 1]], "additive": true, "looping": false, "duration": 1}}]})");
  frames(2);
  EXPECT_EQ(video_->stats().particles, 30);
  Color c = pixel(shot(), 400, 240);
  // With speed 0 all 30 sprites stay on the same spot, and being additive they sum up to a bright
  // centre.
  EXPECT_GT(c.r, 0.6f);
  findObject("Fire")->getComponent<ParticleSystem>()->clear();
  // No frame is stepped after clear(), so the picture must follow the live particles and not a
  // list kept from before.
  EXPECT_TRUE(near(pixel(shot(), 400, 240), kSky));
}

TEST_F(RenderGl, OverlayDrawsPlainAndTexturedQuadsWithTheOriginTopLeft) {
  loadScene(test::kCameraAndSky);
  auto quad = [](DrawList2D& l, float x0, float y0, float x1, float y1, Color c, Texture t, bool alpha) {
    // Indices count from the start of the whole list, so a quad needs to know how many vertices
    // and indices came before its own.
    uint32_t base = uint32_t(l.vertices.size()), first = uint32_t(l.indices.size());
    uint32_t rgba = packColor(c);
    l.vertices.push_back({x0, y0, 0, 0, rgba});
    l.vertices.push_back({x1, y0, 1, 0, rgba});
    l.vertices.push_back({x1, y1, 1, 1, rgba});
    l.vertices.push_back({x0, y1, 0, 1, rgba});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) l.indices.push_back(base + i);
    l.cmds.push_back({std::move(t), first, 6, false, alpha});
  };
  // A 2 x 1 coverage mask: left texel covered, right one empty.
  auto mask = std::make_shared<Image>();
  mask->width = 2;
  mask->height = 1;
  // Both texels have full alpha and differ only in red, so with the alpha flag set the coverage is
  // taken from the red channel.
  mask->rgba = {255, 0, 0, 255, 0, 0, 0, 255};
  mask->filterNearest = true;
  DrawList2D list;
  quad(list, 100, 50, 200, 100, {0, 1, 0, 1}, nullptr, false);
  quad(list, 300, 300, 500, 340, {1, 1, 0, 1}, mask, true);
  video_->submit2D(list);
  frames(1);
  Image im = shot();
  // The overlay counts y from the top and pixel() from the bottom: row 75 from the top is 480 - 1
  // - 75 = 404.
  EXPECT_TRUE(near(pixel(im, 150, 480 - 1 - 75), {0, 1, 0}));       // 75 px from the top
  EXPECT_TRUE(near(pixel(im, 350, 480 - 1 - 320), {1, 1, 0}));      // covered half
  EXPECT_TRUE(near(pixel(im, 450, 480 - 1 - 320), kSky));           // uncovered half
  EXPECT_TRUE(near(pixel(im, 150, 480 - 1 - 150), kSky));
  // Changing the pixels and bumping the version uploads them again.
  mask->rgba = {0, 0, 0, 255, 255, 0, 0, 255};
  // The list is not submitted again: it keeps the same Image, and the higher version is what tells
  // the renderer that its uploaded copy is stale.
  mask->version++;
  Image again = shot();
  EXPECT_TRUE(near(pixel(again, 350, 480 - 1 - 320), kSky));
  EXPECT_TRUE(near(pixel(again, 450, 480 - 1 - 320), {1, 1, 0}));
}


TEST_F(RenderGl, OverlayTexelsOnWholePixelsStayExactAndOthersStayFiltered) {
  loadScene(test::kCameraAndSky);
  // Columns of white and black: drawn one texel per pixel on whole pixels each pixel is its texel;
  // half a pixel off, the filter still blends neighbours (the cheaper nearest read would not).
  auto stripes = std::make_shared<Image>();
  stripes->width = 8;
  stripes->height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t v = x % 2 ? 0 : 255;
      stripes->rgba.insert(stripes->rgba.end(), {v, v, v, 255});
    }
  // One quad on whole pixels and one shifted by half a pixel.
  for (float x0 : {100.0f, 200.5f}) {
    SCOPED_TRACE(testing::Message() << "at x " << x0);
    DrawList2D list;
    const uint32_t white = packColor({1, 1, 1, 1});
    for (Vec2 p : {Vec2{x0, 100}, Vec2{x0 + 8, 100}, Vec2{x0 + 8, 108}, Vec2{x0, 108}})
      list.vertices.push_back({p.x, p.y, (p.x - x0) / 8, (p.y - 100) / 8, white});
    list.indices = {0, 1, 2, 0, 2, 3};
    list.cmds.push_back({stripes, 0, 6});
    video_->submit2D(list);
    frames(1);
    Image im = shot();
    // At 100 this is pixel 102, the white texel 2, and the next is black. At 200.5 it is pixel
    // 203, whose centre at 203.5 lies 3 texels in, right on the border of texels 2 and 3, so the
    // filter gives half of each.
    const int x = int(std::ceil(x0)) + 2;
    const float a = pixel(im, x, 480 - 1 - 104).r, b = pixel(im, x + 1, 480 - 1 - 104).r;
    if (x0 == 100) {
      EXPECT_FLOAT_EQ(a, 1);
      EXPECT_FLOAT_EQ(b, 0);
    } else {
      EXPECT_NEAR(a, 0.5f, 0.1f);
      EXPECT_NEAR(b, 0.5f, 0.1f);
    }
  }
}

TEST_F(RenderGl, AScreenshotSaysOnScreenWhetherItWasSaved) {
  auto* device = engine_->addModule(std::make_unique<DeviceModule>(true));
  loadScene(test::kCameraAndSky);
  test::TempDir dir;
  // A plain file named like the folder of the second case, so that folder cannot be made. The
  // first case's folder does not exist yet and has to be created.
  dir.write("taken", "a file where a folder should be");
  struct Case {
    std::string path;
    const char* notice;
  } cases[] = {
      {(dir.path() / "shots/one.png").string(), "Screenshot saved: "},
      {(dir.path() / "taken/two.png").string(), "Screenshot not saved: cannot make the folder"},
  };
  for (const Case& c : cases) {
    video_->requestScreenshot(c.path);
    // The request is only noted; the picture is taken and the notice set while this frame runs.
    frames(1);
    EXPECT_EQ(device->notice().rfind(c.notice, 0), 0u) << device->notice();
    // The notice must also name the folder, which is the path up to its last slash.
    EXPECT_NE(device->notice().find(c.path.substr(0, c.path.rfind('/'))), std::string::npos) << device->notice();
  }
}

// A file that cannot be opened gives an empty string, so callers check for that before they
// compare.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(HeadlessScreenshots, TwoRunsOfTheDemoGiveTheSamePicture) {
  test::TempDir dir;
  std::string a = (dir.path() / "a.png").string(), b = (dir.path() / "b.png").string();
  // Preferences go to the temporary folder, so the settings of whoever runs the test cannot change
  // the picture.
  for (const std::string& f : {a, b})
    ASSERT_EQ(test::runGame({"--headless", "--scene", "Demo", "--frames", "40", "--screenshot", f, "--data", SKYFANG_DATA_DIR,
                       "--prefs", (dir.path() / "prefs.json").string()}),
              0);
  std::string pa = slurp(a), pb = slurp(b);
  ASSERT_FALSE(pa.empty());
  // A plain true or false, because EXPECT_EQ would print the binary contents of both files on
  // failure.
  EXPECT_TRUE(pa == pb) << "the two pictures differ";
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(a.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  // A real scene, not a cleared screen: many distinct colours.
  std::set<uint32_t> colours;
  // Every seventh pixel is enough to tell a real scene from a flat one; its three channels are
  // packed into one number for the set.
  for (int i = 0; i < w * h; i += 7) colours.insert(uint32_t(px[i * 4]) << 16 | uint32_t(px[i * 4 + 1]) << 8 | px[i * 4 + 2]);
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 500u);
}

// Share of pure black pixels in a w x h box at the bottom left or bottom right of a picture.
double blackShare(const unsigned char* px, int width, int height, bool right, int w = 30, int h = 15) {
  // Rows in px run from the top, so the last h of them are the bottom of the picture. Pure black
  // here means each channel below 20.
  int black = 0;
  for (int y = height - h; y < height; ++y)
    for (int x = right ? width - w : 0; x < (right ? width : w); ++x) {
      const unsigned char* p = px + (size_t(y) * size_t(width) + size_t(x)) * 4;
      black += p[0] < 20 && p[1] < 20 && p[2] < 20;
    }
  return double(black) / double(w * h);
}

TEST(HeadlessScreenshots, LandMissionsShowGroundInTheBottomCorners) {
  // The chase camera looks down over the ground; the triangles right under it are cut by the near
  // plane, and those once came out black in both bottom corners.
  // The first mission of each land level: Desert, ArabianCity, Snow, Desert 1, Snow 1. Frame 1 is
  // "Loading", frame 2 the mission's first.
  for (const char* mission : {"4", "7", "10", "19", "25"}) {
    SCOPED_TRACE(std::string("mission ") + mission);
    test::TempDir dir;
    dir.write("shot.script", "@1 screenshot " + (dir.path() / "shot.png").string() + "\n");
    std::string shot = (dir.path() / "shot.png").string();
    ASSERT_EQ(test::runGame({"--headless", "--mission", mission, "--frames", "2", "--script", (dir.path() / "shot.script").string(),
                             "--data", SKYFANG_DATA_DIR, "--prefs", (dir.path() / "prefs.json").string()}),
              0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // Of the box's 30 * 15 = 450 pixels fewer than 9 may be black, which allows for a few dark
    // spots in the ground itself.
    EXPECT_LT(blackShare(px, w, h, false), 0.02);
    EXPECT_LT(blackShare(px, w, h, true), 0.02);
    stbi_image_free(px);
  }
}

TEST(HeadlessScreenshots, ScenarioScreenshotCommandWritesItsFrameOrNamesItsMistake) {
  // A picture that cannot be written ends the game with 1, a script command with wrong arguments
  // with 3.
  struct Case {
    const char* line;
    bool written;
    int exitCode;
    const char* expect;  // in stderr
  } cases[] = {
      {"@3 screenshot {dir}/shot.png", true, 0, "screenshot: "},
      {"@3 screenshot {dir}/run.script/shot.png", false, 1, "run.script/shot.png: "},  // a file in the way
      {"@3 screenshot", false, 3, "usage: screenshot <file.png>"},
      {"@1 debugdraw maybe", false, 3, "usage: debugdraw on|off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TempDir dir;
    std::string line = c.line;
    // Only the temporary folder's path is unknown when the table is written, so a 5-character mark
    // stands in for it.
    if (auto at = line.find("{dir}"); at != std::string::npos) line.replace(at, 5, dir.path().string());
    dir.write("run.script", line + "\n@5 quit\n");
    std::string err = (dir.path() / "err.txt").string();
    // No --screenshot: the script's command alone must bring the renderer up.
    EXPECT_EQ(test::runGame({"--headless", "--scene", "Demo", "--frames", "8", "--script", (dir.path() / "run.script").string(),
                       "--data", SKYFANG_DATA_DIR, "--prefs", (dir.path() / "prefs.json").string()},
                      err),
              c.exitCode);
    EXPECT_EQ(std::filesystem::exists(dir.path() / "shot.png"), c.written);
    EXPECT_NE(slurp(err).find(c.expect), std::string::npos) << slurp(err);
  }
  // The picture asked for at exit, likewise.
  test::TempDir dir;
  // An empty file in place of the folder makes the save at exit fail.
  dir.write("file", "");
  EXPECT_EQ(test::runGame({"--headless", "--scene", "Demo", "--frames", "4", "--screenshot", (dir.path() / "file/shot.png").string(),
                     "--data", SKYFANG_DATA_DIR, "--prefs", (dir.path() / "prefs.json").string()}),
            1);
}

}  // namespace

TEST_F(RenderGl, ALowerQualityDrawsLessOfWhatCostsFrames) {
  struct Counts {
    long triangles;
    int particles, instances, props;
  };
  auto run = [&](const RenderQuality& q) {
    // Each quality gets a fresh engine. The engine owns the video module, so video_ dangles after
    // the reset and is cleared before startRender sets it anew.
    engine_.reset();
    video_ = nullptr;
    startRender(true);
    render::setQuality(q);  // the quality is the engine's own, as the settings hand it over at launch
    // The cube at 400 is inside the scene's far clip of 500, so at full quality it is drawn and
    // only a shorter draw distance can drop it.
    loadScene(std::string(test::kCameraAndSky) + "," + cube("Far", {0, 0, 400}, R"("camo_green")") + "," +
              R"({"name": "Shadow", "position": [0, -2, 20], "components": [{"type": "MeshRenderer", "fields": {
                   "mesh": "box", "material": "blob_shadow"}}]},
                 {"name": "Fire", "position": [0, 0, 30], "components": [{"type": "ParticleSystem", "fields": {
                   "rate": 0, "bursts": [[0, 30]], "speed": 0, "lifetime": 10, "looping": false, "duration": 1}}]},
                 {"name": "Ground", "position": [-1000, -150, -300], "components": [{"type": "Terrain", "fields": {
                   "size": 2000, "resolution": 129, "shape": "mountains", "height": 160, "frequency": 6, "seed": 3}}]})");
    frames(2);
    // Returned as plain numbers, because the next run destroys the module that holds the stats.
    return Counts{video_->stats().triangles, video_->stats().particles, video_->stats().instances,
                  video_->stats().props};
  };
  const Counts high = run({});
  const Counts low = run({0.35f, 0.3f, 0.55f, false});
  render::setQuality({});
  EXPECT_LT(low.triangles, high.triangles * 3 / 4) << "coarser terrain, and less of it";
  EXPECT_EQ(high.particles, 30);
  // The second quality value is the share of particles kept: 30 * 0.3 = 9.
  EXPECT_EQ(low.particles, 9);
  EXPECT_GT(high.props, 0) << "rocks and shrubs on the mountains";
  EXPECT_EQ(low.props, 0);
  // Props are counted among the instances, so the high run's are taken off first; the low run has
  // none.
  EXPECT_EQ(high.instances - high.props - low.instances, 2)
      << "the cube past the shorter draw distance and the blob shadow";
}

TEST_F(RenderGl, AReducedResolutionSceneStillFillsTheWindowAndTheOverlayStaysSharp) {
  const Vec3 pos{4, 2, 20};
  loadScene(std::string(test::kCameraAndSky) + "," + cube("Cube", pos, R"({"color": [1, 0, 0], "unlit": true})"));
  // A one-pixel green column: drawn at the scene's resolution it would smear or vanish.
  DrawList2D list;
  const uint32_t green = packColor({0, 1, 0, 1});
  for (Vec2 p : {Vec2{101, 0}, Vec2{102, 0}, Vec2{102, 480}, Vec2{101, 480}}) list.vertices.push_back({p.x, p.y, 0, 0, green});
  list.indices = {0, 1, 2, 0, 2, 3};
  list.cmds.push_back({nullptr, 0, 6});
  Image full;
  // Full resolution has to come first, as its picture is what the reduced one is compared with.
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "resolution " << scale);
    RenderQuality q;
    q.resolution = scale;
    render::setQuality(q);
    video_->submit2D(list);
    frames(1);
    // The prediction stays in window pixels at either scale, so the reduced scene must be
    // stretched to put the cube in the same place.
    Vec3 s = camera()->worldToScreenPoint(pos);
    Image im = shot();
    ASSERT_EQ(im.width, 800);
    for (int dx : {-3, 0, 3})
      for (int dy : {-3, 0, 3}) EXPECT_TRUE(near(pixel(im, int(s.x) + dx, int(s.y) + dy), {1, 0, 0}));
    EXPECT_TRUE(near(pixel(im, int(s.x) + 60, int(s.y)), kSky));
    // A half-size scene copied without stretching would cover only 400 x 240 and leave this corner
    // empty.
    EXPECT_TRUE(near(pixel(im, 790, 470), kSky)) << "the far corner is the scene's too";
    // Pixel 101 is green and both its neighbours are sky, so the overlay is drawn at window
    // resolution after the scene has been enlarged.
    EXPECT_TRUE(near(pixel(im, 101, 240), {0, 1, 0}));
    EXPECT_TRUE(near(pixel(im, 100, 240), kSky));
    EXPECT_TRUE(near(pixel(im, 102, 240), kSky));
    if (scale == 1) full = im;
    else EXPECT_NE(im.rgba, full.rgba) << "the cube's edges come from the coarser picture";
  }
  // Back to the defaults, so that the reduced scale does not outlive the test.
  render::setQuality({});
}

TEST(WindowSize, WithNoneAskedForItIs1280By720OrThreeQuartersOfASmallerDesktop) {
  struct Case {
    // Desktop size, then the window expected. Three quarters of 1920 x 1080 would be 1440 x 810,
    // so 1280 x 720 is the limit there. On 1280 x 800 they are 960 x 600, and the height shrinks
    // to 540 to keep 16:9; on the upright 1024 x 1280 the width of 768 decides and gives 432.
    int dw, dh, w, h;
  } cases[] = {{3840, 2160, 1280, 720}, {1920, 1080, 1280, 720}, {1366, 768, 1024, 576}, {1280, 800, 960, 540},
               {1024, 1280, 768, 432}};
  for (const Case& c : cases)
    EXPECT_EQ(defaultWindowSize(c.dw, c.dh), std::make_pair(c.w, c.h)) << c.dw << " x " << c.dh;
}
