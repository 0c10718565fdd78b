// The GUI module: draw-list building, text layout, the layers, pointer routing to widgets, overlays.
#include "engine/io/gui_module.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/io/device_module.h"
#include "engine/io/input_module.h"
#include "engine/io/live.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace sf {

// The result applies f first and this matrix second, so order matters: a scale of 2 after a shift
// of 10 gives tx = 2 * 10 = 20, the other way round tx stays 10.
GuiMatrix GuiMatrix::after(const GuiMatrix& f) const {
  GuiMatrix m;
  m.a = a * f.a + c * f.b;
  m.b = b * f.a + d * f.b;
  m.c = a * f.c + c * f.d;
  m.d = b * f.c + d * f.d;
  m.tx = a * f.tx + c * f.ty + tx;
  m.ty = b * f.tx + d * f.ty + ty;
  return m;
}

namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A white rounded square (fill) and its ring (outline), nine-sliced by drawRoundedRect.
Texture makeRoundTexture(bool outline) {
  // The radius and size are tied to drawRoundedRect, which cuts corners at 24 / 64 of the texture;
  // change both together.
  const int n = 64;
  const float radius = 24, ring = 3;
  auto img = std::make_shared<Image>();
  img->name = outline ? "gui:round-outline" : "gui:round-fill";
  img->width = img->height = n;
  img->repeat = false;
  img->rgba.resize(size_t(n * n * 4));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance outside the rounded square, sampled at the pixel centre.
      float px = std::fabs(x + 0.5f - n / 2.0f) - (n / 2.0f - radius);
      float py = std::fabs(y + 0.5f - n / 2.0f) - (n / 2.0f - radius);
      // Negative inside, positive outside. The last texel of a straight side gets 23.5 - 24 = -0.5
      // and so full coverage; the corner texel gets about 33.2 - 24 = 9.2 and is clear.
      float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f) - radius;
      float a = std::clamp(0.5f - outside, 0.0f, 1.0f);
      // Also fades out inwards: full at -0.5, half at -3 and gone at -3.5, which leaves a band
      // about 3 texels wide along the edge.
      if (outline) a = std::min(a, std::clamp(outside + ring + 0.5f, 0.0f, 1.0f));
      uint8_t* p = &img->rgba[size_t((y * n + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(a * 255 + 0.5f);
    }
  img->version = 1;
  return img;
}

template <class T>
bool isA(Component* c) { return dynamic_cast<T*>(c) != nullptr; }

bool isLayerComponent(Component* c) {
  return isA<UiElement>(c) || isA<ScreenTexture>(c) || isA<ScreenText>(c);
}

}  // namespace

GuiModule::GuiModule() {
  LiveInstances<GuiModule>::add(this);
  roundFill_ = makeRoundTexture(false);
  roundLine_ = makeRoundTexture(true);
}

GuiModule::~GuiModule() { LiveInstances<GuiModule>::remove(this); }

GuiModule* GuiModule::current() { return LiveInstances<GuiModule>::current(); }

void GuiModule::refreshScreenSize() {
  frameW_ = device::screenWidth();
  frameH_ = device::screenHeight();
}

// During a pass the size stays as beginGui() read it, so hit tests, layers and overlays agree even
// if the window changes meanwhile.
int GuiModule::screenWidth() const { return inPass_ ? frameW_ : device::screenWidth(); }
int GuiModule::screenHeight() const { return inPass_ ? frameH_ : device::screenHeight(); }

void GuiModule::resetState() {
  tint_ = Color(1, 1, 1, 1);
  matrix_ = GuiMatrix{};
}

// The order matters: processPointers() needs the frame height and the gathered widget ids, and
// drawing is ignored until inPass_ is set. The lists are cleared before any handler can draw into
// them.
void GuiModule::beginGui(Engine& e) {
  // Repeated each pass until the font cache holds an entry, since the folder must be known before
  // the first font is looked up.
  if (fonts_.atlasCount() == 0) fonts_.setDataDir(e.config().dataDir);
  refreshScreenSize();
  beneath_.clear();
  widgets_.clear();
  screen_.clear();
  immediate_.clear();
  overlay_.clear();
  inPass_ = true;
  gatherLayers();
  processPointers();
  target_ = &immediate_;
  resetState();
}

