// The win panel: the result and its jingle, the skull-by-skull reveal with its bones, the medal,
// the skip, the frames of boss and eliminator levels, the three buttons and what closing stores.
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_loader.h"
#include "engine/time/tween.h"
#include "game/core/loading_screen_controller.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/level_fixture.h"
#include "game/level/piece_controller.h"
#include "game/ui/win_panel_controller.h"

namespace game_testing {
namespace {

using game::Constants;
using game::WinPanelController;
using nlohmann::json;

// Reveals can be noticed only on a frame, so times are compared within two frames, about 0.033 s.
constexpr double kFrame = 1.0 / 60;

// The template behind "test/bone". Its PieceController is what ActiveBones looks for when it
// counts bones.
const char* kBone = R"({"object": {"name": "bone", "layer": "PieceLayer",
  "components": [{"type": "PieceController"}, {"type": "MovieClipProp", "sortingLayerMovieClip": "Pieces"},
                 {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.1}],
  "children": [{"name": "bone", "components": [{"type": "SpriteRenderer"}]}]}})";

// Returns one 120 by 120 element as JSON text, which the caller parses back before placing it in
// the tree.
std::string Rect(const char* id, const char* name, eng::Vec2 at, bool image = true) {
  json comps = json::array({{{"type", "RectTransform"}, {"anchoredPosition", {at.x, at.y}}, {"sizeDelta", {120, 120}}}});
  if (image) comps.push_back({{"type", "Image"}});
  return json({{"id", id}, {"name", name}, {"components", comps}}).dump();
}

// Builds the panel as a template whose parts are joined by id: a "ref" names an object, and
// "component" picks a component on it. An id changed in one place must be changed wherever it is
// referred to.
std::string WinPanelTemplate() {
  json posters = json::array({{{"id", "poster1"}, {"name", "Poster1"}, {"active", false}},
                              {{"id", "poster2"}, {"name", "Poster2"}, {"active", false}}});
  // A click is wired by data: it names the root object "panel" and a method as a string. Renaming
  // one of those methods in WinPanelController would leave the button without its target, and no
  // compile error would tell.
  auto button = [](const char* id, const char* name, const char* method, float x) {
    return json({{"id", id}, {"name", name},
                 {"components", json::array({{{"type", "RectTransform"}, {"anchoredPosition", {x, -250}}, {"sizeDelta", {160, 80}}},
                                             {{"type", "Image"}},
                                             {{"type", "Button"}, {"onClick", json::array({{{"target", {{"ref", "panel"}}}, {"method", method}}})}}})}});
  };
  // Skulls, medals and borders are all active here, so it is the controller that hides what has
  // not been revealed or does not fit the level. The two posters and their parent start inactive
  // instead.
  json body = {
      {"id", "body"}, {"name", "Body"},
      {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {900, 640}}}, {{"type", "Image"}}})},
      {"children", json::array({json::parse(Rect("s1", "Scull1", {-200, 100})), json::parse(Rect("s2", "Scull2", {0, 120})),
                                json::parse(Rect("s3", "Scull3", {200, 100})), json::parse(Rect("medal", "Medal", {0, -60})),
                                json::parse(Rect("medalE", "MedalEliminator", {0, -60})),
                                {{"id", "common"}, {"name", "CommonBorder"}}, {{"id", "bossB"}, {"name", "BossBorder"}},
                                {{"id", "elimB"}, {"name", "EliminatorBorder"}},
                                {{"id", "posters"}, {"name", "Posters"}, {"active", false}, {"children", posters}},
                                {{"id", "num"}, {"name", "NumLevel"}, {"components", json::array({{{"type", "RectTransform"}}, {{"type", "Text"}}})}},
                                button("next", "NextButton", "NextLevelPressed", 220), button("reset", "ResetButton", "ResetPressed", 0),
                                button("back", "BackButton", "BackToTheLevelsPressed", -220),
                                {{"name", "Bones"}, {"components", json::array({{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                                                                              {{"type", "WinBonesOverlay"}, {"raycastTarget", false}}})}}})}};
  json clips = json::object();
  // Makes eight fields, such as "common_scull1_clip" pointing to "sounds/common_scull1". Plays()
  // is asked for those paths to tell which jingle was chosen.
  for (const char* kind : {"common", "boss"})
    for (const char* r : {"scull1", "scull2", "scull3", "medal"})
      clips[std::string(kind) + "_" + r + "_clip"] = {{"clip", std::string("sounds/") + kind + "_" + r}};
  // The list of pieces holds a single template, so the whole pool is made of the same bone.
  json panel = {{"type", "WinPanelController"},
                {"parentForMove", {{"ref", "body"}, {"component", "RectTransform"}}},
                {"scull1", {{"ref", "s1"}, {"component", "RectTransform"}}},
                {"scull2", {{"ref", "s2"}, {"component", "RectTransform"}}},
                {"scull3", {{"ref", "s3"}, {"component", "RectTransform"}}},
                {"medal", {{"ref", "medal"}, {"component", "RectTransform"}}},
                {"medalEliminator", {{"ref", "medalE"}, {"component", "RectTransform"}}},
                {"pieces", json::array({{{"template", "test/bone"}}})},
                {"commonBorder", {{"ref", "common"}}}, {"bossBorder", {{"ref", "bossB"}}}, {"eliminatorBorder", {{"ref", "elimB"}}},
                {"posterPanel", {{"ref", "posters"}}}, {"posters", json::array({{{"ref", "poster1"}}, {{"ref", "poster2"}}})},
                {"numLevel", {{"ref", "num"}, {"component", "Text"}}},
                {"nextLevelButton", {{"ref", "next"}}},
                {"audioSourceForSounds", {{"ref", "panel"}, {"component", "SoundSource"}}}};
  // The clip fields must be merged in before the panel is copied into the root below. A later
  // change to this object would not reach the copy.
  panel.update(clips);
  json root = {{"id", "panel"}, {"name", "WinPanel"},
               {"components", json::array({{{"type", "Canvas"}, {"sortOrder", 500}}, {{"type", "SoundSource"}, {"group", "UI"}}, panel})},
               {"children", json::array({body})}};
  return json({{"object", root}}).dump(1);
}

