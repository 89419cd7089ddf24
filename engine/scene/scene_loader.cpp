/*
 * Turns scene and template JSON into live objects. A Builder walks the descriptions, creates
 * objects and components, and sets fields through reflection; references between objects are
 * queued and resolved once the whole scope is built. Each template instance gets its own nested
 * Builder, so its ids never mix with those of the file using it. Errors travel as ContentError,
 * and the outermost call discards every object made so far, so a bad file leaves nothing
 * half-built. Building does not wake anything: Instantiate does that itself, after placing the
 * object.
 */
#include "engine/scene/scene_loader.h"

#include <functional>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/scene/world.h"

namespace eng {

using nlohmann::json;

namespace {

// Stops a template that contains itself, directly or through others. The outer builder has depth 0
// and each nested one is a step deeper; a builder at depth 16 refuses, so the 17th template in a
// chain is the error.
constexpr int kMaxTemplateDepth = 16;
// Objects are built, woken and destroyed by walking their tree: a file that nests deeper than any
// scene needs is refused rather than allowed to run the stack out.
constexpr int kMaxObjectDepth = 256;

std::string ObjectPath(const SceneObject* o) {
  std::string path = o->name();
  for (const SceneObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// How many objects lie above a child of `parent`, itself included.
int DepthUnder(const SceneObject* parent) {
  // A null parent gives 0. The walk also counts ancestors that existed before this build, such as
  // the parent handed to BuildTemplate.
  int depth = 0;
  for (const SceneObject* p = parent; p; p = p->parent()) ++depth;
  return depth;
}

// A deep path names its first and last few objects: enough to find the place in the file.
std::string ShortPath(const SceneObject* o) {
  std::vector<std::string> names;  // from the top down
  for (const SceneObject* p = o; p; p = p->parent()) names.insert(names.begin(), p->name());
  constexpr size_t kEnds = 4;
  // Of 256 names the first 4 and last 4 stay, around "(248 more)"; 8 or fewer are shown whole.
  if (names.size() > 2 * kEnds) {
    std::string skipped = "(" + std::to_string(names.size() - 2 * kEnds) + " more)";
    names.erase(names.begin() + kEnds, names.end() - kEnds);
    names.insert(names.begin() + kEnds, skipped);
  }
  std::string path;
  for (const auto& n : names) path += (path.empty() ? "" : "/") + n;
  return path;
}

// One namespace of ids: a scene, or one instance of a template.
struct Scope {
  std::string file;
  std::unordered_map<std::string, SceneObject*> ids;
  struct Pending {
    json ref;
    FieldReader::RefAssign assign;
    std::string where;  // file, object and field, for the message
  };
  // Filled while objects are built and emptied by ResolveAll, so a reference may name an object
  // described later in the file.
  std::vector<Pending> pending;
};

// Builds the objects of one file or one template instance, and is also the FieldReader passed to
// field readers, which is how they queue references. current_ must point at a scope before
// BuildObject runs. Any failure throws and leaves built_ for the caller to clean up.
class Builder final : public FieldReader {
 public:
  Builder(SceneId scene, int depth) : scene_(scene), depth_(depth) {}

  // Copies where_ now, because the next field overwrites it long before ResolveAll may need it for
  // a message.
  void DeferRef(const json& ref, RefAssign assign) override {
    current_->pending.push_back({ref, std::move(assign), where_});
  }
  std::string_view CurrentFile() const override { return current_->file; }

  [[noreturn]] void Error(const std::string& where, const std::string& what) const {
    throw ContentError(where + ": " + what);
  }

  std::string Where(const SceneObject* o, const std::string& extra = {}) const {
    std::string w = current_->file + ": object \"" + (o ? ObjectPath(o) : std::string("?")) + "\"";
    if (!extra.empty()) w += ": " + extra;
    return w;
  }

  // Keys that are absent leave the transform alone, but a two-number form still sets z: an
  // instance with position [1, 2] of a template placed at z 5 ends at z 0. For scale, z becomes 1
  // when it is not given.
  void ApplyPlacement(SceneObject* o, const json& d) {
    auto num = [&](const json& j, const char* what) -> float {
      if (!j.is_number()) Error(Where(o), std::string("\"") + what + "\": expected a number, got " + j.dump());
      return j.get<float>();
    };
    Transform& t = o->transform();
    if (auto it = d.find("position"); it != d.end()) {
      if (!it->is_array() || (it->size() != 2 && it->size() != 3))
        Error(Where(o), "\"position\": expected [x, y] or [x, y, z]");
      t.SetLocalPosition({num((*it)[0], "position"), num((*it)[1], "position"), it->size() == 3 ? num((*it)[2], "position") : 0.0f});
    }
    if (auto it = d.find("rotation"); it != d.end()) t.SetLocalRotation(num(*it, "rotation"));
    if (auto it = d.find("scale"); it != d.end()) {
      if (it->is_number()) {
        float s = it->get<float>();
        t.SetLocalScale({s, s, 1});
      } else if (it->is_array() && (it->size() == 2 || it->size() == 3)) {
        t.SetLocalScale({num((*it)[0], "scale"), num((*it)[1], "scale"), it->size() == 3 ? num((*it)[2], "scale") : 1.0f});
      } else {
        Error(Where(o), "\"scale\": expected a number, [x, y] or [x, y, z]");
      }
    }
  }

  // Touches only the keys present, so the same code fills a new object and patches a template
  // instance or an overridden child. Tags and named layers must already be registered in the
  // project settings.
  void ApplyHeader(SceneObject* o, const json& d) {
    auto text = [&](const char* key) -> std::optional<std::string> {
      auto it = d.find(key);
      if (it == d.end()) return std::nullopt;
      if (!it->is_string()) Error(Where(o), std::string("\"") + key + "\": expected a text");
      return it->get<std::string>();
    };
    if (auto n = text("name")) o->SetName(*n);
    if (auto tag = text("tag")) {
      if (!Engine::Get().project().HasTag(*tag)) Error(Where(o), "unknown tag \"" + *tag + "\"");
      o->SetTag(*tag);
    }
    if (auto it = d.find("layer"); it != d.end()) {
      if (it->is_number_integer()) o->SetLayer(it->get<int>());
      else if (it->is_string()) {
        int l = Engine::Get().project().LayerIndex(it->get<std::string>());
        if (l < 0) Error(Where(o), "unknown layer \"" + it->get<std::string>() + "\"");
        o->SetLayer(l);
      } else {
        Error(Where(o), "\"layer\": expected a layer name");
      }
    }
    if (auto it = d.find("active"); it != d.end()) {
      if (!it->is_boolean()) Error(Where(o), "\"active\": expected true or false");
      o->SetActive(it->get<bool>());
    }
    ApplyPlacement(o, d);
  }

  // Fields are set in alphabetical order, not file order, because nlohmann::json keeps object keys
  // sorted. A setter must therefore not count on another field written earlier in the file.
  void ApplyFields(SceneObject* o, Component* c, const json& d) {
    const TypeInfo* type = c->typeInfo();
    for (auto it = d.begin(); it != d.end(); ++it) {
      if (it.key() == "type" || it.key() == "index" || it.key() == "enabled") continue;
      std::string where = Where(o, "component " + std::string(c->TypeName()) + ": field \"" + it.key() + "\"");
      const FieldInfo* f = type ? type->FindField(it.key()) : nullptr;
      if (!f) Error(Where(o, "component " + std::string(c->TypeName())), "unknown field \"" + it.key() + "\"");
      // Set before the read, which may call DeferRef and store it.
      where_ = where;
      try {
        f->read(*c, it.value(), *this);
      } catch (const FieldError& e) {
        Error(where, e.what());
      } catch (const nlohmann::json::exception& e) {
        Error(where, e.what());
      }
    }
    // Applied after the loop, so the component already has its field values when it is switched on
    // or off.
    if (auto it = d.find("enabled"); it != d.end()) {
      if (!it->is_boolean()) Error(Where(o), "\"enabled\": expected true or false");
      c->SetEnabled(it->get<bool>());
    }
  }

  // With `patch`, an entry changes the existing component of that type, and "index" picks among
  // several: index 1 skips the first match (seen 0) and takes the second (seen 1). When none
  // matches, the entry adds a new component. Without `patch`, each entry adds one.
  void BuildComponents(SceneObject* o, const json& list, bool patch) {
    if (!list.is_array()) Error(Where(o), "\"components\": expected a list");
    for (const auto& d : list) {
      if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
        Error(Where(o), "a component needs a \"type\"");
      std::string typeName = d["type"].get<std::string>();
      Component* c = nullptr;
      if (patch) {
        int want = d.value("index", 0), seen = 0;
        for (auto& existing : o->components())
          if (existing->TypeName() == typeName && seen++ == want) {
            c = existing.get();
            break;
          }
      }
      if (!c) {
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type) Error(Where(o), "unknown component type \"" + typeName + "\"");
        if (!type->creatable()) Error(Where(o), "component type \"" + typeName + "\" cannot be created on its own");
        c = o->AddComponent(type->Create(), type);
      }
      ApplyFields(o, c, d);
    }
  }

  // An id is unique only within its scope, so two instances of one template can both use the same
  // ids inside.
  void Register(SceneObject* o, const json& d) {
    auto it = d.find("id");
    if (it == d.end()) return;
    if (!it->is_string()) Error(Where(o), "\"id\": expected a text");
    std::string id = it->get<std::string>();
    if (!current_->ids.emplace(id, o).second) Error(Where(o), "the id \"" + id + "\" is used twice");
  }

  // An object description, under `parent`, in the current scope.
  SceneObject* BuildObject(const json& d, SceneObject* parent) {
    // Checked before anything is created. A parent at level 256 counts 256 objects, so level 257
    // is refused.
    if (DepthUnder(parent) >= kMaxObjectDepth)
      Error(current_->file + ": object \"" + ShortPath(parent) + "\"",
            "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!d.is_object()) Error(current_->file, "an object must be a JSON object, got " + d.dump().substr(0, 40));
    static const char* const kKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                        "scale", "template", "components", "children", "overrides"};
    // An unknown key fails the load, so a misspelt one is not silently ignored.
    for (auto it = d.begin(); it != d.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) {
        std::string label = d.value("id", d.value("name", std::string("?")));
        Error(current_->file + ": object \"" + label + "\"", "unknown key \"" + it.key() + "\"");
      }
    }
    SceneObject* o;
    // The template is built complete first, then the instance's header, components and overrides
    // go on top, so the instance's values win over the template's.
    if (auto t = d.find("template"); t != d.end()) {
      if (!t->is_string()) Error(current_->file, "\"template\": expected a path");
      o = BuildTemplateInstance(t->get<std::string>(), parent, d);
      ApplyHeader(o, d);
      if (auto c = d.find("components"); c != d.end()) BuildComponents(o, *c, true);
      if (auto ov = d.find("overrides"); ov != d.end()) ApplyOverrides(o, *ov);
    } else {
      // The name falls back to the id, then to "GameObject". value() throws a json exception when
      // the key holds another type, which Build and BuildTemplate turn into a ContentError.
      std::string name = d.value("name", d.value("id", std::string("GameObject")));
      o = Engine::Get().world().Create(name, scene_, parent, false);
      // Recorded at once, so a failure in any later step still discards this object.
      built_.push_back(o);
      ApplyHeader(o, d);
      if (auto c = d.find("components"); c != d.end()) BuildComponents(o, *c, false);
    }
    // The instance's own id goes into the scope of the file using the template; an id written
    // inside the template stays in the template's scope.
    Register(o, d);
    if (auto ch = d.find("children"); ch != d.end()) {
      if (!ch->is_array()) Error(Where(o), "\"children\": expected a list");
      for (const auto& cd : *ch) BuildObject(cd, o);
    }
    return o;
  }

  // Each key is a child path below the instance root, and an empty key means the root itself.
  // Paths are looked up as the tree stands at that moment, so an override that renames a child
  // affects the paths handled after it.
  void ApplyOverrides(SceneObject* root, const json& ov) {
    if (!ov.is_object()) Error(Where(root), "\"overrides\": expected an object of child paths");
    for (auto it = ov.begin(); it != ov.end(); ++it) {
      SceneObject* target = root;
      if (!it.key().empty()) {
        Transform* t = root->transform().Find(it.key());
        if (!t) Error(Where(root), "\"overrides\": no child \"" + it.key() + "\"");
        target = &t->gameObject();
      }
      ApplyHeader(target, it.value());
      if (auto c = it.value().find("components"); c != it.value().end()) BuildComponents(target, *c, true);
    }
  }

  // Builds the template with a separate Builder one level deeper and returns its root, already
  // attached under `parent`. References inside the template are resolved here, against its own
  // ids, before the instance's changes are applied.
  SceneObject* BuildTemplateInstance(const std::string& path, SceneObject* parent, const json& instance) {
    if (depth_ >= kMaxTemplateDepth) Error(current_->file, "templates nest too deep at \"" + path + "\"");
    std::string file = SceneLoader::TemplateFile(path);
    std::string err;
    auto doc = Engine::Get().resources().LoadJson(file, &err);
    if (!doc) Error(current_->file, "template \"" + path + "\": " + err);
    Builder inner(scene_, depth_ + 1);
    inner.scopes_.push_back(std::make_unique<Scope>());
    inner.current_ = inner.scopes_.back().get();
    inner.current_->file = file;
    SceneObject* root = nullptr;
    try {
      // The object may sit under an "object" key or be the whole document.
      const json& d = doc->contains("object") ? (*doc)["object"] : *doc;
      root = inner.BuildObject(d, parent);
      inner.ResolveAll();
    } catch (...) {
      // The inner builder is about to go away, so its list moves outward even on failure;
      // otherwise the outermost Discard would miss these objects.
      built_.insert(built_.end(), inner.built_.begin(), inner.built_.end());
      throw;
    }
    built_.insert(built_.end(), inner.built_.begin(), inner.built_.end());
    (void)instance;
    return root;
  }

  // Splits each reference at the first slash: "door/frame/knob" looks up the id "door" in this
  // scope, then the child path "frame/knob" below it. The stored callback assigns the target and
  // returns a message if it does not suit the field.
  void ResolveAll() {
    for (auto& scope : scopes_) {
      for (auto& p : scope->pending) {
        std::string path = p.ref["ref"].get<std::string>();
        std::string head = path.substr(0, path.find('/'));
        auto it = scope->ids.find(head);
        if (it == scope->ids.end()) Error(p.where, "unknown reference \"" + head + "\"");
        SceneObject* target = it->second;
        if (head.size() < path.size()) {
          Transform* t = target->transform().Find(path.substr(head.size() + 1));
          if (!t) Error(p.where, "reference \"" + path + "\": no such child");
          target = &t->gameObject();
        }
        std::string problem = p.assign(target);
        if (!problem.empty()) Error(p.where, "reference \"" + path + "\": " + problem);
      }
      scope->pending.clear();
    }
  }

  void BeginScope(const std::string& file) {
    // Scopes are held by pointer, so current_ stays valid when the vector grows.
    scopes_.push_back(std::make_unique<Scope>());
    current_ = scopes_.back().get();
    current_->file = file;
  }

  std::vector<SceneObject*> built_;  // every object made, in creation order

 private:
  SceneId scene_;
  int depth_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  Scope* current_ = nullptr;
  std::string where_;
};

// Parentless objects go first and take their children with them. The second pass catches what is
// left, such as a template built under a parent that was already in the world; that parent is not
// in the list and survives.
void Discard(const std::vector<SceneObject*>& built) {
  World& w = Engine::Get().world();
  // Handles: discarding a root frees its children, which are in the list too.
  std::vector<Handle<SceneObject>> handles(built.begin(), built.end());
  for (auto& h : handles)
    if (SceneObject* o = h.Get(); o && !o->parent()) w.DiscardUnborn(o);
  for (auto& h : handles)
    if (SceneObject* o = h.Get()) w.DiscardUnborn(o);
}

}  // namespace

// Returns the root objects in file order, not yet awake. On any failure everything built is
// discarded and the exception goes on to the caller, so there is no partial result.
BuiltScene SceneLoader::Build(const json& doc, const std::string& file, SceneId scene) {
  if (!doc.is_object()) throw ContentError(file + ": a scene must be a JSON object");
  BuiltScene out;
  Builder b(scene, 0);
  b.BeginScope(file);
  try {
    if (auto n = doc.find("scene"); n != doc.end()) {
      if (!n->is_string()) throw ContentError(file + ": \"scene\": expected the scene's name");
      out.name = n->get<std::string>();
    }
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) throw ContentError(file + ": \"objects\": expected a list");
    for (const auto& d : *objs) out.roots.push_back(b.BuildObject(d, nullptr));
    b.ResolveAll();
  } catch (const nlohmann::json::exception& e) {
    // A value of the wrong kind where the loader reads it directly (a name that is a number).
    Discard(b.built_);
    throw ContentError(file + ": " + e.what());
  } catch (...) {
    Discard(b.built_);
    throw;
  }
  return out;
}

