/*
 * Keeps one mixer per engine, fades its group volumes between named snapshots and keeps sounding
 * sources in step with the backend. Install enters the mixer in a registry, hooks Tick into the
 * engine's frame and loads mixer.json, while Get falls back to Install with a null backend. A fade
 * is not stepped by Tick: TransitionTo records start and target volumes with a start time and
 * length, and GroupVolumeDb works out the current value whenever it is asked. Sources join through
 * Register and leave through Unregister, or when Tick finds them finished or destroyed.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"

namespace eng {

std::string_view AudioGroupName(AudioGroup group) {
  // The null pointer only carries the enum's type to pick the right table; it is not a value to
  // look up.
  for (const auto& e : TcEnumEntries(static_cast<AudioGroup*>(nullptr)))
    if (e.value == group) return e.name;
  return "?";
}

std::optional<AudioGroup> AudioGroupFromName(std::string_view name) {
  for (const auto& e : TcEnumEntries(static_cast<AudioGroup*>(nullptr)))
    if (e.name == name) return e.value;
  return std::nullopt;
}

// Gain is 10^(dB/20): -20 dB gives 0.1 and +20 dB gives 10, the highest result because larger
// inputs are capped. At kSilentDb the formula would still give 0.0001, so that case returns a true
// zero.
float DbToGain(float db) {
  if (db <= kSilentDb) return 0.0f;
  return std::pow(10.0f, std::min(db, kMaxGroupDb) / 20.0f);
}

namespace {

// Neither pointer is owned. ~Mixer erases the entry, so it must not outlive the mixer it names.
struct Installed {
  Engine* engine;
  Mixer* mixer;
};

// Each engine's mixer. Engines come and go in tests, so this is looked up by engine.
std::vector<Installed>& Registry() {
  static std::vector<Installed> registry;
  return registry;
}

Mixer* FindFor(const Engine* engine) {
  for (const auto& i : Registry())
    if (i.engine == engine) return i.mixer;
  return nullptr;
}

std::string KnownGroups() {
  std::string s;
  for (AudioGroup g : kAudioGroups) s += (s.empty() ? "" : ", ") + std::string(AudioGroupName(g));
  return s;
}

}  // namespace

// Null means either that no engine is running or that the running one has no mixer yet.
Mixer* Mixer::TryGet() {
  Engine* engine = Engine::TryGet();
  return engine ? FindFor(engine) : nullptr;
}

// The first call on an engine without a mixer does a full Install, which may also read mixer.json.
Mixer& Mixer::Get() {
  if (Mixer* m = TryGet()) return *m;
  return Install(Engine::Get(), std::make_unique<NullAudioBackend>());
}

Mixer& Mixer::Install(Engine& engine, std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  if (Mixer* existing = FindFor(&engine)) {
    // Voice ids belong to the backend that gave them out, so sources must drop theirs before it is
    // replaced. The snapshots and any fade under way carry over to the new backend.
    for (auto& h : existing->sources_)
      if (SoundSource* s = h.Get()) s->ForgetVoices();
    existing->sources_.clear();
    existing->backend_ = std::move(backend);
    ++existing->backendGeneration_;
    return *existing;
  }
  // The engine's frame observer owns the mixer, so it lives exactly as long as the engine, and
  // its once-a-frame work runs after each frame's updates and destruction.
  std::shared_ptr<Mixer> mixer(new Mixer(engine, std::move(backend)));
  Registry().push_back({&engine, mixer.get()});
  engine.AddFrameObserver([mixer] { mixer->Tick(); });
  // Captures a raw pointer so that the frame observer stays the only owner.
  engine.SetReportSection("audio", [raw = mixer.get()] { return raw->Report(); });
  // An engine without a content root keeps the built-in "Default" snapshot.
  if (!engine.resources().root().empty()) mixer->LoadSettings(engine.resources());
  return *mixer;
}

Mixer::Mixer(Engine& engine, std::unique_ptr<AudioBackend> backend) : engine_(&engine), backend_(std::move(backend)) {
  ResetToDefault();
}

Mixer::~Mixer() {
  // Leaves the registry first, so a lookup made while the sources are being told finds no
  // half-destroyed mixer. The backend is still alive here, since members are destroyed after this
  // body.
  std::erase_if(Registry(), [this](const Installed& i) { return i.mixer == this; });
  for (auto& h : sources_)
    if (SoundSource* s = h.Get()) s->ForgetVoices();
}

NullAudioBackend* Mixer::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

double Mixer::Now() const { return engine_->time().realtime; }

// With a transition length of 0, GroupVolumeDb reads toDb_ directly, so every group is at 0 dB.
void Mixer::ResetToDefault() {
  snapshots_ = {MixerSnapshot{"Default", {}}};
  fromFile_ = false;
  active_ = "Default";
  fromDb_ = toDb_ = {};
  transitionLength_ = 0;
}

// Everything is checked and collected in `loaded` before any member changes, so a failure at any
// point leaves the current mix untouched.
bool Mixer::LoadSettings(const nlohmann::json& doc, std::string_view file, std::string* error) {
  std::string f(file);
  // Builds messages such as "mixer.json: snapshots.AllOff.Music: ..." and returns false, so
  // callers can return its result directly.
  auto fail = [&](const std::string& place, const std::string& message) {
    if (error) *error = f + ": " + place + (place.empty() ? "" : ": ") + message;
    return false;
  };
  if (!doc.is_object()) return fail("", "expected an object with \"snapshots\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "groups" && it.key() != "snapshots" && it.key() != "start")
      return fail(it.key(), "unknown key (known: groups, snapshots, start)");
  // This list is only checked against the enum; it neither adds nor removes groups.
  if (doc.contains("groups")) {
    const auto& groups = doc["groups"];
    if (!groups.is_array()) return fail("groups", "expected a list of group names");
    for (size_t i = 0; i < groups.size(); ++i)
      if (!groups[i].is_string() || !AudioGroupFromName(groups[i].get<std::string>()))
        return fail("groups[" + std::to_string(i) + "]", "unknown group " + groups[i].dump() + " (known: " + KnownGroups() + ")");
  }
  if (!doc.contains("snapshots") || !doc["snapshots"].is_object() || doc["snapshots"].empty())
    return fail("snapshots", "expected an object of named snapshots");
  std::vector<MixerSnapshot> loaded;
  for (auto it = doc["snapshots"].begin(); it != doc["snapshots"].end(); ++it) {
    const std::string place = "snapshots." + it.key();
    if (!it.value().is_object()) return fail(place, "expected an object of group volumes in dB");
    // The volumes start at 0 dB, which is what a group missing from the snapshot keeps.
    MixerSnapshot snap{it.key(), {}};
    for (auto g = it.value().begin(); g != it.value().end(); ++g) {
      auto group = AudioGroupFromName(g.key());
      if (!group) return fail(place + "." + g.key(), "unknown group (known: " + KnownGroups() + ")");
      if (!g.value().is_number()) return fail(place + "." + g.key(), "expected a volume in dB, got " + g.value().dump());
      float db = g.value().get<float>();
      if (!std::isfinite(db) || db > kMaxGroupDb)
        return fail(place + "." + g.key(), "volume " + g.value().dump() + " dB is above the +20 dB limit");
      // Raising lower values to -80 keeps fades audible for their whole length: a 2 second fade
      // from -200 to 0 would spend its first 1.2 seconds below the silence threshold.
      snap.volumeDb[static_cast<size_t>(*group)] = std::max(db, kSilentDb);
    }
    loaded.push_back(std::move(snap));
  }
  std::string start = loaded.front().name;
  if (doc.contains("start")) {
    if (!doc["start"].is_string()) return fail("start", "expected a snapshot name");
    start = doc["start"].get<std::string>();
    if (std::none_of(loaded.begin(), loaded.end(), [&](const MixerSnapshot& s) { return s.name == start; }))
      return fail("start", "no snapshot named \"" + start + "\"");
  }
  snapshots_ = std::move(loaded);
  fromFile_ = true;
  // The lookup cannot return null, because `start` is either the name of a loaded snapshot or was
  // checked against them above. It must follow the move, since it searches snapshots_.
  TransitionTo(*FindSnapshot(start), 0);
  return true;
}

void Mixer::LoadSettings(Resources& resources) {
  // The file is optional, so its absence is only noted, while a file that fails to load or check
  // is logged as an error.
  if (!resources.Exists("mixer.json")) {
    Log::Info("mixer.json not found in ", resources.root().string(), ": every sound group plays at full volume");
    return;
  }
  std::string error;
  auto doc = resources.LoadJson("mixer.json", &error);
  // `error` is filled by whichever step failed; the second runs only if the first gave a document.
  if (!doc || !LoadSettings(*doc, "mixer.json", &error)) Log::Error(error);
}

// The pointer refers into snapshots_, so it is good only until the next successful LoadSettings
// replaces that vector.
const MixerSnapshot* Mixer::FindSnapshot(std::string_view name) const {
  for (const auto& s : snapshots_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Mixer::TransitionTo(std::string_view snapshot, float seconds) {
  const MixerSnapshot* s = FindSnapshot(snapshot);
  if (!s) {
    Log::Warn("no mixer snapshot named \"", snapshot, "\"; the mix stays as it is");
    return false;
  }
  TransitionTo(*s, seconds);
  return true;
}

void Mixer::TransitionTo(const MixerSnapshot& snapshot, float seconds) {
  // Must come before the assignments below, because GroupVolumeDb reads the old target, start and
  // length. A fade from -80 to 0 dB interrupted halfway thus continues from -40 without a jump.
  for (AudioGroup g : kAudioGroups) fromDb_[static_cast<size_t>(g)] = GroupVolumeDb(g);
  toDb_ = snapshot.volumeDb;
  transitionStart_ = Now();
  // Negative, infinite and NaN lengths all become 0, which means an immediate change.
  transitionLength_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  active_ = snapshot.name;
}

bool Mixer::transitioning() const { return transitionLength_ > 0 && Now() < transitionStart_ + transitionLength_; }

// Going from -80 to 0 dB over 2 seconds, the volume after 0.5 seconds is -80 + 80 × 0.25 = -60 dB.
// The length is tested first to avoid dividing by zero, and times outside the fade give its end
// values.
float Mixer::GroupVolumeDb(AudioGroup group) const {
  const size_t i = static_cast<size_t>(group);
  if (transitionLength_ <= 0) return toDb_[i];
  double t = (Now() - transitionStart_) / transitionLength_;
  if (t >= 1) return toDb_[i];
  if (t <= 0) return fromDb_[i];
  return static_cast<float>(fromDb_[i] + (toDb_[i] - fromDb_[i]) * t);
}

// The registered_ flag keeps a source from being listed twice, however often this is called.
void Mixer::Register(SoundSource* source) {
  if (!source || source->registered_) return;
  source->registered_ = true;
  sources_.emplace_back(source);
}

void Mixer::Unregister(SoundSource* source) {
  if (!source || !source->registered_) return;
  source->registered_ = false;
  // Handles whose source no longer exists are dropped in the same pass.
  std::erase_if(sources_, [source](const Handle<SoundSource>& h) { return h.Get() == source || !h; });
}

void Mixer::Tick() {
  // Works on a copy, because Unregister erases from sources_ and would invalidate the iteration.
  auto sources = sources_;
  // A false result from Sync takes the source off the list, so later ticks skip it until it
  // registers again.
  for (auto& h : sources)
    if (SoundSource* s = h.Get(); s && !s->Sync(*this)) Unregister(s);
  std::erase_if(sources_, [](const Handle<SoundSource>& h) { return !h; });
  backend_->Update();
}

nlohmann::json Mixer::Report() {
  nlohmann::json groups = nlohmann::json::object();
  for (AudioGroup g : kAudioGroups) groups[std::string(AudioGroupName(g))] = GroupVolumeDb(g);
  nlohmann::json sounding = nlohmann::json::array();
  for (auto& h : sources_) {
    SoundSource* s = h.Get();
    if (!s) continue;
    sounding.push_back({{"object", s->name()},
                        {"clip", s->clip ? s->clip->name() : std::string()},
                        {"group", std::string(AudioGroupName(s->group))},
                        {"volume", s->volume},
                        {"gain", s->effectiveGain()},
                        {"pitch", s->pitch},
                        {"loop", s->loop},
                        {"playing", s->isPlaying()},
                        {"time", s->time()}});
  }
  nlohmann::json out = {{"backend", std::string(backend_->name())},
                        {"snapshot", active_},
                        {"transitioning", transitioning()},
                        {"groupsDb", groups},
                        {"sounding", sounding}};
  if (NullAudioBackend* null = nullBackend()) {
    nlohmann::json records = nlohmann::json::array();
    const auto& all = null->records();
    constexpr size_t kReported = 200;
    // Reports only the newest 200 records: with 250 the loop starts at index 50. The comparison
    // comes first because subtracting from a smaller unsigned size would wrap around.
    for (size_t i = all.size() > kReported ? all.size() - kReported : 0; i < all.size(); ++i) {
      const AudioRecord& r = all[i];
      records.push_back({{"kind", std::string(AudioRecordKindName(r.kind))},
                         {"clip", r.clip},
                         {"object", r.source},
                         {"group", std::string(AudioGroupName(r.group))},
                         {"volume", r.volume},
                         {"gain", r.gain},
                         {"pitch", r.pitch},
                         {"loop", r.loop},
                         {"realtime", r.realtime}});
    }
    out["records"] = records;
  }
  return out;
}

// An unset reference warns and leaves the mix alone, so a scene field left empty does not stop its
// caller.
void MixerSnapshotRef::TransitionTo(float seconds) const {
  if (name.empty()) {
    Log::Warn("a mixer snapshot was asked for but none is set; the mix stays as it is");
    return;
  }
  Mixer::Get().TransitionTo(name, seconds);
}

// Accepts null, which clears the reference, a bare string, or an object whose one and only key is
// "snapshot".
void FieldCodec<MixerSnapshotRef>::Read(const nlohmann::json& j, MixerSnapshotRef& out, FieldReader& r) {
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  std::string name;
  if (j.is_string()) name = j.get<std::string>();
  else if (j.is_object() && j.size() == 1 && j.contains("snapshot") && j["snapshot"].is_string()) name = j["snapshot"].get<std::string>();
  else r.Fail("expected a mixer snapshot {\"snapshot\": \"name\"}, got " + detail::Describe(j));
  // With the game's mixer.json loaded, a name it does not have is a content error.
  if (Engine::TryGet()) {
    // Get rather than TryGet, so that a mixer is made, and its mixer.json read if there is one,
    // before the name is checked.
    Mixer& mixer = Mixer::Get();
    // Without loaded settings only "Default" exists, so names are accepted unchecked.
    if (mixer.hasSettings() && !mixer.FindSnapshot(name)) {
      std::string known;
      for (const auto& s : mixer.snapshots()) known += (known.empty() ? "" : ", ") + s.name;
      r.Fail("unknown mixer snapshot \"" + name + "\" (mixer.json has: " + known + ")");
    }
  }
  out.name = std::move(name);
}

}  // namespace eng
