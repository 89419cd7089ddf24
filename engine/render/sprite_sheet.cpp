/*
 * Turns sheet sidecars into shared, read-only sprites and answers lookups by sprite name.
 * SpriteSheet::Load parses one sidecar, checks each entry and ties the good ones to one shared
 * picture; SpriteLibrary files the results in maps that live as long as the process. Lookups go
 * through Sync, which compares the engine's content folder with the one last seen and reloads when
 * it differs. Scene fields reach the same library through the FieldCodec reader at the end.
 */
#include "engine/render/sprite_sheet.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {

// One sidecar entry, or an error text.
std::string ParseEntry(const nlohmann::json& e, float defaultPpu, Sprite& s) {
  if (!e.is_object()) return "expected an object";
  auto name = e.find("name");
  if (name == e.end() || !name->is_string() || name->get<std::string>().empty()) return "\"name\" must be a text";
  // Stored before the other checks, so the caller can name the sprite in its log line even when a
  // later check rejects the entry.
  s.name = name->get<std::string>();
  auto whole = [&](const char* key, int& out) -> bool {
    auto it = e.find(key);
    if (it == e.end() || !it->is_number()) return false;
    double v = it->get<double>();
    if (v < 0 || v > 1e6) return false;
    // Rounds to the nearest pixel: 12.6 becomes 13, and a width of 0.4 becomes 0, which the
    // empty-rectangle check then rejects. The range test above keeps the cast within int.
    out = static_cast<int>(v + 0.5);
    return true;
  };
  if (!whole("x", s.x) || !whole("y", s.y) || !whole("w", s.w) || !whole("h", s.h))
    return "\"x\", \"y\", \"w\" and \"h\" must be pixel numbers";
  if (s.w <= 0 || s.h <= 0) return "the rectangle is empty";
  auto number = [&](const char* key, float fallback, float& out) -> bool {
    auto it = e.find(key);
    // A missing key takes the fallback, but a key of the wrong type fails the entry rather than
    // quietly using the default.
    if (it == e.end()) {
      out = fallback;
      return true;
    }
    if (!it->is_number()) return false;
    out = it->get<float>();
    return std::isfinite(out);
  };
  if (!number("pivotX", 0.5f, s.pivot.x) || !number("pivotY", 0.5f, s.pivot.y)) return "the pivot must be numbers";
  if (!number("pixelsPerUnit", defaultPpu, s.pixelsPerUnit) || s.pixelsPerUnit <= 0)
    return "\"pixelsPerUnit\" must be a positive number";
  if (auto b = e.find("border"); b != e.end()) {
    if (!b->is_array() || b->size() != 4) return "\"border\" must be [left, bottom, right, top]";
    for (const auto& v : *b)
      if (!v.is_number() || v.get<float>() < 0) return "\"border\" must be [left, bottom, right, top]";
    s.border = {(*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(), (*b)[3].get<float>()};
  }
  if (auto o = e.find("opaque"); o != e.end()) {
    if (!o->is_array() || o->size() != 4 ||
        !std::all_of(o->begin(), o->end(), [](const nlohmann::json& v) { return v.is_number_integer(); }))
      return "\"opaque\" must be [x, y, w, h] in whole pixels";
    s.opaque = {(*o)[0].get<int>(), (*o)[1].get<int>(), (*o)[2].get<int>(), (*o)[3].get<int>()};
    // The opaque part is relative to the sprite, not the picture. In a 64x32 sprite, [8, 4, 48,
    // 24] ends at 56 and 28 and passes; [60, 0, 8, 8] ends at 68 and is refused.
    if (s.opaque.x < 0 || s.opaque.y < 0 || s.opaque.w <= 0 || s.opaque.h <= 0 || s.opaque.x + s.opaque.w > s.w ||
        s.opaque.y + s.opaque.h > s.h)
      return "\"opaque\" lies outside the sprite";
  }
  return {};
}

}  // namespace

std::optional<std::vector<SpriteRef>> SpriteSheet::Load(Resources& resources, const std::string& sheetName,
                                                        bool low16Bit) {
  const std::string jsonName = sheetName + ".json";
  const std::string pngName = sheetName + ".png";
  auto text = resources.LoadText(jsonName);
  if (!text) {
    Log::Error("sprite sheet ", jsonName, ": file not found");
    return std::nullopt;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error("sprite sheet ", jsonName, ": ", e.what());
    return std::nullopt;
  }
  float defaultPpu = 100;
  // Points at the whole document for a bare list, or at its "sprites" member below; either way it
  // points into doc, which must outlive the loop.
  const nlohmann::json* list = &doc;
  if (doc.is_object()) {
    if (auto p = doc.find("pixelsPerUnit"); p != doc.end() && p->is_number() && p->get<float>() > 0)
      defaultPpu = p->get<float>();
    auto it = doc.find("sprites");
    if (it == doc.end()) {
      Log::Error("sprite sheet ", jsonName, ": no \"sprites\" list");
      return std::nullopt;
    }
    list = &*it;
  }
  if (!list->is_array()) {
    Log::Error("sprite sheet ", jsonName, ": \"sprites\" must be a list");
    return std::nullopt;
  }

  // One decoded picture per sheet, whoever loads its sprites.
  std::shared_ptr<Texture> texture = Texture::Shared(resources, pngName, low16Bit);

  std::vector<SpriteRef> out;
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    Sprite s;
    std::string problem = ParseEntry((*list)[i], defaultPpu, s);
    // Checked only when there is a picture, so sprites of an unreadable one still come back. In a
    // picture 256 wide, x 200 with w 64 ends at 264 and is skipped. The size is known before a
    // PNG's pixels are decoded, so this does not wait for them.
    if (problem.empty() && texture && (s.x + s.w > texture->width() || s.y + s.h > texture->height()))
      problem = "the rectangle lies outside the " + std::to_string(texture->width()) + "x" +
                std::to_string(texture->height()) + " picture";
    if (!problem.empty()) {
      Log::Error("sprite sheet ", jsonName, ": sprite ", i, (s.name.empty() ? "" : " \"" + s.name + "\""), ": ", problem,
                 "; skipped");
      continue;
    }
    s.texture = texture;
    out.push_back(std::make_shared<const Sprite>(std::move(s)));
  }
  return out;
}

