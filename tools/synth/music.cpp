/*
 * Turns a JSON description of a piece into interleaved float samples. The renderer first reads
 * instruments, patterns, lanes, sections and form, gathering errors as it goes, then lays the
 * patterns out as timed events. Notes that would sound the same are synthesised once and their
 * copies mixed into a dry pair and a reverb-send pair, which are joined, run through the effects
 * and levelled. Events point into the instrument map, so that map must outlive them. Timing jitter
 * and sound variants come from one random stream, so the order of the layout loops is part of the
 * result.
 */
#include "tools/synth/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tools/assets/file_util.h"
#include "tools/synth/layer.h"
#include "tools/synth/sfx.h"

namespace tools::synth {

using Json = nlohmann::json;

namespace {

// Chord shapes in semitones above the root.
std::optional<std::vector<int>> ChordShape(const std::string& q) {
  // Keys are what follows the root, matched exactly and with case: the empty key is the major
  // triad, so "C" alone is C E G, while "CM7" is unknown.
  static const std::map<std::string, std::vector<int>> shapes = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},      {"dim7", {0, 3, 6, 9}}, {"aug", {0, 4, 8}},
      {"sus4", {0, 5, 7}},    {"sus2", {0, 2, 7}},     {"6", {0, 4, 7, 9}},  {"m6", {0, 3, 7, 9}},
      {"5", {0, 7}},
  };
  auto it = shapes.find(q);
  if (it == shapes.end()) return std::nullopt;
  return it->second;
}

// ":Dm/3" -> D3 F3 A3 (octave 4 when not given).
std::optional<std::vector<int>> ParseChord(const std::string& body, std::string& error) {
  std::string s = body;
  int octave = 4;
  size_t slash = s.find('/');
  if (slash != std::string::npos) {
    std::string oct = s.substr(slash + 1);
    if (oct.size() != 1 || !std::isdigit(static_cast<unsigned char>(oct[0]))) {
      error = "chord octave must be one digit";
      return std::nullopt;
    }
    octave = oct[0] - '0';
    s = s.substr(0, slash);
  }
  if (s.empty()) {
    error = "empty chord";
    return std::nullopt;
  }
  // The first character is taken as the root unseen and left to NoteNumber to judge. Sharps and
  // flats that follow belong to the root, so "Bbm7" splits into "Bb" and "m7", and NoteNumber is
  // asked for "Bb4".
  size_t rootLen = 1;
  while (rootLen < s.size() && (s[rootLen] == '#' || s[rootLen] == 'b')) ++rootLen;
  auto root = NoteNumber(s.substr(0, rootLen) + std::to_string(octave));
  auto shape = ChordShape(s.substr(rootLen));
  if (!root || !shape) {
    error = "unknown chord \":" + body + "\"";
    return std::nullopt;
  }
  std::vector<int> notes;
  for (int d : *shape) notes.push_back(*root + d);
  return notes;
}

}  // namespace

