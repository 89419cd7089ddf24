/*
 * Parses clip text by descending one separator level at a time: Parse cuts out sequences,
 * ParseSequence frames, ParseFrame parts and ParsePart fields. The pieces are views into the
 * caller's text; only sequence names are copied into the result. One Place is passed down by
 * reference, and each level sets its index before going deeper and resets it afterwards, so Fail
 * can name the exact spot when it throws. Declared counts are compared with the separators present
 * before any list is sized.
 */
#include "game/animation/animation_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

std::string AnimationDataPlace::Describe() const {
  if (sequenceIndex < 0) return {};
  std::string out = "sequence \"" + sequence + "\" (#" + std::to_string(sequenceIndex) + ")";
  if (frame >= 0) out += ", frame " + std::to_string(frame);
  if (part >= 0) out += ", part " + std::to_string(part);
  if (!field.empty()) out += ", " + field;
  return out;
}

// The base class is initialised first, so the message is built before the parameters are moved
// into the members.
AnimationDataError::AnimationDataError(std::string clip, AnimationDataPlace where, std::string problem)
    : std::runtime_error("movie clip \"" + clip + "\"" + (where.sequenceIndex >= 0 ? ", " + where.Describe() : "") +
                         ": " + problem),
      clip_(std::move(clip)),
      where_(std::move(where)),
      problem_(std::move(problem)) {}

namespace {

// The separators nest in this order and have no escape, so a sequence name cannot hold "@" or "*".
constexpr char kSequenceSep = '@';
constexpr char kFieldSep = '*';
constexpr char kFrameSep = '#';
constexpr char kPartSep = '$';
constexpr int kFullPartFields = 7;
constexpr int kMinFullFields = 3;  // fewer fields: the keep-placement form

const char* const kPartFieldNames[kFullPartFields] = {"id", "x", "y", "rotation", "alpha", "scaleX", "scaleY"};

// Where the parser is, for error texts. Indices are -1 until the parser gets there.
struct Place {
  // The views refer to the caller's strings and hold only during the parse; Fail copies them into
  // the exception.
  std::string_view clip;
  std::string_view sequence;
  int sequenceIndex = -1;
  int frame = -1;
  int part = -1;
  const char* field = nullptr;
};

std::string Quote(std::string_view s) {
  // Counted in bytes, so a damaged text with no separators cannot put its whole length into one
  // message.
  constexpr size_t kMax = 40;
  std::string out = "\"";
  out.append(s.substr(0, kMax));
  if (s.size() > kMax) out += "...";
  out += '"';
  return out;
}

[[noreturn]] void Fail(const Place& p, const std::string& problem) {
  AnimationDataPlace where;
  where.sequenceIndex = p.sequenceIndex;
  if (p.sequenceIndex >= 0) {
    // Very long names are cut in messages; the text holds the whole name anyway.
    constexpr size_t kMax = 60;
    where.sequence = std::string(p.sequence.substr(0, kMax)) + (p.sequence.size() > kMax ? "..." : "");
  }
  where.frame = p.frame;
  where.part = p.part;
  if (p.field) where.field = p.field;
  throw AnimationDataError(std::string(p.clip), std::move(where), problem);
}

// A decimal integer with an optional sign, nothing else around it.
bool ParseInt(std::string_view s, int64_t& out) {
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out, 10);
  return ec == std::errc() && ptr == end;
}

// A real number with "." as the decimal point, an optional sign and an optional exponent.
// Infinities and NaNs are not numbers a clip can use.
bool ParseReal(std::string_view s, float& out) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // With the sign already removed, the first character must be a digit or a point. This keeps out
  // a second sign and the words "inf" and "nan", which from_chars would accept.
  if (s.empty() || !(s.front() == '.' || (s.front() >= '0' && s.front() <= '9'))) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(out)) return false;
  if (negative) out = -out;
  return true;
}

int16_t ReadShort(std::string_view s, Place& p, const char* what) {
  int64_t v = 0;
  // Read as 64 bits first so that the two faults get different messages: "40000" is a whole number
  // that does not fit, "4x" is not one at all.
  if (!ParseInt(s, v)) Fail(p, what + std::string(" ") + Quote(s) + " is not a whole number");
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    Fail(p, what + std::string(" ") + Quote(s) + " does not fit 16 bits");
  return static_cast<int16_t>(v);
}

float ReadReal(std::string_view s, Place& p, const char* what) {
  float v = 0;
  if (!ParseReal(s, v)) Fail(p, what + std::string(" ") + Quote(s) + " is not a number");
  return v;
}

// A count of the items that follow; `limit` is the largest count that makes sense.
int64_t ReadCount(std::string_view s, Place& p, const char* what, int64_t limit) {
  int64_t v = 0;
  if (!ParseInt(s, v) || v < 0) Fail(p, what + std::string(" ") + Quote(s) + " is not a count");
  if (v > limit) Fail(p, what + std::string(" ") + std::to_string(v) + " is too large");
  return v;
}

// Cuts the next item off `rest` at `sep`; the last item is what is left.
std::string_view NextItem(std::string_view& rest, char sep) {
  // From "a#b" the first call gives "a" and leaves "b"; the next gives "b" and leaves nothing. A
  // trailing separator leaves nothing too, so callers check counts themselves.
  size_t at = rest.find(sep);
  std::string_view item = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return item;
}