// inPass_ stays true until the layers are painted, because drawQuad() and drawText() do nothing
// without it.
void GuiModule::endGui(Engine&) {
  gatherLayers();  // the GUI pass may have shown or hidden widgets
  paintWidgets();
  paintScreenLayer();
  paintOverlays();
  target_ = &immediate_;
  resetState();
  inPass_ = false;

  // The lists are joined back to front, so the order of these calls decides what covers what.
  frame_.clear();
  appendList(beneath_);
  appendList(widgets_);
  appendList(screen_);
  appendList(immediate_);
  appendList(overlay_);
  // An empty frame is not submitted, but submitted_ still counts it, as it does when no Overlay2D
  // service exists.
  if (auto* o = service<Overlay2D>(); o && !frame_.cmds.empty()) o->submit2D(frame_);
  ++submitted_;
}

// Forgets the hovered objects without an onPointerExit; whatever is under a pointer at the next
// pass gets a fresh onPointerEnter.
void GuiModule::sceneUnloading(Engine&) { hovered_.clear(); }

// Each list numbers its vertices and indices from zero, so both are shifted by what the frame
// already holds. With 8 vertices and 12 indices there, index 2 becomes 10 and firstIndex 0 becomes
// 12. Both offsets must be read before anything is appended.
void GuiModule::appendList(const DrawList2D& src) {
  const uint32_t base = uint32_t(frame_.vertices.size());
  const uint32_t firstIndex = uint32_t(frame_.indices.size());
  frame_.vertices.insert(frame_.vertices.end(), src.vertices.begin(), src.vertices.end());
  for (uint32_t i : src.indices) frame_.indices.push_back(i + base);
  for (DrawCmd2D c : src.cmds) {
    c.firstIndex += firstIndex;
    frame_.cmds.push_back(std::move(c));
  }
}

//------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------
void GuiModule::addQuad(const Vec2 p[4], Rect uv, uint32_t rgba, const Texture& t, bool alphaTexture, bool additive,
                        uint32_t rim, float rimWidth) {
  // The corners come already transformed, in the order top left, top right, bottom right, bottom
  // left, to match the uv corners below.
  DrawList2D& l = *target_;
  const uint32_t base = uint32_t(l.vertices.size());
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  l.vertices.push_back({p[0].x, p[0].y, u0, v0, rgba, rim, rimWidth});
  l.vertices.push_back({p[1].x, p[1].y, u1, v0, rgba, rim, rimWidth});
  l.vertices.push_back({p[2].x, p[2].y, u1, v1, rgba, rim, rimWidth});
  l.vertices.push_back({p[3].x, p[3].y, u0, v1, rgba, rim, rimWidth});
  const bool outlined = rimWidth > 0;
  // Only the last command is compared, so quads batch without changing their paint order. The rim
  // width travels in the vertices: two different widths above zero share a command, while zero and
  // non-zero do not.
  if (l.cmds.empty() || l.cmds.back().texture != t || l.cmds.back().alphaTexture != alphaTexture ||
      l.cmds.back().additive != additive || l.cmds.back().outlined != outlined) {
    DrawCmd2D c;
    c.texture = t;
    c.firstIndex = uint32_t(l.indices.size());
    c.alphaTexture = alphaTexture;
    c.additive = additive;
    c.outlined = outlined;
    l.cmds.push_back(std::move(c));
  }
  // Two triangles share the diagonal from corner 0 to corner 2. dump() relies on six indices per
  // quad.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) l.indices.push_back(base + i);
  l.cmds.back().indexCount += 6;
}

// One bit per cell of a 4 x 4 grid, bit j * 4 + i for row j and column i. The cache is keyed by
// address, so the weak owner guards against a new texture at an old address, and the version
// against changed pixels.
uint16_t GuiModule::visibleCells(const Texture& t) {
  if (auto it = cells_.find(t.get()); it != cells_.end() && it->second.owner.lock() == t && it->second.version == t->version)
    return it->second.bits;
  const int w = t->width, h = t->height;
  // Too small for the grid, or its pixels are not held: all bits set makes drawQuad() draw the
  // image whole.
  if (w < 4 || h < 4 || t->rgba.size() < size_t(w) * size_t(h) * 4) return 0xffff;
  // Past 256 entries, those whose texture is gone are dropped; entries of living textures stay, so
  // the map may still grow.
  if (cells_.size() > 256) std::erase_if(cells_, [](const auto& e) { return e.second.owner.expired(); });
  Cells& c = cells_[t.get()];
  c.owner = t;
  c.version = t->version;
  c.bits = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only alpha 0 counts as clear. In an image 8 texels high, a visible texel in row 2 marks
      // cell rows 0 and 1, from 1 * 4 / 8 and 3 * 4 / 8.
      if (t->rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] == 0) continue;
      // A texel's bilinear reads reach one texel beyond it: it counts for the cells it is next to.
      for (int j = (std::max(y - 1, 0) * 4) / h; j <= (std::min(y + 1, h - 1) * 4) / h; ++j)
        for (int i = (std::max(x - 1, 0) * 4) / w; i <= (std::min(x + 1, w - 1) * 4) / w; ++i) c.bits |= uint16_t(1u << (j * 4 + i));
    }
  return c.bits;
}

