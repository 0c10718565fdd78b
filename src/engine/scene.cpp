/*
 * Loads JSON scenes and templates into the world in two passes. readObject creates objects and
 * components and queues field values as jobs; applyJobs then fills them in once every object
 * exists, so references may point forwards. A Batch carries the jobs, created ids and errors of
 * one load, and any error discards all it made, leaving the running scene untouched. New objects
 * stay hidden until the batch has passed, then are unhidden and awakened. Scene requests wait in a
 * queue for endOfFrame, while templates are copied at once.
 */
#include "engine/scene.h"

#include <algorithm>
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
  // Without slashes a name is a single path step, and refusing a leading dot rules out "..". A
  // zero byte would cut the name short where a path is handed on as a C string.
  return !n.empty() && n.find('/') == std::string_view::npos && n.find('\\') == std::string_view::npos &&
         n.front() != '.' && n.find('\0') == std::string_view::npos;
}

// Only six entries are given, so the other 26 are null pointers. The constructor turns those into
// empty names, since a std::string cannot be built from null.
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
  // When the size cannot be read, for instance because the file is missing, the check is skipped
  // and the open below reports the problem.
  if (uintmax_t n = fs::file_size(p, ec); !ec && n > kMaxBytes)
    throw LoadError(p.string() + ": " + std::to_string(n >> 20) + " MB, more than the 32 MB a data file may be");
  std::ifstream in(p, std::ios::binary);
  if (!in) throw LoadError(p.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    const std::string text = ss.str();
    // Measured on the raw text, so a file nested too deeply is refused before a tree is built from
    // it.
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
    // Each entry later becomes a file name in loadNow, so it must pass the same name check here.
    if (!s.is_string() || !safeName(s.get<std::string>()))
      throw LoadError(p.string() + ": scenes[" + std::to_string(i) + "]: expected a scene name");
    scenes_.push_back(s.get<std::string>());
  }
  if (j.contains("layers")) {
    const json& l = j["layers"];
    if (!l.is_array() || l.size() > 32) throw LoadError(p.string() + ": \"layers\" must be an array of at most 32 names");
    // A "layers" list replaces the defaults completely: slots past its end become empty names, not
    // the built-in ones.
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
  // A static empty string, so the returned reference stays valid for an index out of range.
  static const std::string none;
  return i >= 0 && i < int(layers_.size()) ? layers_[size_t(i)] : none;
}

int SceneManager::layerIndex(std::string_view name) const {
  // Unused slots hold empty names, so without this an empty name would match the first unused
  // layer.
  if (name.empty()) return -1;
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return int(i);
  return -1;
}

// An index of -1 marks a request by name; a request by index leaves the name empty. endOfFrame
// tells them apart this way.
void SceneManager::request(std::string name) { queue_.push_back({std::move(name), -1}); }
void SceneManager::request(int buildIndex) { queue_.push_back({{}, buildIndex}); }

void SceneManager::endOfFrame() {
  if (queue_.empty()) return;
  // A load waits until the scene loaded before it has been drawn once.
  if (loadedOnce_ && engine_.clock().frameCount <= loadedAtFrame_) return;
  // The request leaves the queue before it is tried, so a failing scene is not tried again every
  // frame. At most one request is handled per call.
  Pending p = queue_.front();
  queue_.pop_front();
  std::string name = p.name;
  // An empty name with index -1 also lands here and is reported as an index outside the build
  // list.
  if (p.index >= 0 || name.empty()) {
    if (p.index < 0 || p.index >= int(scenes_.size())) {
      lastFailure_ = {"scene build index " + std::to_string(p.index) + " is not in the build list (" +
                      std::to_string(scenes_.size()) + " scenes)"};
      log::error(lastFailure_.front());
      return;
    }
    name = scenes_[size_t(p.index)];
  }
  try {
    loadNow(name);
  } catch (const LoadError& e) {
    // The lines are both kept and logged. The next load that succeeds clears them in loadNow.
    lastFailure_ = e.lines();
    if (lastFailure_.empty()) lastFailure_.push_back("scene '" + name + "' could not be loaded");
    for (const std::string& line : lastFailure_) log::error(line);
  }
}