void ParsePart(std::string_view text, PartData& part, Place& p) {
  // Fields are a few characters long: a plain loop beats a library search here.
  std::string_view fields[kFullPartFields];
  int count = 0;
  const char* begin = text.data();
  const char* const end = begin + text.size();
  for (const char* c = begin;; ++c) {
    if (c == end || *c == kPartSep) {
      // Empty text still yields one empty field, which then fails as an id. The break at seven
      // fields keeps the next write inside the array.
      fields[count++] = std::string_view(begin, static_cast<size_t>(c - begin));
      if (c == end || count == kFullPartFields) break;
      begin = c + 1;
    }
  }
  // Fields after the seventh are not read.
  p.field = kPartFieldNames[0];
  part._name = ReadShort(fields[0], p, "id");
  // One or two fields make a keep-placement part, and a second field is not read; three to six are
  // a fault.
  if (count < kMinFullFields) {
    part._s = true;
  } else if (count < kFullPartFields) {
    p.field = nullptr;
    Fail(p, "a part has " + std::to_string(count) + " fields; it needs 7 (or the id alone)");
  } else {
    p.field = kPartFieldNames[1];
    part._x = ReadReal(fields[1], p, "x");
    p.field = kPartFieldNames[2];
    part._y = ReadReal(fields[2], p, "y");
    p.field = kPartFieldNames[3];
    part._rotation = ReadShort(fields[3], p, "rotation");
    p.field = kPartFieldNames[4];
    part._alpha = ReadReal(fields[4], p, "alpha");
    p.field = kPartFieldNames[5];
    part._scaleX = ReadReal(fields[5], p, "scaleX");
    p.field = kPartFieldNames[6];
    part._scaleY = ReadReal(fields[6], p, "scaleY");
    part._s = false;
  }
  p.field = nullptr;
}

void ParseFrame(std::string_view text, FrameData& frame, Place& p) {
  std::string_view rest = text;
  std::string_view countText = NextItem(rest, kFrameSep);
  // Orders are 16-bit, so a frame cannot list more parts than that.
  int64_t declared = ReadCount(countText, p, "part count", std::numeric_limits<int16_t>::max() + int64_t{1});
  int64_t present = std::count(text.begin(), text.end(), kFrameSep);
  // Each part is preceded by one "#", so separators equal parts: "2#0#1" declares 2 and has 2.
  // Checking before the resize keeps a false count from allocating memory. A bare "0" is a valid
  // frame with no parts.
  if (declared != present)
    Fail(p, "part count is " + std::to_string(declared) + " but " + std::to_string(present) + " parts follow");
  frame._parts.resize(static_cast<size_t>(declared));
  for (int64_t i = 0; i < declared; ++i) {
    p.part = static_cast<int>(i);
    PartData& part = frame._parts[static_cast<size_t>(i)];
    ParsePart(NextItem(rest, kFrameSep), part, p);
    part._order = static_cast<int16_t>(i);
  }
  p.part = -1;
}

using SequenceList = std::vector<std::pair<std::string, SequenceData>>;

void ParseSequence(std::string_view text, MovieClipData& clip, SequenceList* ordered, Place& p) {
  std::string_view rest = text;
  std::string_view name = NextItem(rest, kFieldSep);
  p.sequence = name;
  if (name.size() == text.size()) Fail(p, "the sequence has no frame count");
  std::string_view countText = NextItem(rest, kFieldSep);
  // The first "*" only parts the name from the count, hence the minus one: "blink*2*1#0*1#0" has
  // three and so two frames.
  int64_t present = std::count(text.begin(), text.end(), kFieldSep) - 1;
  int64_t declared = ReadCount(countText, p, "frame count", std::numeric_limits<int32_t>::max());
  if (declared != present)
    Fail(p, "frame count is " + std::to_string(declared) + " but " + std::to_string(present) + " frames follow");
  // Without this check, emplace would keep the first sequence and silently drop the second.
  if (clip._sequences.find(name) != clip._sequences.end()) Fail(p, "the sequence name is used twice in the clip");

  SequenceData sequence;
  sequence._frames.resize(static_cast<size_t>(declared));
  for (int64_t i = 0; i < declared; ++i) {
    p.frame = static_cast<int>(i);
    ParseFrame(NextItem(rest, kFieldSep), sequence._frames[static_cast<size_t>(i)], p);
  }
  p.frame = -1;
  if (ordered) {
    ordered->emplace_back(std::string(name), std::move(sequence));
    clip._sequences.emplace(std::string(name), SequenceData());  // only to catch a repeated name
  } else {
    clip._sequences.emplace(std::string(name), std::move(sequence));
  }
}

MovieClipData Parse(std::string_view text, std::string_view clipName, SequenceList* ordered) {
  // Left in place, a final newline would become part of the last field and make its number
  // unreadable. Text of blanks alone gives a clip without sequences, not an error.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  MovieClipData clip;
  Place p;
  p.clip = clipName;
  int index = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view item = NextItem(rest, kSequenceSep);
    if (item.empty()) continue;  // leading, trailing or doubled "@"
    p.sequenceIndex = index++;
    ParseSequence(item, clip, ordered, p);
  }
  return clip;
}

}  // namespace

MovieClipData ParseMovieClipText(std::string_view text, std::string_view clipName) {
  return Parse(text, clipName, nullptr);
}

std::vector<std::pair<std::string, SequenceData>> ParseMovieClipSequences(std::string_view text,
                                                                          std::string_view clipName) {
  SequenceList ordered;
  // The returned clip is dropped, as in this mode it holds names with empty sequences.
  Parse(text, clipName, &ordered);
  return ordered;
}

}  // namespace game