// A quiet mono WAV of that many seconds.
std::string Wav(double seconds) {
  // Samples are 16-bit mono, two bytes per frame: 4 seconds give 32000 frames and 64000 bytes.
  const uint32_t rate = 8000, frames = static_cast<uint32_t>(seconds * rate), bytes = frames * 2;
  std::string w = "RIFF";
  // WAV numbers are little-endian. Shifting the bytes out, lowest first, gives that order on any
  // machine.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { w += static_cast<char>(v & 0xff), w += static_cast<char>(v >> 8); };
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus the samples.
  u32(36 + bytes);
  w += "WAVEfmt ";
  // The format chunk: its length, PCM, one channel, the rate, bytes per second, bytes per frame
  // and bits per sample. The order is fixed by the format.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  w += "data";
  u32(bytes);
  // Zero is silence for signed 16-bit samples.
  w += std::string(bytes, '\0');
  return w;
}

class WinPanel : public LevelTest {
 protected:
  std::vector<std::pair<std::string, std::string>> ExtraContent() const override {
    // The base's content is kept and added to, since the level itself is loaded from it.
    auto extra = LevelTest::ExtraContent();
    extra.emplace_back("templates/test/realWinPanel.json", WinPanelTemplate());
    extra.emplace_back("templates/test/bone.json", kBone);
    // The back button of an eliminator level leads to this scene, so it has to exist for the load.
    extra.emplace_back("scenes/_levelsEliminatorSelector.json", SceneJson("_levelsEliminatorSelector"));
    // Long enough that this jingle is still playing when the skip test taps a little after 1.2 s,
    // so there is something to stop.
    extra.emplace_back("sounds/common_scull3.wav", Wav(4));
    return extra;
  }

