/*
 * Gathers sprite names from numbered sheet files into one set, then walks the object tree of each
 * readable template and reports the parts whose expected name is absent from that set.
 * CheckTemplateSprites owns the result and lends its missing list to a Checker, so lines are
 * appended during the walk, in file order and then tree order. Files that fail to read or parse go
 * to a separate error list and do not stop the run.
 */
#include "tools/sprites/sprites_check.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/base/bounded_file.h"
#include "engine/scene/reflection.h"
#include "game/animation/animations_storage.h"
#include "tools/assets/atlas.h"
#include "tools/assets/file_util.h"

namespace tools {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Compares the type name exactly, with no regard to inheritance. The returned pointer leads into
// the given object, so it lasts only as long as that parsed document.
const json* FindComponent(const json& object, const char* type) {
  auto it = object.find("components");
  if (it == object.end() || !it->is_array()) return nullptr;
  for (const auto& c : *it)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

// Goes through the type registry, so a component derived from the base counts too. An unregistered
// base gives false, and component types the registry does not know are skipped.
bool HasComponentOfKind(const json& object, const char* base) {
  const eng::TypeInfo* want = eng::TypeRegistry::Get().Find(base);
  auto it = object.find("components");
  if (!want || it == object.end() || !it->is_array()) return false;
  for (const auto& c : *it) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const eng::TypeInfo* t = eng::TypeRegistry::Get().Find(c["type"].get<std::string>());
    if (t && t->IsA(*want)) return true;
  }
  return false;
}

// The sprite a renderer entry shows ({"sprite": {"sprite": NAME}}), or "".
std::string ShownSprite(const json* renderer) {
  if (!renderer) return "";
  auto it = renderer->find("sprite");
  if (it == renderer->end() || !it->is_object()) return "";
  return it->value("sprite", "");
}

// Holds both the sprite set and the output list by reference, so they must outlive the checker.
class Checker {
 public:
  Checker(const std::set<std::string>& sprites, std::vector<std::string>& missing) : sprites_(sprites), missing_(missing) {}

  void Walk(const json& object) {
    if (!object.is_object()) return;
    // An instance of another template is checked with that template.
    const bool instance = object.contains("template");
    const std::string name = object.value("name", "");
    if (!instance && !name.empty()) Check(object, name);
    auto it = object.find("children");
    if (it != object.end() && it->is_array())
      for (const auto& child : *it) Walk(child);
  }

 private:
  bool Has(const std::string& s) const { return sprites_.count(s) > 0; }

  // The clip controller is tested first, so an object with both kinds of component is checked only
  // as an animation. Object Orc with part Arm passes when the set holds Orc_Arm or
  // Orc_Arm_bloodPart. Only direct children are looked at here; Walk calls this again for deeper
  // objects.
  void Check(const json& object, const std::string& name) {
    auto children = object.find("children");
    const bool hasChildren = children != object.end() && children->is_array();
    if (FindComponent(object, "AnimationMovieClipController")) {
      if (!hasChildren) return;
      for (const auto& part : *children) {
        if (!part.is_object() || part.contains("template")) continue;
        const std::string partName = part.value("name", "");
        const std::string expected = name + "_" + partName;
        if (Has(expected) || Has(expected + "_bloodPart")) continue;
        // A part left as it was still counts as filled when it shows a sprite the sheets hold.
        const std::string shown = ShownSprite(FindComponent(part, "SpriteRenderer"));
        if (!shown.empty() && Has(shown)) continue;
        missing_.push_back("Not filled sprite for animation: " + name + " part: " + expected);
      }
    } else if (HasComponentOfKind(object, "StaticMovieClip")) {
      if (!hasChildren) return;
      for (const auto& child : *children) {
        if (!child.is_object() || child.contains("template")) continue;
        const std::string childName = child.value("name", "");
        // An empty name has to be dropped first, because find would match it in any name. For an
        // actor TowerBase, a child Tower goes on to need Tower_staticMovieClip, while a child Roof
        // is ignored.
        if (childName.empty() || name.find(childName) == std::string::npos) continue;
        if (!FindComponent(child, "SpriteRenderer")) continue;
        if (!Has(childName + "_staticMovieClip")) missing_.push_back("Not filled sprite for static: " + name);
      }
    }
  }

  const std::set<std::string>& sprites_;
  std::vector<std::string>& missing_;
};

}  // namespace

std::set<std::string> SheetSpriteNames(const fs::path& dir, const std::string& prefix) {
  std::set<std::string> names;
  for (int n = 0; n < game::AnimationsStorage::kMaxSheets; ++n) {
    const fs::path side = dir / (prefix + "-" + std::to_string(n) + ".json");
    std::error_code ec;
    // A gap in the numbering does not end the scan, so sheets 0 and 2 are both read when 1 is
    // absent.
    if (!fs::is_regular_file(side, ec)) continue;
    if (auto sheet = ReadAtlasJson(side))
      for (const auto& s : sheet->sprites) names.insert(s.name);
  }
  return names;
}

SpritesCheckResult CheckTemplateSprites(const fs::path& templatesDir, const std::set<std::string>& sprites) {
  SpritesCheckResult r;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(templatesDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) r.errors.push_back(templatesDir.string() + ": " + ec.message());
  // Directory iteration has no defined order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  Checker checker(sprites, r.missing);
  for (const auto& file : files) {
    const std::string rel = RelativeName(file, templatesDir);
    eng::BoundedRead read = eng::ReadRegularFile(file, eng::kSceneFileLimit);
    if (!read.bytes) {
      r.errors.push_back(rel + ": " + (read.problem.empty() ? "cannot read the file" : read.problem));
      continue;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, so one broken template
    // costs one error line and not the whole run.
    json j = json::parse(*read.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("object")) {
      r.errors.push_back(rel + ": not an object template ({\"object\": {...}})");
      continue;
    }
    ++r.templates;
    checker.Walk(j["object"]);
  }
  return r;
}

}  // namespace tools