// Takes the rectangle in local units and applies the current tint and matrix. Only a size of
// exactly zero is dropped; a negative one gives a mirrored quad. A null texture is allowed and
// draws plain colour.
void GuiModule::drawQuad(Rect r, Rect uv, const Texture& t, Color c, bool alphaBlend) {
  if (!inPass_ || r.width == 0 || r.height == 0) return;
  Color col = mul(c, tint_);
  // Comes before the alpha test, so a call without blending is drawn even under a fully
  // transparent tint.
  if (!alphaBlend) col.a = 1;
  if (col.a <= 0) return;
  auto quad = [&](float x0, float y0, float x1, float y1, Rect part) {
    Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (Vec2& v : p) v = matrix_.apply(v);
    addQuad(p, part, packColor(col), t, false, false);
  };
  // A whole image drawn at about its size or larger: only the parts of it that show. A software
  // rasteriser pays for every blended pixel, and markers such as lock-on brackets are mostly clear.
  // (Smaller, a coarser mipmap's texels reach further than the cells.)
  const Vec2 sx = matrix_.apply({r.x + r.width, r.y}) - matrix_.apply({r.x, r.y});
  // Edge lengths are taken after the matrix, so a scaled or rotated image is judged by its size on
  // screen. With the factor 1.4 below, a 64-texel side must cover at least about 46 pixels.
  const Vec2 sy = matrix_.apply({r.x, r.y + r.height}) - matrix_.apply({r.x, r.y});
  if (t && uv.x == 0 && uv.y == 0 && uv.width == 1 && uv.height == 1 && length(sx) * 1.4f >= float(t->width) &&
      length(sy) * 1.4f >= float(t->height)) {
    const uint16_t bits = visibleCells(t);
    if (bits == 0) return;
    if (bits != 0xffff) {
      // For an image with marks in its four corners only, bits is 0x9009: rows 0 and 3 are 1001,
      // rows 1 and 2 empty. The loops then emit four quads covering 4 of the 16 cells.
      auto row = [bits](int j) { return (bits >> (j * 4)) & 0xf; };
      for (int j0 = 0; j0 < 4;) {
        int j1 = j0 + 1;
        while (j1 < 4 && row(j1) == row(j0)) ++j1;  // rows alike share their quads
        for (int i0 = 0; i0 < 4;) {
          if (!(row(j0) >> i0 & 1)) {
            ++i0;
            continue;
          }
          int i1 = i0 + 1;
          while (i1 < 4 && (row(j0) >> i1 & 1)) ++i1;
          const float u0 = float(i0) / 4, u1 = float(i1) / 4, v0 = float(j0) / 4, v1 = float(j1) / 4;
          quad(r.x + r.width * u0, r.y + r.height * v0, r.x + r.width * u1, r.y + r.height * v1, {u0, v0, u1 - u0, v1 - v0});
          i0 = i1;
        }
        j0 = j1;
      }
      return;
    }
  }
  quad(r.x, r.y, r.x + r.width, r.y + r.height, uv);
}

// The corner size is held to half the shorter side, so radius 12 in a 40 x 10 rectangle becomes 5
// and the middle row shrinks to nothing.
void GuiModule::drawRoundedRect(Rect r, float radius, Color fill, Color outline) {
  // Nine slices: corners keep their shape at any rectangle size.
  const float k = std::max(1.0f, std::min({radius, r.width / 2, r.height / 2}));
  const float t = 24.0f / 64.0f;  // the corner's share of the texture
  const float xs[4] = {r.x, r.x + k, r.x + r.width - k, r.x + r.width};
  const float ys[4] = {r.y, r.y + k, r.y + r.height - k, r.y + r.height};
  const float us[4] = {0, t, 1 - t, 1};
  // The fill goes first so that the outline lies over it. A fully transparent colour skips its
  // pass and saves nine quads.
  for (int pass = 0; pass < 2; ++pass) {
    const Color& c = pass == 0 ? fill : outline;
    if (c.a <= 0) continue;
    const Texture& tex = pass == 0 ? roundFill_ : roundLine_;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        drawQuad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]},
                 tex, c);
  }
}

