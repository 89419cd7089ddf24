/*
 * Finds the SVG pictures of the content folder and works out which sprites each one gives. ScanArt
 * walks the folders and fills in path, rel and clip, leaving the sprite list empty; ReadArtSprites
 * then takes such an entry with the file's text and fills the list. The clip field steers the
 * second step: empty means an interface picture, anything else a clip with numbered parts or a
 * static group. Problems go to the BuildLog and the work mostly carries on, so one run can report
 * several of them.
 */
#include "tools/assets/art_sources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>

#include "tools/assets/file_util.h"

namespace tools {

namespace fs = std::filesystem;

// The reason is written on failure alone, and a null pointer is accepted by callers that do not
// need it.
bool IsValidClipName(const std::string& name, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.empty()) return fail("a clip name cannot be empty");
  // The character test below would refuse an underscore as well; this one comes first to give the
  // more exact message.
  if (name.find('_') != std::string::npos) return fail("a clip name holds no underscore");
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
      return fail("a clip name uses only letters, digits and \"-\"");
  if (name == "ui" || name == "back") return fail("\"ui\" and \"back\" are folders of their own, not clips");
  return true;
}

namespace {

// pugixml keeps namespace prefixes in element names, so "svg:g" is cut to "g" and prefixed files
// read like plain ones.
std::string LocalName(const char* qualified) {
  std::string n = qualified;
  size_t colon = n.find(':');
  return colon == std::string::npos ? n : n.substr(colon + 1);
}

bool IsSpriteNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// "part-12" -> 12, "part-3-bloodPart" -> 3 with blood set. Anything else: false.
bool ParsePartGroup(const std::string& id, int& part, bool& blood) {
  static const std::string prefix = "part-", bloodSuffix = "-bloodPart";
  if (id.rfind(prefix, 0) != 0) return false;
  std::string rest = id.substr(prefix.size());
  // The size must be greater, not equal, so that something is left for the number once the suffix
  // is cut off.
  blood = rest.size() > bloodSuffix.size() && rest.compare(rest.size() - bloodSuffix.size(), bloodSuffix.size(), bloodSuffix) == 0;
  if (blood) rest.resize(rest.size() - bloodSuffix.size());
  // Five digits at most keep stoi from overflowing. The limit of 32767 afterwards is the largest
  // id that fits the 16-bit id of a clip part.
  if (rest.empty() || rest.size() > 5) return false;
  for (char c : rest)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  part = std::stoi(rest);
  return part <= 32767;
}

// data-border="left bottom right top", HD pixels.
bool ReadBorder(const pugi::xml_node& g, std::optional<std::array<float, 4>>& out, std::string& error) {
  // A group without the attribute is fine and leaves the border unset. The border is stored once
  // all four values have been read, so a failure leaves it unset too.
  pugi::xml_attribute a = g.attribute("data-border");
  if (!a) return true;
  std::array<float, 4> b{};
  const char* p = a.value();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // Written as !(v >= 0) so that NaN, which strtod accepts, is refused along with negative
    // sizes. Infinity fails the upper limit.
    if (end == p || !(v >= 0) || v > 4096) {
      error = "data-border is four pixel sizes \"left bottom right top\", got \"" + std::string(a.value()) + "\"";
      return false;
    }
    b[i] = static_cast<float>(v);
    p = end;
  }
  while (*p == ' ') ++p;
  // Text left after the fourth number, such as a fifth size or a unit, is an error.
  if (*p) {
    error = "data-border is four pixel sizes \"left bottom right top\", got \"" + std::string(a.value()) + "\"";
    return false;
  }
  out = b;
  return true;
}

}  // namespace