namespace {
constexpr size_t kMaxErrors = 20;
// Counts child levels and template levels together, as both raise the depth by one.
constexpr int kMaxDepth = 64;

const json* member(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// The name an object of the data will have, for error messages before it exists.
std::string nameInData(const json& o) {
  // "name" is tried before "template", the same precedence readObject uses, so messages show the
  // name the object will get.
  for (const char* key : {"name", "template"})
    if (const json* v = o.is_object() ? member(o, key) : nullptr; v && v->is_string()) return v->get<std::string>();
  return "Object";
}

std::string placeOf(const std::string& file, const std::string& where) {
  return file + ": object '" + where + "'";
}

bool knownKey(std::string_view key, bool placement) {
  for (const char* k : {"name", "tag", "layer", "active", "position", "euler", "scale", "components", "children",
                        "interpolate"})
    if (key == k) return true;
  // "set" and "materials" change a template copy, so on a plain object they are reported as
  // unknown keys.
  return placement && (key == "template" || key == "set" || key == "materials");
}
}  // namespace

// Splits the message at its line breaks, undoing the joining done by Batch::failure. Text ending
// in a line break gives no extra empty line.
std::vector<std::string> LoadError::lines() const {
  std::vector<std::string> out;
  std::string_view all = what();
  while (!all.empty()) {
    size_t nl = all.find('\n');
    out.emplace_back(all.substr(0, nl));
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
  }
  return out;
}

// The state of one load, shared by every nested readObject and copyTemplate call. Reading
// continues after an error so that one attempt can report several.
struct SceneManager::Batch {
  // A component's field values, or (with `renames` set) material renames over the copy at `root`.
  struct Job {
    // Ids are kept instead of pointers, so a job whose object or component has gone by the time it
    // runs is skipped.
    ComponentId component;
    ObjectId root;
    // Points into the scene's JSON or a stored template, not a copy, so that JSON must stay in
    // place until applyJobs has finished.
    const json* values = nullptr;
    bool renames = false;
    ObjectId contextRoot;  // null for scene objects: absolute references
    std::string place;     // "file: object 'path', component 'Type'" for errors
  };
  explicit Batch(std::string f) : file(std::move(f)) {}

  // Repeats are dropped before the limit is checked, so a faulty template placed 50 times uses up
  // one entry. The 21st different error is not stored; it sets overflow and makes readObject
  // return at once.
  void error(std::string line) {
    if (std::find(errors.begin(), errors.end(), line) != errors.end()) return;  // a copy placed twice
    if (errors.size() >= kMaxErrors) {
      overflow = stopped = true;
      return;
    }
    errors.push_back(std::move(line));
  }
  LoadError failure() const {
    std::string all;
    for (const std::string& e : errors) all += (all.empty() ? "" : "\n") + e;
    if (overflow) all += "\n" + file + ": more than " + std::to_string(kMaxErrors) + " errors, the rest not shown";
    return LoadError(all);
  }