// Wraps the path in a one-key description and builds it as if a scene had listed it, so a template
// made at run time follows the same rules as one placed in a file. "(instantiate)" stands in for
// the file name in messages.
SceneObject* SceneLoader::BuildTemplate(const std::string& path, SceneId scene, SceneObject* parent) {
  Builder b(scene, 0);
  b.BeginScope("(instantiate)");
  try {
    json d = {{"template", path}};
    SceneObject* root = b.BuildObject(d, parent);
    b.ResolveAll();
    return root;
  } catch (const nlohmann::json::exception& e) {
    Discard(b.built_);
    throw ContentError(SceneLoader::TemplateFile(path) + ": " + e.what());
  } catch (...) {
    Discard(b.built_);
    throw;
  }
}

SceneObject* Instantiate(const TemplateRef& tmpl, std::optional<Vec3> position, SceneObject* parent,
                         std::optional<float> rotation) {
  return Instantiate(tmpl.path, position, parent, rotation);
}

// Content errors are logged and give nullptr, so callers must check the result. The new object
// joins the parent's scene, or the active scene when there is no parent.
SceneObject* Instantiate(const std::string& path, std::optional<Vec3> position, SceneObject* parent,
                         std::optional<float> rotation) {
  if (path.empty()) {
    Log::Error("instantiate: no template given");
    return nullptr;
  }
  Engine& e = Engine::Get();
  SceneObject* root = nullptr;
  try {
    root = SceneLoader::BuildTemplate(path, parent ? parent->scene() : e.scenes().activeSceneId(), parent);
  } catch (const ContentError& err) {
    Log::Error(err.what());
    return nullptr;
  }
  // Replaces the template's own placement, and comes before Awaken so that waking starts from the
  // final position and rotation.
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  e.world().Awaken(root);
  return root;
}

}  // namespace eng
