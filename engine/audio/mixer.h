#pragma once
// The sound mix: the output groups (Music, UI, Game) and their volumes, chosen by named
// snapshots from content/mixer.json, and the backend the sound goes to.
//
// mixer.json:
//   { "groups": ["Music", "UI", "Game"],
//     "start": "allEnable",
//     "snapshots": { "allEnable": { "Music": 0, "UI": 0, "Game": 0 },
//                    "AllOff":    { "Music": -80, "UI": -80, "Game": -80 }, ... } }
// Group volumes are in decibels: 0 is full volume, -80 is silence, up to +20 boosts. A group a
// snapshot leaves out plays at 0 dB. "start" is the snapshot in force at start-up (default: the
// first listed). Without a mixer.json there is one snapshot, "Default", with every group at 0 dB.
//
// TransitionTo moves every group from where it is now to the snapshot's volume, linearly in
// decibels, over real seconds (a paused or slowed game does not slow it); 0 seconds is at once.
//
// One mixer belongs to each engine: Install gives it its backend at start-up, and Get() makes one
// with the null backend for an engine that has none (tests, tools). It lives as long as its engine.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_group.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"

namespace eng {

class Engine;
class NullAudioBackend;
class Resources;
class SoundSource;

struct MixerSnapshot {
  std::string name;
  std::array<float, kAudioGroupCount> volumeDb{};  // by AudioGroup
  float VolumeDb(AudioGroup g) const { return volumeDb[static_cast<size_t>(g)]; }
};

// A snapshot named in a scene: {"snapshot": "allEnable"} (or the bare name).
struct MixerSnapshotRef {
  std::string name;
  bool empty() const { return name.empty(); }
  // Makes this the active snapshot of the running engine's mixer over `seconds` of real time.
  void TransitionTo(float seconds) const;
  bool operator==(const MixerSnapshotRef&) const = default;
};
template <> struct FieldCodec<MixerSnapshotRef> {
  static void Read(const nlohmann::json& j, MixerSnapshotRef& out, FieldReader& r);
};

class Mixer {
 public:
  // The running engine's mixer; one with the null backend is made when the engine has none.
  static Mixer& Get();
  // The running engine's mixer, or null.
  static Mixer* TryGet();
  // Gives `engine` its mixer with this backend, reading mixer.json from its content. Called
  // again, it keeps the mixer and swaps the backend (what was playing stops).
  static Mixer& Install(Engine& engine, std::unique_ptr<AudioBackend> backend);

  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  AudioBackend& backend() { return *backend_; }
  // The backend when it is the null one (tests and reports read its records), else null.
  NullAudioBackend* nullBackend();
  // Bumped whenever the backend is swapped, so holders of streams know theirs are gone.
  int backendGeneration() const { return backendGeneration_; }

  // Reads snapshots from a parsed mixer.json; on an error returns false, sets `error` (file and
  // place) and keeps the snapshots it had.
  bool LoadSettings(const nlohmann::json& doc, std::string_view file, std::string* error = nullptr);
  // Reads mixer.json from the content (logged when it is missing or wrong).
  void LoadSettings(Resources& resources);
  // True when the snapshots came from a mixer.json.
  bool hasSettings() const { return fromFile_; }

  const MixerSnapshot* FindSnapshot(std::string_view name) const;
  const std::vector<MixerSnapshot>& snapshots() const { return snapshots_; }
  // Unknown names are logged and change nothing (false).
  bool TransitionTo(std::string_view snapshot, float seconds);
  void TransitionTo(const MixerSnapshot& snapshot, float seconds);
  // The snapshot last transitioned to (possibly still on its way).
  const std::string& activeSnapshot() const { return active_; }
  bool transitioning() const;

  // A group's volume now, in decibels and as a linear gain (0 … 10).
  float GroupVolumeDb(AudioGroup group) const;
  float GroupGain(AudioGroup group) const { return DbToGain(GroupVolumeDb(group)); }

  // Sources that are sounding get their volume, pitch and loop pushed once a frame.
  void Register(SoundSource* source);
  void Unregister(SoundSource* source);
  size_t soundingSources() const { return sources_.size(); }

  // Once a frame, after the frame's work: pushes every sounding source's gain, pitch and loop
  // to the backend and lets the backend free what has finished.
  void Tick();

  // The "audio" section of the run report.
  nlohmann::json Report();

 private:
  explicit Mixer(Engine& engine, std::unique_ptr<AudioBackend> backend);
  double Now() const;
  void ResetToDefault();

  Engine* engine_;
  std::unique_ptr<AudioBackend> backend_;
  int backendGeneration_ = 0;
  std::vector<MixerSnapshot> snapshots_;
  bool fromFile_ = false;
  std::string active_;
  std::array<float, kAudioGroupCount> fromDb_{};
  std::array<float, kAudioGroupCount> toDb_{};
  double transitionStart_ = 0;
  double transitionLength_ = 0;
  std::vector<Handle<SoundSource>> sources_;
};

}  // namespace eng
