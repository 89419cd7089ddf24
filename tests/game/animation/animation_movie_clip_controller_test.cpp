/*
 * Checks how AnimationMovieClipController ties child objects named by part id to clip data from
 * AnimationsStorage and then shows that data frame by frame. The data must be stored and Init must
 * succeed before PlayAnimation accepts a request. A tick shows the current frame first; if
 * playback ends there, the playing flag is cleared and the after-end callback runs, and frame
 * actions come after that. Callbacks may start another sequence or destroy the actor from inside a
 * tick. Tests step the engine with Frames or Seconds, and a period of kEveryFrame gives one tick
 * per frame.
 */
#include "game/animation/animation_movie_clip_controller.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/time/time.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "tests/game/animation/clip_test_support.h"

namespace game {
namespace {

using namespace clip_test;

// "@" separates sequences; each has a name, a frame count and, for each frame, a part count with
// its parts. A part's fields are id, x, y, rotation, opacity, x scale and y scale, and an id
// alone, as in "#0", keeps the earlier placement. The order of listing decides the drawing order.
// The rotation is stored with the opposite sign: -10 in the text becomes a local rotation of 10.
const char* const kLamp =
    "parts*1*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0$1.5$1.5@first*1*2#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1@"
    "blink*3*3#0$0$0$0$1$1$1#1$0$0.42$0$1$1$1#2$0$0.42$0$0.5$1.5$1.5*3#0#1#2$0$0.42$0$1$2$2*2#1$0$0.42$-10$1$1$1#0";

// Sequence "count<N>" has N frames; in frame k part 0 stands at x = k.
std::string Counting(std::initializer_list<int> lengths) {
  // The rest pose comes first so that the clip has a "first" sequence. A length of 2 then appends
  // "@count2*2*1#0$0$0$0$1$1$1*1#0$1$0$0$1$1$1", with x running 0, 1.
  std::string text = "first*1*1#0$0$0$0$1$1$1";
  for (int n : lengths) {
    text += "@count" + std::to_string(n) + "*" + std::to_string(n);
    for (int k = 0; k < n; ++k) text += "*1#0$" + std::to_string(k) + "$0$0$1$1$1";
  }
  return text;
}

// The lamp has three parts and serves tests of placement, opacity and drawing order. The counter
// has one part whose x equals the index of the shown frame, so timing tests can read the frame
// straight from the scene.
class ControllerTest : public ClipTest {
 protected:
  AnimationMovieClipController* Lamp(int order = 100) {
    AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
    auto* c = MakeClip("lamp", {"0", "1", "2"});
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns a pointer.
    EXPECT_TRUE(c->Init(order, false));
    return c;
  }
  AnimationMovieClipController* Counter() {
    AnimationsStorage::InitAnimationFromString(Counting({2, 3, 5, 10}), "counter");
    auto* c = MakeClip("counter", {"0"});
    EXPECT_TRUE(c->Init(0, false));
    return c;
  }
  // Tells the frame last shown. During playback this is one less than frameCounter, which has
  // already moved on to the next frame.
  static float X(AnimationMovieClipController* c) { return Part(c, "0")->transform().localPosition().x; }
};

TEST_F(ControllerTest, BlinkShowsTheLampsThreeFramesAndStops) {
  auto* lamp = Lamp(100);
  // After the name come the after-end callback, the return to the rest pose, infinite play, the
  // cycle count and the frame period. The call shows nothing itself; frame 0 appears with the
  // first tick.
  ASSERT_TRUE(lamp->PlayAnimation("blink", nullptr, false, false, 1, kEveryFrame));
  EXPECT_TRUE(lamp->isPlaying());

  Frames(1);  // frame 0: the glow half transparent at one and a half times its size
  auto* glow = Part(lamp, "2");
  EXPECT_TRUE(glow->enabled());
  EXPECT_EQ(glow->transform().localPosition(), eng::Vec3(0, 0.42f, 0));
  EXPECT_EQ(glow->transform().localScale(), eng::Vec3(1.5f, 1.5f, 0));
  EXPECT_FLOAT_EQ(glow->color.a, 0.5f);
  // Orders are the base order plus the position in the frame's list: 100 + 0, 100 + 1 and 100 + 2.
  EXPECT_EQ(Part(lamp, "0")->order, 100);
  EXPECT_EQ(Part(lamp, "1")->order, 101);
  EXPECT_EQ(glow->order, 102);

  Frames(1);  // frame 1: stand and bulb keep their placement; the glow opaque at twice its size
  EXPECT_EQ(Part(lamp, "1")->transform().localPosition(), eng::Vec3(0, 0.42f, 0));
  EXPECT_EQ(glow->transform().localScale(), eng::Vec3(2, 2, 0));
  EXPECT_FLOAT_EQ(glow->color.a, 1);
  EXPECT_TRUE(lamp->isPlaying());

  Frames(1);  // frame 2: the bulb turned counter-clockwise and drawn lowest, the glow hidden
  EXPECT_FALSE(glow->enabled());
  EXPECT_FLOAT_EQ(Part(lamp, "1")->transform().localRotation(), 10);
  // Frame 2 lists part 1 before part 0, so the two swap orders. The glow is not listed, which
  // hides it.
  EXPECT_EQ(Part(lamp, "1")->order, 100);
  EXPECT_EQ(Part(lamp, "0")->order, 101);
  EXPECT_TRUE(Shown(lamp, "0"));
  // The flag is cleared in the tick that shows the last frame, not one tick later.
  EXPECT_FALSE(lamp->isPlaying());

  Frames(3);  // finished: no further ticks
  EXPECT_FALSE(glow->enabled());
  EXPECT_FLOAT_EQ(Part(lamp, "1")->transform().localRotation(), 10);
}

TEST_F(ControllerTest, InitReadsPartIdsTintsBloodPartsAndKeepsASceneOrder) {
  AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
  eng::SceneObject* root = eng::SceneObject::Create("lamp");
  // The children are added as 2, 0, 1, and animationChildDataArray follows that child order. An
  // index into the array is therefore not a part id.
  AddPart(root, "2", "lamp_2_bloodPart");
  AddPart(root, "0", "lamp_0");
  AddPart(root, "1", "");
  auto* c = root->AddComponent<AnimationMovieClipController>();
  ASSERT_TRUE(c->Init(7, false));
  ASSERT_EQ(c->animationChildDataArray.size(), 3u);
  EXPECT_EQ(c->animationChildDataArray[0].name, 2);
  // The "_bloodPart" ending marks a part for tinting. This test sets no GameManager, so the tint
  // is NO_BLOOD_COLOR, while the other two parts stay white.
  EXPECT_EQ(c->animationChildDataArray[0].partColor, Constants::NO_BLOOD_COLOR);
  EXPECT_EQ(c->animationChildDataArray[1].partColor, eng::Color::White());
  EXPECT_EQ(c->animationChildDataArray[2].partColor, eng::Color::White());
  EXPECT_EQ(c->spriteOrderForAnimation, 7);
  EXPECT_EQ(c->sequenceArray->size(), 3u);

  // A non-zero order stays, also through a forced set-up with another one.
  ASSERT_TRUE(c->Init(9, true));
  EXPECT_EQ(c->spriteOrderForAnimation, 7);

  auto* scene = MakeClip("lamp", {"0"});
  // An order set in the scene wins over the argument of Init, because only an order of 0 is
  // replaced.
  scene->spriteOrderForAnimation = 50;
  ASSERT_TRUE(scene->Init(3, false));
  EXPECT_EQ(scene->spriteOrderForAnimation, 50);
}

TEST_F(ControllerTest, BloodPartsTakeTheGameWideBloodColour) {
  GameManager manager;
  manager.bloodColor = Constants::BLOOD_COLOR;
  GameManager::instance = &manager;
  AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
  eng::SceneObject* root = eng::SceneObject::Create("lamp");
  AddPart(root, "2", "lamp_2_bloodPart");
  auto* c = root->AddComponent<AnimationMovieClipController>();
  // The result is kept and asserted only after the instance pointer is cleared. A failing ASSERT
  // returns at once and would leave GameManager::instance pointing at a destroyed local.
  bool ready = c->Init(0, false);
  c->SetConcreteFrame("parts", 0);
  GameManager::instance = nullptr;
  ASSERT_TRUE(ready);
  // The frame's opacity is written into the stored tint as well: "parts" gives part 2 opacity 0,
  // so only the alpha of BLOOD_COLOR changes.
  EXPECT_EQ(c->animationChildDataArray[0].partColor, Constants::BLOOD_COLOR.WithAlpha(0));
  EXPECT_EQ(Part(c, "2")->color, Constants::BLOOD_COLOR.WithAlpha(0));  // the glow is transparent in "parts"
}

TEST_F(ControllerTest, AForcedSetUpOntoNewClipDataStopsWhatPlayedFromTheOld) {
  auto* c = Counter();
  c->PlayAnimation("count10", nullptr, false, true, 1, kEveryFrame);
  Frames(2);
  AnimationsStorage::InitAnimationFromString(Counting({4}), "counter");  // the store's copy replaced
  // "count10" belongs to the replaced data, so a forced set-up has to end its playback; otherwise
  // a later tick would go on with frames that are no longer there.
  ASSERT_TRUE(c->Init(0, true));
  EXPECT_FALSE(c->isPlaying());
  Frames(3);  // no tick reads the old frames
  EXPECT_EQ(c->GetFrameCountOfAnimation("count4"), 4);
  EXPECT_TRUE(c->PlayAnimation("count4", nullptr, false, false, 1, kEveryFrame));
  Frames(4);
  // Four ticks of a four-frame sequence end on index 3.
  EXPECT_FLOAT_EQ(X(c), 3);
}

TEST_F(ControllerTest, AControllerNobodySetsUpSetsItselfUpWhenItStarts) {
  AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
  auto* c = MakeClip("lamp", {"0", "1", "2"});
  // Adding the component does not set it up. That happens on its start in the next frame, with
  // order 0, if Init has not been called by then.
  EXPECT_FALSE(c->inited);
  Frames(1);
  EXPECT_TRUE(c->ready());
  EXPECT_EQ(c->spriteOrderForAnimation, 0);
}

TEST_F(ControllerTest, AnUnusablePartOrClipStopsTheWholeClip) {
  struct Case {
    const char* what;
    // Builds the clip but leaves Init to the loop, so the log text can be tied to that one call.
    std::function<AnimationMovieClipController*()> make;
    const char* log;
  };
  AnimationsStorage::InitAnimationFromString(kLamp, "lamp");
  const Case cases[] = {
      {"part without reattachment",
       [] {
         auto* root = eng::SceneObject::Create("lamp");
         AddPart(root, "0", "lamp_0");
         AddPart(root, "1", "lamp_1", false);
         return root->AddComponent<AnimationMovieClipController>();
       },
       "part object \"1\" has no ReattachSpriteForObject"},
      {"part not named by an id", [] { return MakeClip("lamp", {"0", "glow"}); }, "part object \"glow\" is not named by a part id"},
      {"part id beyond 16 bits", [] { return MakeClip("lamp", {"70000"}); }, "part object \"70000\" is not named by a part id"},
      {"part without a renderer",
       [] {
         auto* root = eng::SceneObject::Create("lamp");
         eng::SceneObject::Create("0", root)->AddComponent<ReattachSpriteForObject>();
         return root->AddComponent<AnimationMovieClipController>();
       },
       "part object \"0\" has no sprite renderer"},
      {"no clip data", [] { return MakeClip("nosuchclip", {"0"}); }, "movie clip \"nosuchclip\": the clip's data did not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the earlier messages, so that a text logged by a previous case cannot satisfy this
    // one.
    eng::Log::ClearMemory();
    AnimationMovieClipController* controller = c.make();
    EXPECT_FALSE(controller->Init(0, false));
    EXPECT_FALSE(controller->ready());
    EXPECT_TRUE(eng::Log::Contains(c.log));
    // A controller whose set-up failed refuses to play and stays idle, even for a sequence that
    // exists in the stored lamp data.
    EXPECT_FALSE(controller->PlayAnimation("blink"));
    EXPECT_FALSE(controller->isPlaying());
    Frames(1);  // starting must not retry or crash
  }
}

TEST_F(ControllerTest, AnOmittedPartIsHiddenForOneFrameAndKeepsItsEarlierPlacement) {
  // In "a", frame 0 places both parts, frame 1 lists only part 1, and frame 2 lists both by id
  // alone. Part 0 thus has to return at (1, 2) from frame 0 after being hidden. "twice" lists part
  // 0 at x 1 with opacity 1 and again at x 5 with opacity 0.
  AnimationsStorage::InitAnimationFromString(
      "first*1*0@a*3*2#0$1$2$0$1$1$1#1$0$0$0$1$1$1*1#1*2#0#1@twice*1*2#0$1$0$0$1$1$1#0$5$0$0$0$1$1", "pair");
  auto* c = MakeClip("pair", {"0", "1"});
  ASSERT_TRUE(c->Init(10, false));
  c->PlayAnimation("a", nullptr, false, false, 1, kEveryFrame);
  Frames(1);
  EXPECT_TRUE(Shown(c, "0"));
  Frames(1);
  EXPECT_FALSE(Shown(c, "0"));
  EXPECT_TRUE(Shown(c, "1"));
  Frames(1);
  EXPECT_TRUE(Shown(c, "0"));
  EXPECT_EQ(Part(c, "0")->transform().localPosition(), eng::Vec3(1, 2, 0));
  EXPECT_EQ(Part(c, "0")->order, 10);
  EXPECT_EQ(Part(c, "1")->order, 11);

  // The first entry of an id listed twice is the one shown.
  ASSERT_TRUE(c->SetConcreteFrame("twice", 0));
  EXPECT_FLOAT_EQ(Part(c, "0")->transform().localPosition().x, 1);
  EXPECT_FLOAT_EQ(Part(c, "0")->color.a, 1);
  EXPECT_EQ(Part(c, "0")->order, 10);
  // "twice" has two entries, but both are for id 0, so part 1 counts as omitted and is hidden.
  EXPECT_FALSE(Shown(c, "1"));
}

TEST_F(ControllerTest, TheAfterEndCallbackRunsInTheLastTickWithPlayingCleared) {
  auto* c = Counter();
  int calls = 0;
  bool playingInside = true;
  float xInside = -1;
  // Reads the state from inside the callback, because a check after Frames could not tell whether
  // the flag was cleared before or after the call.
  c->PlayAnimation("count3", [&] {
    ++calls;
    playingInside = c->isPlaying();
    xInside = X(c);
  }, false, false, 1, kEveryFrame);
  Frames(2);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(playingInside);
  EXPECT_FLOAT_EQ(xInside, 2);  // right after frame 2 was shown
  Frames(5);
  EXPECT_EQ(calls, 1);
}

TEST_F(ControllerTest, CycleCounts) {
  struct Case {
    int times;
    bool infinite;
    // One cycle of "count3" takes 3 ticks, so 3 ticks stop right after the first cycle and 30
    // ticks complete ten.
    int ticks;             // ticks run
    int cycleActions;      // expected runs of the cycle action
    bool stillPlaying;
  };
  const Case cases[] = {
      {2, false, 3, 2, true},    // once at the start, once after the first cycle
      {2, false, 10, 2, false},  // not after the second: playback finished
      {1, false, 3, 1, false},
      {1, true, 30, 11, true},   // infinite: after every cycle
      {0, false, 30, 11, true},  // a count below 1 never runs out
      {-3, false, 30, 11, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "times " << k.times << " infinite " << k.infinite << " ticks " << k.ticks);
    auto* c = Counter();
    int cycles = 0, ends = 0;
    c->PlayAnimation("count3", [&] { ++ends; }, false, k.infinite, k.times, kEveryFrame, 0, nullptr, 0, nullptr,
                     [&] { ++cycles; });
    // The first cycle action runs inside PlayAnimation itself. Ten complete cycles of endless play
    // therefore give 1 + 10 = 11 runs, while a count of 2 gives 2, since the cycle that finishes
    // playback adds none.
    EXPECT_EQ(cycles, 1);  // before any frame is shown
    Frames(k.ticks);
    EXPECT_EQ(cycles, k.cycleActions);
    EXPECT_EQ(c->isPlaying(), k.stillPlaying);
    // The after-end callback belongs to the end of the whole playback, not to each cycle, so
    // endless play never reaches it.
    EXPECT_EQ(ends, k.stillPlaying ? 0 : 1);
    eng::Destroy(&c->gameObject());
    Frames(1);
  }
}

TEST_F(ControllerTest, FrameActionsRunOnceInTheTickThatShowsTheirFrame) {
  struct Case {
    int frameNumber;
    int times;
    int expectedTick;  // 0: never
  };
  // Numbers count from 1, and 0 behaves like 1: both run in the first tick. Number 4 runs in tick
  // 4, but 5, the frame count itself, does not run, whether one cycle or two are played.
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 1, 3}, {4, 1, 4}, {5, 1, 0}, {4, 2, 4}, {5, 2, 0}, {6, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "frame number " << k.frameNumber << " times " << k.times);
    auto* c = Counter();
    int ranAt = 0, runs = 0, tick = 0;
    float xAtRun = -1;
    // tick is captured by reference, so the action records the tick in which it ran. Twelve ticks
    // cover two cycles of five and two more, which would reveal a late or repeated run.
    c->PlayAnimation("count5", nullptr, false, false, k.times, kEveryFrame, k.frameNumber, [&] {
      ranAt = tick;
      ++runs;
      xAtRun = X(c);
    });
    for (tick = 1; tick <= 12; ++tick) Frames(1);
    EXPECT_EQ(ranAt, k.expectedTick);
    EXPECT_EQ(runs, k.expectedTick ? 1 : 0);
    if (k.expectedTick) {
      // The action sees its frame already in place: number 4 runs in tick 4, where x is 3.
      EXPECT_FLOAT_EQ(xAtRun, static_cast<float>(k.expectedTick - 1));
    }
    eng::Destroy(&c->gameObject());
    Frames(1);
  }
}

TEST_F(ControllerTest, TheSecondFrameActionIsNotDroppedWhenPlaybackFinishes) {
  // Finishing drops only the first frame action, so a second one numbered like the frame count
  // runs in the last tick, after the after-end callback.
  auto* c = Counter();
  std::vector<std::string> order;
  c->PlayAnimation("count5", [&] { order.push_back("end"); }, false, false, 1, kEveryFrame, 5,
                   [&] { order.push_back("first"); }, 5, [&] { order.push_back("second"); });
  Frames(4);
  EXPECT_TRUE(order.empty());
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"end", "second"}));
}