namespace {
// Offsets refer to the text given to layoutLines(), so they are meaningful only with that same
// text.
struct Line {
  size_t begin, end;  // byte range
  float width;
};

// Must step through the text as drawText() does, kerning before each glyph and then its advance;
// otherwise centred and right-aligned lines would be misplaced.
float lineWidth(FontAtlas& f, std::string_view s) {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = nextCodepoint(s, i);
    if (prev) w += f.kern(prev, cp);
    w += f.advance(cp);
    prev = cp;
  }
  return w;
}

// Splits at '\n', and at blanks to fit maxWidth when wrapping.
void layoutLines(FontAtlas& f, std::string_view text, float maxWidth, bool wrap, std::vector<Line>& out) {
  // The test below includes the end of the text, so a final '\n' adds an empty line and an empty
  // text is one empty line: "a\n" gives the ranges 0-1 and 2-2.
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view para = text.substr(start, end - start);
    if (!wrap || maxWidth <= 0) {
      out.push_back({start, end, lineWidth(f, para)});
    } else {
      size_t ls = 0;
      while (true) {
        // Take words while they fit; a single word wider than the line stays whole.
        size_t le = ls, best = std::string_view::npos;
        while (le <= para.size()) {
          size_t sp = para.find(' ', le);
          size_t we = sp == std::string_view::npos ? para.size() : sp;
          // The width is measured again from the line's start each time, so kerning around the
          // blanks is counted. The first word is taken whatever its width, because best is still
          // unset.
          if (lineWidth(f, para.substr(ls, we - ls)) > maxWidth && best != std::string_view::npos) break;
          best = we;
          if (sp == std::string_view::npos) break;
          le = sp + 1;
        }
        if (best == std::string_view::npos) best = para.size();
        out.push_back({start + ls, start + best, lineWidth(f, para.substr(ls, best - ls))});
        // Skipping the blanks also ensures progress: with a leading blank and a word too wide,
        // best can equal ls, and only this step moves on.
        ls = best;
        while (ls < para.size() && para[ls] == ' ') ++ls;
        if (ls >= para.size()) break;
      }
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}
}  // namespace

// Works outside a pass as well. Lines break only at '\n', so the result does not fit text drawn
// with wordWrap; without a font it is zero.
Vec2 GuiModule::measureText(std::string_view text, const GuiStyle& style) {
  FontAtlas* f = fonts_.get(style.font, style.fontSize);
  if (!f) return {0, 0};
  std::vector<Line> lines;
  layoutLines(*f, text, 0, false, lines);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  return {w, f->lineHeight * float(lines.size())};
}

