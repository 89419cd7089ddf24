// The film step of the content build: each films/<name>.json is a scene with a timeline, a
// music source for its sound track and sound effects at moments. The scene is played headless
// on the content built so far, one picture every 1/fps s of game time, and the pictures and the
// mixed sound track are handed to the ffmpeg program, which encodes videos/<name>.webm (VP8 at
// its realtime speed, Vorbis). A film is made again only when one of its sources changed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/render/render_system.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_manager.h"
#include "tools/assets/build_steps.h"
#include "tools/assets/file_util.h"
#include "tools/level/level_session.h"
#include "tools/synth/audio_io.h"
#include "tools/synth/sfx.h"

extern char** environ;

namespace tools {

namespace fs = std::filesystem;

namespace {

// Part of each film's manifest entry: a changed text here makes IsFresh fail, so every film is
// rendered again.
constexpr const char* kFilmRecipe = "film-1";
constexpr int kEngineFps = 60;

// Every file under the folders a film's pictures are made from.
void HashTree(const fs::path& root, const fs::path& dir, std::map<std::string, std::string>& inputs) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  // Keys are paths relative to `root`, so adding, deleting or renaming a file changes the map just
  // as editing one does.
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) inputs[RelativeName(e.path(), root)] = HashFile(e.path());
}

bool IsPlainName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The film's sound track: its music with the effects laid in, stereo, exactly `seconds` long.
bool MixTrack(const fs::path& out, const nlohmann::json& film, double seconds, synth::AudioBuffer& track, std::string& error) {
  const size_t frames = static_cast<size_t>(std::lround(seconds * synth::kSampleRate));
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  // Adds one file onto the running sums. A negative `at` starts at 0, and whatever runs past the
  // end of the film is cut off. The sums may exceed 1 until the scaling at the end.
  auto add = [&](const fs::path& file, double at, double gain) {
    synth::AudioBuffer a;
    std::string why;
    if (!synth::ReadAudio(file, a, &why)) {
      error = file.filename().string() + ": " + why;
      return false;
    }
    const size_t start = static_cast<size_t>(std::max(0.0, at) * synth::kSampleRate);
    for (size_t i = 0; i < a.frames() && start + i < frames; ++i) {
      float l = a.samples[i * a.channels];
      // A mono file goes to both sides; of more than two channels only the first two are used.
      float r = a.channels > 1 ? a.samples[i * a.channels + 1] : l;
      left[start + i] += gain * l;
      right[start + i] += gain * r;
    }
    return true;
  };
  if (!add(out / "music" / (film.value("music", std::string()) + ".ogg"), 0, 0.8)) return false;
  for (const auto& s : film.value("sounds", nlohmann::json::array())) {
    std::string name = s.value("sound", std::string());
    if (!IsPlainName(name)) {
      error = "a sound is not named as sounds are: \"" + name + "\"";
      return false;
    }
    if (!add(out / "sounds" / (name + ".wav"), s.value("at", 0.0), s.value("gain", 0.7))) return false;
  }
  // Never clipped: the loudest moment is brought under full scale.
  double peak = 0;
  for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  // A peak of 1.9 gives 0.95 / 1.9 = 0.5, applied to the whole track, so the balance between music
  // and effects stays; a peak of 0.95 or less is left as it is.
  const double scale = peak > 0.95 ? 0.95 / peak : 1.0;
  track.channels = 2;
  track.samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    track.samples[2 * i] = static_cast<float>(left[i] * scale);
    track.samples[2 * i + 1] = static_cast<float>(right[i] * scale);
  }
  return true;
}