TEST_F(ControllerTest, BackToTheRestPose) {
  auto* lamp = Lamp();
  // Stopped in mid-sequence: the rest pose ("first": no glow, bulb upright).
  lamp->PlayAnimation("blink", nullptr, true, false, 1, kEveryFrame);
  Frames(1);
  ASSERT_TRUE(Shown(lamp, "2"));
  // The rest pose is applied within this call, with no tick needed, since the glow is already
  // hidden on the next check.
  lamp->StopAnimation();
  EXPECT_FALSE(lamp->isPlaying());
  EXPECT_FALSE(Shown(lamp, "2"));
  EXPECT_TRUE(lamp->shouldBackToFirstFrame);  // stopping does not clear it

  // Finished by itself: the rest pose replaces the last frame in the same tick.
  lamp->PlayAnimation("blink", nullptr, true, false, 1, kEveryFrame);
  Frames(3);
  EXPECT_FALSE(lamp->isPlaying());
  EXPECT_FLOAT_EQ(Part(lamp, "1")->transform().localRotation(), 0);
  EXPECT_EQ(Part(lamp, "0")->order, 100);
  // Finishing clears the option, whereas stopping leaves it set. This is why the later
  // StopAnimation leaves the frame from SetConcreteFrame on screen.
  EXPECT_FALSE(lamp->shouldBackToFirstFrame);

  // A later stop does not show it again.
  lamp->SetConcreteFrame("blink", 0);
  lamp->StopAnimation();
  EXPECT_TRUE(Shown(lamp, "2"));

  // Without the option a stop leaves the frame shown.
  lamp->PlayAnimation("blink", nullptr, false, false, 1, kEveryFrame);
  Frames(3);
  lamp->StopAnimation();
  EXPECT_FLOAT_EQ(Part(lamp, "1")->transform().localRotation(), 10);
}