void GuiModule::drawText(Rect r, std::string_view text, const GuiStyle& style, const Rim* rim) {
  if (!inPass_ || text.empty()) return;
  FontAtlas* f = fonts_.get(style.font, style.fontSize);
  if (!f) return;
  Color col = mul(style.textColor, tint_);
  Color rimCol = rim ? mul(rim->color, tint_) : Color(0, 0, 0, 0);
  if (col.a <= 0 && rimCol.a <= 0) return;
  if (rim && !(rim->width > 0 && rim->width <= float(FontAtlas::kRimMargin) - 0.5f)) {
    // Wider than the atlas's outline field reaches: eight dark copies, one rim width off in each
    // direction, under the text.
    static const float offsets[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The rim colour is passed untinted because the nested drawText() applies the tint itself. The
    // nested calls carry no rim, so the recursion stops after one level.
    GuiStyle dark = style;
    dark.textColor = rim->color;
    for (const auto& o : offsets)
      drawText({r.x + o[0] * rim->width, r.y + o[1] * rim->width, r.width, r.height}, text, dark);
    drawText(r, text, style);
    return;
  }
  const uint32_t rgba = packColor(col);
  // Dark copies overlap about three deep beside a stroke; one outline as dark as they were.
  rimCol.a = 1 - (1 - rimCol.a) * (1 - rimCol.a) * (1 - rimCol.a);
  // A rim alpha of 0.5 has become 1 - 0.5 * 0.5 * 0.5 = 0.875 by now.
  const uint32_t rimRgba = rim ? packColor(rimCol) : 0;
  // A rim of 1.2 grows the quads by ceil(1.7) = 2. The widest that gets here, 2.5, grows them by
  // 3, which is kRimMargin and the most that glyph() accepts.
  const float rimWidth = rim ? rim->width : 0;
  // The quads grow by the outline, to the next whole pixel so pixel-aligned text stays sharp.
  const float grow = rim ? std::ceil(rim->width + 0.5f) : 0;
  // Shared by all calls on a thread. The nested calls above return before this point is reached in
  // the outer call, so they cannot disturb its lines.
  thread_local std::vector<Line> lines;
  lines.clear();
  layoutLines(*f, text, r.width, style.wordWrap, lines);

  // Relies on TextAnchor being numbered row by row in threes: value 4 gives column 1 and row 1,
  // centred both ways.
  const int a = int(style.alignment);
  const int col3 = a % 3, row3 = a / 3;
  // Nothing is clipped: a block 100 high centred in a height of 60 starts 20 above the rectangle.
  const float blockH = f->lineHeight * float(lines.size());
  float top = r.y;
  if (row3 == 1) top = r.y + (r.height - blockH) * 0.5f;
  else if (row3 == 2) top = r.y + r.height - blockH;
  // Pixel-aligned pens keep unrotated text sharp.
  const bool axisAligned = matrix_.b == 0 && matrix_.c == 0 && matrix_.a == 1 && matrix_.d == 1;
  // lineHeight exceeds ascent plus descent by the font's own line gap; half of it goes above each
  // line. With 24, 18 and 4 the gap is 1 and the first baseline lies 19 below the top.
  const float gap = (f->lineHeight - f->ascent - f->descent) * 0.5f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float x = r.x;
    if (col3 == 1) x = r.x + (r.width - line.width) * 0.5f;
    else if (col3 == 2) x = r.x + r.width - line.width;
    float baseline = top + gap + f->ascent + f->lineHeight * float(li);
    if (axisAligned) {
      x = std::round(x + matrix_.tx) - matrix_.tx;
      // Rounded where it lands on screen and then taken back to local units: a baseline of 10.3
      // under a shift of 0.5 becomes 10.5, which shows at 11.
      baseline = std::round(baseline + matrix_.ty) - matrix_.ty;
    }
    std::string_view s = text.substr(line.begin, line.end - line.begin);
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
      uint32_t cp = nextCodepoint(s, i);
      if (prev) x += f->kern(prev, cp);
      prev = cp;
      GlyphQuad q;
      float adv;
      // A blank glyph returns false but still sets adv, so spaces move the pen below. A code point
      // the atlas lacks is drawn as '?'.
      if (f->glyph(cp, q, adv, grow)) {
        // Only the drawn position is rounded; x keeps its fractions so that rounding errors do not
        // add up along the line.
        float gx = axisAligned ? std::round(x) : x;
        Vec2 p[4] = {{gx + q.x0, baseline + q.y0}, {gx + q.x1, baseline + q.y0}, {gx + q.x1, baseline + q.y1},
                     {gx + q.x0, baseline + q.y1}};
        for (Vec2& v : p) v = matrix_.apply(v);
        addQuad(p, {q.u0, q.v0, q.u1 - q.u0, q.v1 - q.v0}, rgba, f->texture, true, false, rimRgba, rimWidth);
      }
      x += adv;
    }
  }
}

std::optional<Vec3> GuiModule::worldToScreen(Vec3 world) const {
  if (!projector_) return std::nullopt;
  return projector_(world);
}

//------------------------------------------------------------------------------------------------
// Layers
//------------------------------------------------------------------------------------------------
void GuiModule::gatherLayers() {
  // Ids are kept instead of pointers because handlers run between gathering and use and may remove
  // components; a stale id then resolves to null. The order of widgetIds_ is both the paint order
  // and, reversed, the hit order.
  widgetIds_.clear();
  screenIds_.clear();
  if (!Engine::current()) return;
  static std::vector<Component*> found;  // reused: gathered twice a frame
  detail::allComponentsOfType(&isLayerComponent, found);
  for (Component* c : found) {
    if (isA<UiElement>(c)) widgetIds_.push_back(c->id());
    else screenIds_.push_back(c->id());
  }
}

void GuiModule::paintWidgets() {
  target_ = &widgets_;
  Engine* e = Engine::current();
  // Each widget is looked up and checked at its own turn, since an earlier paint() may have hidden
  // or removed it.
  for (ComponentId id : widgetIds_) {
    auto* w = dynamic_cast<UiElement*>(Ref<Component>::fromId(id).get());
    if (!w || !w->isActiveAndEnabled()) continue;
    // Keeps the tint and matrix one widget leaves behind from reaching the next.
    resetState();
    if (e) e->guarded(*w, "paint", [&] { w->paint(); });
    else w->paint();
  }
}

