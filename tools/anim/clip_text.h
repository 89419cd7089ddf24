#pragma once
// The one-line animation text the game reads from movieClips/<clip>: sequences joined by "@",
// a sequence's fields by "*", a frame's by "#", a part's by "$". This is the tools' own model of
// it: the exporter writes it and `anim check` / `anim dump` read it back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools {

struct ClipPart {
  int16_t id = 0;
  float x = 0, y = 0;
  int16_t rotation = 0;  // whole degrees, clockwise on screen
  float alpha = 1, scaleX = 1, scaleY = 1;
  bool keep = false;  // written as the id alone: the part keeps its previous placement
};

struct ClipFrame {
  std::vector<ClipPart> parts;  // bottom-most first
};

struct ClipSequence {
  std::string name;
  std::vector<ClipFrame> frames;
};

struct ClipText {
  std::vector<ClipSequence> sequences;  // in file order
  const ClipSequence* Find(std::string_view name) const;
};

// Where in a clip text something went wrong; -1 means "not that deep".
struct ClipPlace {
  std::string sequence;  // name, or "#<index>" before the name is known
  int frame = -1;
  int part = -1;
  std::string Describe() const;
};

struct ClipError {
  ClipPlace place;
  std::string message;
  std::string Describe() const;  // "sequence "blink" frame 2 part 1: ..."
};

// Writes the clip as one line. Numbers use "." and the shortest text that reads back as the
// same 32-bit float, whatever the process locale.
std::string WriteClipText(const ClipText& clip);

// Shortest exact form of a float ("0.42", "-10", "1e-05"); negative zero is written "0".
std::string FormatNumber(float value);

// Reads a clip text strictly: anything the game's reader would refuse, and a few things it
// would accept but that are always authoring mistakes (a line break, a sequence name used
// twice), is an error naming the place. Returns the first error.
std::optional<ClipError> ParseClipText(std::string_view text, ClipText& out);

// Rules every shipped clip follows beyond the text format: it has "parts" and "first", every
// frame only names parts that "parts" has, and no frame names a part twice.
std::optional<ClipError> ValidateClip(const ClipText& clip);

// The clip as {"sequences": {NAME: [[{"id", "x", "y", "rotation", "alpha", "scaleX", "scaleY",
// "keep", "order"}, ...], ...]}}.
nlohmann::ordered_json ClipToJson(const ClipText& clip);

// The reader the tool commands use for the game's files. One function, so that switching the
// commands to another parser is a change here only.
std::optional<ClipError> ReadClipForTools(std::string_view text, ClipText& out);

}  // namespace tools
