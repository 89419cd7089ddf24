// Buttons bound in scene files, toggles, scroll bars and the run report's view of them.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/scene/reflection.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_fixture.h"

namespace {

using eng::Vec2;

// Target for the onClick entries of the scene below: it records how often and with which argument
// it was called.
class ClickCounter : public eng::Component {
 public:
  int presses = 0;
  std::vector<std::string> arguments;
  void Pressed() { ++presses; }
  void Said(const std::string& a) { arguments.push_back(a); }
};
// The scene file finds the component and its methods by these strings, so a rename has to be made
// in the JSON too.
TC_REGISTER_COMPONENT(ClickCounter) { t.Method("Pressed", &ClickCounter::Pressed).Method("Said", &ClickCounter::Said); }

class Widgets : public testing_support::UiTest {};

// Each object stands for one rule of the report. Label lends its text to the button around it,
// Hidden is inactive, Faded has alpha 0, and Off lies 5000 units to the side. The counter comes
// after the button that refers to it, so references must resolve whatever the order in the file.
const char* kMenuScene = R"({"scene": "menu", "objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "play", "name": "PlayButton", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [0, -100]},
       {"type": "Image", "color": "#3366ffff"},
       {"type": "Button", "onClick": [{"target": {"ref": "counter"}, "method": "Pressed"},
                                      {"target": {"ref": "counter"}, "method": "Said", "argument": "play"}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "Play", "alignment": "MiddleCenter", "fontSize": 30}]}]},
    {"name": "Title", "components": [{"type": "RectTransform", "sizeDelta": [600, 100], "anchoredPosition": [0, 200]},
                                     {"type": "Text", "text": "Tumbo"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "secret"}]},
    {"name": "Faded", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "gone", "color": [1, 1, 1, 0]}]},
    {"name": "Off", "components": [{"type": "RectTransform", "anchoredPosition": [5000, 0]},
                                   {"type": "Button", "interactable": false}]}]},
  {"id": "counter", "name": "Counter", "components": [{"type": "ClickCounter"}]}]})";

TEST_F(Widgets, SceneButtonsCallTheirTargetsAndScriptsClickThemByName) {
  content_.Write("scenes/menu.json", kMenuScene);
  engine().scenes().LoadSceneFile(content_.path() / "scenes/menu.json");
  Frames(1);
  auto* counter = engine().world().FindObjectOfType<ClickCounter>();
  ASSERT_TRUE(counter);

  // The second click names an object that does not exist: it must leave a log line and call
  // nothing.
  engine().AddInputSource(eng::ScriptedInput::FromJson(
      nlohmann::json::parse(R"([{"t": 0.1, "type": "click", "target": "PlayButton"},
                                {"t": 0.2, "type": "click", "target": "Nowhere"}])"),
      "script.json"));
  // Long enough for both script entries, at 0.1 and 0.2 seconds, to run.
  Seconds(0.4);
  // One click runs both onClick entries, the plain call and the one with an argument.
  EXPECT_EQ(counter->presses, 1);
  EXPECT_EQ(counter->arguments, std::vector<std::string>{"play"});
  EXPECT_TRUE(eng::Log::Contains("no visible interface element \"Nowhere\""));

  nlohmann::json report = engine().BuildReport();
  nlohmann::json texts = report["texts"];
  EXPECT_EQ(texts, nlohmann::json::parse(R"([{"name": "Label", "text": "Play"}, {"name": "Title", "text": "Tumbo"}])"));
  ASSERT_EQ(report["ui"].size(), 1u) << report["ui"].dump() << " (the one off the window is left out)";
  // The rectangle counts from the window's top left, while the canvas has y pointing up. An
  // anchored y of -100 puts the centre at 360 + 100 = 460 and the top at 420; the left edge is 640
  // - 100 = 540.
  EXPECT_EQ(report["ui"][0], nlohmann::json::parse(R"({"name": "PlayButton", "kind": "button", "text": "Play",
                                                        "rect": [540, 420, 200, 80], "interactable": true})"));
}

TEST_F(Widgets, ToggleFlipsOnClickShowsItsCheckmarkAndNotifiesOnlyChanges) {
  eng::SceneObject* canvas = MakeCanvas();
  eng::Image* box = MakeImage("blood", canvas, {0, 0}, {60, 60}, eng::Color::White());
  auto* toggle = box->gameObject().AddComponent<eng::Toggle>();
  eng::Image* check = MakeImage("check", &box->gameObject(), {0, 0}, {40, 40}, eng::Color(1, 0, 0));
  toggle->graphic = check;
  std::vector<bool> seen;
  toggle->AddListener([&](bool on) { seen.push_back(on); });
  // Relies on a new toggle being on, so this sets the value it already has.
  toggle->SetIsOn(true);  // already on: nobody hears of it
  EXPECT_TRUE(seen.empty());
  Click({640, 360});
  EXPECT_FALSE(toggle->isOn);
  // The checkmark goes by disabling the image component.
  EXPECT_FALSE(check->enabled());
  Click({640, 360});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(check->enabled());
  // The state and the checkmark follow, but the list below still holds only the two clicks.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(check->enabled());
  toggle->interactable = false;
  // The toggle is off here, so a click that got through would turn it on.
  Click({640, 360});
  EXPECT_FALSE(toggle->isOn);
}

TEST_F(Widgets, ScrollBarFollowsItsHandleAndTheTrack) {
  eng::SceneObject* canvas = MakeCanvas();
  // A 400 wide track centred on the window, with a handle a quarter of it.
  eng::Image* track = MakeImage("bar", canvas, {0, 0}, {400, 40}, eng::Color(0.2f, 0.2f, 0.2f));
  auto* bar = track->gameObject().AddComponent<eng::ScrollBar>();
  // The handle starts with no width of its own. The 100 pixels checked below come from the bar:
  // its size of 0.25 times the 400 wide track.
  auto* handle = MakeRect("handle", &track->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 1});
  handle->gameObject().AddComponent<eng::Image>();
  bar->handleRect = handle;
  bar->size = 0.25f;
  std::vector<float> values;
  bar->AddListener([&](float v) { values.push_back(v); });
  bar->SetValue(0);
  Frames(1);
  EXPECT_EQ(handle->ScreenRect(), (eng::Rect{440, 340, 100, 40}));
  // Pressing the track at its far end brings the handle's middle there (as far as it can go).
  Click({830, 360});
  // Centred on 830 the handle would start at 780, but the track ends at 840, so it stops at 740
  // and the value at 1.
  EXPECT_FLOAT_EQ(bar->value, 1);
  EXPECT_EQ(handle->ScreenRect(), (eng::Rect{740, 340, 100, 40}));
  // Dragging the handle by its left end moves it by as much as the pointer moved.
  Drag({745, 360}, {595, 360}, 5);
  // The press is 5 pixels into the handle and that offset is kept: it moves 150 pixels, from 740
  // to 590. The handle can travel 400 - 100 = 300 pixels, so the value is (590 - 440) / 300 = 0.5.
  EXPECT_NEAR(bar->value, 0.5f, 1e-4);
  EXPECT_NEAR(handle->ScreenRect().x, 590, 1e-3);
  // Three steps allow 0, 0.5 and 1, so 0.8 goes to the nearest, 1.
  bar->numberOfSteps = 3;
  bar->SetValue(0.8f);
  EXPECT_FLOAT_EQ(bar->value, 1);
  ASSERT_FALSE(values.empty());
  // Listeners hear the stepped value, not the 0.8 that was asked for.
  EXPECT_FLOAT_EQ(values.back(), 1);
}

}  // namespace
