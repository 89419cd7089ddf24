/*
 * Turns a parsed keyframe source into clip text that spells out every frame. The part list is read
 * first, because keys are accepted only for ids found there. Each sequence then has its keys
 * checked into a table per part, and that table is sampled frame by frame: values are eased
 * between keys, rounded, and the parts sorted into drawing order. Problems go through one
 * Reporter, which collects messages and remembers the failure, so a bad entry is usually skipped
 * and one run can list several problems.
 */
#include "tools/anim/anim_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/time/easing.h"

namespace tools {

namespace {

using Json = nlohmann::ordered_json;

// The defaults are the rest pose, and each key starts from a fresh one, so nothing carries over
// from the key before. Values stay double until a frame is written, so rounding happens once,
// after easing.
struct Placement {
  double x = 0, y = 0, rotation = 0, alpha = 1, scaleX = 1, scaleY = 1;
};

// One checked key of one part. Its placement counts only when hold is false.
struct Key {
  int frame = 0;
  Placement at;
  bool hold = false;
  // Unset means the z of an earlier key goes on, or the part's own z from the part list when no
  // key has set one.
  std::optional<double> z;
  std::optional<eng::Ease> ease;  // for the stretch from this key to the next
  // When this is false and ease is unset, the key names no curve and the sequence's applies.
  bool step = false;
};

// Holds references to the caller's file name and error list, so it must not outlive the call. Once
// ok turns false it stays false, and it becomes the export's result.
struct Reporter {
  const std::string& file;
  std::vector<std::string>& errors;
  bool ok = true;
  void operator()(const std::string& place, const std::string& message) {
    ok = false;
    errors.push_back(file + ": " + (place.empty() ? message : place + ": " + message));
  }
};

// "inOutQuad", "easeInOutQuad", "linear", "step". Step is not an engine curve: it means no
// in-between at all.
bool ReadEase(const Json& v, std::optional<eng::Ease>& ease, bool& step) {
  if (!v.is_string()) return false;
  std::string name = v.get<std::string>();
  // Step and a curve exclude each other: "step" leaves ease as it was, and a named curve leaves
  // step false.
  step = false;
  if (name == "step") {
    step = true;
    return true;
  }
  if (auto e = eng::EaseFromName(name)) {
    ease = *e;
    return true;
  }
  // The short form is tried second: "inOutQuad" becomes "easeinOutQuad", and raising the letter at
  // index 4 gives "easeInOutQuad".
  if (!name.empty()) {
    std::string full = "ease" + name;
    full[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(full[4])));
    if (auto e = eng::EaseFromName(full)) {
      ease = *e;
      return true;
    }
  }
  return false;
}

// Ids are stored as int16_t in ClipPart, so anything outside -32768..32767 is refused here instead
// of being cut down later.
std::optional<int> ReadPartId(const Json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  long long id = v.get<long long>();
  if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int>(id);
}

// Whole numbers from text keys ("12") as JSON objects write them.
std::optional<int> ParseIntText(const std::string& s) {
  // Six characters are enough for "-32768", the longest 16-bit id, and keep std::stoi from
  // overflowing. A text such as "999999" still passes, but the caller refuses it because it
  // matches no listed part.
  if (s.empty() || s.size() > 6) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
  return std::stoi(s);
}

// Rounds to four decimals, so 0.123456 becomes 0.1235. A tiny negative such as -0.00001 rounds to
// negative zero, which compares equal to 0.0 and is returned as plain 0.
double Round4(double v) {
  double r = std::round(v * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;
}

// Keys that begin with an underscore are notes; they are skipped wherever unknown fields are
// reported.
bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

}  // namespace

bool ExportAnimSource(const Json& source, const std::string& file, AnimExport& out, std::vector<std::string>& errors) {
  Reporter report{file, errors};
  out = {};
  if (!source.is_object()) {
    report("", "the source is not a JSON object");
    return false;
  }
  for (auto it = source.begin(); it != source.end(); ++it) {
    if (it.key() != "clip" && it.key() != "parts" && it.key() != "sequences" && !IsComment(it.key()))
      report("", "unknown field \"" + it.key() + "\"");
  }
  if (source.contains("clip")) {
    if (!source["clip"].is_string()) report("clip", "must be a text");
    else out.clip = source["clip"].get<std::string>();
  }

  // Parts and their resting drawing order.
  std::map<int, double> baseZ;
  if (!source.contains("parts") || !source["parts"].is_array() || source["parts"].empty()) {
    report("parts", "a clip needs a non-empty list of part ids");
  } else {
    const Json& parts = source["parts"];
    for (size_t i = 0; i < parts.size(); ++i) {
      const Json& p = parts[i];
      std::string place = "parts[" + std::to_string(i) + "]";
      std::optional<int> id;
      // The default z is the index in the list, so the third part gets 2 and {"id": 7, "z": 2.5}
      // is drawn just above it.
      double z = static_cast<double>(i);
      if (p.is_object()) {
        if (p.contains("id")) id = ReadPartId(p["id"]);
        if (p.contains("z")) {
          if (p["z"].is_number()) z = p["z"].get<double>();
          else report(place, "z must be a number");
        }
      } else {
        id = ReadPartId(p);
      }
      if (!id) {
        report(place, "a part is a 16-bit id or {\"id\": N, \"z\": Z}");
        continue;
      }
      if (baseZ.count(*id)) {
        report(place, "part " + std::to_string(*id) + " is listed twice");
        continue;
      }
      // baseZ and partIds are filled together, so a lookup in baseZ also answers whether an id was
      // declared.
      baseZ[*id] = z;
      out.partIds.push_back(*id);
    }
  }

  if (!source.contains("sequences") || !source["sequences"].is_object()) {
    report("sequences", "a clip needs an object of sequences");
    // Without sequences there is nothing further to check, so this problem ends the run early.
    return false;
  }
  const Json& seqs = source["sequences"];
  for (const char* required : {"parts", "first"})
    if (!seqs.contains(required)) report("sequences", std::string("no sequence \"") + required + "\"");

  for (auto sit = seqs.begin(); sit != seqs.end(); ++sit) {
    const std::string& name = sit.key();
    const Json& seq = sit.value();
    std::string seqPlace = "sequence \"" + name + "\"";
    if (name.find_first_of("@*") != std::string::npos) report(seqPlace, "a sequence name cannot hold \"@\" or \"*\"");
    if (!seq.is_object()) {
      report(seqPlace, "must be an object");
      continue;
    }
    for (auto it = seq.begin(); it != seq.end(); ++it)
      if (it.key() != "frames" && it.key() != "ease" && it.key() != "keys" && !IsComment(it.key()))
        report(seqPlace, "unknown field \"" + it.key() + "\"");
    // Zero frames is accepted and gives an empty sequence. The upper bound limits how much the
    // resize below can allocate.
    if (!seq.contains("frames") || !seq["frames"].is_number_integer() || seq["frames"].get<long long>() < 0 ||
        seq["frames"].get<long long>() > 100000) {
      report(seqPlace, "\"frames\" must be a whole number of frames");
      continue;
    }
    int frameCount = seq["frames"].get<int>();
    std::optional<eng::Ease> seqEase = eng::Ease::Linear;
    bool seqStep = false;
    if (seq.contains("ease") && !ReadEase(seq["ease"], seqEase, seqStep))
      report(seqPlace, "unknown ease " + seq["ease"].dump());

    // Per part: its keys, checked and sorted.
    std::map<int, std::vector<Key>> keysByPart;
    if (seq.contains("keys")) {
      if (!seq["keys"].is_object()) {
        report(seqPlace, "\"keys\" must be an object of part id to key list");
        continue;
      }
      for (auto kit = seq["keys"].begin(); kit != seq["keys"].end(); ++kit) {
        std::string partPlace = seqPlace + " part " + kit.key();
        auto id = ParseIntText(kit.key());
        if (!id || !baseZ.count(*id)) {
          report(partPlace, "not a part of \"parts\"");
          continue;
        }
        if (!kit.value().is_array()) {
          report(partPlace, "keys must be a list of [frame, {...}]");
          continue;
        }
        std::vector<Key> keys;
        const Json& list = kit.value();
        for (size_t k = 0; k < list.size(); ++k) {
          std::string keyPlace = partPlace + " key " + std::to_string(k);
          const Json& entry = list[k];
          if (!entry.is_array() || entry.size() < 1 || entry.size() > 2 || !entry[0].is_number_integer() ||
              (entry.size() == 2 && !entry[1].is_object())) {
            report(keyPlace, "a key is [frame, {...}]");
            continue;
          }
          Key key;
          key.frame = entry[0].get<int>();
          if (key.frame < 0 || key.frame >= frameCount) {
            report(keyPlace, "frame " + std::to_string(key.frame) + " is outside 0.." + std::to_string(frameCount - 1));
            continue;
          }
          // Strictly rising frames are needed twice below: the search for the current key relies
          // on the order, and the easing divides by the distance between two keys. The comparison
          // is with the last accepted key, since refused ones are not stored.
          if (!keys.empty() && key.frame <= keys.back().frame) {
            report(keyPlace, "keys must be in increasing frame order");
            continue;
          }
          bool placed = false;
          if (entry.size() == 2) {
            for (auto pit = entry[1].begin(); pit != entry[1].end(); ++pit) {
              const std::string& prop = pit.key();
              const Json& v = pit.value();
              double* target = nullptr;
              if (prop == "x") target = &key.at.x;
              else if (prop == "y") target = &key.at.y;
              else if (prop == "rotation") target = &key.at.rotation;
              else if (prop == "alpha") target = &key.at.alpha;
              else if (prop == "scaleX") target = &key.at.scaleX;
              else if (prop == "scaleY") target = &key.at.scaleY;
              if (target) {
                if (!v.is_number()) report(keyPlace, prop + " must be a number");
                else *target = v.get<double>();
                placed = true;
              } else if (prop == "scale") {
                // Sets both axes at once. Properties apply in file order, so {"scale": 2,
                // "scaleX": 1} ends as 1 by 2, while the reverse order ends as 2 by 2.
                if (!v.is_number()) report(keyPlace, "scale must be a number");
                else key.at.scaleX = key.at.scaleY = v.get<double>();
                placed = true;
              } else if (prop == "z") {
                if (!v.is_number()) report(keyPlace, "z must be a number");
                else key.z = v.get<double>();
              } else if (prop == "hold") {
                if (!v.is_boolean()) report(keyPlace, "hold must be true or false");
                else key.hold = v.get<bool>();
              } else if (prop == "ease") {
                if (!ReadEase(v, key.ease, key.step)) report(keyPlace, "unknown ease " + v.dump());
              } else if (!IsComment(prop)) {
                report(keyPlace, "unknown property \"" + prop + "\"");
              }
            }
          }
          // z and ease do not count as placed, so a hold key may still change the drawing order.
          if (key.hold && placed) report(keyPlace, "a hold key keeps the last placement and takes no values");
          if (key.at.alpha < 0 || key.at.alpha > 1) report(keyPlace, "alpha must lie in 0..1");
          keys.push_back(key);
        }
        keysByPart[*id] = std::move(keys);
      }
    }

    ClipSequence out_seq;
    out_seq.name = name;
    out_seq.frames.resize(frameCount);
    // Sampling also runs after a reported problem, so errors that show only in a frame, such as a
    // rotation out of range, are listed in the same run.
    for (int f = 0; f < frameCount; ++f) {
      struct Entry {
        double z;
        size_t index;
        ClipPart part;
      };
      std::vector<Entry> entries;
      for (size_t pi = 0; pi < out.partIds.size(); ++pi) {
        int id = out.partIds[pi];
        auto kit = keysByPart.find(id);
        if (kit == keysByPart.end() || kit->second.empty()) continue;
        const auto& keys = kit->second;
        // Outside its first and last key a part is left out of the frame altogether. A part with a
        // single key therefore shows on just that frame.
        if (f < keys.front().frame || f > keys.back().frame) continue;
        // k ends at the last key at or before f; the check above guarantees that there is one.
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= f) ++k;
        double z = baseZ[id];
        // z is never eased. The latest value set up to key k wins: with z 5 on frame 0 and a key
        // without z on frame 6, frame 8 still draws at 5.
        for (size_t j = 0; j <= k; ++j)
          if (keys[j].z) z = *keys[j].z;
        ClipPart part;
        part.id = static_cast<int16_t>(id);
        const Key& a = keys[k];
        if (a.hold) {
          part.keep = true;
        } else {
          Placement p = a.at;
          // No easing on the key's own frame, after the last key, or towards a hold key. A hold
          // key carries no placement, only defaults, so mixing with it would drag the part to the
          // rest pose.
          if (f > a.frame && k + 1 < keys.size() && !keys[k + 1].hold) {
            const Key& b = keys[k + 1];
            // The key's own curve beats the sequence's in both directions: a key that names
            // "linear" moves smoothly even in a "step" sequence.
            bool keyCurve = a.ease.has_value() || a.step;
            bool step = keyCurve ? a.step : seqStep;
            eng::Ease ease = a.ease ? *a.ease : (seqEase ? *seqEase : eng::Ease::Linear);
            // Runs from 0 to 1 over the stretch. With keys on frames 0 and 6, frame 3 gives 0.5,
            // so a linear curve takes y from 0.42 to 0 by way of 0.21.
            double t = static_cast<double>(f - a.frame) / (b.frame - a.frame);
            double e = step ? 0.0 : eng::Evaluate(ease, static_cast<float>(t));
            auto mix = [e](double u, double v) { return u + (v - u) * e; };
            p = {mix(a.at.x, b.at.x),         mix(a.at.y, b.at.y),           mix(a.at.rotation, b.at.rotation),
                 mix(a.at.alpha, b.at.alpha), mix(a.at.scaleX, b.at.scaleX), mix(a.at.scaleY, b.at.scaleY)};
          }
          double rot = std::round(p.rotation);
          // Checked before the cast, which is undefined for a value that does not fit. The 0 only
          // lets sampling go on; the report already makes the export fail.
          if (rot < std::numeric_limits<int16_t>::min() || rot > std::numeric_limits<int16_t>::max()) {
            report(seqPlace + " part " + std::to_string(id) + " frame " + std::to_string(f),
                   "rotation does not fit 16 bits");
            rot = 0;
          }
          part.x = static_cast<float>(Round4(p.x));
          part.y = static_cast<float>(Round4(p.y));
          part.rotation = static_cast<int16_t>(rot);
          // Both keys have alpha in 0..1, but a curve that overshoots can leave that range between
          // them, hence the clamp.
          part.alpha = static_cast<float>(std::clamp(Round4(p.alpha), 0.0, 1.0));
          part.scaleX = static_cast<float>(Round4(p.scaleX));
          part.scaleY = static_cast<float>(Round4(p.scaleY));
        }
        entries.push_back({z, pi, part});
      }
      // Parts with equal z keep their order in the part list, because index is their position in
      // partIds.
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) {
        return l.z != r.z ? l.z < r.z : l.index < r.index;
      });
      for (auto& e : entries) out_seq.frames[f].parts.push_back(e.part);
    }
    out.text.sequences.push_back(std::move(out_seq));
  }
  return report.ok;
}

}  // namespace tools