  std::string file;  // the file the load started from
  std::vector<Job> jobs;
  // Each object is added before its children are read, including those inside template copies, so
  // discard can find them all.
  std::vector<ObjectId> created;
  std::vector<std::string> errors;
  bool overflow = false;  // more errors than are reported
  bool stopped = false;   // nothing more is read
};

// Returns the parsed template, reading its file on first use only. A failure throws before
// anything is stored, so a later call tries the file again.
const json& SceneManager::templateJson(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (!safeName(name)) throw LoadError("template '" + std::string(name) + "': not a valid template name");
  fs::path p = engine_.config().dataDir / "templates" / (std::string(name) + ".json");
  std::error_code ec;
  if (!fs::exists(p, ec)) throw LoadError(p.string() + ": no such template");
  json j = readJson(p);
  // The two flags are equal when both keys are present or both are missing, and either case is
  // refused.
  if (!j.is_object() || j.contains("root") == j.contains("base"))
    throw LoadError(p.string() + ": a template must be an object with a \"root\" object or a \"base\" template name");
  if (const json* base = member(j, "base")) {
    // A variant: its root is a placement of the base, so every placement key works here too.
    if (!base->is_string()) throw LoadError(p.string() + ": \"base\" must be a template name");
    // The variant becomes an ordinary template: {"base": "A", "scale": [2, 2, 2]} in file B turns
    // into {"root": {"template": "A", "scale": [2, 2, 2], "name": "B"}}. The later code then needs
    // no special case for variants.
    json root = std::move(j);
    root["template"] = root["base"];
    root.erase("base");
    // Without this the copy would be named after the base, since readObject falls back to the
    // "template" name.
    if (!root.contains("name")) root["name"] = std::string(name);
    j = json{{"root", std::move(root)}};
  } else {
    // Only plain templates are checked here. A variant's keys have moved into its root, where
    // readObject checks them.
    for (auto& [key, v] : j.items())
      if (key != "root") throw LoadError(p.string() + ": unknown key '" + key + "'");
    if (!j["root"].is_object()) throw LoadError(p.string() + ": \"root\" must be an object");
  }
  return templates_.emplace(std::string(name), std::move(j)).first->second;
}

namespace {
// Optional keys of an object: a value of the wrong kind is reported ("field 'x': ...") and skipped.
template <class Report>
std::optional<Vec3> readVec3(const json& obj, const char* key, const Report& report) {
  const json* j = member(obj, key);
  // A missing key is not an error; the caller then leaves the object's present value alone.
  if (!j) return std::nullopt;
  Vec3 v;
  try {
    Codec<Vec3>::read(v, *j, {});
  } catch (const CodecError& e) {
    report(std::string("field '") + key + "': " + e.what());
    return std::nullopt;
  }
  return v;
}

template <class Report>
std::optional<bool> readBool(const json& obj, const char* key, const Report& report) {
  const json* j = member(obj, key);
  if (!j) return std::nullopt;
  // Numbers are not taken as booleans, so 0 or 1 is reported.
  if (!j->is_boolean()) {
    report(std::string("field '") + key + "': expected true or false");
    return std::nullopt;
  }
  return j->get<bool>();
}
}  // namespace

// Creates one object with its components and children and queues their field values. Mistakes go
// into the batch and reading goes on, so the result may be an incomplete object; the caller must
// check b.errors before using it. It returns null only when the batch has stopped, the nesting is
// too deep or the data is not an object.
Object* SceneManager::readObject(Batch& b, const json& obj, Object* parent, const std::string& file,
                                 const std::string& where, int depth) {
  // The place is spelled out only for an error: copies made during play should cost little.
  auto place = [&] { return placeOf(file, where); };
  auto bad = [&](const std::string& what) { b.error(place() + ", " + what); };
  if (b.stopped) return nullptr;
  if (depth > kMaxDepth) {
    // Stop the whole batch: a template that places itself twice would go on doubling.
    b.error(place() + ": nesting too deep (a template that contains itself?)");
    b.stopped = true;
    return nullptr;
  }
  if (!obj.is_object()) {
    b.error(place() + ": expected an object");
    return nullptr;
  }
  const json* tmpl = member(obj, "template");
  const bool placement = tmpl != nullptr;
  for (auto& [key, v] : obj.items())
    if (!knownKey(key, placement)) b.error(place() + ": unknown key '" + key + "'");

  // A placement without a "name" takes the template's file name, even when the template's root has
  // a name of its own.
  std::string name = placement && tmpl->is_string() ? tmpl->get<std::string>() : "Object";
  if (const json* n = member(obj, "name")) {
    if (n->is_string())
      name = n->get<std::string>();
    else
      bad("field 'name': expected a string");
  }
  World& w = engine_.world();
  Object* o = nullptr;
  if (placement && !tmpl->is_string()) bad("field 'template': expected a name");
  else if (placement) o = copyTemplate(b, tmpl->get<std::string>(), parent, file, where, depth + 1);
  const bool copied = o != nullptr;
  if (o) {
    o->setName(name);
  } else {
    // Plain objects, and a stand-in for a copy that failed so the rest of the placement is still checked.
    o = w.createObject(name, parent);
    b.created.push_back(o->id());
  }

  if (const json* t = member(obj, "tag")) {
    if (t->is_string())
      o->setTag(t->get<std::string>());
    else
      bad("field 'tag': expected a string");
  }
  if (const json* l = member(obj, "layer")) {
    // An integer is taken as the layer number and a string is looked up by name. Anything else, or
    // a name not found, becomes -1 and is reported below.
    int idx = l->is_number_integer() ? l->get<int>() : l->is_string() ? layerIndex(l->get<std::string>()) : -1;
    if (idx < 0 || idx > 31)
      bad("field 'layer': unknown layer " + l->dump());
    else
      o->setLayer(idx);
  }
  // A placement keeps the template root's own placement where it says nothing.
  if (auto v = readVec3(obj, "position", bad)) o->setLocalPosition(*v);
  if (auto v = readVec3(obj, "euler", bad)) o->setLocalEulerAngles(*v);
  if (auto v = readVec3(obj, "scale", bad)) o->setLocalScale(*v);

  // The order matters: the copy's own field jobs are already queued, and those for components and
  // children added by this placement come later. The rename therefore sees the template's
  // materials and not the added ones.
  if (const json* m = member(obj, "materials")) {
    bool ok = m->is_object();
    for (auto it = m->begin(); ok && it != m->end(); ++it) ok = it->is_string();
    if (!ok)
      bad("field 'materials': expected an object of material names, {\"old\": \"new\"}");
    else if (copied)
      b.jobs.push_back({{}, o->id(), m, true, {}, place() + ", field 'materials'"});
  }
  if (const json* comps = member(obj, "components")) {
    if (comps->is_array())
      readComponents(b, *comps, *o, place());
    else
      bad("field 'components': expected an array");
  }
  if (const json* ch = member(obj, "children")) {
    if (!ch->is_array()) {
      bad("field 'children': expected an array");
    } else {
      // The path grows with each level, so an error names the full route, such as Base/Tower. A
      // child that fails has already reported itself, so its null result needs no handling.
      for (const json& cj : *ch) readObject(b, cj, o, file, where + "/" + nameInData(cj), depth + 1);
    }
  }
  // Comes after the children, so a path may also name an object this placement added. Its jobs are
  // queued last and override values from the template.
  if (const json* set = member(obj, "set")) {
    if (!set->is_object())
      bad("field 'set': expected an object");
    else if (copied)
      readSet(b, *set, *o, place());
  }
  if (auto v = readBool(obj, "interpolate", bad)) o->setInterpolated(*v);
  // Applied last, once components and children exist, and only when it changes the present state.
  if (auto v = readBool(obj, "active", bad); v && *v != o->activeSelf()) o->setActive(*v);
  return o;
}

// Components are created now, but their fields are only queued, because a field may refer to an
// object that has not been read yet. A component with a bad type is skipped and the rest are still
// read.
void SceneManager::readComponents(Batch& b, const json& list, Object& o, const std::string& place) {
  for (const json& cj : list) {
    const json* type = cj.is_object() ? member(cj, "type") : nullptr;
    if (!type || !type->is_string()) {
      b.error(place + ": a component needs a \"type\" name");
      continue;
    }
    const std::string cplace = place + ", component '" + type->get<std::string>() + "'";
    for (auto& [key, v] : cj.items())
      if (key != "type" && key != "enabled" && key != "fields") b.error(cplace + ": unknown key '" + key + "'");
    const TypeInfo* t = engine_.types().find(type->get<std::string>());
    if (!t || !t->create) {  // unknown, or a base type that cannot be made by itself
      b.error(cplace + ": unknown component type");
      continue;
    }
    Component* c = engine_.world().createComponent(o, *t);
    if (auto on = readBool(cj, "enabled", [&](const std::string& what) { b.error(cplace + ", " + what); }))
      engine_.world().setEnabled(*c, *on);
    if (const json* fields = member(cj, "fields")) {
      if (fields->is_object())
        b.jobs.push_back({c->id(), {}, fields, false, {}, cplace});
      else
        b.error(cplace + ", field 'fields': expected an object");
    }
  }
}

// The data is nested as object path, then component type, then fields, for example {"Tower/Gun":
// {"Light": {"range": 5}}}.
void SceneManager::readSet(Batch& b, const json& set, Object& o, const std::string& place) {
  for (auto& [rel, byType] : set.items()) {
    const std::string splace = place + ", set '" + rel + "'";
    // An empty path or "." means the root of the copy itself.
    Object* target = (rel.empty() || rel == ".") ? &o : o.find(rel);
    if (!target) {
      b.error(splace + ": no such object in the template");
      continue;
    }
    if (!byType.is_object()) {
      b.error(splace + ": expected an object");
      continue;
    }
    // fields refers to the element inside the JSON, so the pointer stored in the job stays valid
    // after this loop.
    for (auto& [type, fields] : byType.items()) {
      Component* c = target->getComponent(type);
      if (!c)
        b.error(splace + ", component '" + type + "': not on that object");
      else if (!fields.is_object())
        b.error(splace + ", component '" + type + "': expected an object");
      else  // written in the placing file, so they resolve like its own references
        b.jobs.push_back({c->id(), {}, &fields, false, {}, splace + ", component '" + type + "'"});
    }
  }
}

// Reads the template's root as if it were an object in the data, then ties the queued jobs to the
// new copy. A template that cannot be loaded is reported as an error of the placing object, and
// null is returned.
Object* SceneManager::copyTemplate(Batch& b, std::string_view name, Object* parent, const std::string& file,
                                   const std::string& where, int depth) {
  const json* tj;
  try {
    tj = &templateJson(name);
  } catch (const LoadError& e) {
    // The file is empty when a template is instantiated directly; there is no placing object to
    // name then.
    b.error(file.empty() ? e.what() : placeOf(file, where) + ": " + e.what());
    return nullptr;
  }
  std::string tfile = (engine_.config().dataDir / "templates" / (std::string(name) + ".json")).string();
  const json& root = (*tj)["root"];
  const json* rootName = member(root, "name");
  // The template's own references resolve inside the copy: its root is the context.
  size_t firstJob = b.jobs.size();
  Object* o = readObject(b, root, parent, tfile,
                         rootName && rootName->is_string() ? rootName->get<std::string>() : std::string(name), depth);
  if (!o) return nullptr;
  // Only jobs without a context are given this root. When one template places another, the inner
  // copy's jobs already have the inner root, while the outer template's "set" on that copy gets
  // the outer root.
  for (size_t i = firstJob; i < b.jobs.size(); ++i)
    if (!b.jobs[i].contextRoot) b.jobs[i].contextRoot = o->id();
  return o;
}

namespace {
// Replaces the `material` field of every component in the copy by its entry in `renames`, noting
// the names it found. It runs before the fields of what the placement adds are applied, so only
// what the template brought is renamed.
void renameMaterials(Object& o, const json& renames, std::vector<std::string>& used) {
  // Works through the "material" field alone, writing it out as JSON to learn the current name and
  // reading the new one back in. A component without that field, or whose value is not a string,
  // is left as it is.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component& c = *o.components()[i];
    const FieldInfo* f = c.type().findField("material");
    if (!f) continue;
    Json current;
    f->write(c, current, {});
    if (!current.is_string()) continue;
    auto it = renames.find(current.get<std::string>());
    if (it == renames.end()) continue;
    f->read(c, *it, {});
    used.push_back(it.key());
  }
  for (int i = 0; i < o.childCount(); ++i) renameMaterials(*o.child(i), renames, used);
}
}  // namespace

