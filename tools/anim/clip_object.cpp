/*
 * Builds the JSON template of a clip's scene object from its drawing and, for an animated clip,
 * its keyframe source. BuildClipObject checks the names, reads the sprites, loads the existing
 * template or starts a new one, and settles the sorting layer. It then has either BuildClipChild
 * or BuildStaticChild make the main child, puts that child in place and updates the root's
 * components. Failures add a message to the shared errors list, and the template reaches the
 * result only when each step has succeeded. Nothing is written to disk here: the caller formats
 * the result with FormatTemplateJson and saves it.
 */
#include "tools/anim/clip_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/base/bounded_file.h"
#include "engine/resources/resources.h"
#include "engine/scene/reflection.h"
#include "game/animation/movie_clip_prop.h"
#include "tools/anim/anim_source.h"
#include "tools/anim/clip_text.h"
#include "tools/assets/art_sources.h"

namespace tools {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

constexpr const char* kLowSheets = "atlasSD";
// The longest line Format keeps in one piece, counting indent and key but not a trailing comma.
constexpr size_t kLineWidth = 120;

// Path is what gets opened; rel is the short name shown in messages. Parsing runs with exceptions
// off, so bad JSON comes back as a discarded value and is reported like a file that cannot be
// read.
std::optional<ojson> ReadJsonFile(const fs::path& path, const std::string& rel, std::vector<std::string>& errors) {
  eng::BoundedRead read = eng::ReadRegularFile(path, eng::kSceneFileLimit);
  if (!read.bytes) {
    errors.push_back(rel + ": " + (read.missing ? "no such file" : read.problem));
    return std::nullopt;
  }
  auto j = ojson::parse(*read.bytes, nullptr, false);
  if (j.is_discarded()) {
    errors.push_back(rel + ": not valid JSON");
    return std::nullopt;
  }
  return j;
}

// A float as the shortest decimal that reads back as the same float, so the file says 0.42
// and not 0.41999998688697815.
ojson Num(float v) {
  const double d = std::stod(FormatNumber(v));
  // Whole values are stored as integers so that they print without a decimal point. The 1e9 bound
  // keeps the cast far inside the range of int64_t.
  if (d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<int64_t>(d);  // 0, not 0.0
  return d;
}

// The null pointer carries no data; its type alone tells TcEnumEntries which enum is meant.
bool IsLayerName(const std::string& name) {
  for (const auto& e : game::TcEnumEntries(static_cast<game::SortingLayersMovieClip*>(nullptr)))
    if (e.name == name) return true;
  return false;
}

// Returns a pointer into the object's own array, or null. It stays good only until that array is
// inserted into or replaced.
ojson* FindComponent(ojson& object, const std::string& type) {
  if (!object.contains("components") || !object["components"].is_array()) return nullptr;
  for (auto& c : object["components"])
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

// Matches derived types too, by asking the type registry, where FindComponent compares the exact
// type name. Components of a type the registry does not know are passed over.
bool HasComponentOfKind(const ojson& object, const char* base) {
  const eng::TypeInfo* want = eng::TypeRegistry::Get().Find(base);
  if (!want || !object.contains("components") || !object["components"].is_array()) return false;
  for (const auto& c : object["components"]) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const eng::TypeInfo* t = eng::TypeRegistry::Get().Find(c["type"].get<std::string>());
    if (t && t->IsA(*want)) return true;
  }
  return false;
}

// The first child with the name wins. As with FindComponent, the pointer goes bad when the
// children array changes size.
ojson* FindChild(ojson& object, const std::string& name) {
  if (!object.contains("children") || !object["children"].is_array()) return nullptr;
  for (auto& c : object["children"])
    if (c.is_object() && c.value("name", "") == name) return &c;
  return nullptr;
}

// The sorting layer an existing template draws on: its MovieClipProp's, else its first part's.
std::string LayerOf(ojson& object, const std::string& clip) {
  if (ojson* prop = FindComponent(object, "MovieClipProp"); prop && prop->contains("sortingLayerMovieClip") &&
                                                            (*prop)["sortingLayerMovieClip"].is_string())
    return (*prop)["sortingLayerMovieClip"].get<std::string>();
  // A static clip has its renderer on the main child itself, an animated one on the parts below,
  // so both places are tried. An empty result lets the caller fall back to "Default".
  if (ojson* main = FindChild(object, clip)) {
    if (ojson* r = FindComponent(*main, "SpriteRenderer"); r && r->contains("sortingLayer"))
      return r->value("sortingLayer", "");
    if (main->contains("children") && (*main)["children"].is_array())
      for (auto& part : (*main)["children"])
        if (ojson* r = FindComponent(part, "SpriteRenderer"); r && r->contains("sortingLayer"))
          return r->value("sortingLayer", "");
  }
  return "";
}

// The group is the text before the first underscore: "lamp_3" gives "lamp".
ojson Reattach(const std::string& sprite) {
  return {{"type", "ReattachSpriteForObject"}, {"nameSprite", sprite}, {"nameGroup", sprite.substr(0, sprite.find('_'))}};
}

// The main child of a clip: the controller, and the parts posed by the rest pose.
bool BuildClipChild(const ClipObjectOptions& o, const ArtFile& art, const std::string& layer, ojson* oldMain,
                    ojson& main, int& partCount, std::vector<std::string>& errors) {
  const std::string animRel = "anim/" + o.clip + ".json";
  auto source = ReadJsonFile(o.source / animRel, animRel, errors);
  if (!source) return false;
  AnimExport exported;
  if (!ExportAnimSource(*source, animRel, exported, errors)) return false;
  const ClipSequence* parts = exported.text.Find("parts");
  const ClipSequence* first = exported.text.Find("first");
  // The exporter accepts a sequence with 0 frames, so this check is what makes reading frames[0]
  // below valid.
  if (!parts || parts->frames.empty() || !first || first->frames.empty()) {
    errors.push_back(animRel + ": a clip needs the sequences \"parts\" and \"first\", each with a frame");
    return false;
  }
  // Every part that appears anywhere in "parts" gets a child, not just those in the rest pose. The
  // set sorts them by id; drawing order is carried by each renderer's order field instead.
  std::set<int> ids;
  std::map<int, const ClipPart*> layout;  // where "parts" puts each part, for those "first" keeps
  for (const ClipFrame& f : parts->frames)
    for (const ClipPart& p : f.parts) {
      ids.insert(p.id);
      // The first real placement of a part wins. The stored pointers lead into exported.text,
      // which must stay unchanged while layout is in use.
      if (!p.keep && !layout.count(p.id)) layout[p.id] = &p;
    }
  std::map<int, int> orderInParts;
  for (size_t i = 0; i < parts->frames[0].parts.size(); ++i) orderInParts.emplace(parts->frames[0].parts[i].id, static_cast<int>(i));

  std::set<std::string> sprites;
  for (const auto& s : art.sprites) sprites.insert(s.name);
  const ClipFrame& rest = first->frames[0];

  ojson children = ojson::array();
  bool ok = true;
  for (int id : ids) {
    const std::string plain = o.clip + "_" + std::to_string(id);
    // The plain picture is preferred: part 3 of "lamp" looks for "lamp_3" and then for
    // "lamp_3_bloodPart".
    std::string sprite = sprites.count(plain) ? plain : plain + "_bloodPart";
    if (!sprites.count(sprite)) {
      errors.push_back(art.rel + ": part " + std::to_string(id) + " has no picture (a group id=\"part-" +
                       std::to_string(id) + "\")");
      ok = false;
      // Goes on to the next part so that one run names every missing picture; the check of ok
      // after the loop then fails the build.
      continue;
    }
    const ClipPart* pose = nullptr;
    int order = -1;
    for (size_t i = 0; i < rest.parts.size(); ++i)
      if (rest.parts[i].id == id) {
        order = static_cast<int>(i);
        // A keep part in the rest frame has no placement of its own, so it borrows the one from
        // "parts", if there is any.
        pose = rest.parts[i].keep ? (layout.count(id) ? layout[id] : nullptr) : &rest.parts[i];
      }
    // A part absent from the first frame of "first" still gets a child, placed as in "parts" but
    // with its renderer disabled.
    const bool shown = order >= 0;
    if (!pose && layout.count(id)) pose = layout[id];
    // A hidden part takes its position in the first frame of "parts". If it is not there either,
    // it gets the number just above the last shown part.
    if (!shown) order = orderInParts.count(id) ? orderInParts[id] : static_cast<int>(rest.parts.size());

    ojson part = {{"name", std::to_string(id)}};
    if (pose) {
      // Only values that differ from the defaults are written, so a part at rest has no position,
      // rotation or scale field.
      if (pose->x != 0 || pose->y != 0) part["position"] = {Num(pose->x), Num(pose->y)};
      // The sign flips on the way into the template: 10 in the clip becomes -10 here.
      if (pose->rotation != 0) part["rotation"] = -pose->rotation;  // the files turn clockwise
      if (pose->scaleX != 1 || pose->scaleY != 1) part["scale"] = {Num(pose->scaleX), Num(pose->scaleY)};
    }
    ojson renderer = {{"type", "SpriteRenderer"}, {"sprite", {{"sprite", sprite}}}, {"sortingLayer", layer}, {"order", order}};
    if (pose && pose->alpha != 1) renderer["color"] = {1, 1, 1, Num(pose->alpha)};
    if (!shown) renderer["enabled"] = false;
    part["components"] = ojson::array({renderer, Reattach(sprite)});
    children.push_back(std::move(part));
  }
  if (!ok) return false;

  // A designer's settings of the controller (its drawing order, say) survive the rebuild.
  ojson controller = {{"type", "AnimationMovieClipController"}};
  // The old controller must be copied now, since the caller overwrites oldMain with the new child
  // afterwards.
  if (oldMain)
    if (ojson* c = FindComponent(*oldMain, "AnimationMovieClipController")) controller = *c;
  // Only the controller is carried over. Everything else under the old main child, including
  // settings made by hand on a part, is replaced.
  main = {{"name", o.clip}, {"components", ojson::array({controller})}, {"children", std::move(children)}};
  partCount = static_cast<int>(ids.size());
  return true;
}

// A static clip needs no keyframe source: its main child is a single renderer with one sprite,
// without a controller or children. Nothing of an old main child is kept.
bool BuildStaticChild(const ClipObjectOptions& o, const ArtFile& art, const std::string& layer, ojson& main,
                      std::vector<std::string>& errors) {
  const std::string sprite = o.clip + "_staticMovieClip";
  if (std::none_of(art.sprites.begin(), art.sprites.end(), [&](const ArtSprite& s) { return s.name == sprite; })) {
    errors.push_back(art.rel + ": not a static picture (a group id=\"static\")");
    return false;
  }
  ojson renderer = {{"type", "SpriteRenderer"}, {"sprite", {{"sprite", sprite}}}, {"sortingLayer", layer}};
  main = {{"name", o.clip}, {"components", ojson::array({renderer, Reattach(sprite)})}};
  return true;
}

// Writes the value on one line with a space after each comma and colon, which a plain dump()
// leaves out. Keys go through dump() as well, so they are quoted and escaped properly.
void Compact(const ojson& j, std::string& out) {
  if (j.is_object()) {
    out += "{";
    bool firstKey = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!firstKey) out += ", ";
      firstKey = false;
      out += ojson(it.key()).dump() + ": ";
      Compact(it.value(), out);
    }
    out += "}";
  } else if (j.is_array()) {
    out += "[";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      Compact(j[i], out);
    }
    out += "]";
  } else {
    out += j.dump();
  }
}

