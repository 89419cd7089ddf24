// The audio step of the content build: sound sources to WAV, music sources to Ogg Vorbis.
#include <algorithm>
#include <cctype>

#include "tools/assets/build_steps.h"
#include "tools/assets/file_util.h"
#include "tools/synth/music.h"
#include "tools/synth/sfx.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Sound names are what scenes write after "sounds/": lowerCamelCase, no spaces or dots.
bool IsSoundName(const std::string& s) {
  // The casts matter: the character tests are undefined for negative values, which a plain char
  // can hold. "doorOpen2" passes, while "DoorOpen" and "door_open" don't.
  if (s.empty() || !std::islower(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Runs as a queued job. The entry prepared with the input hashes is recorded only once the output
// is written; a failure in rendering or writing forgets the key.
void RenderAudio(BuildContext& ctx, const std::string& key, const ManifestEntry& wanted, const nlohmann::json& src,
                 const std::string& rel, bool music, const std::string& outName) {
  std::vector<std::string> errors;
  synth::AudioBuffer audio;
  // A jingle among the sounds may be written as a little piece of music.
  bool sequenced = music || synth::IsMusicSource(src);
  // Two separate choices: sequenced picks the renderer, and music picks the file format. A jingle
  // from the sounds folder is rendered as music but saved as WAV.
  bool ok = sequenced ? synth::RenderMusic(src, rel, audio, errors) : synth::RenderSfx(src, rel, audio, errors);
  std::string err;
  if (ok) {
    ok = music ? synth::WriteOgg(audio, ctx.out / outName, synth::MusicQuality(src),
                                 static_cast<uint32_t>(Hash64(outName)), &err)
               : synth::WriteWav(audio, ctx.out / outName, &err);
    if (!ok) errors.push_back(rel + ": " + err);
  }
  ctx.log.Errors(errors);
  if (!ok) {
    ctx.manifest.Forget(key);
    return;
  }
  ManifestEntry entry = wanted;
  entry.outputs = {outName};
  ctx.manifest.Record(key, std::move(entry));
  ctx.rebuilt++;
}

// Queues one job for each stale source in a folder. Sources with bad names or that fail to load
// are reported and skipped, and the rest go on.
void PrepareFolder(BuildContext& ctx, const std::string& folder, bool music, std::vector<BuildJob>& jobs) {
  for (const auto& file : FilesIn(ctx.source / folder, ".json")) {
    std::string stem = file.stem().string();
    std::string rel = RelativeName(file, ctx.source);
    if (!stem.empty() && stem[0] == '_') continue;  // a shared base that others extend
    if (!IsSoundName(stem)) {
      ctx.log.Error(rel + ": sound and music names are lowerCamelCase letters and digits");
      continue;
    }
    nlohmann::json src;
    std::vector<fs::path> inputs;
    std::vector<std::string> errors;
    if (!synth::LoadSource(file, src, inputs, errors)) {
      for (auto& e : errors) ctx.log.Error(folder + "/" + e);
      continue;
    }
    ManifestEntry wanted{synth::kSynthVersion, {}, {}};
    // All the files the source was loaded from are hashed, so a change in a shared base also
    // counts as a change in the sounds built on it.
    for (const auto& in : inputs) wanted.inputs[RelativeName(in, ctx.source)] = HashFile(in);
    // The prefix keeps a sound and a piece of music with the same stem apart in the manifest.
    std::string key = (music ? "music:" : "sound:") + stem;
    std::string outName = music ? "music/" + stem + ".ogg" : "sounds/" + stem + ".wav";
    if (ctx.manifest.IsFresh(key, wanted)) {
      ctx.upToDate++;
      continue;
    }
    // The weight puts music first at 1000, then jingles at 50, then sounds by their length: a
    // 3-second sound weighs 3, and one without a numeric length 2.
    double seconds = src.contains("length") && src["length"].is_number() ? src["length"].get<double>() : 2.0;
    double cost = music ? 1000.0 : synth::IsMusicSource(src) ? 50.0 : seconds;
    // All but ctx is copied, because the loop's variables are gone by the time the job runs.
    jobs.push_back({cost, [&ctx, key, wanted, src, rel, music, outName] { RenderAudio(ctx, key, wanted, src, rel, music, outName); }});
  }
}

}  // namespace

void PrepareAudio(BuildContext& ctx, std::vector<BuildJob>& jobs) {
  PrepareFolder(ctx, "sfx", false, jobs);
  PrepareFolder(ctx, "music", true, jobs);
}

}  // namespace tools