void GuiModule::paintScreenLayer() {
  target_ = &screen_;
  resetState();
  struct Item {
    float z;
    size_t order;
    Component* c;
  };
  static std::vector<Item> items;  // reused every frame
  items.clear();
  for (ComponentId id : screenIds_) {
    Component* c = Ref<Component>::fromId(id).get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // A larger z is painted later and so lies on top.
    items.push_back({c->object().position().z, items.size(), c});
  }
  // By depth, ties in gathering order (a stable sort without its scratch buffer).
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z != b.z ? a.z < b.z : a.order < b.order; });
  const float H = float(frameH_);
  for (const Item& it : items) {
    if (auto* t = dynamic_cast<ScreenTexture*>(it.c)) {
      // Must be skipped here, as drawQuad() would paint a null texture as a solid rectangle.
      if (!t->texture) continue;
      Rect r = t->screenRect();
      // Screen components measure y from the bottom, the GUI from the top: at height 480 a
      // rectangle with y 10 and height 20 starts at 450.
      drawQuad({r.x, H - r.y - r.height, r.width, r.height}, {0, 0, 1, 1}, t->texture, t->color);
    } else if (auto* s = dynamic_cast<ScreenText*>(it.c)) {
      GuiStyle st;
      st.font = s->font;
      st.fontSize = float(s->fontSize);
      st.textColor = s->color;
      st.alignment = s->anchor;
      Vec2 p = s->screenPoint();
      // With an empty rectangle the alignment places the text around the point itself: centred
      // text extends half its width to either side.
      drawText({p.x, H - p.y, 0, 0}, s->text, st);
    }
  }
}

void GuiModule::paintOverlays() {
  target_ = &overlay_;
  resetState();
  DeviceModule* d = DeviceModule::current();
  if (!d) return;
  const float W = float(frameW_), H = float(frameH_);
  // The scale is 1 at 800 x 480 and never below 0.5: a 400 x 200 window would give 0.42 and gets
  // 0.5.
  const float s = std::max(0.5f, std::min(W / 800.0f, H / 480.0f));
  if (d->busy()) {
    // Twelve dots on a ring, the brightest one turning once a second.
    const Vec2 c{W / 2, H / 2};
    const float radius = 22 * s, dot = 7 * s;
    const double t = time::realNow();
    const int lead = int(std::fmod(t, 1.0) * 12);
    drawRoundedRect({c.x - radius - 2 * dot, c.y - radius - 2 * dot, 2 * (radius + 2 * dot), 2 * (radius + 2 * dot)},
                    12 * s, Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0));
    for (int i = 0; i < 12; ++i) {
      // Dot 0 is at the top and, with y pointing down, the numbers run clockwise, so dot 3 is on
      // the right.
      float ang = float(i) / 12.0f * 6.2831853f;
      // Counts how many steps ago the lead passed this dot. With lead 3, dot 3 has age 0 and full
      // alpha, dot 2 age 1 and about 0.92, dot 4 age 11 and about 0.15.
      int age = (lead - i + 12) % 12;
      Vec2 p = c + Vec2(std::sin(ang), -std::cos(ang)) * radius;
      drawRoundedRect({p.x - dot / 2, p.y - dot / 2, dot, dot}, dot / 2, Color(1, 1, 1, 1.0f - float(age) / 13.0f),
                      Color(0, 0, 0, 0));
    }
  }
  std::string notice = d->notice();
  if (!notice.empty()) {
    GuiStyle st;
    st.fontSize = std::round(16 * s);
    st.alignment = TextAnchor::MiddleCenter;
    Vec2 size = measureText(notice, st);
    // Leaves 14 units beside the text and 8 above and below, times the scale; the centred
    // alignment then puts the text in the middle.
    Rect box{W / 2 - size.x / 2 - 14 * s, H - 70 * s, size.x + 28 * s, size.y + 16 * s};
    drawRoundedRect(box, 10 * s, Color(0.05f, 0.05f, 0.08f, 0.8f), Color(1, 1, 1, 0.25f));
    drawText(box, notice, st);
  }
}

