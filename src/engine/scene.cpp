#include "engine/scene.h"

#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/codec.h"

namespace sf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Scene and template names become file names: keep them inside the data folder.
bool safeName(std::string_view n) {
  return !n.empty() && n.find('/') == std::string_view::npos && n.find('\\') == std::string_view::npos &&
         n.front() != '.' && n.find('\0') == std::string_view::npos;
}

const char* kDefaultLayers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}  // namespace

SceneManager::SceneManager(Engine& e) : engine_(e) {
  for (const char* l : kDefaultLayers) layers_.push_back(l ? l : "");
}

json SceneManager::readJson(const fs::path& p) {
  // The largest scene is a few hundred kB; a file far larger is not one, and parsing it would take
  // seconds and gigabytes before saying so.
  constexpr uintmax_t kMaxBytes = 32u << 20;
  std::error_code ec;
  if (uintmax_t n = fs::file_size(p, ec); !ec && n > kMaxBytes)
    throw LoadError(p.string() + ": " + std::to_string(n >> 20) + " MB, more than the 32 MB a data file may be");
  std::ifstream in(p, std::ios::binary);
  if (!in) throw LoadError(p.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    const std::string text = ss.str();
    if (jsonNestingDepth(text) > kMaxJsonDepth)
      throw LoadError(p.string() + ": arrays and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep");
    return json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too large (1e999)
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> keep the useful part.
    if (auto at = what.find("] "); what.rfind("[json.exception.", 0) == 0 && at != std::string::npos)
      what = what.substr(at + 2);
    throw LoadError(p.string() + ": " + what);
  }
}

void SceneManager::loadBuildList() {
  fs::path p = engine_.config().dataDir / "build.json";
  json j = readJson(p);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw LoadError(p.string() + ": \"scenes\" must be an array of scene names");
  scenes_.clear();
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const json& s = j["scenes"][i];
    if (!s.is_string() || !safeName(s.get<std::string>()))
      throw LoadError(p.string() + ": scenes[" + std::to_string(i) + "]: expected a scene name");
    scenes_.push_back(s.get<std::string>());
  }
  if (j.contains("layers")) {
    const json& l = j["layers"];
    if (!l.is_array() || l.size() > 32) throw LoadError(p.string() + ": \"layers\" must be an array of at most 32 names");
    layers_.assign(32, "");
    for (size_t i = 0; i < l.size(); ++i) {
      if (!l[i].is_string()) throw LoadError(p.string() + ": layers[" + std::to_string(i) + "]: expected a name");
      layers_[i] = l[i].get<std::string>();
    }
  }
}

int SceneManager::indexOf(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return int(i);
  return -1;
}

const std::string& SceneManager::layerName(int i) const {
  static const std::string none;
  return i >= 0 && i < int(layers_.size()) ? layers_[size_t(i)] : none;
}

int SceneManager::layerIndex(std::string_view name) const {
  if (name.empty()) return -1;
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return int(i);
  return -1;
}

void SceneManager::request(std::string name) { queue_.push_back({std::move(name), -1}); }
void SceneManager::request(int buildIndex) { queue_.push_back({{}, buildIndex}); }

void SceneManager::endOfFrame() {
  if (queue_.empty()) return;
  // A load waits until the scene loaded before it has been drawn once.
  if (loadedOnce_ && engine_.clock().frameCount <= loadedAtFrame_) return;
  Pending p = queue_.front();
  queue_.pop_front();
  std::string name = p.name;
  if (p.index >= 0 || name.empty()) {
    if (p.index < 0 || p.index >= int(scenes_.size())) {
      log::error("scene build index " + std::to_string(p.index) + " is not in the build list (" +
                 std::to_string(scenes_.size()) + " scenes)");
      return;
    }
    name = scenes_[size_t(p.index)];
  }
  try {
    loadNow(name);
  } catch (const LoadError& e) {
    log::error(e.what());
  }
}

const json& SceneManager::templateJson(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!safeName(name)) throw LoadError("template '" + std::string(name) + "': not a valid template name");
  fs::path p = engine_.config().dataDir / "templates" / (std::string(name) + ".json");
  std::error_code ec;
  if (!fs::exists(p, ec)) throw LoadError(p.string() + ": no such template");
  json j = readJson(p);
  if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
    throw LoadError(p.string() + ": a template must be an object with a \"root\" object");
  return templates_.emplace(std::string(name), std::move(j)).first->second;
}

