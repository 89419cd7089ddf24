/*
 * Feeds raw events and JSON scripts into a running engine and checks what a game reads back
 * through the static Input calls. Tests push events, run frames and then read, because the state
 * changes as frames pass. Scripted events follow the engine's realtime clock, so those tests step
 * one frame at a time and note what they see on the way. World points in a script become screen
 * positions through the main camera, whose conversions are checked here too.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "support/engine_fixture.h"

namespace {

using namespace eng;

class InputTest : public testing_support::EngineTest {
 protected:
  void Push(InputEvent e) { engine().InjectInput(e); }
};

// The release is held back one frame: frame 1 shows the press, frame 2 the release, frame 3
// nothing. Code that polls once a frame would otherwise miss a quick tap.
TEST_F(InputTest, APressAndReleaseInOneFrameAreSeenOnTwoFrames) {
  Push({InputEvent::KeyDown, Key::Escape});
  Push({InputEvent::KeyUp, Key::Escape});
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Escape));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndTheMouseIsFingerZeroOnPhones) {
  engine().input().SetMouseSimulatesTouch(true);
  InputEvent down{InputEvent::MouseDown};
  down.position = {10, 20};
  Push(down);
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // No event arrives before this frame, so the finger counts as resting.
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  InputEvent move{InputEvent::MouseMove};
  move.position = {30, 20};
  Push(move);
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The pointer went from x 10 to x 30, and the delta covers just that move.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, 0}));
  InputEvent up{InputEvent::MouseUp};
  up.position = {30, 20};
  Push(up);
  Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The ended touch stays readable for one frame and is gone in the next.
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ScriptedTapsAndDragsGoThroughTheMainCamera) {
  auto* cam = SceneObject::Create("cam")->AddComponent<Camera>();
  cam->orthographicSize = 5;
  // The script gives world points without naming a camera; the tag is what marks this one as the
  // main camera.
  cam->gameObject().SetTag("MainCamera");
  auto script = ScriptedInput::FromJson(nlohmann::json::parse(R"([
      {"t": 0.05, "type": "tap", "world": [1, 2]},
      {"t": 0.5, "type": "drag", "from": [0, 0], "to": [-4, -2], "duration": 0.2},
      {"t": 1.0, "type": "click", "target": "NoSuchButton"}])"), "script");
  engine().AddInputSource(std::move(script));
  // Worked out once up front, which holds because the camera does not move during the test.
  Vec2 tapScreen = cam->WorldToScreen({1, 2});
  bool sawDown = false;
  while (engine().time().realtime < 0.2) {
    Frames(1);
    if (Input::GetMouseButtonDown(0)) {
      sawDown = true;
      EXPECT_EQ(Input::mousePosition(), tapScreen);
    }
  }
  EXPECT_TRUE(sawDown);
  Vec2 endOfDrag{};
  // The drag starts at 0.5 and lasts 0.2, so the release falls before 0.9. Its position is taken
  // in the frame that shows the release.
  while (engine().time().realtime < 0.9) {
    Frames(1);
    if (Input::GetMouseButtonUp(0)) endOfDrag = cam->ScreenToWorld(Input::mousePosition());
  }
  EXPECT_NEAR(endOfDrag.x, -4, 1e-3);
  EXPECT_NEAR(endOfDrag.y, -2, 1e-3);
  // Carries the clock past the click at 1.0. A target that is not there is logged and skipped, and
  // the script still finishes.
  Frames(40);
  EXPECT_TRUE(Log::Contains("skipped: no visible interface element \"NoSuchButton\""));
  EXPECT_TRUE(engine().inputSources()[0]->finished());
}

TEST(ScriptedInputFile, MalformedEventsAreRejectedWithTheirPlace) {
  // In turn: no time, an unknown type, an unknown key name, and an object where the list of events
  // belongs.
  const char* bad[] = {R"([{"type": "tap", "world": [1, 2]}])", R"([{"t": 1, "type": "fly"}])",
                       R"([{"t": 1, "type": "key", "key": "NoKey"}])", R"({"x": 1})"};
  for (const char* text : bad)
    EXPECT_THROW(ScriptedInput::FromJson(nlohmann::json::parse(text), "in.json"), std::runtime_error) << text;
  try {
    ScriptedInput::FromJson(nlohmann::json::parse(R"([{"t": 0, "type": "key", "key": "A"}, {"t": 1, "type": "click"}])"), "in.json");
  } catch (const std::runtime_error& e) {
    // Events are counted from 0, so the second entry is event 1.
    EXPECT_STREQ(e.what(), "in.json: event 1: \"target\" must name an element");
  }
}

TEST_F(InputTest, CameraConversionsRoundTripForCommonWindowShapes) {
  auto* cam = SceneObject::Create("cam")->AddComponent<Camera>();
  cam->orthographicSize = 4.61f;
  cam->transform().SetPosition({2, 1, -10});
  struct Shape { int w, h; float halfWidth; };
  // The orthographic size is half the view's height, and half the width is that times the aspect:
  // 1280 by 720 gives 4.61 * 16 / 9, about 8.2, so the left edge lies near x = 2 - 8.2 = -6.2.
  const Shape shapes[] = {{1280, 720, 4.61f * 16 / 9}, {1024, 768, 4.61f * 4 / 3}, {1440, 720, 4.61f * 2}};
  for (const auto& s : shapes) {
    // No frame runs between the shapes, so the conversions have to read the screen size as it is
    // now.
    engine().screen().width = s.w;
    engine().screen().height = s.h;
    EXPECT_NEAR(cam->ScreenToWorld({0, 0}).x, 2 - s.halfWidth, 1e-3) << s.w;
    // Screen y grows downwards: pixel (0, 0) is the top left corner, which is the highest world y.
    EXPECT_NEAR(cam->ScreenToWorld({0, 0}).y, 1 + 4.61f, 1e-3) << s.w;
    Vec2 p{3.3f, -0.7f};
    Vec2 back = cam->ScreenToWorld(cam->WorldToScreen(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_NEAR(cam->WorldToViewport({2, 1}).x, 0.5f, 1e-6);
    EXPECT_EQ(cam->ToScreen().Apply({2, 1}), (Vec2{s.w / 2.0f, s.h / 2.0f}));
  }
}

}  // namespace

namespace {

InputEvent Pad(InputEvent::Type type, PadButton b) {
  InputEvent e{type};
  e.padButton = b;
  return e;
}

}  // namespace

TEST_F(InputTest, PadButtonsHaveEdgesAndStandForTheKeysEveryScreenAnswers) {
  struct Case {
    PadButton button;
    Key key;  // Unknown: the button stands for no key
  };
  const Case cases[] = {{PadButton::A, Key::Return},         {PadButton::B, Key::Escape},
                        {PadButton::LeftShoulder, Key::Left}, {PadButton::RightShoulder, Key::Right},
                        {PadButton::DPadDown, Key::Down},     {PadButton::Start, Key::Unknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PadButtonName(c.button)));
    Push(Pad(InputEvent::PadButtonDown, c.button));
    // Down and up arrive together, so the pad follows the same rule as the keys: the release shows
    // one frame after the press.
    Push(Pad(InputEvent::PadButtonUp, c.button));
    Frames(1);
    EXPECT_TRUE(Input::GetPadButtonDown(c.button));
    EXPECT_TRUE(Input::GetPadButton(c.button));
    if (c.key != Key::Unknown) {
      EXPECT_TRUE(Input::GetKeyDown(c.key));
    }
    EXPECT_FALSE(Input::GetKeyDown(Key::Space)) << "no other key";
    Frames(1);
    EXPECT_TRUE(Input::GetPadButtonUp(c.button)) << "the release comes a frame later";
    if (c.key != Key::Unknown) {
      EXPECT_TRUE(Input::GetKeyUp(c.key));
    }
    // A third frame clears the release, so the next button starts from a clean state.
    Frames(1);
    EXPECT_FALSE(Input::GetPadButton(c.button));
    EXPECT_FALSE(Input::GetPadButtonUp(c.button));
  }
}

TEST_F(InputTest, TheStickIsHeldUntilMovedAndThePadIsInUseUntilTheMouseClicks) {
  EXPECT_FALSE(Input::padInUse());
  InputEvent stick{InputEvent::PadStick};
  // The range is kept for each axis by itself: -2 becomes -1 while 0.5 stays as it is. Scaling the
  // whole vector down would change x too.
  stick.stick = {0.5f, -2};
  Push(stick);
  Frames(3);
  EXPECT_EQ(Input::padStick(), (Vec2{0.5f, -1})) << "held, and kept inside the stick's range";
  EXPECT_TRUE(Input::padInUse());
  InputEvent click{InputEvent::MouseDown};
  Push(click);
  Frames(1);
  EXPECT_FALSE(Input::padInUse());
}

TEST_F(InputTest, ScriptsDriveThePadsButtonsAndStick) {
  engine().AddInputSource(ScriptedInput::FromJson(nlohmann::json::parse(R"([
      {"t": 0.05, "type": "pad", "stick": [1, 0.25]},
      {"t": 0.10, "type": "pad", "button": "A", "action": "down"},
      {"t": 0.30, "type": "pad", "button": "A", "action": "up"},
      {"t": 0.40, "type": "pad", "button": "Start"}])"), "script"));
  // Presses and releases show for a single frame, so the flags gather them over the whole run.
  bool aHeld = false, aReleased = false, started = false;
  while (engine().time().realtime < 0.6) {
    Frames(1);
    aHeld |= Input::GetPadButton(PadButton::A);
    aReleased |= Input::GetPadButtonUp(PadButton::A);
    started |= Input::GetPadButtonDown(PadButton::Start);
  }
  EXPECT_EQ(Input::padStick(), (Vec2{1, 0.25f}));
  EXPECT_TRUE(aHeld && aReleased && started);
  EXPECT_FALSE(Input::GetPadButton(PadButton::Start)) << "a press lets go by itself";
  // In turn: neither a button nor a stick, an unknown button, and a stick with one number instead
  // of two.
  for (const char* bad : {R"([{"t": 0, "type": "pad"}])", R"([{"t": 0, "type": "pad", "button": "Z"}])",
                          R"([{"t": 0, "type": "pad", "stick": [1]}])"})
    EXPECT_THROW(ScriptedInput::FromJson(nlohmann::json::parse(bad), "in.json"), std::runtime_error) << bad;
}