TEST_F(ControllerTest, ANewSequenceReplacesThePlayingOneAndItsTimer) {
  auto* c = Counter();
  int oldEnds = 0, oldFrameActions = 0;
  c->PlayAnimation("count3", [&] { ++oldEnds; }, false, false, 1, kEveryFrame, 3, [&] { ++oldFrameActions; });
  Frames(1);
  // Starting a sequence drops the callbacks, the frame counter and the waiting tick of the one
  // before it. Had the old timer survived, extra ticks would push the counter past 4.
  c->PlayAnimation("count10", nullptr, false, true, 1, 0.1f);
  // 0.35 s at one frame every 0.1 s: ticks at 0, 0.1, 0.2 and 0.3.
  Seconds(0.35);
  EXPECT_EQ(c->frameCounter, 4);
  EXPECT_FLOAT_EQ(X(c), 3);
  EXPECT_EQ(oldEnds, 0);
  EXPECT_EQ(oldFrameActions, 0);
  EXPECT_EQ(c->animationLenght, 10);
}

TEST_F(ControllerTest, AnInactiveClipHoldsItsFrameAndGoesOnWhenShownAgain) {
  auto* c = Counter();
  c->PlayAnimation("count10", nullptr, false, true, 1, kEveryFrame);
  Frames(2);
  // The counter names the next frame to show, so after two ticks it is 2 while frame 1 is on
  // screen. That is where playback resumes when the object is active again.
  ASSERT_EQ(c->frameCounter, 2);
  c->gameObject().SetActive(false);
  Frames(5);
  EXPECT_EQ(c->frameCounter, 2);
  c->gameObject().SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(X(c), 2);
  EXPECT_EQ(c->frameCounter, 3);
}