namespace {
// The name an object of the data will have, for error messages before it exists.
std::string nameInData(const json& o) {
  for (const char* key : {"name", "template"})
    if (o.is_object() && o.contains(key) && o[key].is_string()) return o[key].get<std::string>();
  return "Object";
}

std::string placeOf(const std::string& file, const std::string& where) {
  return file + ": object '" + where + "'";
}

Vec3 readVec3(const json& j, const char* key, const std::string& file, const std::string& where, Vec3 def) {
  if (!j.contains(key)) return def;
  Vec3 v;
  try {
    Codec<Vec3>::read(v, j[key], {});
  } catch (const CodecError& e) {
    throw LoadError(placeOf(file, where) + ", field '" + key + "': " + e.what());
  }
  return v;
}
}  // namespace

Object* SceneManager::build(const json& obj, Object* parent, ObjectId contextRoot, const std::string& file,
                            const std::string& where, std::vector<FieldJob>& jobs, std::vector<ObjectId>& created,
                            int depth) {
  if (depth > 64) throw LoadError(placeOf(file, where) + ": nesting too deep (a template that contains itself?)");
  if (!obj.is_object()) throw LoadError(placeOf(file, where) + ": expected an object");
  if (obj.contains("template")) {
    if (!obj["template"].is_string()) throw LoadError(placeOf(file, where) + ", field 'template': expected a name");
    return buildTemplate(obj["template"].get<std::string>(), parent, &obj, file, where, jobs, created, depth + 1);
  }
  std::string name = "Object";
  if (obj.contains("name")) {
    if (!obj["name"].is_string()) throw LoadError(placeOf(file, where) + ", field 'name': expected a string");
    name = obj["name"].get<std::string>();
  }
  World& w = engine_.world();
  Object* o = w.createObject(name, parent);
  created.push_back(o->id());
  std::string path = where.empty() ? name : where;
  ObjectId ctx = contextRoot;
  if (obj.contains("tag")) {
    if (!obj["tag"].is_string()) throw LoadError(placeOf(file, path) + ", field 'tag': expected a string");
    o->setTag(obj["tag"].get<std::string>());
  }
  if (obj.contains("layer")) {
    const json& l = obj["layer"];
    int idx = l.is_number_integer() ? l.get<int>() : l.is_string() ? layerIndex(l.get<std::string>()) : -1;
    if (idx < 0 || idx > 31) throw LoadError(placeOf(file, path) + ", field 'layer': unknown layer " + l.dump());
    o->setLayer(idx);
  }
  o->setLocalPosition(readVec3(obj, "position", file, path, Vec3(0)));
  o->setLocalEulerAngles(readVec3(obj, "euler", file, path, Vec3(0)));
  o->setLocalScale(readVec3(obj, "scale", file, path, Vec3(1)));
  if (obj.contains("components")) {
    const json& comps = obj["components"];
    if (!comps.is_array()) throw LoadError(placeOf(file, path) + ", field 'components': expected an array");
    for (const json& cj : comps) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        throw LoadError(placeOf(file, path) + ": a component needs a \"type\" name");
      std::string type = cj["type"].get<std::string>();
      const TypeInfo* t = engine_.types().find(type);
      if (!t || !t->create) throw LoadError(placeOf(file, path) + ", component '" + type + "': unknown component type");
      Component* c = w.createComponent(*o, *t);
      if (cj.contains("enabled")) {
        if (!cj["enabled"].is_boolean())
          throw LoadError(placeOf(file, path) + ", component '" + type + "', field 'enabled': expected true or false");
        w.setEnabled(*c, cj["enabled"].get<bool>());
      }
      if (cj.contains("fields")) {
        if (!cj["fields"].is_object())
          throw LoadError(placeOf(file, path) + ", component '" + type + "', field 'fields': expected an object");
        jobs.push_back({c->id(), &cj["fields"], ctx, file});
      }
    }
  }
  if (obj.contains("children")) {
    const json& ch = obj["children"];
    if (!ch.is_array()) throw LoadError(placeOf(file, path) + ", field 'children': expected an array");
    for (const json& cj : ch) {
      build(cj, o, ctx, file, path + "/" + nameInData(cj), jobs, created, depth + 1);
    }
  }
  if (obj.contains("interpolate")) {
    if (!obj["interpolate"].is_boolean())
      throw LoadError(placeOf(file, path) + ", field 'interpolate': expected true or false");
    o->setInterpolated(obj["interpolate"].get<bool>());
  }
  if (obj.contains("active")) {
    if (!obj["active"].is_boolean()) throw LoadError(placeOf(file, path) + ", field 'active': expected true or false");
    if (!obj["active"].get<bool>()) o->setActive(false);
  }
  return o;
}

