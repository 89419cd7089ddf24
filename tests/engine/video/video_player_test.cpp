/*
 * Checks film playback from the decoder up to the screen and the sound stream, against a one
 * second clip generated at run time. The suite makes the clip and its project folder once, and
 * each test starts an engine on that folder. Tests advance the engine by counted frames of 1/60
 * second, so the expected picture follows from arithmetic: six frames of game time to a picture,
 * sixty to the film. End handlers count into a local of the test, which shows both a missing and a
 * repeated report.
 */
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "../audio/audio_test_util.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

// One second of ffmpeg's test picture (64×48, 10 pictures a second, moving) with a 440 Hz tone,
// made once for the whole suite.
class VideoTest : public testing_support::EngineTest {
 protected:
  // Returning early leaves made_ false, and SetUp then skips every test instead of failing it.
  static void SetUpTestSuite() {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) return;
    dir_ = new testing_support::TempDir();
    std::filesystem::create_directories(dir_->path() / "videos");
    audio_test::CopyProjectSettings(dir_->path());
    // The AllOff snapshot turns every group down to -80; the sound test switches to it to show
    // that the film's sound does not pass through them.
    dir_->Write("mixer.json", R"({"snapshots": {"allEnable": {}, "AllOff": {"Music": -80, "UI": -80, "Game": -80}}, "start": "allEnable"})");
    std::string film = (dir_->path() / "videos" / "clip.webm").string();
    // The -t 1 stands after both inputs and so limits the output, picture and sound alike. At 10
    // pictures a second that gives the 10 pictures the tests count on.
    std::string cmd = "ffmpeg -nostdin -v error -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 "
                      "-t 1 -c:v libvpx -b:v 300k -c:a libvorbis -y '" + film + "'";
    made_ = std::system(cmd.c_str()) == 0 && std::filesystem::exists(film);
  }
  static void TearDownTestSuite() {
    // Deleting a null pointer does nothing, so this also holds when no folder was made.
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "the ffmpeg command is missing or cannot make a WebM film; video tests skipped";
    StartEngine(dir_->path());
  }
  // The handler keeps the pointer, so the counter must live as long as the player can still report
  // an end.
  VideoPlayer* MakePlayer(const std::string& film, int* ends) {
    auto* p = SceneObject::Create("VideoPlayer")->AddComponent<VideoPlayer>();
    // The name is relative to the project folder and works with or without the extension; the
    // tests use both forms.
    p->clip.name = film;
    p->AddEndHandler([ends](VideoPlayer&) { ++*ends; });
    return p;
  }
  static std::filesystem::path Film() { return dir_->path() / "videos" / "clip.webm"; }
  static inline testing_support::TempDir* dir_ = nullptr;
  static inline bool made_ = false;
};

TEST_F(VideoTest, TheDecoderGivesEveryPictureWithItsTimeAndTheSound) {
  std::string error;
  auto d = VideoDecoder::Open(Film(), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->width(), 64);
  EXPECT_EQ(d->height(), 48);
  EXPECT_NEAR(d->frameDuration(), 0.1, 1e-9);
  ASSERT_TRUE(d->hasAudio());
  EXPECT_EQ(d->audioRate(), 22050);
  EXPECT_EQ(d->audioChannels(), 1);

  VideoFrame f, first;
  std::vector<double> times;
  while (d->ReadFrame(f)) {
    ASSERT_EQ(f.rgba.size(), 64u * 48u * 4u);
    // Kept for two checks: that the picture changes during the film, and that Rewind brings back
    // exactly this one.
    if (times.empty()) first = f;
    times.push_back(f.pts);
  }
  ASSERT_EQ(times.size(), 10u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i), 1e-6);
  EXPECT_TRUE(d->atEnd());
  EXPECT_TRUE(d->error().empty()) << d->error();
  EXPECT_NE(first.rgba, f.rgba) << "the test picture moves";
  EXPECT_EQ(first.rgba[3], 255) << "opaque";
  std::vector<int16_t> sound;
  size_t frames = d->TakeAudio(sound);
  // The track has one channel, so frames divided by the rate is its length in seconds. The
  // tolerance leaves room for the codec's padding.
  EXPECT_NEAR(static_cast<double>(frames) / 22050, 1.0, 0.05);
  int16_t peak = 0;
  for (int16_t s : sound) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_GT(peak, 1000) << "the tone is there";

  ASSERT_TRUE(d->Rewind());
  ASSERT_TRUE(d->ReadFrame(f));
  EXPECT_NEAR(f.pts, 0, 1e-6);
  EXPECT_EQ(f.rgba, first.rgba);
}

