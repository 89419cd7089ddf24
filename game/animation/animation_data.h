#pragma once
// The parsed form of a movie clip: named sequences of frames, each frame the placements of the
// parts it shows, bottom-most first. The store owns this data for the life of the process;
// controllers that play it hold shared references and never change it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

// One part's placement in one frame. A keep-placement part (`_s`) gives its id alone: it keeps
// what the previous frame shown gave it and only its drawing order is set; its placement fields
// stay zero and are never read.
struct PartData {
  float _x = 0;
  float _y = 0;
  float _scaleX = 0;
  float _scaleY = 0;
  float _alpha = 0;
  int16_t _name = 0;      // part id: the number that names the part's object under the clip
  int16_t _rotation = 0;  // whole degrees, clockwise on screen
  int16_t _order = 0;     // index within the frame's list, counted from 0
  bool _s = false;

  bool operator==(const PartData&) const = default;
};

struct FrameData {
  std::vector<PartData> _parts;
  bool operator==(const FrameData&) const = default;
};

struct SequenceData {
  std::vector<FrameData> _frames;
  bool operator==(const SequenceData&) const = default;
};

// Sequences by name. A transparent comparator lets playback look names up without building
// a string.
using SequenceMap = std::map<std::string, SequenceData, std::less<>>;

struct MovieClipData {
  SequenceMap _sequences;
  bool operator==(const MovieClipData&) const = default;
};

}  // namespace game