Object* SceneManager::buildTemplate(std::string_view name, Object* parent, const json* placement,
                                    const std::string& file, const std::string& where, std::vector<FieldJob>& jobs,
                                    std::vector<ObjectId>& created, int depth) {
  const json* tj;
  try {
    tj = &templateJson(name);
  } catch (const LoadError& e) {
    if (file.empty()) throw;
    throw LoadError(placeOf(file, where) + ": " + e.what());
  }
  std::string tfile = (engine_.config().dataDir / "templates" / (std::string(name) + ".json")).string();
  const json& root = (*tj)["root"];
  // The template's own references resolve inside the copy: its root is the context.
  size_t firstJob = jobs.size();
  Object* o = build(root, parent, {}, tfile, root.contains("name") && root["name"].is_string()
                                                  ? root["name"].get<std::string>() : std::string(name),
                    jobs, created, depth);
  for (size_t i = firstJob; i < jobs.size(); ++i)
    if (!jobs[i].contextRoot) jobs[i].contextRoot = o->id();
  if (!placement) {
    o->setName(std::string(name) + "(Clone)");
    return o;
  }
  const json& pl = *placement;
  std::string placeName = std::string(name);
  if (pl.contains("name")) {
    if (!pl["name"].is_string()) throw LoadError(placeOf(file, where) + ", field 'name': expected a string");
    placeName = pl["name"].get<std::string>();
  }
  o->setName(placeName);
  if (pl.contains("tag") && pl["tag"].is_string()) o->setTag(pl["tag"].get<std::string>());
  if (pl.contains("position")) o->setLocalPosition(readVec3(pl, "position", file, where, Vec3(0)));
  if (pl.contains("euler")) o->setLocalEulerAngles(readVec3(pl, "euler", file, where, Vec3(0)));
  if (pl.contains("scale")) o->setLocalScale(readVec3(pl, "scale", file, where, Vec3(1)));
  if (pl.contains("set")) {
    const json& set = pl["set"];
    if (!set.is_object()) throw LoadError(placeOf(file, where) + ", field 'set': expected an object");
    for (auto& [rel, byType] : set.items()) {
      Object* target = (rel.empty() || rel == ".") ? o : o->find(rel);
      if (!target) throw LoadError(placeOf(file, where) + ", set '" + rel + "': no such object in the template");
      if (!byType.is_object()) throw LoadError(placeOf(file, where) + ", set '" + rel + "': expected an object");
      for (auto& [type, fields] : byType.items()) {
        Component* c = target->getComponent(type);
        if (!c) throw LoadError(placeOf(file, where) + ", set '" + rel + "', component '" + type + "': not on that object");
        if (!fields.is_object())
          throw LoadError(placeOf(file, where) + ", set '" + rel + "', component '" + type + "': expected an object");
        // Overrides are written in the placing file, so they resolve like its own references.
        ObjectId ctx = {};
        jobs.push_back({c->id(), &fields, ctx, file});
      }
    }
  }
  if (pl.contains("active")) {
    if (!pl["active"].is_boolean()) throw LoadError(placeOf(file, where) + ", field 'active': expected true or false");
    o->setActive(pl["active"].get<bool>());
  }
  return o;
}

