/*
 * Writes, reads, checks and converts the one-line text of an animation clip, with ClipText as the
 * model in between. Reading cuts the text level by level with Split and hands the smallest fields
 * to number parsers that accept plain decimals and nothing else. A failure comes back as a
 * ClipError whose place was kept up to date on the way down, so Describe can say where the trouble
 * lies. ValidateClip works on a finished model and is a separate step that neither reader here
 * runs. ReadClipForTools fills the same model through the game's parser instead.
 */
#include "tools/anim/clip_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "game/animation/animation_parser.h"

namespace tools {

// A linear search that gives the first match. The pointer goes into the sequences vector, so it
// holds good until that vector changes.
const ClipSequence* ClipText::Find(std::string_view name) const {
  for (const auto& s : sequences)
    if (s.name == name) return &s;
  return nullptr;
}

std::string ClipPlace::Describe() const {
  std::string out;
  // A leading "#" marks an index and is printed bare, as in sequence #2, while a name gets quotes.
  // Frames and parts count from 0, so the tests below must let 0 through.
  if (!sequence.empty()) {
    if (sequence[0] == '#') out = "sequence " + sequence;
    else out = "sequence \"" + sequence + "\"";
  }
  if (frame >= 0) out += " frame " + std::to_string(frame);
  if (part >= 0) out += " part " + std::to_string(part);
  return out;
}

std::string ClipError::Describe() const {
  std::string where = place.Describe();
  return where.empty() ? message : where + ": " + message;
}

std::string FormatNumber(float value) {
  if (value == 0.0f) return "0";  // also folds -0
  char buf[32];
  // The shortest form of a float stays well under 32 characters, so the buffer cannot run out and
  // the error code needs no test.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// A sequence "first" with one frame, holding part 3 at (10, -2.5) with default values and then
// part 4 with keep set, gives first*1*2#3$10$-2.5$0$1$1$1#4. The field order must match the
// indexes ParseClipText uses. Names are written unescaped, so a name holding "@" or "*" would not
// read back.
std::string WriteClipText(const ClipText& clip) {
  std::string out;
  bool firstSeq = true;
  for (const auto& seq : clip.sequences) {
    if (!firstSeq) out += '@';
    firstSeq = false;
    out += seq.name;
    out += '*';
    out += std::to_string(seq.frames.size());
    for (const auto& frame : seq.frames) {
      out += '*';
      out += std::to_string(frame.parts.size());
      for (const auto& p : frame.parts) {
        out += '#';
        out += std::to_string(p.id);
        // The missing fields are what tells the reader that this is a keep part, so nothing may
        // follow the id.
        if (p.keep) continue;
        out += '$';
        out += FormatNumber(p.x);
        out += '$';
        out += FormatNumber(p.y);
        out += '$';
        out += std::to_string(p.rotation);
        out += '$';
        out += FormatNumber(p.alpha);
        out += '$';
        out += FormatNumber(p.scaleX);
        out += '$';
        out += FormatNumber(p.scaleY);
      }
    }
  }
  return out;
}

namespace {

// Gives one item more than there are separators, and empty items are kept: "a**b" gives "a", ""
// and "b". Even an empty text gives one empty item, so callers may use item 0 without a test. The
// items are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> items;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      items.push_back(text.substr(start));
      return items;
    }
    items.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// A decimal count: digits only.
bool ParseCount(std::string_view s, int& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // The digits are known to be good here; from_chars still refuses a count too large for int, such
  // as 99999999999.
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// A decimal integer with an optional sign that fits 16 signed bits.
bool ParseInt16(std::string_view s, int16_t& out) {
  // from_chars takes no leading plus sign, so it is dropped first: "+90" is read as 90.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  size_t digitsFrom = s[0] == '-' ? 1 : 0;
  if (digitsFrom == s.size()) return false;
  for (size_t i = digitsFrom; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  // A long has at least 32 bits, so 40000 is read whole and then refused by the range test instead
  // of being cut down to 16 bits.
  long value = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return false;
  out = static_cast<int16_t>(value);
  return true;
}

// A real number: optional sign, digits with an optional "." part, optional exponent.
// from_chars would also take "inf" and "nan", which are not numbers a clip may hold.
bool ParseReal(std::string_view s, float& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass, while "." and
  // "-" have none and fail.
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  // The shape has been checked by now, so what fails here is a value outside the range of float,
  // such as 1e50.
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  return std::isfinite(out);
}

ClipError Fail(ClipPlace place, std::string message) { return ClipError{std::move(place), std::move(message)}; }

std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

}  // namespace

// Stops at the first error. A sequence is moved into the result once it has been read whole, so
// after an error the result holds the sequences before the bad one. An empty text is no error and
// gives no sequences; ValidateClip is what refuses such a clip.
std::optional<ClipError> ParseClipText(std::string_view text, ClipText& out) {
  out = {};
  // Tested before any splitting, as a break at the end of the line would otherwise show up as a
  // bad number in the last field.
  size_t lineBreak = text.find_first_of("\r\n");
  if (lineBreak != std::string_view::npos)
    return Fail({}, "line break at character " + std::to_string(lineBreak) + " (a clip is one line)");
  std::set<std::string, std::less<>> names;
  int seqIndex = -1;
  for (std::string_view item : Split(text, '@')) {
    // Empty items, as from a trailing "@", are skipped and not counted: in "a*0@@b*0" sequence b
    // has index 1.
    if (item.empty()) continue;
    ++seqIndex;
    ClipPlace place{"#" + std::to_string(seqIndex)};
    auto fields = Split(item, '*');
    if (fields.size() < 2) return Fail(place, "sequence " + Quoted(fields[0]) + " has no frame count");
    ClipSequence seq;
    seq.name = std::string(fields[0]);
    place.sequence = seq.name;
    if (!names.insert(seq.name).second) return Fail(place, "sequence name used twice");
    int frameCount = 0;
    if (!ParseCount(fields[1], frameCount)) return Fail(place, "frame count " + Quoted(fields[1]) + " is not a number");
    // The count must agree with the fields really there. This also bounds the resize below by the
    // length of the text, whatever number the text claims.
    if (static_cast<size_t>(frameCount) != fields.size() - 2)
      return Fail(place, "frame count says " + std::to_string(frameCount) + " but " +
                             std::to_string(fields.size() - 2) + " frames follow");
    seq.frames.resize(frameCount);
    for (int f = 0; f < frameCount; ++f) {
      place.frame = f;
      // Without this reset, a bad part count in frame 1 would be reported at the last part of
      // frame 0.
      place.part = -1;
      auto frameFields = Split(fields[f + 2], '#');
      int partCount = 0;
      if (!ParseCount(frameFields[0], partCount))
        return Fail(place, "part count " + Quoted(frameFields[0]) + " is not a number");
      if (static_cast<size_t>(partCount) != frameFields.size() - 1)
        return Fail(place, "part count says " + std::to_string(partCount) + " but " +
                               std::to_string(frameFields.size() - 1) + " parts follow");
      auto& parts = seq.frames[f].parts;
      parts.resize(partCount);
      for (int p = 0; p < partCount; ++p) {
        place.part = p;
        auto pf = Split(frameFields[p + 1], '$');
        ClipPart& part = parts[p];
        if (!ParseInt16(pf[0], part.id)) return Fail(place, "id " + Quoted(pf[0]) + " is not a 16-bit integer");
        // Fewer than three fields means a keep part. Its numbers are set to 0, replacing the
        // defaults of 1 for alpha and scale, so ClipToJson shows zeros for it.
        if (pf.size() < 3) {
          part = ClipPart{part.id, 0, 0, 0, 0, 0, 0, true};
          continue;
        }
        if (pf.size() < 7)
          return Fail(place, "part has " + std::to_string(pf.size()) + " fields; it needs 7 (or the id alone)");
        // Both tables are indexed by field position. Positions 0 and 3, the id and the rotation,
        // are integers read by ParseInt16, so their entries are blank and the loop must leave them
        // out.
        static const char* const kRealNames[] = {"", "x", "y", "", "alpha", "scaleX", "scaleY"};
        float* reals[] = {nullptr, &part.x, &part.y, nullptr, &part.alpha, &part.scaleX, &part.scaleY};
        for (int k : {1, 2, 4, 5, 6})
          if (!ParseReal(pf[k], *reals[k])) return Fail(place, std::string(kRealNames[k]) + " " + Quoted(pf[k]) + " is not a number");
        if (!ParseInt16(pf[3], part.rotation))
          return Fail(place, "rotation " + Quoted(pf[3]) + " is not a 16-bit integer");
        part.keep = false;
      }
    }
    out.sequences.push_back(std::move(seq));
  }
  return std::nullopt;
}

// Returns the first broken rule. The two required sequences may be empty; they just have to exist.
std::optional<ClipError> ValidateClip(const ClipText& clip) {
  const ClipSequence* parts = clip.Find("parts");
  if (!parts) return Fail({}, "no sequence \"parts\"");
  if (!clip.Find("first")) return Fail({}, "no sequence \"first\"");
  // Ids are gathered from every frame of "parts", so a part that first appears in a later frame of
  // it counts as known.
  std::set<int> known;
  for (const auto& f : parts->frames)
    for (const auto& p : f.parts) known.insert(p.id);
  for (const auto& seq : clip.sequences) {
    for (size_t f = 0; f < seq.frames.size(); ++f) {
      // Made anew for each frame: an id may come back in the next frame, but not twice in one. The
      // "parts" sequence goes through the same test.
      std::set<int> seen;
      const auto& list = seq.frames[f].parts;
      for (size_t p = 0; p < list.size(); ++p) {
        ClipPlace place{seq.name, static_cast<int>(f), static_cast<int>(p)};
        if (!known.count(list[p].id))
          return Fail(place, "part id " + std::to_string(list[p].id) + " is not in sequence \"parts\"");
        if (!seen.insert(list[p].id).second)
          return Fail(place, "part id " + std::to_string(list[p].id) + " is listed twice in this frame");
      }
    }
  }
  return std::nullopt;
}

namespace {
// The float as the short decimal the file holds (0.42, not 0.41999998688697815).
double JsonNumber(float value) {
  std::string text = FormatNumber(value);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}
}  // namespace

nlohmann::ordered_json ClipToJson(const ClipText& clip) {
  nlohmann::ordered_json seqs = nlohmann::ordered_json::object();
  for (const auto& seq : clip.sequences) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (const auto& frame : seq.frames) {
      nlohmann::ordered_json parts = nlohmann::ordered_json::array();
      // The position in the frame's list, so 0 is the bottom-most part.
      int order = 0;
      for (const auto& p : frame.parts) {
        parts.push_back({{"id", p.id}, {"x", JsonNumber(p.x)}, {"y", JsonNumber(p.y)}, {"rotation", p.rotation},
                         {"alpha", JsonNumber(p.alpha)}, {"scaleX", JsonNumber(p.scaleX)},
                         {"scaleY", JsonNumber(p.scaleY)}, {"keep", p.keep}, {"order", order++}});
      }
      frames.push_back(std::move(parts));
    }
    // Keyed by name, so names must be unique here; a second sequence of the same name would
    // replace the frames of the first.
    seqs[seq.name] = std::move(frames);
  }
  return {{"sequences", std::move(seqs)}};
}

// The game's own reader: the tools accept and refuse exactly what the game does.
std::optional<ClipError> ReadClipForTools(std::string_view text, ClipText& out) {
  try {
    // Cleared before parsing, so a clip the parser refuses does not leave an earlier clip's
    // sequences behind. Exceptions other than AnimationDataError pass through to the caller.
    out = {};
    for (auto& [name, sequence] : game::ParseMovieClipSequences(text, "clip")) {
      ClipSequence& s = out.sequences.emplace_back();
      s.name = name;
      for (const auto& frame : sequence._frames) {
        ClipFrame& f = s.frames.emplace_back();
        for (const auto& p : frame._parts)
          f.parts.push_back({p._name, p._x, p._y, p._rotation, p._alpha, p._scaleX, p._scaleY, p._s});
      }
    }
    return std::nullopt;
  } catch (const game::AnimationDataError& e) {
    const auto& where = e.where();
    // The place keeps its defaults when the parser gives no sequence index. With an index but no
    // name, "#<index>" stands in, the form ParseClipText uses too.
    ClipError error;
    if (where.sequenceIndex >= 0)
      error.place.sequence = where.sequence.empty() ? "#" + std::to_string(where.sequenceIndex) : where.sequence;
    error.place.frame = where.frame;
    error.place.part = where.part;
    error.message = e.problem();
    return error;
  }
}

}  // namespace tools
