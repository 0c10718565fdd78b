#include "game/ui/FramesPerSecond.h"

#include <algorithm>
#include <cstdio>

#include "game/settings/GameSettings.h"
#include "platform/device.h"
#include "platform/engine.h"

using namespace sf;

void FramesPerSecond::onCreate() { time::setTargetFrameRate(60); }

void FramesPerSecond::onFrame() {
  // A paused frame (no game time) is not counted: the first rate after a pause is the rate of the
  // frames since, not all the pause's frames over the game time since.
  if (time::delta() <= 0) return;
  seconds += time::delta();
  frames += 1;
  if (seconds < updateInterval) return;
  const float rate = frames / seconds;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f FPS", double(rate));
  text = buf;
  if (rate < 10) style_label.textColor = Color(1, 0, 0, 1);
  else if (rate < 30) style_label.textColor = Color(1, 0.92156863f, 0.015686275f, 1);
  else style_label.textColor = Color(0, 1, 0, 1);
  seconds = 0;
  frames = 0;
}

void FramesPerSecond::onGuiPass() {
  if (!settings::fpsCounterShown()) return;
  // From 1600 pixels wide the label grows in whole steps, as the radar does, so it stays readable
  // on large screens; below that it is drawn exactly at its design size.
  const float step = float(std::max(1, device::screenWidth() / 800));
  auto scaled = [step](Rect r) { return Rect{r.x * step, r.y * step, r.width * step, r.height * step}; };
  GuiStyle shadow = style_shadow, label = style_label;
  shadow.fontSize *= step;
  label.fontSize *= step;
  gui::label(scaled(pos_shadow), text, shadow);
  gui::label(scaled(pos_label), text, label);
}