// Runs jobs in the order they were queued, so the last write to a field wins: the template's
// values, then material renames, then what the placement sets. An error is recorded and the next
// field or job still runs.
void SceneManager::applyJobs(Batch& b, const std::vector<ObjectId>& newRoots) {
  World& w = engine_.world();
  for (Batch::Job& job : b.jobs) {
    if (job.renames) {
      Object* root = w.get(job.root);
      if (!root) continue;
      std::vector<std::string> used;
      try {
        renameMaterials(*root, *job.values, used);
      } catch (const std::exception& e) {
        b.error(job.place + ": " + e.what());
        continue;
      }
      // A rename that matched nothing is an error, so a misspelled material name does not pass
      // unnoticed.
      for (auto& [from, to] : job.values->items())
        if (std::find(used.begin(), used.end(), from) == used.end())
          b.error(job.place + ": no material '" + from + "' in the template");
      continue;
    }
    Component* c = w.get(job.component);
    if (!c) continue;
    Object* ctxRoot = w.get(job.contextRoot);
    CodecContext ctx;
    ctx.resolve = [&](std::string_view path) -> ObjectId {
      // Inside a template copy the path is tried from the copy's root first. If nothing is found
      // there, it is treated as absolute below.
      if (ctxRoot) {
        if (path == "." || path.empty()) return ctxRoot->id();
        if (Object* o = ctxRoot->find(path)) return o->id();
      }
      // Absolute: the roots being built first (they are hidden from finds until awakened, and a
      // scene reloading itself must not point at the copy it replaces), then the world.
      std::string_view p = path;
      while (!p.empty() && p.front() == '/') p.remove_prefix(1);
      // "/Base/Tower/Gun" loses its leading slash and splits into the root name "Base" and the
      // remainder "Tower/Gun", which is searched for from that root. Without a slash the root
      // itself is the target.
      size_t slash = p.find('/');
      std::string_view first = p.substr(0, slash);
      for (const std::vector<ObjectId>* roots : {&newRoots, &w.roots()})
        for (ObjectId rid : *roots) {
          Object* r = w.get(rid);
          // Roots may share a name, so when the remainder is not found under one, the search moves
          // on to the next.
          if (!r || r->name() != first || r->parent()) continue;
          Object* o = slash == std::string_view::npos ? r : r->find(p.substr(slash + 1));
          if (o) return o->id();
        }
      return {};
    };
    for (auto& [key, value] : job.values->items()) {
      const FieldInfo* f = c->type().findField(key);
      std::string place = job.place + ", field '" + key + "'";
      if (!f) {
        b.error(place + ": no such field");
        continue;
      }
      try {
        f->read(*c, value, ctx);
      } catch (const std::exception& e) {  // CodecError and what a field's own setter throws
        b.error(place + ": " + e.what());
      }
    }
  }
}