TEST_F(ControllerTest, FramesRunOnGameTime) {
  auto* c = Counter();
  c->PlayAnimation("count10", nullptr, false, true, 1, 0.1f);
  Frames(1);
  eng::Time::SetTimeScale(0);
  // With a time scale of 0 a whole second passes without a tick, although the period is only 0.1
  // s.
  Seconds(1);
  EXPECT_EQ(c->frameCounter, 1);
  eng::Time::SetTimeScale(0.5f);
  Seconds(0.41);  // 0.205 s of game time: two more ticks
  EXPECT_EQ(c->frameCounter, 3);
  // The time scale is global, so it has to be put back for the tests that follow.
  eng::Time::SetTimeScale(1);
}

TEST_F(ControllerTest, ACallbackMayStartAnotherSequence) {
  auto* c = Counter();
  std::vector<std::string> events;
  c->PlayAnimation("count2", [&] {
    events.push_back("end2");
    // Playing from the callback replaces the state of the running tick. That tick still goes on to
    // check frame actions, so it finds the new one, whose number 0 is already due, and runs it
    // before any frame of "count3" has been shown.
    c->PlayAnimation("count3", [&] { events.push_back("end3"); }, false, false, 1, kEveryFrame, 0,
                     [&] { events.push_back("action3@" + std::to_string(c->frameCounter)); });
  }, false, false, 1, kEveryFrame);
  Frames(2);
  // The frame action of the new sequence sees the state the callback left: frame counter 0.
  EXPECT_EQ(events, (std::vector<std::string>{"end2", "action3@0"}));
  EXPECT_TRUE(c->isPlaying());
  Frames(3);
  EXPECT_EQ(events.back(), "end3");
  EXPECT_FLOAT_EQ(X(c), 2);
  Frames(3);
  // The three events are "end2", "action3@0" and "end3"; further frames add none.
  EXPECT_EQ(events.size(), 3u);

  // A sequence started from a callback without callbacks of its own does not inherit that one.
  int firstEnds = 0;
  c->PlayAnimation("count2", [&] {
    ++firstEnds;
    // The inner call passes nullptr, which has to clear the outer callback. If it were inherited,
    // firstEnds would pass 1 within the six frames, as each sequence takes two.
    c->PlayAnimation("count2", nullptr, false, false, 1, kEveryFrame);
  }, false, false, 1, kEveryFrame);
  Frames(6);
  EXPECT_EQ(firstEnds, 1);
  EXPECT_FALSE(c->isPlaying());
}

