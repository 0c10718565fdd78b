// The GUI module: builds the frame's 2D draw lists (widgets, screen layer, immediate-mode GUI, device
// overlays, in that order) and hands them to the renderer's Overlay2D service in endGui; routes
// pointer presses, releases, clicks and hover to the widgets at the start of the GUI phase.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/io/font.h"
#include "platform/draw2d.h"
#include "platform/gui.h"
#include "platform/module.h"

namespace sf {

class GuiModule : public EngineModule {
 public:
  GuiModule();
  ~GuiModule() override;
  GuiModule(const GuiModule&) = delete;
  GuiModule& operator=(const GuiModule&) = delete;
  static GuiModule* current();

  const char* moduleName() const override { return "gui"; }
  void beginGui(Engine& e) override;
  void endGui(Engine& e) override;
  void sceneUnloading(Engine& e) override;
  void dump(nlohmann::json& out) const override;

  // --- configuration ---
  /// Screen size used when no renderer provides one (headless runs without video).
  /// World to screen through the main camera (wired by the app; empty: no camera).
  void setProjector(std::function<std::optional<Vec3>(Vec3)> p) { projector_ = std::move(p); }
  FontCache& fonts() { return fonts_; }

  /// Starts tint and rotation afresh; runs before each component's GUI call.
  void resetState();
  void beforeGuiCall(Engine&, Component&) override {
    resetState();
    target_ = &immediate_;
  }

  // --- platform/gui.h ---
  int screenWidth() const;
  int screenHeight() const;
  bool inPass() const { return inPass_; }
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  const GuiMatrix& matrix() const { return matrix_; }
  void setMatrix(const GuiMatrix& m) { matrix_ = m; }
  /// Draws of the GUI pass go beneath the widgets (`on`) or over them, as by default.
  void setBeneathWidgets(bool on) {
    if (target_ == &immediate_ || target_ == &beneath_) target_ = on ? &beneath_ : &immediate_;
  }
  void drawQuad(Rect r, Rect uv, const Texture& t, Color c, bool alphaBlend = true);
  /// Text; with `rim`, outlined by it in the same quads (an outline wider than the font atlas
  /// allows is drawn as dark copies under the text instead).
  struct Rim {
    Color color;
    float width = 1;  // pixels
  };
  void drawText(Rect r, std::string_view text, const GuiStyle& style, const Rim* rim = nullptr);
  Vec2 measureText(std::string_view text, const GuiStyle& style);
  /// A rounded translucent panel (touch zones, notices): fill and outline, nine-sliced.
  void drawRoundedRect(Rect r, float radius, Color fill, Color outline);
  std::optional<Vec3> worldToScreen(Vec3 world) const;

  // --- what the last frame submitted (tests, benchmarks) ---
  const DrawList2D& lastFrame() const { return frame_; }

 private:
  void gatherLayers();
  void processPointers();
  void paintWidgets();
  void paintScreenLayer();
  void paintOverlays();
  void appendList(const DrawList2D& src);
  void addQuad(const Vec2 corners[4], Rect uv, uint32_t rgba, const Texture& t, bool alphaTexture, bool additive,
               uint32_t rim = 0, float rimWidth = 0);
  void refreshScreenSize();
  /// Which cells of a 4 x 4 grid over the texture hold a visible texel, bit j * 4 + i for
  /// column i and row j (all when the texture has no pixels to look at).
  uint16_t visibleCells(const Texture& t);

  FontCache fonts_;
  DrawList2D beneath_, widgets_, screen_, immediate_, overlay_, frame_;
  DrawList2D* target_ = &immediate_;
  bool inPass_ = false;
  Color tint_{1, 1, 1, 1};
  GuiMatrix matrix_;
  int frameW_ = 0, frameH_ = 0;
  std::function<std::optional<Vec3>(Vec3)> projector_;
  std::vector<ComponentId> widgetIds_, screenIds_;
  std::vector<ObjectId> hovered_;
  Texture roundFill_, roundLine_;
  struct Cells {
    std::weak_ptr<Image> owner;
    uint32_t version = 0;
    uint16_t bits = 0xffff;
  };
  std::unordered_map<const Image*, Cells> cells_;
  uint64_t submitted_ = 0;
};

}  // namespace sf