  // Plays a level with `shots` counted shots, wins it and opens the panel at once; returns the
  // game time of the panel's first frame.
  double Open(int shots, LevelOptions o = {}) {
    // The options are a copy, so the caller's stay unchanged. One key is set and the others are
    // kept, which lets the eliminator test pass its own skull limits through.
    o.levelFields["winPanelTemplate"] = {{"template", "test/realWinPanel"}};
    LoadLevel(o);
    Seconds(1.1);
    // Shots are counted from the notification, so posting it raises the count without firing a
    // cannon. The count then decides how many skulls are earned.
    for (int i = 0; i < shots; ++i)
      game::NotificationCenter::getI().postNotification(Constants::SHOOT_CANNON_NOTIFY, nullptr);
    // A boss level is declared passed directly, while an ordinary one is won by killing its
    // monsters.
    if (o.boss) level()->_LevelPassed();
    else KillMonsters(o.monsters);
    level()->_SkipWinProcess();
    Frames(1);
    EXPECT_NE(panel(), nullptr);
    // Reveal times are measured from this moment, so tests keep the value and hand it to
    // NextReveal.
    return GameTime();
  }
  WinPanelController* panel() const { return eng::Engine::Get().world().FindObjectOfType<WinPanelController>(); }
  // The posters and waiting skulls exist in the tree while hidden. The check works because
  // FindObject passes over inactive objects.
  bool Shown(const char* name) { return eng::FindObject(name) != nullptr; }
  std::vector<std::string> ShownSkulls() {
    // The names come out in this fixed order, whatever the order of the reveal. Both medals are
    // listed, so either one changes the count NextReveal watches.
    std::vector<std::string> out;
    for (const char* s : {"Scull1", "Scull2", "Scull3", "Medal", "MedalEliminator"})
      if (Shown(s)) out.push_back(s);
    return out;
  }
  int ActiveBones() {
    int n = 0;
    // The search also returns the hidden bones of the pool, so each adds 1 or 0 depending on
    // whether it is active.
    for (auto* p : engine().world().FindObjectsOfType<game::PieceController>()) n += p->gameObject().activeInHierarchy();
    return n;
  }
  // Runs until something new shows; returns the time it appeared, from `since`.
  double NextReveal(double since, double max = 10) {
    // The count is taken on entry, so something revealed before the call is not noticed. If
    // nothing new shows within max, the time returned is simply late and the caller's comparison
    // fails.
    size_t before = ShownSkulls().size();
    RunUntil([&] { return ShownSkulls().size() != before; }, max);
    return GameTime() - since;
  }
  size_t Plays(const std::string& clip) { return audio().RecordsOf(eng::AudioRecord::Kind::Play, clip).size(); }
};

TEST_F(WinPanel, AOneSkullResultShowsOneSkullAndItsBonesAtItsTimeAndNothingAfter) {
  double opened = Open(6);  // more than bombs2Sculls (5)
  EXPECT_TRUE(ShownSkulls().empty());
  // Three skulls at 50 bones each.
  EXPECT_EQ(panel()->bonesArray.size(), 150u);
  EXPECT_EQ(ActiveBones(), 0) << "the pool waits out of sight";
  EXPECT_EQ(Plays("sounds/common_scull1"), 1u) << "the one-skull jingle";
  EXPECT_EQ(eng::FindObject("NumLevel")->GetComponent<eng::Text>()->text, "1-1");
  EXPECT_NEAR(NextReveal(opened), 1.2, 2 * kFrame);
  EXPECT_EQ(ShownSkulls(), (std::vector<std::string>{"Scull1"}));
  EXPECT_EQ(ActiveBones(), 50);
  // The pointer moves on by the number thrown, so it doubles as a record of how much of the pool
  // is used.
  EXPECT_EQ(panel()->bonesPointer, 50);
  // This runs to about 9.2 s after opening, past the latest medal time, so a wrongly planned later
  // reveal would show.
  Seconds(8);
  EXPECT_EQ(ShownSkulls(), (std::vector<std::string>{"Scull1"}));
  EXPECT_EQ(panel()->bonesPointer, 50);
  EXPECT_EQ(AnalyticsCount("Win Cannon Level"), 1u);
  EXPECT_EQ(platform::Analytics::Get().events().back().name, "Win Cannon Level");
  EXPECT_EQ(platform::Analytics::Get().events().back().parameters["level"], "1-1");
  EXPECT_EQ(platform::Analytics::Get().events().back().parameters["sculls"], 1);
}