// Peels the accent marks off the end, settles rests and ties, then splits the rest on "+" and
// sorts the parts into hits and notes. Hit names are tried first, so a kit letter that also reads
// as a note is a hit. On failure `error` holds the reason, without the token's place, which
// RenderMusic adds.
std::optional<StepToken> ParseStepToken(const std::string& token, const std::vector<std::string>& hitNames,
                                        std::string& error) {
  StepToken t;
  std::string body = token;
  // Marks stack by multiplying, in whatever order: "C4!!" gives 1.3 * 1.3 = 1.69 and "C4!'" gives
  // 1.3 * 0.6 = 0.78.
  while (!body.empty() && (body.back() == '!' || body.back() == '\'')) {
    t.velocity *= body.back() == '!' ? 1.3 : 0.6;
    body.pop_back();
  }
  if (body == ".") return t;
  if (body == "-") {
    t.kind = StepToken::Kind::Tie;
    return t;
  }
  // Reached by a token made of marks alone, such as "!", once they are stripped.
  if (body.empty()) {
    error = "empty step";
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::stringstream ss(body);
  for (std::string p; std::getline(ss, p, '+');) parts.push_back(p);
  auto isHit = [&](const std::string& p) { return std::find(hitNames.begin(), hitNames.end(), p) != hitNames.end(); };
  size_t hitCount = 0;
  for (const auto& p : parts) {
    if (isHit(p)) {
      ++hitCount;
      t.hits.push_back(p);
    } else if (!p.empty() && p[0] == ':') {
      auto chord = ParseChord(p.substr(1), error);
      if (!chord) return std::nullopt;
      // Duplicates stay in, so "C4+:C" holds its root twice and that note is mixed in twice.
      t.notes.insert(t.notes.end(), chord->begin(), chord->end());
    } else if (auto n = NoteNumber(p)) {
      t.notes.push_back(*n);
    } else {
      error = hitNames.empty() ? "unknown note \"" + p + "\"" : "\"" + p + "\" is neither a note nor a hit of the kit";
      return std::nullopt;
    }
  }
  // The step carries a single kind, and the layout reads either the hits or the notes by it; a
  // mixed step would lose one of the two lists.
  if (hitCount > 0 && hitCount < parts.size()) {
    error = "a step plays either notes or the kit's hits, not both";
    return std::nullopt;
  }
  t.kind = hitCount > 0 ? StepToken::Kind::Hits : StepToken::Kind::Notes;
  return t;
}

bool IsMusicSource(const Json& source) { return source.is_object() && source.contains("patterns"); }

// A number outside 0..1 is pulled to the nearer end rather than refused, and a value that is not a
// number counts as not given.
double MusicQuality(const Json& source) {
  if (source.contains("quality") && source["quality"].is_number())
    return std::clamp(source["quality"].get<double>(), 0.0, 1.0);
  return 0.5;
}

namespace {

// A sound source for patterns: its own layers, or a kit whose letters point to other instruments
// that have layers. It needs at least one of the two.
struct Instrument {
  std::string name;
  std::vector<LayerSpec> layers;
  // `legato` scales how long a note is held against its written length: at 0.9 it lets go a little
  // early, above 1 it overlaps the next step.
  double gain = 1, pan = 0, reverb = 0, legato = 0.9;
  // `octave` shifts notes by 12 semitones a step, and `variants` is how many differently seeded
  // renderings the notes are spread over.
  int octave = 0, variants = 1;
  std::map<std::string, std::string> hits;  // kit letter -> instrument
  // The keys of `hits` again, as the list ParseStepToken takes.
  std::vector<std::string> hitNames;
};

struct Step {
  StepToken token;
  int length = 1;  // in steps, ties included
};

// One instrument's part, a whole number of bars long. Rests are not stored and ties are folded
// into the step they prolong, so `events` has gaps but stays in rising step order, which the
// layout relies on when it stops early.
struct Pattern {
  std::string instrument;
  int stepsPerBar = 16;
  int bars = 1;
  double velocity = 1;
  int transpose = 0;
  std::vector<std::pair<int, Step>> events;  // step index -> step
};

struct Lane {
  double gain = 1, pan = 0;
  // Unset leaves the send to the instrument played; a set value replaces it, and 0 silences the
  // send for the lane.
  std::optional<double> reverb;
};

// One note to mix, with `start` and `gate` in seconds. `velocity` already holds the step's, the
// pattern's and the lane's factors, but not the instrument's gain, which joins at mixing.
struct Event {
  const Instrument* inst;
  int midi;
  double start, gate, velocity, pan, send;
  std::string lane;
  // Equal for notes of one instrument that drew the same variant, which lets them share a
  // rendering.
  uint64_t variantSeed;
};

}  // namespace

// Returns true if it added no error. Problems in the source are gathered so that one run reports
// many of them, and nothing is laid out or synthesised while there are some. The caller should go
// by the result and not by `out`, since reverb settings are checked late and can still turn it to
// false after the audio is made.
bool RenderMusic(const Json& src, const std::string& name, AudioBuffer& out, std::vector<std::string>& errors) {
  // The list may arrive with errors from earlier work, so success is judged by growth and not by
  // emptiness.
  size_t errorsBefore = errors.size();
  auto fail = [&](const std::string& msg) { errors.push_back(name + ": " + msg); };
  static const std::set<std::string> known = {"tempo", "swing", "beatsPerBar", "stepsPerBeat", "loop", "seed", "peak",
                                              "quality", "humanize", "instruments", "patterns", "tracks", "sections",
                                              "form", "fx", "reverb", "description", "tail", "volume", "stereo"};
  // Misspelt fields become errors instead of being ignored; a leading underscore marks a key as
  // free for other use.
  for (auto it = src.begin(); it != src.end(); ++it)
    if (!known.count(it.key()) && it.key()[0] != '_') fail("unknown field \"" + it.key() + "\"");
  // Reads a number with inclusive limits. A bad value is reported but yields the default, so
  // reading goes on with usable values. The `contains` test has to come first, because `[]` with a
  // missing key is undefined on a const Json object.
  auto num = [&](const Json& o, const char* key, double def, double lo, double hi, const std::string& where) {
    if (!o.contains(key)) return def;
    if (!o[key].is_number() || o[key].get<double>() < lo || o[key].get<double>() > hi) {
      fail(where + "\"" + key + "\" must be a number in " + std::to_string(lo) + ".." + std::to_string(hi));
      return def;
    }
    return o[key].get<double>();
  };
  double tempo = num(src, "tempo", 110, 20, 400, "");
  double swing = num(src, "swing", 0, 0, 0.75, "");
  // Whole-number settings go through the same reader and lose their fraction in the cast: 4.7
  // becomes 4.
  int beatsPerBar = static_cast<int>(num(src, "beatsPerBar", 4, 1, 16, ""));
  int stepsPerBeat = static_cast<int>(num(src, "stepsPerBeat", 4, 1, 16, ""));
  double peakDb = num(src, "peak", -1, -40, 0, "");
  double humanize = num(src, "humanize", 0.003, 0, 0.05, "");
  double tailSeconds = num(src, "tail", 3, 0, 30, "");
  uint64_t seed = static_cast<uint64_t>(num(src, "seed", 1, 0, 1e12, ""));
  bool loop = !src.contains("loop") || (src["loop"].is_boolean() && src["loop"].get<bool>());
  // At tempo 120 with 4 beats, a bar is 60 / 120 * 4 = 2 seconds.
  double barSeconds = 60.0 / tempo * beatsPerBar;

  // Instruments.
  std::map<std::string, Instrument> instruments;
  if (!src.contains("instruments") || !src["instruments"].is_object()) {
    fail("needs an object of \"instruments\"");
    return false;
  }
  for (auto it = src["instruments"].begin(); it != src["instruments"].end(); ++it) {
    Instrument ins;
    ins.name = it.key();
    std::string where = "instrument \"" + it.key() + "\": ";
    const Json& j = it.value();
    if (!j.is_object()) {
      fail(where + "must be an object");
      continue;
    }
    for (auto k = j.begin(); k != j.end(); ++k) {
      static const std::set<std::string> fields = {"layers", "gain", "pan", "reverb", "legato", "octave", "variants", "hits"};
      if (!fields.count(k.key()) && k.key()[0] != '_') fail(where + "unknown field \"" + k.key() + "\"");
    }
    ins.gain = num(j, "gain", 1, 0, 10, where);
    ins.pan = num(j, "pan", 0, -1, 1, where);
    ins.reverb = num(j, "reverb", 0, 0, 2, where);
    ins.legato = num(j, "legato", 0.9, 0.05, 4, where);
    ins.octave = static_cast<int>(num(j, "octave", 0, -4, 4, where));
    ins.variants = static_cast<int>(num(j, "variants", 1, 1, 16, where));
    if (j.contains("layers")) {
      if (!j["layers"].is_array()) fail(where + "\"layers\" is a list");
      else {
        // Sized up front so that ParseLayer can fill each entry in place; its errors carry the
        // instrument and layer index.
        ins.layers.resize(j["layers"].size());
        for (size_t i = 0; i < ins.layers.size(); ++i)
          ParseLayer(j["layers"][i], ins.layers[i], name + ": " + where + "layers[" + std::to_string(i) + "]", errors);
      }
    }
    if (j.contains("hits")) {
      if (!j["hits"].is_object()) fail(where + "\"hits\" maps letters to instruments");
      else
        for (auto h = j["hits"].begin(); h != j["hits"].end(); ++h) {
          if (!h.value().is_string()) fail(where + "hit \"" + h.key() + "\" names an instrument");
          else {
            ins.hits[h.key()] = h.value().get<std::string>();
            ins.hitNames.push_back(h.key());
          }
        }
    }
    if (ins.layers.empty() && ins.hits.empty()) fail(where + "needs \"layers\" (or \"hits\" for a kit)");
    instruments[it.key()] = std::move(ins);
  }
  // Runs after the whole map is built, so a kit may name an instrument that is read later. The
  // target needs layers of its own, so one kit cannot play through another. Testing `count` first
  // keeps `[]` from inserting an empty instrument.
  for (const auto& [iname, ins] : instruments)
    for (const auto& [letter, target] : ins.hits)
      if (!instruments.count(target) || instruments[target].layers.empty())
        fail("instrument \"" + iname + "\": hit \"" + letter + "\" plays \"" + target + "\", which is not an instrument with layers");

  // Patterns.
  std::map<std::string, Pattern> patterns;
  if (!src.contains("patterns") || !src["patterns"].is_object()) {
    fail("needs an object of \"patterns\"");
    return false;
  }
  for (auto it = src["patterns"].begin(); it != src["patterns"].end(); ++it) {
    std::string where = "pattern \"" + it.key() + "\": ";
    const Json& j = it.value();
    if (!j.is_object() || !j.contains("instrument") || !j["instrument"].is_string() || !j.contains("notes") ||
        !j["notes"].is_string()) {
      fail(where + "needs \"instrument\" and \"notes\"");
      continue;
    }
    for (auto k = j.begin(); k != j.end(); ++k) {
      static const std::set<std::string> fields = {"instrument", "notes", "stepsPerBar", "velocity", "transpose"};
      if (!fields.count(k.key()) && k.key()[0] != '_') fail(where + "unknown field \"" + k.key() + "\"");
    }
    Pattern p;
    p.instrument = j["instrument"].get<std::string>();
    auto insIt = instruments.find(p.instrument);
    if (insIt == instruments.end()) {
      fail(where + "no instrument \"" + p.instrument + "\"");
      continue;
    }
    // Without its own value a pattern uses the piece's grid, 4 * 4 = 16 steps for the default
    // metre; a triplet part can ask for 12.
    p.stepsPerBar = static_cast<int>(num(j, "stepsPerBar", beatsPerBar * stepsPerBeat, 1, 128, where));
    p.velocity = num(j, "velocity", 1, 0, 4, where);
    p.transpose = static_cast<int>(num(j, "transpose", 0, -48, 48, where));
    // Tokens are split at white space. A "|" standing alone is dropped, so bar lines are for the
    // reader's eye and their position is not checked.
    std::stringstream ss(j["notes"].get<std::string>());
    std::vector<std::string> tokens;
    for (std::string t; ss >> t;)
      if (t != "|") tokens.push_back(t);
    // Bars are counted from the steps: 32 tokens at 16 per bar make 2 bars, and 20 tokens are
    // refused. An empty pattern is refused too, which keeps `bars` at 1 or more, so the layout
    // loop always moves forward.
    if (tokens.empty() || tokens.size() % p.stepsPerBar != 0) {
      fail(where + std::to_string(tokens.size()) + " steps is not a whole number of " + std::to_string(p.stepsPerBar) +
           "-step bars");
      continue;
    }
    p.bars = static_cast<int>(tokens.size()) / p.stepsPerBar;
    bool ok = true;
    for (size_t s = 0; s < tokens.size(); ++s) {
      std::string error;
      auto tok = ParseStepToken(tokens[s], insIt->second.hitNames, error);
      if (!tok) {
        fail(where + "step " + std::to_string(s + 1) + " \"" + tokens[s] + "\": " + error);
        ok = false;
        break;
      }
      if (tok->kind == StepToken::Kind::Tie) {
        // A tie must touch the end of the last stored step. In "C4 - . -" the note starts at 0 and
        // grows to length 2, so the tie at step 3 fails because 0 + 2 is not 3. A pattern cannot
        // open with a tie either, so notes are not held over from the pattern before.
        if (p.events.empty() || p.events.back().first + p.events.back().second.length != static_cast<int>(s)) {
          fail(where + "step " + std::to_string(s + 1) + ": \"-\" holds a note, but none sounds before it");
          ok = false;
          break;
        }
        p.events.back().second.length++;
      } else if (tok->kind != StepToken::Kind::Rest) {
        p.events.push_back({static_cast<int>(s), Step{*tok, 1}});
      }
    }
    if (ok) patterns[it.key()] = std::move(p);
  }

  // Lanes' mix settings.
  std::map<std::string, Lane> lanes;
  // Settings are matched to lanes by the names used in the sections' "play" objects. A lane
  // without an entry gets the defaults of Lane.
  if (src.contains("tracks")) {
    if (!src["tracks"].is_object()) fail("\"tracks\" is an object of lane settings");
    else
      for (auto it = src["tracks"].begin(); it != src["tracks"].end(); ++it) {
        std::string where = "track \"" + it.key() + "\": ";
        Lane l;
        l.gain = num(it.value(), "gain", 1, 0, 10, where);
        l.pan = num(it.value(), "pan", 0, -1, 1, where);
        if (it.value().contains("reverb")) l.reverb = num(it.value(), "reverb", 0, 0, 2, where);
        lanes[it.key()] = l;
      }
  }

  // Sections and the form.
  struct Section {
    int bars = 0;
    std::map<std::string, std::vector<std::string>> play;
  };
  std::map<std::string, Section> sections;
  // The map sorts by name, so the written order is kept here to serve as the form when none is
  // given.
  std::vector<std::string> sectionOrder;
  if (!src.contains("sections") || !src["sections"].is_array() || src["sections"].empty()) {
    fail("needs a list of \"sections\"");
    return false;
  }
  for (size_t i = 0; i < src["sections"].size(); ++i) {
    const Json& j = src["sections"][i];
    // A section without a name goes by its index, so "form" can call the first one "0".
    std::string sname = j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                                                      : std::to_string(i);
    std::string where = "section \"" + sname + "\": ";
    if (!j.is_object() || !j.contains("bars") || !j["bars"].is_number_integer() || j["bars"].get<int>() < 1 ||
        !j.contains("play") || !j["play"].is_object()) {
      fail(where + "needs \"bars\" and an object \"play\" of lane to pattern list");
      continue;
    }
    Section s;
    s.bars = j["bars"].get<int>();
    for (auto it = j["play"].begin(); it != j["play"].end(); ++it) {
      // The list may be one string of names split at spaces or an array of strings. An empty list
      // is an error because the layout takes `k % list.size()`.
      std::vector<std::string> list;
      if (it.value().is_string()) {
        std::stringstream ss(it.value().get<std::string>());
        for (std::string t; ss >> t;) list.push_back(t);
      } else if (it.value().is_array()) {
        for (const auto& e : it.value())
          if (e.is_string()) list.push_back(e.get<std::string>());
      }
      if (list.empty()) fail(where + "lane \"" + it.key() + "\" plays nothing");
      s.play[it.key()] = list;
    }
    if (sections.count(sname)) fail(where + "name used twice");
    sections[sname] = s;
    sectionOrder.push_back(sname);
  }
  // "form" replaces the written order and may repeat sections or leave some out. A value that is
  // not an array leaves the list empty and is caught below.
  std::vector<std::string> form = sectionOrder;
  if (src.contains("form")) {
    form.clear();
    if (src["form"].is_array())
      for (const auto& f : src["form"])
        if (f.is_string()) form.push_back(f.get<std::string>());
    for (const auto& f : form)
      if (!sections.count(f)) fail("form: no section \"" + f + "\"");
    if (form.empty()) fail("\"form\" is a list of section names");
  }
  EffectChain master;
  if (src.contains("fx")) ParseEffects(src["fx"], master, name, errors);
  // Past this point the form's sections, the patterns' instruments and the kits' targets are known
  // to exist, so the lookups below need no checks. Pattern names inside sections are still
  // unchecked and are resolved during layout.
  if (errors.size() != errorsBefore) return false;

  // Lay every note out in time.
  std::vector<Event> events;
  // Seeded from the piece's seed and shared by the whole layout. Adding or removing a step
  // therefore changes the jitter and variants of the steps laid out after it.
  Random human(MixSeed(seed, 0x4855));
  double sectionStart = 0;
  int totalBars = 0;
  for (const auto& sname : form) {
    const Section& sec = sections[sname];
    for (const auto& lanePlay : sec.play) {
      // Named copies: lambdas below may not capture structured bindings on every compiler.
      const auto& laneName = lanePlay.first;
      const auto& list = lanePlay.second;
      Lane lane = lanes.count(laneName) ? lanes[laneName] : Lane{};
      double barPos = 0;  // bars into the section
      size_t k = 0;
      // The lane's list repeats until the section is full: "a b" with one-bar patterns fills 4
      // bars as a b a b. A 3-bar pattern in the same section plays once in full, then for one bar.
      while (barPos < sec.bars - 1e-9) {
        std::string entry = list[k % list.size()];
        ++k;
        // A lone "." in a lane's list is one bar of rest, whatever the patterns' lengths.
        if (entry == ".") {
          barPos += 1;
          continue;
        }
        int transpose = 0;
        // "riff-5" plays `riff` five semitones lower, "riff+12" an octave higher. The search skips
        // the first character, so a pattern name may begin with a sign but must not hold one
        // further in, where it would be read as a transpose.
        size_t sign = entry.find_first_of("+-", 1);
        if (sign != std::string::npos) {
          try {
            transpose = std::stoi(entry.substr(sign));
          } catch (...) {
            fail("section \"" + sname + "\": bad transpose in \"" + entry + "\"");
            return false;
          }
          entry = entry.substr(0, sign);
        }
        auto pit = patterns.find(entry);
        if (pit == patterns.end()) {
          fail("section \"" + sname + "\": no pattern \"" + entry + "\"");
          return false;
        }
        const Pattern& p = pit->second;
        const Instrument& ins = instruments[p.instrument];
        double stepSeconds = barSeconds / p.stepsPerBar;
        for (size_t e = 0; e < p.events.size(); ++e) {
          const auto& [stepIndex, step] = p.events[e];
          double at = barPos + static_cast<double>(stepIndex) / p.stepsPerBar;
          // Breaking is enough because events are in step order. It stops new notes only: one that
          // began before the section's end keeps its full gate and rings into what follows.
          if (at >= sec.bars - 1e-9) break;  // the section ends inside the pattern
          double start = sectionStart + at * barSeconds;
          // Delays the odd steps by a share of a step. With 0.125 s steps and swing 0.5 they come
          // 0.0625 s late. The count runs from the pattern's start, so an odd `stepsPerBar` swaps
          // the swung steps from bar to bar.
          if (stepIndex % 2 == 1) start += swing * stepSeconds;
          // Drawn once per step, so the notes of a chord shift together. The draw happens even
          // when `humanize` is 0, so changing that setting leaves the choice of variants alone.
          start += human.Bipolar() * humanize;
          double gate = step.length * stepSeconds;
          // Drawn on every step for the same reason. For a kit, the kit's own `variants` counts
          // here, not that of the instrument hit.
          uint64_t variant = static_cast<uint64_t>(human.Next() % static_cast<uint64_t>(std::max(1, ins.variants)));
          auto add = [&](const Instrument& player, int midi, double velocity) {
            double send = lane.reverb ? *lane.reverb : player.reverb;
            // The jitter can pull the first notes before zero, hence the clamp. Hashing the
            // player's name gives two instruments different seeds for the same variant number.
            events.push_back({&player, midi, std::max(0.0, start), gate * player.legato, velocity * p.velocity * lane.gain,
                              std::clamp(player.pan + lane.pan, -1.0, 1.0), send, laneName,
                              MixSeed(Hash64(player.name), variant)});
          };
          // A hit is played at the fixed note 60 and ignores transposes and octaves. It sounds
          // with the target's gain, pan, legato and send, not the kit's. `at` finds the letter
          // because the token was parsed against this kit's names.
          if (step.token.kind == StepToken::Kind::Hits) {
            for (const auto& h : step.token.hits) add(instruments[ins.hits.at(h)], 60, step.token.velocity);
          } else {
            // The shifts add up: note 48 with pattern transpose 12, entry "-5" and octave 1
            // becomes 48 + 12 - 5 + 12 = 67.
            for (int n : step.token.notes) add(ins, n + p.transpose + transpose + 12 * ins.octave, step.token.velocity);
          }
        }
        barPos += p.bars;
      }
    }
    // The next section starts a fixed number of bars later, however far the notes of this one ring
    // on.
    sectionStart += sec.bars * barSeconds;
    totalBars += sec.bars;
  }

  // Render each distinct note once, then place copies.
  double songSeconds = totalBars * barSeconds;
  size_t loopFrames = static_cast<size_t>(std::llround(songSeconds * kSampleRate));
  double longest = 0;
  // Keyed by what shapes the sound: instrument, note, gate in whole milliseconds and variant.
  // Velocity, pan and send are left out since they are applied when a copy is mixed.
  std::map<std::tuple<const Instrument*, int, long long, uint64_t>, std::vector<double>> cache;
  for (const auto& ev : events) {
    long long gateKey = std::llround(ev.gate * 1000.0);
    auto key = std::make_tuple(ev.inst, ev.midi, gateKey, ev.variantSeed);
    if (cache.count(key)) continue;
    LayerContext ctx;
    ctx.noteHz = MidiToHz(ev.midi);
    // Uses the rounded gate from the key, not the event's own, so the cached sound does not depend
    // on which event asked first.
    ctx.gate = static_cast<double>(gateKey) / 1000.0;
    std::vector<double> mono;
    for (size_t li = 0; li < ev.inst->layers.size(); ++li) {
      const LayerSpec& layer = ev.inst->layers[li];
      // Mixes in the layer number so that layers of one note get different seeds, while the same
      // variant gets the same seeds again.
      ctx.seed = MixSeed(MixSeed(seed, ev.variantSeed), li + 1);
      for (const auto& inst : ExpandLayer(layer, ctx)) {
        std::string error;
        auto part = RenderInstance(layer, inst, ctx, &error);
        if (!error.empty()) {
          fail("instrument \"" + ev.inst->name + "\" layers[" + std::to_string(li) + "]: " + error);
          return false;
        }
        size_t offset = static_cast<size_t>(std::llround(inst.start * kSampleRate));
        // Copies of a layer may start at different times and overlap, so the buffer grows to the
        // furthest end and the copies add up.
        if (mono.size() < offset + part.size()) mono.resize(offset + part.size(), 0.0);
        for (size_t s = 0; s < part.size(); ++s) mono[offset + s] += part[s];
      }
    }
    longest = std::max(longest, static_cast<double>(mono.size()) / kSampleRate);
    cache[key] = std::move(mono);
  }
  // A loop is exactly as long as its bars, and the ringing wraps round. Otherwise room is left for
  // the longest note or the tail setting, whichever is greater, and TrimTail later cuts what
  // stayed silent.
  size_t frames = loop ? loopFrames : static_cast<size_t>(std::ceil((songSeconds + std::max(longest, tailSeconds)) * kSampleRate));
  size_t wrap = loop ? loopFrames : 0;
  std::vector<double> left(frames, 0.0), right(frames, 0.0), sendL(frames, 0.0), sendR(frames, 0.0);
  for (const auto& ev : events) {
    // The key must be built just as in the loop above; a mismatch would make `[]` insert an empty
    // buffer and the note would vanish without an error.
    const auto& mono = cache[std::make_tuple(ev.inst, ev.midi, std::llround(ev.gate * 1000.0), ev.variantSeed)];
    long long offset = std::llround(ev.start * kSampleRate);
    double g = ev.velocity * ev.inst->gain;
    MixInto(left, right, mono, offset, g, ev.pan, wrap);
    // The send keeps the note's pan and is scaled on top of its gain, so a louder note also drives
    // the room harder.
    if (ev.send > 0) MixInto(sendL, sendR, mono, offset, g * ev.send, ev.pan, wrap);
  }
  // The shared room the instruments send to.
  const Json rv = src.contains("reverb") && src["reverb"].is_object() ? src["reverb"] : Json::object();
  EffectChain room;
  room.push_back(std::make_unique<Reverb>(num(rv, "size", 0.7, 0, 1, "reverb "), num(rv, "damp", 0.45, 0, 1, "reverb "),
                                          1.0 / 3.0, num(rv, "width", 1, 0, 1, "reverb "),
                                          num(rv, "predelay", 0.02, 0, 0.5, "reverb "), 0.0));
  RunChain(room, sendL, sendR, loop);
  for (size_t i = 0; i < frames; ++i) {
    left[i] += sendL[i];
    right[i] += sendR[i];
  }
  // Comes after the source's own effects, so an offset they produce is filtered before the peak is
  // measured.
  master.push_back(std::make_unique<FilterEffect>(FilterType::Highpass, 20.0, 0.707, 0.0));
  RunChain(master, left, right, loop);
  if (!Normalise(left, right, peakDb)) {
    fail("renders to silence");
    return false;
  }
  if (!loop) {
    TrimTail(left, right, peakDb, true);
    // TrimTail shortens both sides, so the count has to be taken again before the samples are
    // copied.
    frames = left.size();
  }
  bool stereo = !src.contains("stereo") || (src["stereo"].is_boolean() && src["stereo"].get<bool>());
  out.channels = stereo ? 2 : 1;
  out.samples.resize(frames * out.channels);
  for (size_t i = 0; i < frames; ++i) {
    if (stereo) {
      out.samples[2 * i] = static_cast<float>(left[i]);
      out.samples[2 * i + 1] = static_cast<float>(right[i]);
    } else {
      // The average of two sides cannot exceed the larger one, so it stays within the peak set
      // above.
      out.samples[i] = static_cast<float>((left[i] + right[i]) * 0.5);
    }
  }
  return errors.size() == errorsBefore;
}

}  // namespace tools::synth