SpriteLibrary& SpriteLibrary::Get() {
  static SpriteLibrary library;
  return library;
}

// Assigns over the one static object, so references from an earlier Get() stay valid and see the
// emptied library.
void SpriteLibrary::Reset() { Get() = SpriteLibrary(); }

// Brings the sheet maps in line with the current engine; AddSheet, Find and size call it first.
// With no engine the root is empty, which also counts as a change and drops the old sheet sprites.
// Sprites in made_ are left alone, since they came from no folder.
void SpriteLibrary::Sync() {
  Engine* e = Engine::TryGet();
  std::string root = e ? e->resources().root().string() : std::string();
  if (root != root_) {
    // Another content folder (a new engine): what came from the old one is stale.
    root_ = root;
    sprites_.clear();
    sheetOf_.clear();
    numberedLoaded_ = false;
    if (e)
      for (const auto& s : sheets_)
        if (auto sprites = SpriteSheet::Load(e->resources(), s)) File(*sprites, s);
  }
  if (!numberedLoaded_ && e && !root_.empty()) {
    // Set before loading, so a missing or broken sheet is not tried again on every lookup.
    numberedLoaded_ = true;
    for (const auto& [prefix, count] : numbered_)
      for (int i = 0; i < count; ++i) {
        std::string name = prefix + std::to_string(i);
        // Asking first ends the run quietly, where Load would log an error. With count 5 and only
        // sheets 0 and 1 present, the loop stops at 2.
        if (!e->resources().Exists(name + ".json")) break;
        auto sprites = SpriteSheet::Load(e->resources(), name);
        if (!sprites) break;
        File(*sprites, name);
      }
  }
}

void SpriteLibrary::File(const std::vector<SpriteRef>& sprites, const std::string& sheet) {
  for (const auto& s : sprites) {
    // emplace leaves an existing entry untouched, so the first sprite filed under a name stays;
    // sheetOf_ remembers its sheet for the warning.
    auto [it, added] = sprites_.emplace(s->name, s);
    if (added) {
      sheetOf_[s->name] = sheet;
    } else {
      Log::Warn("sprite \"", s->name, "\" of sheet ", sheet, " is also in sheet ", sheetOf_[s->name],
                "; the first one is used");
    }
  }
}

bool SpriteLibrary::AddSheet(const std::string& sheetName) {
  // Must come before filing: a pending folder change would otherwise clear the new sprites at the
  // next lookup. It also files due numbered sheets first, so they win name clashes with this one.
  Sync();
  if (std::find(sheets_.begin(), sheets_.end(), sheetName) != sheets_.end()) return true;
  Engine* e = Engine::TryGet();
  if (!e) {
    Log::Error("sprite sheet ", sheetName, ": no engine to load it with");
    return false;
  }
  auto sprites = SpriteSheet::Load(e->resources(), sheetName);
  if (!sprites) return false;
  // Remembered only after a successful load, so a sheet that failed can be added again later.
  sheets_.push_back(sheetName);
  File(*sprites, sheetName);
  return true;
}

void SpriteLibrary::AddNumberedSheets(const std::string& prefix, int count) {
  // A prefix is registered once; a second call with the same prefix is ignored, even with another
  // count.
  for (const auto& n : numbered_)
    if (n.first == prefix) return;
  numbered_.emplace_back(prefix, count);
  numberedLoaded_ = false;
}

void SpriteLibrary::Add(SpriteRef sprite) {
  // Unlike sheet sprites, a later sprite made in code replaces an earlier one of the same name.
  // Null is ignored.
  if (sprite) made_[sprite->name] = std::move(sprite);
}

SpriteRef SpriteLibrary::Find(const std::string& name) {
  // Sprites made in code come first: they hide a sheet sprite of the same name and are found
  // without an engine or any loading.
  if (auto it = made_.find(name); it != made_.end()) return it->second;
  Sync();
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

size_t SpriteLibrary::size() {
  Sync();
  // A name present in both maps counts twice here, though Find returns only the one made in code.
  return sprites_.size() + made_.size();
}

void FieldCodec<SpriteRef>::Read(const nlohmann::json& j, SpriteRef& out, FieldReader& r) {
  // Both null and an empty name mean "no sprite" and clear the field without an error.
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_object() || !j.contains("sprite") || !j["sprite"].is_string())
    r.Fail("expected {\"sprite\": \"name\"}, got " + detail::Describe(j));
  std::string name = j["sprite"].get<std::string>();
  if (name.empty()) {
    out.reset();
    return;
  }
  // This lookup may itself load sheets through Sync. An unknown name leaves the field null before
  // the failure is reported.
  out = SpriteLibrary::Get().Find(name);
  if (!out) r.Fail("unknown sprite \"" + name + "\" (no loaded sprite sheet has it)");
}

}  // namespace eng
