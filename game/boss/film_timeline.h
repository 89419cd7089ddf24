#pragma once
// What a boss film shows, as a list of timed cues on the objects of its scene: show or hide an
// object, play a clip sequence on it, pose it on a frame, or move, scale, turn or fade it over
// some seconds (a fade takes every picture of the object and its children to one opacity, as the
// night landscape of a level fades away over the day one at sunrise). The film's scene is rendered frame by frame at build time and encoded with its sound
// track; the same scene plays live when opened directly, which is how a designer previews it.
#include <map>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"

namespace game {

struct FilmCue {
  float at = 0;          // seconds from the film's start
  std::string target;    // the object, by name (a path from a top object: "ghoul/bossGhoul")
  std::string action;    // "show", "hide", "play", "pose", "move", "scale", "turn", "fade"
  std::string sequence;  // play / pose: the clip sequence
  int times = 1;         // play: cycles (0: for ever)
  int frame = 0;         // pose: the frame
  float delay = 0.03f;   // play: seconds per frame
  eng::Vec3 to;          // move / scale: where to (world position, scale); turn: degrees in x
  float time = 0;        // move / scale / turn / fade: seconds
  float alpha = 0;       // fade: the opacity to reach (0 gone, 1 fully shown)
  std::string ease = "inOutQuad";

  bool operator==(const FilmCue&) const = default;
  static void Reflect(eng::StructBuilder<FilmCue>& s) {
    s.Field("at", &FilmCue::at).Field("target", &FilmCue::target).Field("action", &FilmCue::action)
        .Field("sequence", &FilmCue::sequence).Field("times", &FilmCue::times).Field("frame", &FilmCue::frame)
        .Field("delay", &FilmCue::delay).Field("to", &FilmCue::to).Field("time", &FilmCue::time).Field("alpha", &FilmCue::alpha).Field("ease", &FilmCue::ease);
  }
};

class FilmTimeline : public eng::Component {
 public:
  std::vector<FilmCue> cues;
  float length = 10;  // seconds

  // Runs one cue now. False (logged, naming the cue) when its target or action is unknown.
  bool RunCue(const FilmCue& cue);
  int cuesRun() const { return cuesRun_; }

  void Start() override;

 private:
  int cuesRun_ = 0;
  std::map<std::string, eng::Handle<eng::SceneObject>> targets_;
};

}  // namespace game
