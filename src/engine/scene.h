// Scenes and templates as JSON data: the build list, scene loading at the end of the frame, and
// template copies with their references remapped into the copy.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object.h"

namespace sf {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& e);

  /// Reads <data>/build.json (scene names by build index, layer names). Throws LoadError.
  void loadBuildList();
  const std::vector<std::string>& buildList() const { return scenes_; }
  int indexOf(std::string_view name) const;  // -1 when not in the build list
  const std::string& layerName(int i) const;
  int layerIndex(std::string_view name) const;

  /// Queues a load; it happens at the end of a frame, once the current scene has been drawn.
  void request(std::string name);
  void request(int buildIndex);
  bool pending() const { return !queue_.empty(); }
  /// The faults of the last queued load that failed, first line first; empty once a load succeeds.
  const std::vector<std::string>& lastFailure() const { return lastFailure_; }
  /// Called at the end of each frame.
  void endOfFrame();
  /// Loads now; throws LoadError and leaves the current scene in place on bad data.
  void loadNow(const std::string& name);

  const std::string& currentName() const { return current_; }
  int currentIndex() const { return indexOf(current_); }

  /// A copy of a template at a pose; null and one log line on bad data.
  Object* instantiate(std::string_view templateName, Vec3 pos, Quat rot);
  /// Same, throwing LoadError (used by scene loading).
  Object* instantiateOrThrow(std::string_view templateName, Vec3 pos, Quat rot, bool awaken);

 private:
  struct Pending {
    std::string name;
    int index = -1;
  };
  struct Batch;  // one scene load or copy being built: its objects, field values and errors
  const nlohmann::json& templateJson(std::string_view name);
  /// Reads one object of the data, a plain one or a template placement; bad keys and values are
  /// noted in the batch and skipped, so one load can report them all.
  Object* readObject(Batch& b, const nlohmann::json& obj, Object* parent, const std::string& file,
                     const std::string& where, int depth);
  Object* copyTemplate(Batch& b, std::string_view name, Object* parent, const std::string& file,
                       const std::string& where, int depth);
  void readComponents(Batch& b, const nlohmann::json& list, Object& o, const std::string& place);
  void readSet(Batch& b, const nlohmann::json& set, Object& o, const std::string& place);
  /// Applies field values and material renames; absolute references look among `newRoots` (the
  /// batch being built) first.
  void applyJobs(Batch& b, const std::vector<ObjectId>& newRoots);
  void discard(const std::vector<ObjectId>& created);
  nlohmann::json readJson(const std::filesystem::path& p);

  Engine& engine_;
  std::vector<std::string> scenes_;
  std::vector<std::string> layers_;
  std::deque<Pending> queue_;
  std::string current_;
  uint64_t loadedAtFrame_ = 0;
  bool loadedOnce_ = false;
  std::vector<std::string> lastFailure_;
  std::map<std::string, nlohmann::json, std::less<>> templates_;
};

}  // namespace sf