// Needs file.clip set beforehand. After a bad group it goes on with the next and returns false at
// the end, so on false the sprite list may be partly filled.
bool ReadArtSprites(ArtFile& file, const std::string& text, BuildLog& log) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    log.Error(file.rel + ": not readable SVG (" + parsed.description() + " at byte " +
              std::to_string(parsed.offset) + ")");
    return false;
  }
  pugi::xml_node root = doc.document_element();
  if (LocalName(root.name()) != "svg") {
    log.Error(file.rel + ": the root element is <" + std::string(root.name()) + ">, not <svg>");
    return false;
  }
  bool ok = true;
  std::set<std::string> names;
  std::set<int> partIds;
  file.sprites.clear();
  auto add = [&](ArtSprite s) {
    // Catches two groups with one id, in an interface picture or two "static" groups in a clip.
    // Repeated parts are caught earlier, by number.
    if (!names.insert(s.name).second) {
      log.Error(file.rel + ": group \"" + s.group + "\": sprite " + s.name + " is drawn twice");
      ok = false;
      return;
    }
    file.sprites.push_back(std::move(s));
  };
  // Looks at direct children of the root only; groups nested deeper are part of the drawing of the
  // group around them.
  for (pugi::xml_node g : root.children()) {
    if (g.type() != pugi::node_element || LocalName(g.name()) != "g") continue;
    std::string id = g.attribute("id").as_string();
    std::optional<std::array<float, 4>> border;
    std::string borderError;
    if (!ReadBorder(g, border, borderError)) {
      log.Error(file.rel + ": group \"" + id + "\": " + borderError);
      ok = false;
      continue;
    }
    if (file.clip.empty()) {  // interface picture
      // Groups without an id are passed over silently here. If no group gives a sprite, the whole
      // file becomes one below.
      if (id.empty()) continue;
      std::string place = file.rel + ": group \"" + id + "\": ";
      // The underscore must have something before it: "hud_pause" passes, "pause" and "_pause" do
      // not.
      if (!std::all_of(id.begin(), id.end(), IsSpriteNameChar)) {
        log.Error(place + "sprite names use only letters, digits, \"_\" and \"-\"");
        ok = false;
      } else if (id.find('_') == std::string::npos || id.front() == '_') {
        log.Error(place + "a sprite name needs an underscore after its group (\"hud_" + id + "\")");
        ok = false;
      } else {
        add({id, id, true, true, border});
      }
      continue;
    }
    std::string place = file.rel + ": group \"" + id + "\": ";
    int part = 0;
    bool blood = false;
    if (id == "static" || id == "static-bloodPart") {
      add({id, file.clip + "_staticMovieClip" + (id == "static" ? "" : "_bloodPart"), false, false, border});
      file.isStatic = true;
    } else if (ParsePartGroup(id, part, blood)) {
      // Compared by number, so "part-3" and "part-3-bloodPart" exclude each other although their
      // sprite names differ, and so do "part-3" and "part-03".
      if (!partIds.insert(part).second) {
        log.Error(place + "part " + std::to_string(part) + " is drawn twice");
        ok = false;
        continue;
      }
      // For clip "lamp", "part-3" gives lamp_3 and "part-3-bloodPart" gives lamp_3_bloodPart. The
      // name is built from the parsed number, so "part-03" gives lamp_3 as well.
      add({id, file.clip + "_" + std::to_string(part) + (blood ? "_bloodPart" : ""), false, false, border});
    } else if (id.rfind("part", 0) == 0 || id.rfind("static", 0) == 0) {
      // Ids that start like a part but do not parse, such as "part12", are taken for typing
      // mistakes and fail the file. Other ids just get a warning.
      log.Error(place + "expected \"part-<N>\", \"part-<N>-bloodPart\" or \"static\"");
      ok = false;
    } else {
      log.Warn(place + "not a part; left out of the sheets");
    }
  }
  if (!file.clip.empty()) {
    // Tested after the loop because the static group and the parts may come in any order.
    if (file.isStatic && !partIds.empty()) {
      log.Error(file.rel + ": a static clip has only its \"static\" group, no parts");
      ok = false;
    }
    if (file.sprites.empty()) {
      log.Error(file.rel + ": no group id=\"part-<N>\" or id=\"static\" at the top level");
      ok = false;
    }
  } else if (file.sprites.empty()) {
    std::string name = file.path.stem().string();
    if (name.find('_') == std::string::npos || !std::all_of(name.begin(), name.end(), IsSpriteNameChar)) {
      log.Error(file.rel + ": a picture without ided groups is one sprite named after the file, and sprite "
                "names need an underscore after their group (e.g. ui/hud_" + name + ".svg)");
      ok = false;
    } else {
      // The empty group name stands for the whole picture, which has no group to take a border
      // from.
      add({"", name, true, true, std::nullopt});
    }
  }
  return ok;
}

