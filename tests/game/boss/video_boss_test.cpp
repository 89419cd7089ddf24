// The boss film's scene: it plays the room's film, silent only when music and sound are both
// off, ends once whether skipped by the button, the back key or both in one frame, brings the
// menu music back only when replayed from the selector, and goes to the room selector when the
// film is missing.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/input/input_event.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/event_system.h"
#include "engine/video/video_player.h"
#include "game/boss/video_boss_controller.h"
#include "game/core/core_fixture.h"
#include "game/core/init_game.h"

namespace game_testing {
namespace {

// Plays a short generated film through the game's own film scene and steps the engine until the
// room selector takes over. The suite encodes one two-second clip with ffmpeg, and each test
// copies it into a content folder of its own. OpenFilm sets the statics that say which room's film
// to play and how it was reached, then loads the scene. RunToSelector advances frames and measures
// game time. Without a usable clip each test is skipped.
class VideoBoss : public GameTest {
 protected:
  static void SetUpTestSuite() {
    // Leaving here keeps made_ false and films_ null, which SetUp turns into a skip.
    // TearDownTestSuite may still delete the null pointer.
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) return;
    films_ = new testing_support::TempDir();
    std::filesystem::create_directories(films_->path() / "videos");
    std::string film = (films_->path() / "videos" / "boss1.webm").string();
    // Two seconds of a test picture and a tone.
    std::string cmd = "ffmpeg -nostdin -v error -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 "
                      "-t 2 -c:v libvpx -b:v 200k -c:a libvorbis -y '" + film + "'";
    made_ = std::system(cmd.c_str()) == 0 && std::filesystem::exists(film);
  }
  static void TearDownTestSuite() {
    delete films_;
    films_ = nullptr;
  }
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so no engine is started and the test body does not
    // run, but TearDown still does.
    if (!made_) GTEST_SKIP() << "the ffmpeg command is missing or cannot make a WebM film";
    GameTest::SetUp();
    // The base SetUp started an engine on the source content. Only the engine is replaced here;
    // the scripted services it installed stay in place.
    engine_.reset();
    // The game's own film scene, without the skip button's picture (no sprite sheets here).
    std::ifstream in(SourceContent() / "scenes" / "_videoBoss.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& object : scene["objects"])
      if (object.contains("children"))
        for (auto& child : object["children"])
          for (auto& component : child["components"]) component.erase("sprite");
    // MakeContent writes these after copying the scenes folder, so they take the place of the full
    // scenes of the same names.
    auto content = MakeContent(dir_, {{"scenes/_roomSelector.json", SceneJson("_roomSelector")},
                                      {"scenes/_mainMenu.json", SceneJson("_mainMenu")},
                                      {"scenes/_videoBoss.json", scene.dump()}});
    std::filesystem::create_directories(content / "videos");
    // MakeContent copies no videos, so this is the only film in the folder. Room 1 has one and
    // other rooms have none.
    std::filesystem::copy_file(films_->path() / "videos" / "boss1.webm", content / "videos" / "boss1.webm");
    StartEngine(content);
    engine().AddSystem(std::make_unique<eng::UiEventSystem>());
    StartFromFirstScene();
    Frames(3);
    prefs().SetInt("SOUND_SETTING_KEY", 1);
    prefs().SetInt("MUSIC_SETTING_KEY", 1);
  }
  // The statics must be set before the load. The ASSERT at the end leaves only this helper when it
  // fails, and the calling test goes on.
  void OpenFilm(int room, bool fromLevel) {
    game::VideoBossStatics::currentBoss = room;
    game::VideoBossStatics::fromLevel = fromLevel;
    engine().scenes().LoadScene("_videoBoss");
    Frames(2);
    ASSERT_EQ(engine().scenes().ActiveSceneName(), "_videoBoss");
  }
  game::VideoBossController* film() { return engine().world().FindObjectOfType<game::VideoBossController>(); }
  eng::VideoPlayer* player() { return engine().world().FindObjectOfType<eng::VideoPlayer>(); }
  bool InSelector() { return engine().scenes().ActiveSceneName() == "_roomSelector"; }
  // Runs until the room selector is in (at most `seconds`); the game time it took.
  double RunToSelector(double seconds) {
    // The limit is counted in frames, 60 to the second, so 3 seconds means at most 180 frames.
    // Reaching it is not a failure here, which is why callers check InSelector themselves.
    double start = engine().time().time;
    for (int i = 0; i < seconds * 60 && !InSelector(); ++i) Frames(1);
    return engine().time().time - start;
  }
  void KeyEscape() { engine().InjectInput({.type = eng::InputEvent::KeyDown, .key = eng::Key::Escape}); }
  // Counts each click recorded so far, so tests compare it with a count taken before the action.
  size_t Clicks() {
    return eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, "sounds/buttonClick").size();
  }
  bool MenuMusicPending() { return game::InitGame::Instance->IsInvoking("PlayMenuMusicAfterPause"); }