void SceneManager::applyFields(std::vector<FieldJob>& jobs, const std::vector<ObjectId>& newRoots) {
  World& w = engine_.world();
  for (FieldJob& job : jobs) {
    Component* c = w.get(job.component);
    if (!c) continue;
    Object* ctxRoot = w.get(job.contextRoot);
    CodecContext ctx;
    ctx.resolve = [&](std::string_view path) -> ObjectId {
      if (ctxRoot) {
        if (path == "." || path.empty()) return ctxRoot->id();
        if (Object* o = ctxRoot->find(path)) return o->id();
      }
      // Absolute: the roots being built first (they are hidden from finds until awakened, and a
      // scene reloading itself must not point at the copy it replaces), then the world.
      std::string_view p = path;
      while (!p.empty() && p.front() == '/') p.remove_prefix(1);
      size_t slash = p.find('/');
      std::string_view first = p.substr(0, slash);
      for (const std::vector<ObjectId>* roots : {&newRoots, &w.roots()})
        for (ObjectId rid : *roots) {
          Object* r = w.get(rid);
          if (!r || r->name() != first || r->parent()) continue;
          Object* o = slash == std::string_view::npos ? r : r->find(p.substr(slash + 1));
          if (o) return o->id();
        }
      return {};
    };
    for (auto& [key, value] : job.fields->items()) {
      const FieldInfo* f = c->type().findField(key);
      std::string place = placeOf(job.file, c->object().path()) + ", component '" + c->typeName() + "', field '" + key + "'";
      if (!f) throw LoadError(place + ": no such field");
      try {
        f->read(*c, value, ctx);
      } catch (const CodecError& e) {
        throw LoadError(place + ": " + e.what());
      } catch (const std::exception& e) {
        throw LoadError(place + ": " + e.what());
      }
    }
  }
}

void SceneManager::discard(const std::vector<ObjectId>& created) {
  World& w = engine_.world();
  for (auto it = created.rbegin(); it != created.rend(); ++it)
    if (Object* o = w.get(*it); o && !o->parent()) w.discard(*o);
  for (ObjectId id : created)
    if (Object* o = w.get(id)) w.discard(*o);
}

void SceneManager::loadNow(const std::string& name) {
  if (!safeName(name)) throw LoadError("scene '" + name + "': not a valid scene name");
  fs::path p = engine_.config().dataDir / "scenes" / (name + ".json");
  std::error_code ec;
  if (!fs::exists(p, ec)) throw LoadError(p.string() + ": no such scene");
  sceneJson_.clear();
  sceneJson_.push_back(readJson(p));
  const json& j = sceneJson_.back();
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw LoadError(p.string() + ": a scene must be an object with an \"objects\" array");
  World& w = engine_.world();
  std::vector<ObjectId> oldRoots = w.roots();
  std::vector<FieldJob> jobs;
  std::vector<ObjectId> created;
  std::vector<ObjectId> newRoots;
  w.setHideNew(true);
  try {
    for (const json& oj : j["objects"]) {
      newRoots.push_back(build(oj, nullptr, {}, p.string(), nameInData(oj), jobs, created, 0)->id());
    }
    applyFields(jobs, newRoots);
  } catch (...) {
    w.setHideNew(false);
    discard(created);
    throw;
  }
  w.setHideNew(false);
  // The new scene is sound: tear the old one down, then wake the new one.
  for (EngineModule* m : engine_.modules()) m->sceneUnloading(engine_);
  w.destroyRoots(oldRoots);
  current_ = name;
  loadedAtFrame_ = engine_.clock().frameCount;
  loadedOnce_ = true;
  for (ObjectId id : newRoots)
    if (Object* o = w.get(id)) w.unhide(*o);
  for (ObjectId id : newRoots)
    if (Object* o = w.get(id)) w.awaken(*o);
  for (EngineModule* m : engine_.modules()) m->sceneLoaded(engine_);
  log::info("scene '" + name + "' loaded (" + std::to_string(created.size()) + " objects)");
}

Object* SceneManager::instantiateOrThrow(std::string_view templateName, Vec3 pos, Quat rot, bool awaken) {
  World& w = engine_.world();
  std::vector<FieldJob> jobs;
  std::vector<ObjectId> created;
  Object* o = nullptr;
  w.setHideNew(true);
  try {
    o = buildTemplate(templateName, nullptr, nullptr, "", "", jobs, created, 0);
    o->setLocalPosition(pos);
    o->setLocalRotation(rot);
    applyFields(jobs, {o->id()});
  } catch (...) {
    w.setHideNew(false);
    discard(created);
    throw;
  }
  w.setHideNew(false);
  w.unhide(*o);
  if (awaken) {
    ObjectId id = o->id();
    w.awaken(*o);
    o = w.get(id);
  }
  return o;
}

Object* SceneManager::instantiate(std::string_view templateName, Vec3 pos, Quat rot) {
  try {
    return instantiateOrThrow(templateName, pos, rot, true);
  } catch (const LoadError& e) {
    log::error(e.what());
    return nullptr;
  }
}

}  // namespace sf