TEST_F(VideoTest, PicturesFollowGameTimeAndTheEndIsReportedOnce) {
  int ends = 0;
  VideoPlayer* p = MakePlayer("videos/clip", &ends);
  p->Play();
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->frame(), 0) << "the first picture shows at once";
  ASSERT_TRUE(p->texture());
  EXPECT_EQ(p->texture()->width(), 64);
  // Game time adds up as frames times scale. After 5 frames it is 0.083 s, still picture 0; the
  // 6th reaches 0.1 s and picture 1; 24 more make 0.5 s and picture 5. Scale 0 holds it there for
  // 60 frames. At half speed 12 frames add 0.1 s for picture 6, and 6 more only reach 0.65 s. The
  // last two steps end at 0.85 s and 0.983 s, one frame short of the end.
  struct Step {
    int frames;       // engine frames of 1/60 s since the last step
    float timeScale;  // during them
    long picture;
  } steps[] = {{5, 1, 0}, {1, 1, 1}, {24, 1, 5}, {60, 0, 5}, {12, 0.5f, 6}, {6, 0.5f, 6}, {12, 1, 8}, {8, 1, 9}};
  for (const auto& s : steps) {
    Time::SetTimeScale(s.timeScale);
    Frames(s.frames);
    SCOPED_TRACE(p->time());
    EXPECT_EQ(p->frame(), s.picture);
    EXPECT_TRUE(p->isPlaying());
  }
  const VideoFrame* shown = p->currentFrame();
  ASSERT_NE(shown, nullptr);
  uint32_t px = p->texture()->PixelRgba(10, 10);
  const uint8_t* rgba = &shown->rgba[(10 * 64 + 10) * 4];
  // PixelRgba has red in the highest byte, so the four bytes are packed by hand to compare them.
  EXPECT_EQ(px, (uint32_t{rgba[0]} << 24) | (uint32_t{rgba[1]} << 16) | (uint32_t{rgba[2]} << 8) | rgba[3])
      << "the texture holds the picture on screen";
  EXPECT_EQ(ends, 0);
  Frames(1);  // one second of film has been shown
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(p->isPlaying());
  Frames(30);
  EXPECT_EQ(ends, 1);

  // Played again after its end, it starts over.
  p->Play();
  EXPECT_EQ(p->frame(), 0);
  p->Stop();
  // 90 frames are longer than the film, so an end still pending would have shown by now.
  Frames(90);
  EXPECT_EQ(ends, 1) << "a stopped film does not report an end";
}

TEST_F(VideoTest, TheFilmFillsTheScreenOnBlackBarsAndGoesWhenItEnds) {
  engine().screen().width = 320;
  engine().screen().height = 180;
  auto& render = engine().AddSystem(std::make_unique<RenderSystem>());
  ASSERT_TRUE(render.ready());
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  auto* camera = camObj->AddComponent<Camera>();
  // White, so that black at the sides can only come from the film's bars, and white in the middle
  // only from the film being gone.
  camera->backgroundColor = Color{1, 1, 1, 1};
  int ends = 0;
  VideoPlayer* p = MakePlayer("videos/clip", &ends);
  p->Play();
  Frames(33);  // the fourth picture is on screen
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(render.ReadFrame(px, w, h));
  ASSERT_EQ(w, 320);
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4]; };
  // A 4:3 film on a 16:9 screen: 240 pixels wide, centred, black on both sides.
  for (int x : {2, 38, 282, 317}) {
    // The film is scaled by 180 / 48 = 3.75 to 240 pixels, which leaves 40 on each side. Columns
    // 38 and 282 lie just outside its edges at 40 and 280.
    const uint8_t* c = at(x, 90);
    EXPECT_TRUE(c[0] < 8 && c[1] < 8 && c[2] < 8) << "x " << x;
  }
  // Inside, the film's own pixels, scaled 3.75 times; checked where the picture is even.
  const VideoFrame& f = *p->currentFrame();
  int checked = 0;
  // Starting at 2 and stopping before the last two rows and columns keeps the 3x3 neighbourhood
  // below inside the picture.
  for (int fy = 2; fy < 46; fy += 3)
    for (int fx = 2; fx < 62; fx += 3) {
      const uint8_t* film = &f.rgba[(static_cast<size_t>(fy) * 64 + static_cast<size_t>(fx)) * 4];
      bool even = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint8_t* n = &f.rgba[(static_cast<size_t>(fy + dy) * 64 + static_cast<size_t>(fx + dx)) * 4];
          for (int ch = 0; ch < 3; ++ch) even = even && std::abs(n[ch] - film[ch]) < 8;
        }
      // Scaling blends neighbouring pixels, so a point next to an edge has no single colour to
      // expect and is left out.
      if (!even) continue;
      // Maps the middle of a film pixel to the screen: fx 2 gives 40 + 2.5 * 3.75, cut to 49.
      const uint8_t* screen = at(40 + static_cast<int>((fx + 0.5) * 3.75), static_cast<int>((fy + 0.5) * 3.75));
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(screen[ch], film[ch], 24) << fx << "," << fy;
      ++checked;
    }
  // The grid has 20 x 15 = 300 points. Without this check, skipping all of them would pass.
  EXPECT_GT(checked, 50);
  // 73 frames in all, well past the film's 60.
  Frames(40);
  ASSERT_EQ(ends, 1);
  ASSERT_TRUE(render.ReadFrame(px, w, h));
  EXPECT_EQ(at(160, 90)[0], 255) << "the film is gone once it ends: the camera's white shows";
}

