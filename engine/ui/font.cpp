/*
 * Turns font names into open SDL_ttf faces in three stages: a name is looked up in the table read
 * from fonts.json, the files it lists are located on disk, and a located file is opened at a pixel
 * size. Knows, Names and Faces call Sync first, so they follow a change of content folder; Open
 * works from a path alone. One shared library holds the table, the resolved path lists and the
 * open faces.
 */
#include "engine/ui/font.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
// Returns the pointer by reference so that Get can fill it and Reset can clear it.
FontLibrary*& Instance() {
  static FontLibrary* library = nullptr;
  return library;
}
}  // namespace

FontLibrary& FontLibrary::Get() {
  if (!Instance()) {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::Error("SDL_ttf could not start: ", TTF_GetError());
    Instance() = new FontLibrary();
  }
  return *Instance();
}

// Pointers handed out by Open and lists returned by Faces die with the library. SDL_ttf itself
// stays started, and the next Get builds an empty library.
void FontLibrary::Reset() {
  delete Instance();
  Instance() = nullptr;
}

FontLibrary::~FontLibrary() {
  // Open stores null for files that failed, so entries must be checked before closing.
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
}

void FontLibrary::Sync() {
  Engine* e = Engine::TryGet();
  std::string root = e ? e->resources().root().string() : std::string();
  if (root == root_) return;
  // Recorded before parsing, so a broken fonts.json is reported once per content folder and not on
  // each lookup.
  root_ = root;
  // Clearing faces_ invalidates references returned by Faces. Open faces are kept, since their
  // keys are paths and not font names.
  table_.clear();
  faces_.clear();
  haveTable_ = false;
  if (!e || root.empty() || !e->resources().Exists("fonts.json")) return;
  std::string err;
  auto text = e->resources().LoadText("fonts.json");
  nlohmann::json doc;
  try {
    // Text that could not be loaded is parsed as an empty string, which the parser rejects, so it
    // ends in the same error branch.
    doc = nlohmann::json::parse(text ? *text : std::string());
  } catch (const nlohmann::json::parse_error& ex) {
    Log::Error("fonts.json: ", ex.what(), "; every font is DejaVu Sans");
    return;
  }
  const nlohmann::json* fonts = doc.is_object() && doc.contains("fonts") ? &doc["fonts"] : nullptr;
  if (!fonts || !fonts->is_object()) {
    Log::Error("fonts.json: expected {\"fonts\": {name: {\"file\": ...}}}; every font is DejaVu Sans");
    return;
  }
  // Set even if the entries below are all skipped; Knows then refuses every name but the empty
  // one.
  haveTable_ = true;
  for (auto it = fonts->begin(); it != fonts->end(); ++it) {
    Entry entry;
    const auto& v = it.value();
    // A plain string is short for an object with only "file". Fallbacks that are not strings are
    // dropped silently.
    if (v.is_string()) {
      entry.file = v.get<std::string>();
    } else if (v.is_object() && v.contains("file") && v["file"].is_string()) {
      entry.file = v["file"].get<std::string>();
      if (v.contains("fallbacks") && v["fallbacks"].is_array())
        for (const auto& f : v["fallbacks"])
          if (f.is_string()) entry.fallbacks.push_back(f.get<std::string>());
    } else {
      Log::Error("fonts.json: font \"", it.key(), "\": expected {\"file\": \"...\"}; skipped");
      continue;
    }
    table_[it.key()] = std::move(entry);
  }
}

bool FontLibrary::Knows(const std::string& name) {
  Sync();
  return !haveTable_ || name.empty() || table_.count(name) > 0;
}

std::vector<std::string> FontLibrary::Names() {
  Sync();
  std::vector<std::string> out;
  for (const auto& [k, v] : table_) out.push_back(k);
  return out;
}

std::optional<fs::path> FontLibrary::Locate(const std::string& file) {
  std::error_code ec;
  fs::path p(file);
  if (p.is_absolute()) {
    if (fs::is_regular_file(p, ec)) return p;
    // A missing absolute path is reduced to its file name, so a font installed in another
    // directory under /usr/share/fonts is still found by the index.
    p = p.filename();
  }
  if (Engine* e = Engine::TryGet(); e && !e->resources().root().empty() && Resources::IsSafeName(file))
    if (e->resources().Exists(file)) return e->resources().Resolve(file);
  // The system folder is walked once per library, on the first file not found earlier. When two
  // files share a name, the first one met is kept.
  if (!indexed_) {
    indexed_ = true;
    for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) systemIndex_.emplace(it->path().filename().string(), it->path());
  }
  if (auto it = systemIndex_.find(p.filename().string()); it != systemIndex_.end()) return it->second;
  return std::nullopt;
}

const std::vector<fs::path>& FontLibrary::Faces(const std::string& requested) {
  Sync();
  std::string name = requested;
  // Without "body" the default is the first name in sorted order; with an empty table the name
  // stays empty and only the last resort is added.
  if (name.empty()) name = table_.count("body") ? "body" : (table_.empty() ? "" : table_.begin()->first);
  auto cached = faces_.find(name);
  if (cached != faces_.end()) return cached->second;

  std::vector<fs::path> out;
  auto add = [&](const std::string& file) {
    if (auto p = Locate(file)) {
      // Duplicates are dropped: a table that lists DejaVuSans.ttf as a fallback gets it once,
      // although it is added again at the end when both lead to the same path.
      if (std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
    } else if (!warned_[file]) {
      warned_[file] = true;
      Log::Warn("font file \"", file, "\" of font \"", name, "\" is not installed; using its fallbacks");
    }
  };
  if (auto it = table_.find(name); it != table_.end()) {
    add(it->second.file);
    for (const auto& f : it->second.fallbacks) {
      // Only the other font's own file is taken, not its fallbacks, so two fonts naming each other
      // cannot loop.
      if (auto other = table_.find(f); other != table_.end() && f != name) add(other->second.file);
      else add(f);
    }
  }
  add(kFallbackFontFile);
  return faces_[name] = std::move(out);
}

TTF_Font* FontLibrary::Open(const fs::path& file, int pixelSize) {
  // Clamped before the key is made, so sizes 1024 and 2000 share one face.
  pixelSize = std::clamp(pixelSize, 1, 1024);
  auto key = std::make_pair(file.string(), pixelSize);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixelSize);
  if (!f) {
    if (!warned_[file.string()]) {
      warned_[file.string()] = true;
      Log::Error("cannot open the font ", file.string(), ": ", TTF_GetError());
    }
  } else {
    // Glyphs are measured one by one for wrapping, so pairs are not kerned.
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  // A failure is stored as null too, so the file is not tried again at this size.
  return open_[key] = f;
}

void FieldCodec<FontRef>::Read(const nlohmann::json& j, FontRef& out, FieldReader& r) {
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  if (!j.is_object() || !j.contains("font") || !j["font"].is_string())
    r.Fail("expected {\"font\": \"name\"}, got " + detail::Describe(j));
  std::string name = j["font"].get<std::string>();
  // Checked while the field is read, because Faces would quietly give an unknown name nothing but
  // DejaVu Sans.
  if (!FontLibrary::Get().Knows(name)) {
    std::string known;
    for (const auto& n : FontLibrary::Get().Names()) known += (known.empty() ? "" : ", ") + n;
    r.Fail("unknown font \"" + name + "\" (fonts.json lists: " + known + ")");
  }
  out.name = name;
}

}  // namespace eng
