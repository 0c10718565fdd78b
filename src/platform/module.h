// Engine modules: the physics, video, input, audio and script runners plug into the frame here.
// The frame (engine/frame.md has the full order):
//   beginFrame -> [starts] -> per physics step: step hooks, stepPhysics, events -> frame hooks ->
//   routines -> late-frame hooks -> render -> beginGui, GUI hooks, endGui -> end-of-frame routines ->
//   endFrame -> destruction flush -> scene load
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sf {

class Engine;
class Component;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual const char* moduleName() const = 0;
  /// Before anything else in the frame: poll the window and input, run due script lines.
  virtual void beginFrame(Engine&) {}
  /// One physics step of time::stepLength(), after the step hooks; dispatch events through
  /// Engine::dispatchContact/dispatchTrigger once the step is done.
  virtual void stepPhysics(Engine&, float) {}
  /// Draw the 3D scene (after the late-frame hooks).
  virtual void render(Engine&) {}
  virtual void beginGui(Engine&) {}
  /// Just before each component's GUI hook (the GUI layer resets tint and rotation here).
  virtual void beforeGuiCall(Engine&, Component&) {}
  virtual void endGui(Engine&) {}
  /// After end-of-frame routines, before destruction and scene loads; present the frame here.
  virtual void endFrame(Engine&) {}
  /// Before the objects of the current scene are destroyed for a load, and after the new one is in.
  virtual void sceneUnloading(Engine&) {}
  virtual void sceneLoaded(Engine&) {}
  /// Once, when the run ends, before the dump is written and the world is torn down
  /// (the final screenshot is taken here).
  virtual void atExit(Engine&) {}
  /// Extra fields for the world dump under "modules"/<moduleName>.
  virtual void dump(nlohmann::json&) const {}
};

}  // namespace sf