// Top-level objects are discarded first, newest before oldest, and then whatever still resolves.
// Each id is looked up again, so objects already gone are passed over.
void SceneManager::discard(const std::vector<ObjectId>& created) {
  World& w = engine_.world();
  for (auto it = created.rbegin(); it != created.rend(); ++it)
    if (Object* o = w.get(*it); o && !o->parent()) w.discard(*o);
  for (ObjectId id : created)
    if (Object* o = w.get(id)) w.discard(*o);
}

// Builds the new scene beside the old one and swaps only when no error was recorded. Any exception
// before the swap leaves the old scene and current_ as they were.
void SceneManager::loadNow(const std::string& name) {
  if (!safeName(name)) throw LoadError("scene '" + name + "': not a valid scene name");
  fs::path p = engine_.config().dataDir / "scenes" / (name + ".json");
  std::error_code ec;
  if (!fs::exists(p, ec)) throw LoadError(p.string() + ": no such scene");
  json j = readJson(p);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw LoadError(p.string() + ": a scene must be an object with an \"objects\" array");
  const std::string file = p.string();
  Batch b(file);
  for (auto& [key, v] : j.items())
    if (key != "objects") b.error(file + ": unknown key '" + key + "'");
  World& w = engine_.world();
  // Copied before anything is built, as it must hold the old scene's roots alone when they are
  // destroyed later.
  std::vector<ObjectId> oldRoots = w.roots();
  std::vector<ObjectId> newRoots;
  w.setHideNew(true);
  try {
    for (const json& oj : j["objects"])
      if (Object* o = readObject(b, oj, nullptr, file, nameInData(oj), 0)) newRoots.push_back(o->id());
    applyJobs(b, newRoots);
  } catch (...) {
    // Hiding is switched off on every way out, or objects made later by the running scene would
    // stay hidden.
    w.setHideNew(false);
    discard(b.created);
    throw;
  }
  w.setHideNew(false);
  if (!b.errors.empty()) {
    discard(b.created);
    throw b.failure();
  }
  // The new scene is sound: tear the old one down, then wake the new one.
  for (EngineModule* m : engine_.modules()) m->sceneUnloading(engine_);
  w.destroyRoots(oldRoots);
  // The manager's state is updated before any object wakes, so code that runs on awakening sees
  // the new scene as current.
  current_ = name;
  lastFailure_.clear();
  loadedAtFrame_ = engine_.clock().frameCount;
  loadedOnce_ = true;
  // All roots are unhidden before the first is awakened, so an object can find the others while it
  // wakes. Each id is looked up again because waking one object may remove another.
  for (ObjectId id : newRoots)
    if (Object* o = w.get(id)) w.unhide(*o);
  for (ObjectId id : newRoots)
    if (Object* o = w.get(id)) w.awaken(*o);
  for (EngineModule* m : engine_.modules()) m->sceneLoaded(engine_);
  log::info("scene '" + name + "' loaded (" + std::to_string(b.created.size()) + " objects)");
}