void Format(const ojson& j, size_t indent, size_t lead, std::string& out) {
  std::string line;
  Compact(j, line);
  // Lead is the width of the key already on the line. At indent 4, "position": takes 12 characters
  // with its space and [0, 0.42] takes 9, so 25 fits in 120 and stays on one line. Scalars and
  // empty containers are never broken, however long the line gets.
  if ((!j.is_structured() || indent + lead + line.size() <= kLineWidth) || j.empty()) {
    out += line;
    return;
  }
  const std::string pad(indent + 2, ' ');
  if (j.is_object()) {
    out += "{\n";
    size_t n = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string key = ojson(it.key()).dump() + ": ";
      out += pad + key;
      Format(it.value(), indent + 2, key.size(), out);
      out += ++n < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "}";
  } else {
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      out += pad;
      // A list item has no key in front of it, so its lead is 0.
      Format(j[i], indent + 2, 0, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "]";
  }
}

}  // namespace

std::string FormatTemplateJson(const ojson& j) {
  std::string out;
  Format(j, 0, 0, out);
  return out + "\n";
}

bool BuildClipObject(const ClipObjectOptions& o, ClipObjectResult& out, std::vector<std::string>& errors) {
  std::string why;
  // Both names become parts of file paths below, so they are checked before a path is built from
  // them.
  if (!IsValidClipName(o.clip, &why)) {
    errors.push_back("\"" + o.clip + "\": " + why);
    return false;
  }
  const std::string templateName = o.templateName.empty() ? o.clip : o.templateName;
  if (!eng::Resources::IsSafeName(templateName)) {
    errors.push_back("\"" + templateName + "\": a template name stays inside templates/");
    return false;
  }
  // Clears what an earlier call left, so parts and rebuilt describe this build alone.
  out = {};
  out.file = o.source / "templates" / (templateName + ".json");
  const std::string templateRel = "templates/" + templateName + ".json";

  // The clip's pictures say which parts it has and which are tinted with blood.
  const std::string artRel = "art/" + o.clip + "/" + o.clip + ".svg";
  eng::BoundedRead svg = eng::ReadRegularFile(o.source / artRel, eng::kSceneFileLimit);
  if (!svg.bytes) {
    errors.push_back(artRel + ": " + (svg.missing ? "no such file" : svg.problem));
    return false;
  }
  ArtFile art{o.source / artRel, artRel, o.clip, false, {}};
  BuildLog log;
  if (!ReadArtSprites(art, *svg.bytes, log)) {
    // Only the first message of the log is passed on, or a general one when the log has none.
    errors.push_back(log.errors().empty() ? artRel + ": cannot read its pictures" : log.errors().front());
    return false;
  }

  ojson object;
  ojson* root = nullptr;
  if (fs::exists(o.source / "templates" / (templateName + ".json"))) {
    auto old = ReadJsonFile(out.file, templateRel, errors);
    if (!old) return false;
    // The whole document is taken over, so fields beside "object" and settings on the root survive
    // the rebuild.
    object = std::move(*old);
    if (!object.is_object() || !object.contains("object") || !object["object"].is_object()) {
      errors.push_back(templateRel + ": not an object template ({\"object\": {...}})");
      return false;
    }
    // Root points into object, so object must not be moved or reassigned until the last change
    // through root is done.
    root = &object["object"];
    out.rebuilt = true;
  } else {
    object = {{"object", {{"id", o.clip}, {"name", o.clip}, {"components", ojson::array()}, {"children", ojson::array()}}}};
    root = &object["object"];
  }
  // An existing template may lack either list, and the inserts further down need both.
  if (!root->contains("components")) (*root)["components"] = ojson::array();
  if (!root->contains("children")) (*root)["children"] = ojson::array();

  // A layer given in the options wins, then the one the template already uses, then "Default". The
  // name is checked whichever way it came, so a stale layer in an old template is refused too.
  std::string layer = o.layer.empty() ? LayerOf(*root, o.clip) : o.layer;
  if (layer.empty()) layer = "Default";
  if (!IsLayerName(layer)) {
    errors.push_back("\"" + layer + "\" is not a sorting layer of the clips");
    return false;
  }

  ojson* oldMain = FindChild(*root, o.clip);
  ojson main;
  if (o.isStatic ? !BuildStaticChild(o, art, layer, main, errors)
                 : !BuildClipChild(o, art, layer, oldMain, main, out.parts, errors))
    return false;
  // Replacing in place keeps the child's position among its siblings. A new main child goes to the
  // front of the list.
  if (oldMain) *oldMain = std::move(main);
  else (*root)["children"].insert((*root)["children"].begin(), std::move(main));

  // What the game and the tools read off the root.
  if (o.isStatic && !HasComponentOfKind(*root, "StaticMovieClip"))
    (*root)["components"].insert((*root)["components"].begin(), ojson{{"type", "StaticMovieClip"}});
  // Looked up only after the possible insert above, which shifts the components and would leave an
  // earlier pointer stale.
  ojson* prop = FindComponent(*root, "MovieClipProp");
  // An existing component keeps its other fields; just the ones assigned below are overwritten.
  if (!prop) {
    (*root)["components"].push_back({{"type", "MovieClipProp"}});
    prop = &(*root)["components"].back();
  }
  (*prop)["sortingLayerMovieClip"] = layer;
  (*prop)["spritesAtlas"] = kLowSheets;
  // For an animated "lamp" this is "movieClips/lamp". A static build leaves the field as it finds
  // it.
  if (!o.isStatic) (*prop)["animationsFil"] = "movieClips/" + o.clip;
  out.object = std::move(object);
  return true;
}

}  // namespace tools