//------------------------------------------------------------------------------------------------
// Pointer routing
//------------------------------------------------------------------------------------------------
void GuiModule::processPointers() {
  InputModule* in = InputModule::current();
  Engine* e = Engine::current();
  if (!in || !e) return;
  const float H = float(frameH_);

  // The topmost widget that stops pointers at a GUI point, in paint order.
  auto topmost = [&](Vec2 p) -> UiElement* {
    // Tests the state at the moment of the call, so a widget hidden by an earlier handler in this
    // pass no longer catches pointers.
    for (auto it = widgetIds_.rbegin(); it != widgetIds_.rend(); ++it) {
      auto* w = dynamic_cast<UiElement*>(Ref<Component>::fromId(*it).get());
      if (!w || !w->isActiveAndEnabled() || !w->blocksPointer()) continue;
      auto* b = dynamic_cast<UiButton*>(w);
      Rect r = b ? b->hitRect() : w->screenRect();
      if (r.contains(p)) return w;
    }
    return nullptr;
  };
  // Another widget on the button's object may be the one that is hit; the press still reaches the
  // button.
  auto buttonOf = [](UiElement* w) -> UiButton* {
    if (!w) return nullptr;
    if (auto* b = dynamic_cast<UiButton*>(w)) return b;
    return w->object().getComponent<UiButton>();
  };

  // Hover: under the mouse (once it has moved) and under every finger still down. Enter comes
  // before a press, exit after a release, as a player's finger meets and leaves a button.
  const std::vector<Touch> touches = in->touches();  // copy: calls may feed input
  std::vector<Vec2> points;
  // The mouse is added from its own position, so it hovers with no button held; its touch is left
  // out below to avoid a second point.
  if (in->mouseSeen()) points.push_back({in->mousePosition().x, H - in->mousePosition().y});
  for (const Touch& t : touches)
    if (t.fingerId != kMouseFinger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      points.push_back({t.position.x, H - t.position.y});
  // Each object is listed once, so two fingers on one button give a single onPointerEnter.
  std::vector<ObjectId> now;
  for (Vec2 p : points)
    if (UiElement* w = topmost(p)) {
      ObjectId id = w->object().id();
      if (std::find(now.begin(), now.end(), id) == now.end()) now.push_back(id);
    }
  auto deliver = [&](ObjectId oid, bool enter) {
    Object* o = Ref<Object>::fromId(oid).get();
    if (!o || !o->activeInHierarchy()) return;  // hidden meanwhile: nothing to leave
    // The ids are collected first because a handler may add or remove components while the calls
    // go out. All components of the object are told, not only its widget.
    std::vector<ComponentId> ids;
    for (Component* c : o->components()) ids.push_back(c->id());
    for (ComponentId cid : ids)
      if (Component* c = Ref<Component>::fromId(cid).get())
        e->guarded(*c, enter ? "onPointerEnter" : "onPointerExit", [&] { enter ? c->onPointerEnter() : c->onPointerExit(); });
  };
  const std::vector<ObjectId> before = hovered_;
  // Stored before any handler runs, and the loops use the local copies, so if a handler leads to
  // sceneUnloading() its clearing of hovered_ is not undone here.
  hovered_ = now;
  for (ObjectId id : now)
    if (std::find(before.begin(), before.end(), id) == before.end()) deliver(id, true);

  // Presses and releases, finger by finger (a tap within one frame gives both).
  for (const Touch& t : touches) {
    Vec2 p{t.position.x, H - t.position.y};
    if (t.beganThisFrame) {
      UiButton* b = buttonOf(topmost(p));
      if (b && b->interactable && b->isActiveAndEnabled()) b->pointerPressed(t.fingerId);
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // Every pressed button hears of the release, not just the one under the finger, so a finger
      // that slid away still reports to its button, with over false. A cancelled touch never
      // counts as over.
      for (ComponentId id : widgetIds_) {
        auto* b = dynamic_cast<UiButton*>(Ref<Component>::fromId(id).get());
        if (!b || !b->isPressed()) continue;
        // Looked up anew for each button, as the previous release may have changed what is on top.
        UiElement* top = topmost(p);
        bool over = t.phase == TouchPhase::Ended && top && &top->object() == &b->object();
        b->pointerReleased(t.fingerId, over);
      }
    }
  }

  // Bound keys press and release their buttons like a finger of their own (ids below any finger's).
  for (ComponentId id : widgetIds_) {
    auto* b = dynamic_cast<UiButton*>(Ref<Component>::fromId(id).get());
    if (!b) continue;
    for (size_t k = 0; k < b->keys.size(); ++k) {
      // Each bound key has its own id, -1000 for the first and -1002 for the third, so the button
      // can tell the keys apart.
      const int finger = -1000 - int(k);
      if (input::keyDown(b->keys[k]) && b->interactable && b->isActiveAndEnabled()) b->pointerPressed(finger);
      // A key has no position, so its release always counts as over the button.
      if (input::keyUp(b->keys[k]) && b->isPressed()) b->pointerReleased(finger, true);
      if (!Ref<Component>::fromId(id)) break;  // a call removed the button
    }
  }

  // Runs after releases and key handling; an object hidden by one of those gets no onPointerExit,
  // because deliver() skips it.
  for (ObjectId id : before)
    if (std::find(now.begin(), now.end(), id) == now.end()) deliver(id, false);
}

void GuiModule::dump(nlohmann::json& out) const {
  out["screen"] = {screenWidth(), screenHeight()};
  out["frames"] = submitted_;
  out["lastFrame"] = {{"quads", frame_.indices.size() / 6}, {"commands", frame_.cmds.size()}};
  out["fontAtlases"] = fonts_.atlasCount();
}

//------------------------------------------------------------------------------------------------
// platform/gui.h: the immediate-mode calls
//------------------------------------------------------------------------------------------------
namespace gui {
namespace {
// Null while no module exists; the calls below then draw nothing or return a neutral value.
GuiModule* G() { return GuiModule::current(); }
}  // namespace

void drawTexture(Rect r, const Texture& texture, bool alphaBlend) {
  if (auto* g = G(); g && texture) g->drawQuad(r, {0, 0, 1, 1}, texture, Color(1, 1, 1, 1), alphaBlend);
}
void drawTextureRegion(Rect r, const Texture& texture, Rect uv) {
  if (auto* g = G(); g && texture) g->drawQuad(r, uv, texture, Color(1, 1, 1, 1));
}
void drawRect(Rect r, Color c) {
  if (auto* g = G()) g->drawQuad(r, {0, 0, 1, 1}, nullptr, c);
}
void drawRoundedRect(Rect r, float radius, Color fill, Color outline) {
  if (auto* g = G()) g->drawRoundedRect(r, radius, fill, outline);
}
void label(Rect r, std::string_view text, const GuiStyle& style) {
  if (auto* g = G()) g->drawText(r, text, style);
}
void outlinedLabel(Rect r, std::string_view text, const GuiStyle& style, Color rim, float width) {
  auto* g = G();
  if (!g) return;
  const GuiModule::Rim outline{rim, width};
  g->drawText(r, text, style, &outline);
}
Vec2 textSize(std::string_view text, const GuiStyle& style) {
  auto* g = G();
  return g ? g->measureText(text, style) : Vec2{0, 0};
}
Color color() { auto* g = G(); return g ? g->tint() : Color(1, 1, 1, 1); }
void setColor(Color c) { if (auto* g = G()) g->setTint(c); }
void rotateAroundPivot(float degrees, Vec2 pivot) {
  auto* g = G();
  if (!g) return;
  // y points down, so the ordinary rotation matrix turns clockwise on screen.
  float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  // The shift keeps the pivot in place: 90 degrees about (100, 50) gives tx 150 and ty -50, so
  // (100, 50) stays put and (110, 50) moves to (100, 60).
  GuiMatrix rot{cs, sn, -sn, cs, pivot.x - cs * pivot.x + sn * pivot.y, pivot.y - sn * pivot.x - cs * pivot.y};
  // The rotation comes after the current matrix, so the pivot is given in already transformed
  // coordinates, and repeated calls add up until the matrix is set or reset.
  g->setMatrix(rot.after(g->matrix()));
}
GuiMatrix matrix() { auto* g = G(); return g ? g->matrix() : GuiMatrix{}; }
void beneathWidgets(bool on) { if (auto* g = G()) g->setBeneathWidgets(on); }
void setMatrix(const GuiMatrix& m) { if (auto* g = G()) g->setMatrix(m); }
std::optional<Vec3> worldToScreen(Vec3 world) {
  auto* g = G();
  return g ? g->worldToScreen(world) : std::nullopt;
}

float layoutScale() {
  // The smaller ratio wins so the whole 800 x 480 layout fits: 1280 x 720 gives min(1.6, 1.5) =
  // 1.5.
  return std::min(float(device::screenWidth()) / 800.0f, float(device::screenHeight()) / 480.0f);
}

Rect layoutToScreen(Rect r, UiAnchor anchor) {
  const float W = float(device::screenWidth()), H = float(device::screenHeight());
  const float s = std::min(W / 800.0f, H / 480.0f);
  const int a = int(anchor);
  // Distances are scaled from the anchor point, not the origin. At 1280 x 720 with anchor value 2,
  // the right end of the top row, x 700 and width 80 become 1280 - 100 * 1.5 = 1130 and 120, so
  // the margin of 20 becomes 30.
  const float ax = float(a % 3) * 0.5f, ay = float(a / 3) * 0.5f;
  return {ax * W + (r.x - ax * 800.0f) * s, ay * H + (r.y - ay * 480.0f) * s, r.width * s, r.height * s};
}
}  // namespace gui

}  // namespace sf