// Copies a template into the running scene, throwing with all recorded errors if anything failed.
// With awaken false the object is returned visible but not yet awakened, and the caller has to do
// that.
Object* SceneManager::instantiateOrThrow(std::string_view templateName, Vec3 pos, Quat rot, bool awaken) {
  World& w = engine_.world();
  Batch b("template '" + std::string(templateName) + "'");
  Object* o = nullptr;
  w.setHideNew(true);
  try {
    o = copyTemplate(b, templateName, nullptr, "", "", 0);
    if (o) {
      // The name, position and rotation replace those of the template's root; its scale is kept.
      o->setName(std::string(templateName) + "(Clone)");
      o->setLocalPosition(pos);
      o->setLocalRotation(rot);
      applyJobs(b, {o->id()});
    }
  } catch (...) {
    w.setHideNew(false);
    discard(b.created);
    throw;
  }
  w.setHideNew(false);
  // A null o comes with a recorded error, so past this point o is valid.
  if (!b.errors.empty()) {
    discard(b.created);
    throw b.failure();
  }
  w.unhide(*o);
  if (awaken) {
    // Awakening can run code that destroys the object, so the pointer is fetched again by id and
    // may come back null.
    ObjectId id = o->id();
    w.awaken(*o);
    o = w.get(id);
  }
  return o;
}

// The form for callers that do not handle exceptions: a LoadError is logged line by line and null
// is returned. Null is also possible without an error when the object was removed while awakening.
Object* SceneManager::instantiate(std::string_view templateName, Vec3 pos, Quat rot) {
  try {
    return instantiateOrThrow(templateName, pos, rot, true);
  } catch (const LoadError& e) {
    for (const std::string& line : e.lines()) log::error(line);
    return nullptr;
  }
}

}  // namespace sf