  testing_support::TempDir dir_;
  static inline testing_support::TempDir* films_ = nullptr;
  static inline bool made_ = false;
};

TEST_F(VideoBoss, WithoutInputTheFilmPlaysToItsEndAndTheSelectorFollows) {
  OpenFilm(1, true);
  ASSERT_TRUE(player()->isPlaying());
  EXPECT_FALSE(player()->GetDirectAudioMute(0));
  double took = RunToSelector(10);
  EXPECT_TRUE(InSelector());
  // OpenFilm has already spent two frames of the two-second film, about 0.03 s, so the lower bound
  // sits a little under 2.
  EXPECT_GT(took, 1.9) << "not before the film's end";
  EXPECT_LT(took, 4.0);
}

TEST_F(VideoBoss, EscapeSkipsTheFilmOnce) {
  OpenFilm(1, true);
  // Half of the film is still to come, so an ended film right after the key can only be due to the
  // key.
  Seconds(1);
  size_t before = Clicks();
  KeyEscape();
  Frames(1);
  ASSERT_NE(film(), nullptr);
  EXPECT_TRUE(film()->ended());
  EXPECT_FALSE(player()->isPlaying());
  KeyEscape();  // again, while the fade runs
  Frames(1);
  EXPECT_EQ(Clicks() - before, 1u);
  EXPECT_LT(RunToSelector(3), 2.0);
  EXPECT_TRUE(InSelector());
}

TEST_F(VideoBoss, TheButtonAndTheKeyInOneFrameEndTheFilmOnce) {
  OpenFilm(1, false);
  Seconds(0.5);
  size_t before = Clicks();
  film()->StopVideoButtonPress();
  // The key is only queued here and is handled in the next frame, after the direct button call has
  // already ended the film.
  KeyEscape();
  Frames(1);
  film()->StopVideoButtonPress();
  EXPECT_TRUE(film()->ended());
  EXPECT_EQ(Clicks() - before, 1u) << "one skip, one click";
  RunToSelector(3);
  EXPECT_TRUE(InSelector());
}

TEST_F(VideoBoss, TheMenuMusicComesBackOnlyWhenTheFilmWasNotReachedFromALevel) {
  OpenFilm(1, false);
  film()->StopVideoButtonPress();
  EXPECT_TRUE(MenuMusicPending()) << "replayed from the selector";
  RunToSelector(3);

  // The call scheduled by the first film must no longer be pending at this point, or the
  // EXPECT_FALSE below would see it.
  OpenFilm(1, true);
  film()->StopVideoButtonPress();
  EXPECT_FALSE(MenuMusicPending()) << "after a room's last level the selector's fanfare does it";
}

TEST_F(VideoBoss, TheFilmIsSilentOnlyWhenMusicAndSoundAreBothOff) {
  struct Case {
    int sound, music;
    bool muted;
  };
  for (Case c : {Case{1, 1, false}, Case{0, 1, false}, Case{1, 0, false}, Case{0, 0, true}}) {
    // The settings are written before the film opens, because the mute state is checked right
    // after the scene has started. With sound 0 and music 1 the film is still heard.
    prefs().SetInt("SOUND_SETTING_KEY", c.sound);
    prefs().SetInt("MUSIC_SETTING_KEY", c.music);
    OpenFilm(1, true);
    EXPECT_EQ(player()->GetDirectAudioMute(0), c.muted) << "sound " << c.sound << ", music " << c.music;
    // Skipping brings the selector back, so the next case loads the film scene afresh.
    film()->StopVideoButtonPress();
    RunToSelector(3);
  }
}

TEST_F(VideoBoss, AMissingFilmIsLoggedAndTheSelectorLoads) {
  for (int room : {0, 2, 7}) {
    OpenFilm(room, true);
    EXPECT_LT(RunToSelector(3), 2.0) << room;
    EXPECT_TRUE(InSelector()) << room;
  }
  // Three rooms and three lines: each missing film is logged exactly once.
  EXPECT_EQ(LogLinesWith({"boss film: no film for room"}).size(), 3u);
}

}  // namespace
}  // namespace game_testing