TEST_F(WinPanel, AMedalResultRevealsThreeSkullsThenTheMedalOnTheirTimes) {
  double opened = Open(0);
  EXPECT_EQ(Plays("sounds/common_medal"), 1u);
  EXPECT_NEAR(NextReveal(opened), 1.2, 2 * kFrame);
  // All four times count from the opening, not from the previous reveal. The gaps are 3, 1 and
  // 1.12 seconds.
  EXPECT_NEAR(NextReveal(opened), 4.2, 2 * kFrame);
  EXPECT_NEAR(NextReveal(opened), 5.2, 2 * kFrame);
  EXPECT_EQ(panel()->bonesPointer, 150) << "three skulls use the whole pool";
  EXPECT_NEAR(NextReveal(opened), 6.32, 2 * kFrame);
  eng::Transform& medal = eng::FindObject("Medal")->transform();
  // The exact scale depends on how far the drop has run when the reveal is noticed, so the check
  // asks only for clearly more than 1.
  EXPECT_GT(medal.localScale().x, 5) << "the medal drops in from ten times its size";
  Seconds(0.2);
  EXPECT_NEAR(medal.localScale().x, 1, 1e-5);
  EXPECT_EQ(ShownSkulls().size(), 4u);
  EXPECT_EQ(panel()->bonesPointer, 150) << "the medal throws no bones";
  EXPECT_TRUE(Shown("CommonBorder"));
  Frames(1);
  EXPECT_FALSE(Shown("BossBorder"));
  EXPECT_FALSE(Shown("EliminatorBorder"));
}

TEST_F(WinPanel, ATapBeforeItsTimeDoesNothingAndALaterTapShowsTheResultAtOnce) {
  double opened = Open(2);  // three skulls
  // Taps count from 0.9 × 1.2 = 1.08 s, so one at 1.0 s is ignored and the first skull still comes
  // on time.
  Seconds(1.0);
  Click({40, 40});
  EXPECT_TRUE(ShownSkulls().empty()) << "before 0.9 × 1.2 s";
  EXPECT_NEAR(NextReveal(opened), 1.2, 2 * kFrame);
  int bones = ActiveBones();
  Click({40, 40});
  EXPECT_EQ(ShownSkulls(), (std::vector<std::string>{"Scull1", "Scull2", "Scull3"}));
  EXPECT_EQ(ActiveBones(), bones) << "a skip throws no bones";
  EXPECT_GE(audio().RecordsOf(eng::AudioRecord::Kind::Stop, "sounds/common_scull3").size(), 1u) << "the jingle stops";
  EXPECT_EQ(AnalyticsCount("Skip Sculls Animation"), 1u);
  // Passes the 4.2 s and 5.2 s marks, to show that the skipped reveals do not run again and no
  // medal turns up.
  Seconds(6);
  EXPECT_EQ(ShownSkulls().size(), 3u);
}

TEST_F(WinPanel, ABossLevelShowsItsFramePosterAndTheLongerMedalWait) {
  LevelOptions o;
  o.scene = "2-20";
  o.boss = true;
  o.sky = false;
  double opened = Open(0, o);
  EXPECT_EQ(Plays("sounds/boss_medal"), 1u);
  Frames(1);
  EXPECT_TRUE(Shown("BossBorder"));
  EXPECT_FALSE(Shown("CommonBorder"));
  EXPECT_TRUE(Shown("Poster2")) << "the poster of room 2";
  EXPECT_FALSE(Shown("Poster1"));
  EXPECT_FALSE(Shown("NumLevel"));
  // Passes over the three skulls, so the next reveal is the medal: 6.5 s here against 6.32 s on a
  // common level.
  for (int i = 0; i < 3; ++i) NextReveal(opened);
  EXPECT_NEAR(NextReveal(opened), 6.5, 2 * kFrame);
}

TEST_F(WinPanel, AnEliminatorLevelUsesItsFrameAndMedalAndTheEarnedState) {
  // Must match the scene name E7 and be stored before the level loads.
  prefs().SetInt(Constants::CURRENT_LEVEL_ELIMINATOR_KEY, 7);
  LevelOptions o;
  o.scene = "E7";
  o.eliminator = true;
  o.cannon = false;
  o.levelFields = {{"bombs1Sculls", 2}, {"bombs2Sculls", 2}, {"bombs3Sculls", 2}, {"bombsMedal", 2}};
  double opened = Open(0, o);  // nothing collected: PASSED_1
  EXPECT_EQ(level()->earnedLevelState, game::LevelState::PASSED_1);
  Frames(1);
  EXPECT_TRUE(Shown("EliminatorBorder"));
  EXPECT_FALSE(Shown("CommonBorder"));
  EXPECT_FALSE(Shown("NumLevel"));
  NextReveal(opened);
  Seconds(8);
  EXPECT_EQ(ShownSkulls(), (std::vector<std::string>{"Scull1"}));
  EXPECT_EQ(eng::FindObject("Medal"), nullptr) << "the cannon medal went";
  ASSERT_TRUE(eng::FindObject("BackButton"));
  // Clicking the button's centre on screen tests the whole way from the tap through onClick to
  // BackToTheLevelsPressed.
  Click(eng::FindObject("BackButton")->GetComponent<eng::RectTransform>()->ScreenRect().center());
  EXPECT_EQ(game::InitGame::Instance->loadingScreenController->tempSceneName, "_levelsEliminatorSelector");
}