// A content folder without "art" gives an empty scan and no error.
ArtScan ScanArt(const fs::path& contentDir, BuildLog& log) {
  ArtScan scan;
  fs::path art = contentDir / "art";
  std::error_code ec;
  if (!fs::is_directory(art, ec)) return scan;
  std::vector<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(art, ec)) {
    if (e.is_directory()) dirs.push_back(e.path());
    else if (e.path().extension() == ".svg")
      log.Error(RelativeName(e.path(), contentDir) + ": art lives in art/<clip>/<clip>.svg, art/ui or art/back");
  }
  // Directory iteration has no set order; sorting keeps the results and messages the same from run
  // to run.
  std::sort(dirs.begin(), dirs.end());
  for (const auto& dir : dirs) {
    std::string name = dir.filename().string();
    std::vector<fs::path> svgs;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file() && e.path().extension() == ".svg") svgs.push_back(e.path());
    std::sort(svgs.begin(), svgs.end());
    if (name == "back") {
      for (const auto& svg : svgs) {
        std::string stem = svg.stem().string(), why;
        // "forest_day" is checked as "forest". The length test leaves at least one character
        // before the ending, and "dark_forest_day" is refused because "dark_forest" still holds an
        // underscore.
        if (stem.find('_') != std::string::npos && stem.size() > 4 && stem.compare(stem.size() - 4, 4, "_day") == 0 &&
            IsValidClipName(stem.substr(0, stem.size() - 4), &why)) {
          scan.backs.push_back(svg);
        } else if (IsValidClipName(stem, &why)) {
          scan.backs.push_back(svg);
        } else {
          log.Error(RelativeName(svg, contentDir) + ": background names use letters, digits, \"-\" and an optional \"_day\" ending");
        }
      }
      continue;
    }
    if (name == "ui") {
      // The empty clip name is what marks these as interface pictures for ReadArtSprites.
      for (const auto& svg : svgs) scan.files.push_back({svg, RelativeName(svg, contentDir), "", false, {}});
      continue;
    }
    std::string why;
    if (!IsValidClipName(name, &why)) {
      log.Error(RelativeName(dir, contentDir) + ": " + why);
      continue;
    }
    fs::path main = dir / (name + ".svg");
    bool found = false;
    for (const auto& svg : svgs) {
      // Both paths are built from the same dir, so comparing them as written is enough. Further
      // SVGs in the folder get a warning, while a missing main picture is an error.
      if (svg == main) found = true;
      else log.Warn(RelativeName(svg, contentDir) + ": only " + name + ".svg of this folder is read");
    }
    if (!found) {
      log.Error(RelativeName(dir, contentDir) + ": the clip's picture must be " + name + ".svg");
      continue;
    }
    scan.files.push_back({main, RelativeName(main, contentDir), name, false, {}});
  }
  // Sorting the folders was not enough: as paths "lamp" comes before "lamp-2", but as text
  // "art/lamp-2/" comes before "art/lamp/", since "-" sorts before "/".
  std::sort(scan.files.begin(), scan.files.end(), [](const ArtFile& a, const ArtFile& b) { return a.rel < b.rel; });
  return scan;
}

}  // namespace tools