// ffmpeg, started without a shell, reading raw RGBA pictures on its standard input.
class Encoder {
 public:
  bool Start(const std::vector<std::string>& args, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "cannot make a pipe for ffmpeg";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads the pipe as its standard input. It must not keep the write end, or it would
    // hold its own input open and never see it end.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's read end closed, writing after ffmpeg has exited fails instead of blocking
    // on a full pipe.
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      error = "the ffmpeg program cannot be started (is it installed?)";
      return false;
    }
    fd_ = fds[1];
    return true;
  }
  bool Write(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Closes its input and waits; true when it finished well.
  bool Finish() {
    // Closing first is what ends ffmpeg's input; waiting before that would leave both sides
    // blocked for good.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return false;
    // A later call, such as the destructor's, finds no process and returns false at once.
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Encoder() { Finish(); }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Checks the settings, mixes the track, loads the scene in a game session and pipes its pictures
// to the encoder. The film is written under a temporary name and renamed only when ffmpeg has
// ended well, so a failure leaves an earlier film in place.
bool RenderFilm(BuildContext& ctx, const std::string& name, const nlohmann::json& film, std::string& error) {
  const double seconds = film.value("seconds", 10.0);
  const int fps = film.value("fps", 30);
  // Pictures are drawn at a lower size and rate than the film's and scaled up by the encoder:
  // the software renderer is what costs, and the film must not slow the build down.
  const int drawFps = film.value("drawFps", fps);
  const nlohmann::json size = film.value("size", nlohmann::json::array({1280, 720}));
  const nlohmann::json drawSize = film.value("drawSize", size);
  // Sizes are even because yuv420p stores colour at half the width and height.
  auto sizeOk = [](const nlohmann::json& s) {
    return s.is_array() && s.size() == 2 && s[0].is_number_integer() && s[1].is_number_integer() && s[0] >= 16 && s[1] >= 16 &&
           s[0] <= 3840 && s[1] <= 2160 && s[0].get<int>() % 2 == 0 && s[1].get<int>() % 2 == 0;
  };
  // The range of `seconds` is negated as a whole so that NaN fails too. `drawFps` is tested above
  // 0 before the modulo and has to divide 60 so that a picture spans whole engine frames: 15 gives
  // 4, while 25 is refused.
  if (!(seconds > 0 && seconds <= 60) || fps <= 0 || fps > kEngineFps || drawFps <= 0 || kEngineFps % drawFps != 0 ||
      !sizeOk(size) || !sizeOk(drawSize)) {
    error = "\"seconds\" must be in (0, 60], \"drawFps\" divide 60, \"fps\" at most 60, sizes even numbers of pixels";
    return false;
  }
  if (!film.contains("scene") || !film["scene"].is_object()) {
    error = "\"scene\" must be a scene";
    return false;
  }
  synth::AudioBuffer track;
  if (!MixTrack(ctx.out, film, seconds, track, error)) return false;

  fs::path videos = ctx.out / "videos";
  std::error_code ec;
  fs::create_directories(videos, ec);
  const fs::path wav = videos / ("." + name + ".track.wav");
  const fs::path scene = videos / ("." + name + ".scene.json");
  const fs::path partial = videos / ("." + name + ".part.webm");
  // Removes the working files on every return from here on. Declared before the encoder, it is
  // destroyed after it, so ffmpeg has been waited for by then; after a successful rename the
  // partial file is already gone and its removal does nothing.
  struct Cleanup {
    std::vector<fs::path> files;
    ~Cleanup() {
      std::error_code e;
      for (const auto& f : files) fs::remove(f, e);
    }
  } cleanup{{wav, scene, partial}};
  std::string why;
  if (!synth::WriteWav(track, wav, &why)) {
    error = "sound track: " + why;
    return false;
  }
  {
    std::ofstream s(scene);
    s << film["scene"].dump();
    if (!s) {
      error = "cannot write the film's scene";
      return false;
    }
  }

  level::LevelSession session({.content = ctx.out, .seed = 1});
  if (!session.Boot(&why)) {
    error = "the game does not start on the built content: " + why;
    return false;
  }
  eng::Engine& engine = session.engine();
  auto* render = engine.GetSystem<eng::RenderSystem>();
  if (!render) {
    error = "no renderer";
    return false;
  }
  const std::string sceneName = film["scene"].value("scene", std::string());
  engine.screen().width = drawSize[0].get<int>();
  engine.screen().height = drawSize[1].get<int>();
  engine.scenes().LoadSceneFile(scene);
  for (int i = 0; i < 10 && engine.scenes().ActiveSceneName() != sceneName; ++i) session.Frame();
  if (engine.scenes().ActiveSceneName() != sceneName) {
    error = "its scene did not load (see the log above)";
    return false;
  }

  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // Read once for its size: raw pictures carry no header, so ffmpeg has to be told width and
  // height up front.
  if (!render->ReadFrame(rgba, width, height)) {
    error = "the renderer cannot read a picture back";
    return false;
  }
  Encoder encoder;
  // ffmpeg applies options to the file named after them: the first `-r` is the rate of the
  // incoming pictures, the one after both inputs is the film's. With `drawFps` 15 and `fps` 30
  // each picture is shown twice.
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "rgba", "-s", std::to_string(width) + "x" + std::to_string(height),
                                   "-r", std::to_string(drawFps), "-i", "-", "-i", wav.string(),
                                   "-vf", "scale=" + std::to_string(size[0].get<int>()) + ":" + std::to_string(size[1].get<int>()),
                                   "-r", std::to_string(fps), "-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "16", "-threads", "2", "-b:v", "1800k",
                                   "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-q:a", "3", "-f", "webm", partial.string()};
  // A broken pipe is an error to report, not a reason to die.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  bool ok = encoder.Start(args, error);
  // 10 s at 30 pictures a second gives 300. The first shows the scene before any further frame, so
  // 299 steps of 2 engine frames follow.
  const int pictures = static_cast<int>(std::lround(seconds * drawFps));
  for (int p = 0; ok && p < pictures; ++p) {
    if (p > 0)
      for (int f = 0; f < kEngineFps / drawFps; ++f) session.Frame();
    ok = render->ReadFrame(rgba, width, height) && encoder.Write(rgba);
    if (!ok) error = "ffmpeg stopped taking pictures";
  }
  // Called after a failure as well, so that a started process is reaped; an earlier message is
  // kept, since the encoder's is set only when all went well until here.
  bool finished = encoder.Finish();
  sigaction(SIGPIPE, &old, nullptr);
  if (ok && !finished) {
    ok = false;
    error = "ffmpeg could not encode the film";
  }
  if (!ok) return false;
  fs::rename(partial, videos / (name + ".webm"), ec);
  if (ec) {
    error = "cannot put the film in place: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

void BuildFilms(BuildContext& ctx) {
  for (const auto& file : FilesIn(ctx.source / "films", ".json")) {
    const std::string rel = RelativeName(file, ctx.source);
    const std::string name = file.stem().string();
    if (!IsPlainName(name)) {
      ctx.log.Error(rel + ": film names are letters and digits");
      continue;
    }
    nlohmann::json film;
    try {
      std::ifstream in(file);
      film = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
      ctx.log.Error(rel + ": " + e.what());
      continue;
    }
    ManifestEntry wanted{kFilmRecipe, {}, {}};
    wanted.inputs[rel] = HashFile(file);
    // Whole folders count, whether the film uses a file or not, so any change in them remakes
    // every film.
    for (const char* folder : {"templates", "anim", "art", "music", "sfx"}) HashTree(ctx.source, ctx.source / folder, wanted.inputs);
    const std::string key = "film:" + name;
    // IsFresh comes first because it also marks the key as wanted, which keeps RemoveStale from
    // deleting the video even when the film is about to be rendered again.
    if (ctx.manifest.IsFresh(key, wanted) && fs::exists(ctx.out / "videos" / (name + ".webm"))) {
      ctx.upToDate++;
      continue;
    }
    std::string error;
    if (!RenderFilm(ctx, name, film, error)) {
      ctx.log.Error(rel + ": " + error);
      // Without an entry the next build tries again, even if the sources go back to what the last
      // good film was made from.
      ctx.manifest.Forget(key);
      continue;
    }
    // Filled in only now, as IsFresh does not compare outputs; the path is relative to the out
    // folder, where the manifest looks for it.
    wanted.outputs = {"videos/" + name + ".webm"};
    ctx.manifest.Record(key, std::move(wanted));
    ctx.rebuilt++;
  }
}

}  // namespace tools