TEST_F(WinPanel, OnALowDeviceThePoolHoldsSixtyBonesAndEachSkullThrowsTwenty) {
  // Has to be set before the panel opens, because the pool gets its size then: 3 × 20 = 60.
  manager().isLowDevice = true;
  double opened = Open(0);
  EXPECT_EQ(panel()->bonesArray.size(), 60u);
  NextReveal(opened);
  EXPECT_EQ(ActiveBones(), 20);
}

TEST_F(WinPanel, NextDuringTheRevealShowsTheResultThenLeavesAndASecondPressIsIgnored) {
  Open(0);
  // Earlier than the 1.08 s from which a tap can skip. The button does not wait for that.
  Seconds(0.5);
  auto* next = eng::FindObject("NextButton");
  // The position is worked out once, because the second click comes after the panel's component is
  // gone.
  eng::Vec2 at = next->GetComponent<eng::RectTransform>()->ScreenRect().center();
  Click(at);
  EXPECT_EQ(ShownSkulls().size(), 4u) << "the final result at once";
  // The component goes while its objects stay on screen, which is why four reveals can still be
  // counted above.
  EXPECT_EQ(panel(), nullptr) << "the panel's work is done";
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
  EXPECT_FALSE(prefs().GetString(Constants::ICLOUD_SAVES_KEY).empty()) << "closing stores the save dictionary";
  EXPECT_NE(prefs().GetString(Constants::ICLOUD_SAVES_KEY).find("c1-1#5"), std::string::npos);
  Click(at);
  // A second press that got through would have moved the current level on to 3.
  EXPECT_EQ(prefs().GetInt("currentLevelKey"), 2);
}

TEST_F(WinPanel, ReplayFromThePanelStartsTheLevelAgain) {
  Open(3);
  Seconds(0.3);
  panel()->ResetPressed();
  // The old level goes within the call, and the new one needs loading time, so the test waits for
  // it below.
  EXPECT_EQ(level(), nullptr);
  EXPECT_EQ(AnalyticsCount("Reset Level in win screen"), 1u);
  EXPECT_EQ(platform::Analytics::Get().events().back().parameters["level"], "reset cannon level 1-1");
  RunUntil([&] { return level() != nullptr; }, 5);
  EXPECT_NE(level(), nullptr);
}

TEST_F(WinPanel, ABetterResultShakesTheNextButtonOnceTheRevealEnds) {
  // One skull is earned, so the whole reveal is over with the first one and a single NextReveal
  // reaches its end.
  double opened = Open(6);
  ASSERT_TRUE(manager().resultWasImproved);
  EXPECT_FALSE(panel()->shakingNextLevelButton);
  NextReveal(opened);
  EXPECT_TRUE(panel()->shakingNextLevelButton);
  EXPECT_TRUE(eng::TweenService().IsRunning(eng::FindObject("NextButton"), "shakePlusTween"));
}

TEST_F(WinPanel, WithoutALevelThePanelShowsOnlyTheLevelName) {
  LoadLevel();
  // Cleared before the panel is created, so that the panel finds no level from its very first
  // frame.
  game::LevelController::levelController = nullptr;  // the level is released
  eng::Instantiate("test/realWinPanel");
  Frames(1);
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(eng::FindObject("NumLevel")->GetComponent<eng::Text>()->text, "1-1");
  EXPECT_TRUE(Shown("Scull1")) << "laid out as in the template";
  // Well past 1.2 s, when a result would have revealed its first skull and thrown bones.
  Seconds(3);
  EXPECT_EQ(panel()->bonesPointer, 0);
  panel()->NextLevelPressed();
  // With a result, the same press ends the panel's component.
  EXPECT_NE(panel(), nullptr) << "presses are ignored";
}

}  // namespace
}  // namespace game_testing
