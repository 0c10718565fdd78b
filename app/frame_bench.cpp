// "--bench frames": the figures of a timed run.
#include "app/frame_bench.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#include "app/options.h"
#include "backends/sdl_gl/window.h"
#include "engine/engine.h"
#include "engine/world.h"
#include "game/state/TvGamePlayManager.h"

namespace sf {

namespace {

// CPU time of every thread of the process so far (the software rasteriser's too), in ms.
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// Sorts its own copy, so the caller's values stay in frame order. An even count gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Buckets are numbered by a module's place in the engine's list, so this must be built after the
// modules are added, as main does.
FrameBench::FrameBench(Engine& e, Clock::time_point launched) : e_(e), launched_(launched) {
  // Game code, the engine's own work and the other modules are the logic; the GUI module's
  // drawing lists and the video module's scene and overlay passes are the render.
  const auto& mods = e.modules();
  for (size_t i = 0; i < mods.size(); ++i) {
    const char* name = mods[i]->moduleName();
    int bucket = FrameProfile::kFirstModule + int(i);
    // Matched by the text of moduleName(): a renamed module would silently be counted as logic.
    if (std::strcmp(name, "physics") == 0) physics_.push_back(bucket);
    else if (std::strcmp(name, "video") == 0 || std::strcmp(name, "gui") == 0) render_.push_back(bucket);
  }
  FrameProfile& p = e.profile();
  p.on = true;
  p.enter(FrameProfile::kEngine);
}

// The buckets are running totals, so a frame's share is the total now less the copy made in
// beforeFrame: 1.250 s before and 1.254 s now give 4 ms. A bucket that either list does not reach
// yet counts as 0.
double FrameBench::bucketMs(int bucket) const {
  const auto& s = e_.profile().seconds;
  double now = size_t(bucket) < s.size() ? s[size_t(bucket)] : 0;
  double was = size_t(bucket) < lastSeconds_.size() ? lastSeconds_[size_t(bucket)] : 0;
  return (now - was) * 1000.0;
}

void FrameBench::beforeFrame(const std::string& sceneDrawn) {
  FrameProfile& p = e_.profile();
  p.enter(FrameProfile::kEngine);  // closes the time between frames into the engine's bucket
  // Copied after the switch above, so main's wait between frames is already in the totals and
  // drops out of the difference.
  lastSeconds_ = p.seconds;
  gameTime0_ = e_.clock().gameTime;
  if (sceneDrawn != drawn_) {
    drawn_ = sceneDrawn;
    scene_ = sceneDrawn;
  }
  // Read last, to keep this method's own work out of the frame's time.
  t0_ = Clock::now();
}

void FrameBench::afterFrame() {
  auto t1 = Clock::now();
  FrameProfile& p = e_.profile();
  // Books the stretch still running, so that bucketMs sees the whole frame.
  p.enter(FrameProfile::kEngine);
  Frame f;
  f.ms = std::chrono::duration<double, std::milli>(t1 - t0_).count();
  for (int b : physics_) f.physicsMs += bucketMs(b);
  for (int b : render_) f.renderMs += bucketMs(b);
  // Logic is what remains: 10 ms with 2 of physics and 5 of render leaves 3. The profile's span is
  // slightly wider than t0_ to t1, so the parts can exceed the whole, and the clamp stops a
  // negative result.
  f.logicMs = std::max(0.0, f.ms - f.physicsMs - f.renderMs);
  f.gameSeconds = e_.clock().gameTime - gameTime0_;
  // A running total, not this frame's share. With 25 warm-up frames out of 100, print takes the
  // last frame's total less that of the 25th and divides by 75.
  f.cpuMs = cpuMs();
  if (auto* v = service<VideoModule>()) {
    f.drawCalls = v->stats().drawCalls;
    f.triangles = double(v->stats().triangles);
    f.skyCells = v->stats().skyCells;
  }
  if (Object* gc = findWithTag("GameController"))
    if (auto* m = gc->getComponent<TvGamePlayManager>()) f.enemies = m->enemyCount();
  const double sinceLaunch = std::chrono::duration<double, std::milli>(t1 - launched_).count();
  if (frames_.empty()) firstFrameMs_ = sinceLaunch;
  // Compared with the latest entry only, so going from A to B and back to A gives three entries.
  if (sceneFrames_.empty() || sceneFrames_.back().first != scene_) {
    sceneFrames_.emplace_back(scene_, sinceLaunch);
    firstSceneFrameMs_ = sinceLaunch;
  }
  frames_.push_back(f);
}

void FrameBench::print(uint64_t warmup) const {
  std::string line;
  for (const auto& [name, at] : sceneFrames_) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s'%s' %.1f ms", line.empty() ? "" : ", ", name.c_str(), at);
    line += buf;
  }
  if (!line.empty()) std::printf("bench scenes: first frame of %s\n", line.c_str());
  // Everything below divides by the number of timed frames or reads the first and last of them, so
  // at least one must remain. The scene line above is printed regardless.
  if (frames_.size() <= warmup) return;
  const std::vector<Frame> run(frames_.begin() + long(warmup), frames_.end());
  std::vector<double> ms, logic, physics, render, calls, triangles, sky;
  double sum = 0, game = 0;
  for (const Frame& f : run) {
    ms.push_back(f.ms);
    logic.push_back(f.logicMs);
    physics.push_back(f.physicsMs);
    render.push_back(f.renderMs);
    calls.push_back(f.drawCalls);
    triangles.push_back(f.triangles);
    sky.push_back(f.skyCells);
    sum += f.ms;
    game += f.gameSeconds;
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  // The index is cut to a whole number and capped at the last element: of 10 frames, p95 is index
  // 9, the slowest.
  auto pct = [&](double q) { return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))]; };
  // The rate comes from time spent inside frames: 120 frames taking 1500 ms in all give 80 fps,
  // whatever main slept between them.
  std::printf("bench frames: %zu frames after %llu warm-up: mean %.3f ms, median %.3f, p95 %.3f, max %.3f "
              "(%.0f fps); launch to first frame %.1f ms, to the first frame of '%s' %.1f ms; resident memory "
              "%.1f MB\n",
              run.size(), (unsigned long long)warmup, sum / double(run.size()), pct(0.5), pct(0.95), sorted.back(),
              1000.0 * double(run.size()) / sum, firstFrameMs_, scene_.c_str(), firstSceneFrameMs_, procMemoryMb("VmRSS"));
  double mean[3] = {};
  for (const Frame& f : run) {
    mean[0] += f.logicMs;
    mean[1] += f.physicsMs;
    mean[2] += f.renderMs;
  }
  for (double& m : mean) m /= double(run.size());
  // The process's CPU time per frame counts the work, not the waits: steadier than wall time on a
  // busy machine.
  const double cpu = (run.back().cpuMs - frames_[warmup > 0 ? warmup - 1 : 0].cpuMs) / double(warmup > 0 ? run.size() : run.size() - 1);
  // The last figure is game time over the summed frame time: 60 game seconds in 3000 ms is 20x.
  std::printf("bench split: logic %.3f ms, physics %.3f ms, render %.3f ms (means per frame; medians %.3f, %.3f, "
              "%.3f); CPU time %.3f ms per frame (all threads); game time %.1f s in %.2f s, %.0fx real time\n",
              mean[0], mean[1], mean[2], median(logic), median(physics), median(render), cpu, game, sum / 1000.0,
              sum > 0 ? game * 1000.0 / sum : 0.0);
  // Enemies are shown at both ends because their number can change during the run, and the frame
  // cost with it. The object count is read from the world at the time of printing.
  const Frame& first = run.front();
  const Frame& last = run.back();
  std::printf("bench scene: '%s', enemies registered %d at the start of the timed frames and %d at the end, "
              "objects %zu, draw calls %.0f, triangles %.0f and sky cells %.0f per frame (medians)\n",
              scene_.c_str(), first.enemies, last.enemies, e_.world().objectCount(), median(calls), median(triangles), median(sky));
}

}  // namespace sf