TEST_F(ControllerTest, ACallbackMayDestroyTheActor) {
  eng::SceneObject* actor = eng::SceneObject::Create("actor");
  AnimationsStorage::InitAnimationFromString(Counting({3}), "counter");
  auto* c = MakeClip("counter", {"0"}, actor);
  ASSERT_TRUE(c->Init(0, false));
  eng::Handle<eng::SceneObject> handle(actor);
  int secondActions = 0;
  // Playback is endless, so only the destruction can end it. Both actions are numbered 2 and fall
  // in the same tick, the destroying one first.
  c->PlayAnimation("count3", nullptr, false, true, 1, kEveryFrame, 2, [actor] { eng::Destroy(actor); }, 2,
                   [&] { ++secondActions; });
  Frames(2);
  EXPECT_FALSE(handle);
  EXPECT_EQ(secondActions, 1);  // the tick that destroyed it ran to its end
  Frames(5);
  EXPECT_EQ(secondActions, 1);
}

TEST_F(ControllerTest, BadRequestsAreLoggedAndChangeNothing) {
  // "empty" is a known sequence with zero frames. It loads without trouble but cannot be played.
  AnimationsStorage::InitAnimationFromString(Counting({10}) + "@empty*0", "counter");
  auto* c = MakeClip("counter", {"0"});
  ASSERT_TRUE(c->Init(0, false));
  // Endless playback that the refused requests below must leave alone.
  c->PlayAnimation("count10", nullptr, false, true, 1, kEveryFrame);
  Frames(2);
  struct Case {
    const char* name;
    float delay;
    const char* log;
  };
  const Case cases[] = {
      {"nosuch", kEveryFrame, "has no sequence \"nosuch\" to play"},
      {"empty", kEveryFrame, "sequence \"empty\" has no frames to play"},
      {"count10", 0, "cannot play with a frame period of 0 s"},
      {"count10", -1, "cannot play with a frame period of -1 s"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int cycleActions = 0;
    // An accepted request runs the cycle action at once, so a count of 0 shows that the name, the
    // frames and the period are checked before anything is started.
    EXPECT_FALSE(c->PlayAnimation(k.name, nullptr, false, false, 1, k.delay, 0, nullptr, 0, nullptr, [&] { ++cycleActions; }));
    EXPECT_TRUE(eng::Log::Contains(k.log));
    EXPECT_EQ(cycleActions, 0);
  }
  Frames(1);
  EXPECT_EQ(c->frameCounter, 3);  // the playing sequence went on
  // The refused calls passed false for infinite; a true value here shows that they did not
  // overwrite the running settings.
  EXPECT_TRUE(c->animationIsInfinite);

  // Frames are numbered from 0, so with ten frames the last valid index is 9.
  EXPECT_FALSE(c->SetConcreteFrame("count10", 10));
  EXPECT_TRUE(eng::Log::Contains("sequence \"count10\" has no frame 10 (it has 10)"));
  EXPECT_FALSE(c->SetConcreteFrame("count10", -1));
  EXPECT_FALSE(c->SetConcreteFrame("nosuch", 0));
  EXPECT_EQ(c->GetFrameCountOfAnimation("count10"), 10);
  // An empty sequence and an unknown one both give 0, so the count alone does not tell whether a
  // name exists.
  EXPECT_EQ(c->GetFrameCountOfAnimation("empty"), 0);
  EXPECT_EQ(c->GetFrameCountOfAnimation("nosuch"), 0);
  c->ChangeDelayBetweenFrames(0);
  EXPECT_TRUE(eng::Log::Contains("a frame period of 0 s is not allowed"));

  // Going back to a rest pose the clip does not have.
  AnimationsStorage::InitAnimationFromString("a*1*1#0", "norest");
  auto* norest = MakeClip("norest", {"0"});
  // Set-up does not require a "first" sequence. Its absence is only noticed when the rest pose is
  // asked for.
  ASSERT_TRUE(norest->Init(0, false));
  norest->PlayAnimation("a", nullptr, true, true, 1, kEveryFrame);
  Frames(1);
  norest->StopAnimation();
  EXPECT_TRUE(eng::Log::Contains("movie clip \"norest\" has no sequence \"first\" to show the rest pose"));
}

TEST_F(ControllerTest, APoseShowsOneFrameWithoutStartingAnything) {
  auto* lamp = Lamp();
  ASSERT_TRUE(lamp->SetConcreteFrame("blink", 2));
  EXPECT_FLOAT_EQ(Part(lamp, "1")->transform().localRotation(), 10);
  EXPECT_FALSE(Shown(lamp, "2"));
  // A pose leaves the counter at the shown index itself, here 2, whereas a playback tick leaves it
  // one further on.
  EXPECT_EQ(lamp->frameCounter, 2);
  EXPECT_FALSE(lamp->isPlaying());
  Frames(3);
  EXPECT_EQ(lamp->frameCounter, 2);
}

TEST_F(ControllerTest, ChangingThePeriodBringsTheNextTickAtOnce) {
  auto* c = Counter();
  // The first tick comes at once and the next one only after 10 s, so three frames bring the
  // counter no further than 1.
  c->PlayAnimation("count10", nullptr, false, true, 1, 10.0f);
  Frames(3);
  ASSERT_EQ(c->frameCounter, 1);
  // The remaining wait is dropped rather than finished, so the next frame already brings the
  // counter to 2.
  c->ChangeDelayBetweenFrames(kEveryFrame);
  Frames(1);
  EXPECT_EQ(c->frameCounter, 2);
  Frames(2);
  EXPECT_EQ(c->frameCounter, 4);
  EXPECT_FLOAT_EQ(c->delayBetweenFrames(), kEveryFrame);

  // An idle clip is not set going again.
  c->StopAnimation();
  // Stopping left the counter at 4, and changing the period must not start the timer again.
  c->ChangeDelayBetweenFrames(kEveryFrame);
  Frames(3);
  EXPECT_EQ(c->frameCounter, 4);
}

TEST_F(ControllerTest, OpacityChangesCanBeSwitchedOff) {
  AnimationsStorage::InitAnimationFromString("first*1*1#0$0$0$0$1$1$1@fade*2*1#0$1$0$0$0.25$1$1*1#0$2$0$0$0.75$1$1", "blood");
  eng::SceneObject* root = eng::SceneObject::Create("blood");
  AddPart(root, "0", "blood_0_bloodPart");
  auto* c = root->AddComponent<AnimationMovieClipController>();
  ASSERT_TRUE(c->Init(0, false));
  eng::SpriteRenderer* part = Part(c, "0");

  c->UseAlphaChangingInAnimation(false);
  c->PlayAnimation("fade", nullptr, false, false, 1, kEveryFrame);
  Frames(1);
  // With the option off the colour is not written at all, so the tint of the blood part does not
  // appear either. Position is still applied, as the x of 1 shows.
  EXPECT_EQ(part->color, eng::Color::White());  // untouched: no tint either
  EXPECT_FLOAT_EQ(part->transform().localPosition().x, 1);

  // Takes effect in the middle of playback: the next tick shows frame 1 with opacity 0.75 and
  // brings the tint with it.
  c->UseAlphaChangingInAnimation(true);
  Frames(1);
  EXPECT_EQ(part->color, Constants::NO_BLOOD_COLOR.WithAlpha(0.75f));
  EXPECT_FLOAT_EQ(c->animationChildDataArray[0].partColor.a, 0.75f);
}

}  // namespace
}  // namespace game