TEST_F(VideoTest, ALoopingFilmStartsOverAndReportsEachLoop) {
  int ends = 0;
  VideoPlayer* p = MakePlayer("videos/clip.webm", &ends);
  p->loop = true;
  p->Play();
  Frames(150);
  // 150 frames are 2.5 s: two full passes, each reported, and half of a third, which is picture 5.
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->frame(), 5);
  p->Pause();
  Frames(60);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->frame(), 5);
  p->Play();
  Frames(6);
  // Six frames add the 0.1 s of one picture, counted from where the pause left off.
  EXPECT_EQ(p->frame(), 6) << "Play after Pause goes on";
}

TEST_F(VideoTest, TheSoundTrackPlaysThroughTheBackendAndCanBeMuted) {
  int ends = 0;
  VideoPlayer* p = MakePlayer("videos/clip", &ends);
  NullAudioBackend* null = Mixer::Get().nullBackend();
  ASSERT_NE(null, nullptr);
  Mixer::Get().TransitionTo("AllOff", 0);  // the film's sound goes straight out, past the groups
  p->Play();
  ASSERT_NE(p->soundStream(), 0u);
  // Checked before any frame has run: Play itself fills the queue.
  EXPECT_GT(null->StreamQueuedSeconds(p->soundStream()), 0.3) << "sound is queued ahead of the pictures";
  // Full gain although the snapshot has turned all groups down.
  EXPECT_FLOAT_EQ(null->StreamGain(p->soundStream()), 1.0f);
  Frames(30);
  EXPECT_NEAR(null->StreamPlayedSeconds(p->soundStream()), 0.5, 0.02);
  p->SetDirectAudioMute(0, true);
  // The mute is checked after a frame has run. It only takes the gain to 0: the film plays on and
  // still reports its end below.
  Frames(1);
  EXPECT_EQ(null->StreamGain(p->soundStream()), 0.0f);
  EXPECT_TRUE(p->GetDirectAudioMute(0));
  Frames(40);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(null->openStreams(), 0u) << "the stream closes with the film";
}

TEST_F(VideoTest, AMissingOrBrokenFilmEndsAtOnceWithALogLine) {
  dir_->Write("videos/broken.webm", "not a film, only text");
  struct Case {
    const char* film;
    const char* logged;
  } cases[] = {
      {"videos/none", "film \"videos/none\" on \"VideoPlayer\" cannot be played: not found"},
      {"videos/broken", "film \"videos/broken\" on \"VideoPlayer\" cannot be played"},
      {"", "cannot be played: no film is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.film);
    // Clears the lines of earlier cases, so the count below covers this film alone.
    Log::ClearMemory();
    int ends = 0;
    VideoPlayer* p = MakePlayer(c.film, &ends);
    p->Play();
    // The failure shows at once in isPlaying, while the end is checked a frame later. It is
    // reported once, as for a film that has played, so code waiting for the end goes on.
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(Log::Contains(c.logged));
    Frames(1);
    EXPECT_EQ(ends, 1);
    Frames(10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Log::Lines().size(), 1u) << "one line";
    // The player's handler points at this round's counter, so the player goes before the counter
    // leaves scope.
    Destroy(&p->gameObject());
  }
}

TEST_F(VideoTest, EndHandlersGoWithTheirOwner) {
  int ends = 0, ownerEnds = 0;
  // A film that cannot be found ends within a frame or so, which is all this test needs.
  VideoPlayer* p = MakePlayer("videos/none", &ends);
  SceneObject* owner = SceneObject::Create("VideoBossController");
  auto* ownerComponent = owner->AddComponent<Component>();
  p->AddEndHandler([&](VideoPlayer&) { ++ownerEnds; }, ownerComponent);
  // Destroyed before Play, so the end comes when the owner is already gone. The handler without an
  // owner must still be called.
  Destroy(owner);
  p->Play();
  Frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ownerEnds, 0) << "the owner is gone";
}

}  // namespace
