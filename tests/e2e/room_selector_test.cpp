// The room selector on its real scene: the rooms' looks from the store (a room whose levels are
// not shipped stays closed), the room medal, entering a room by a tap, the glide after a finished
// room, the boss-film button, the page after a replayed film, a cloud change and the back key.
#include "menus_fixture.h"

#include "engine/audio/sound_source.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/paged_snap_view.h"
#include "engine/ui/raycast_filter.h"
#include "game/core/constants.h"
#include "game/core/notification_center.h"
#include "game/ui/room_picture_holder.h"
#include "game/ui/room_selector_controller.h"

namespace menus_testing {
namespace {

using game::GameState;
using game::RoomSelectorController;

// Drives the selector through stored progress, injected clicks and keys, and game time, then reads
// back the page, sprites, events and store. Progress is written before the scene loads, or
// followed by the cloud notification, because those are the moments at which the tests expect the
// rooms to be redrawn. A room's key holds 0 for closed, 1 for open and 2 for passed. Pages count
// from 0 and rooms from 1, so room 3 is page 2. The controller's static flags carry a request
// across a scene load and must be set before it.
class RoomSelector : public MenusTest {
 protected:
  // The rooms after the first start, from the main menu.
  void OpenRooms() {
    StartGame();
    ASSERT_TRUE(Click("PlayButton"));
    ASSERT_TRUE(WaitForScene("_roomSelector"));
  }
  // Straight into the selector, as the manager would load it.
  void LoadRooms() {
    // A failed ASSERT in a helper ends the helper and not the test that called it, so the test's
    // later lines still run.
    engine().scenes().LoadScene("_roomSelector");
    ASSERT_TRUE(WaitForScene("_roomSelector"));
  }
  RoomSelectorController* selector() { return FindComponent<RoomSelectorController>("RoomSelector"); }
  eng::PagedSnapView* strip() { return FindComponent<eng::PagedSnapView>("Strip"); }
  eng::Image* picture(int room) { return FindComponent<eng::Image>(std::to_string(room)); }
  // A room without a medal child counts as not showing one, but the room's own object must exist,
  // as it is used unchecked.
  bool medalShown(int room) {
    eng::Transform* medal = Find(std::to_string(room))->transform().Find("medal");
    return medal && medal->gameObject().GetComponent<eng::Image>()->enabled();
  }
  // Gives an empty name when the picture or its sprite is missing, so a comparison fails with a
  // message instead of a crash.
  std::string spriteOf(int room) {
    eng::Image* image = picture(room);
    return image && image->sprite ? image->sprite->name : "";
  }
  // The middle of the room picture on the screen.
  eng::Vec2 PictureCentre() { return eng::Camera::main()->WorldToScreen({0, 1}); }
  // Stores 4 for each of the 20 levels, keys "c2-1" to "c2-20" for room 2. That is one below the 5
  // the room medal asks for.
  void FinishRoom(int room) {
    for (int level = 1; level <= 20; ++level) prefs().SetInt("c" + std::to_string(room) + "-" + std::to_string(level), 4);
  }
};

TEST_F(RoomSelector, FreshProgressShowsRoomOneOpenAndTheOthersGreyAndShut) {
  OpenRooms();
  EXPECT_EQ(manager().gameState, GameState::ROOM_SELECTOR);
  EXPECT_EQ(manager().totalRoomsCount, 3);
  EXPECT_EQ(strip()->pageCount(), 4) << "three rooms and the new-levels page";
  EXPECT_EQ(strip()->currentPage(), 0);
  EXPECT_EQ(spriteOf(1), "room_1Open");
  EXPECT_EQ(picture(1)->color, eng::Color::White());
  for (int room : {2, 3}) {
    // The default of -1 tells a key that was never written from one stored as 0.
    EXPECT_EQ(prefs().GetInt("room_" + std::to_string(room), -1), 0) << "the room's key is made closed";
    EXPECT_EQ(spriteOf(room), "room_" + std::to_string(room) + "Closed");
    EXPECT_EQ(picture(room)->color, eng::Color(0.5f, 0.5f, 0.5f, 1.0f)) << "grey, and nothing shows through it";
    EXPECT_FALSE(medalShown(room));
  }
  // A tap on a closed room does nothing.
  strip()->JumpToPage(1);
  // Waits out the opening time in which taps are ignored, so the missing event below is due to the
  // closed room.
  Seconds(0.5);
  ClickAt(PictureCentre());
  Seconds(0.5);
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_roomSelector");
  EXPECT_EQ(EventCount("Open Level Pack"), 0u);
}

TEST_F(RoomSelector, AnOpenRoomWhoseLevelsAreNotInTheBuildStaysShut) {
  UnshipScene("2-1");
  StartGame();
  // The store says open, so the missing level scene alone keeps the picture closed.
  prefs().SetInt("room_2", 1);
  LoadRooms();
  EXPECT_EQ(spriteOf(2), "room_2Closed");
  // Its levels arrive (a cloud change redraws the rooms).
  ShipScene("2-1");
  // No frame runs between this and the checks, so the redraw has to happen inside the call.
  game::NotificationCenter::getI().postNotification(game::Constants::ICLOUD_CHANGED_NOTIFY, nullptr);
  EXPECT_EQ(spriteOf(2), "room_2Open");
  EXPECT_EQ(picture(2)->color, eng::Color::White());
}

TEST_F(RoomSelector, TheMedalNeedsEveryLevelOfTheRoomWithItsMedal) {
  StartGame();
  for (int level = 1; level <= 20; ++level) prefs().SetInt("c1-" + std::to_string(level), 5);
  // Nineteen levels at 5 and one at 4: a single level short is enough to withhold the medal.
  prefs().SetInt("c1-7", 4);
  LoadRooms();
  EXPECT_FALSE(medalShown(1));
  prefs().SetInt("c1-7", 5);
  game::NotificationCenter::getI().postNotification(game::Constants::ICLOUD_CHANGED_NOTIFY, nullptr);
  EXPECT_TRUE(medalShown(1));
  EXPECT_FALSE(medalShown(2));
}

TEST_F(RoomSelector, ATapOnAnOpenRoomEntersItOnceTheScreenIsReady) {
  OpenRooms();
  // Too early: the first 0.37 s take no taps (the scene has run two frames).
  ClickAt(PictureCentre());
  Frames(2);
  EXPECT_EQ(EventCount("Open Level Pack"), 0u);
  // Brings the scene past 0.37 s, so from here a tap is refused for its place and not for its
  // time.
  Seconds(0.4);
  // Outside the tap area.
  ClickAt({40, 40});
  EXPECT_EQ(EventCount("Open Level Pack"), 0u);
  // A wrong room is stored on purpose: reading 1 afterwards proves that the tap wrote it.
  prefs().SetInt("currentRoom", 3);
  ClickAt(PictureCentre());
  EXPECT_EQ(EventCount("Open Level Pack"), 1u);
  // The event carries the room's number, not its page, which is 0 here.
  EXPECT_EQ(LastEvent("Open Level Pack")["pack"], 1);
  EXPECT_EQ(prefs().GetInt("currentRoom"), 1);
  EXPECT_EQ(selector(), nullptr) << "the selector takes nothing more on its way out";
  ASSERT_TRUE(WaitForScene("_levelSelector"));
}

// The pages turn by the arrow keys, by a click on a page mark and by a quick short flick, not
// only by a long or slow drag.
TEST_F(RoomSelector, ArrowsPageMarksAndAQuickShortFlickTurnThePages) {
  OpenRooms();
  Seconds(0.5);
  PressKey(eng::Key::Right);
  // The current page changes with the key press, before the glide is over; the second that follows
  // lets the strip come to rest.
  EXPECT_EQ(strip()->currentPage(), 1);
  Seconds(1);
  PressKey(eng::Key::Left);
  EXPECT_EQ(strip()->currentPage(), 0);
  Seconds(1);

  auto mark = eng::UiEventSystem::LocateElement("mark3");
  ASSERT_TRUE(mark) << "the third page's mark is on screen";
  ClickAt(*mark);
  EXPECT_EQ(strip()->currentPage(), 2) << "a click on a mark goes to its page";
  Seconds(1);
  EXPECT_FALSE(strip()->isGliding());

  // 90 px to the left in three frames, let go at once: a flick.
  eng::Vec2 at = PictureCentre();
  // Sends single mouse events, so that frames can run between press, moves and release and give
  // the drag a speed.
  auto mouse = [&](eng::InputEvent::Type type, eng::Vec2 p) {
    eng::InputEvent e{type};
    e.position = p;
    engine().InjectInput(e);
  };
  mouse(eng::InputEvent::MouseMove, at);
  mouse(eng::InputEvent::MouseDown, at);
  Frames(1);
  // The pointer goes 30, 60 and then 90 px left of the start, one step a frame, about 0.05 s in
  // all.
  for (int i = 1; i <= 3; ++i) {
    mouse(eng::InputEvent::MouseMove, at - eng::Vec2{30.0f * static_cast<float>(i), 0});
    Frames(1);
  }
  mouse(eng::InputEvent::MouseUp, at - eng::Vec2{90, 0});
  Frames(1);
  EXPECT_EQ(strip()->currentPage(), 3) << "the flick turns the page";
  Seconds(1);
  PressKey(eng::Key::Right);
  EXPECT_EQ(strip()->currentPage(), 3) << "no page past the last";
  // Page 3 is the new-levels page, so the key that would enter a room has none to enter.
  PressKey(eng::Key::Return);
  Frames(2);
  EXPECT_EQ(EventCount("Open Level Pack"), 0u) << "the new-levels page is no room to enter";
}

TEST_F(RoomSelector, AfterAFinishedRoomItGlidesOnToTheNextWithAFanfare) {
  // Rooms 2 and 3 need a shipped first level, or their pictures would stay closed whatever the
  // store says.
  ShipScene("2-1");
  ShipScene("3-1");
  StartGame();
  FinishRoom(2);
  prefs().SetInt("room_2", 2);
  prefs().SetInt("room_3", 1);
  prefs().SetInt("currentRoom", 2);
  RoomSelectorController::needShiftToNextRoom = true;
  engine().scenes().LoadScene("_roomSelector");
  while (engine().scenes().ActiveSceneName() != "_roomSelector") Frames(1);
  // The clock starts at the frame in which the scene is first seen active; the times below are
  // counted from there.
  double start = GameTime();
  Frames(1);
  ASSERT_NE(selector(), nullptr);
  EXPECT_EQ(strip()->currentPage(), 1) << "it opens on the room just finished";
  auto* fanfare = FindComponent<eng::SoundSource>("RoomSelector");
  auto* input = FindComponent<eng::GraphicRaycaster>("RoomCanvas");
  // -1 stands for not seen yet. Each time is taken once, at the first frame that shows the change,
  // and one that never comes stays -1 and fails its check.
  double fanfareAt = -1, glideAt = -1, inputAt = -1;
  // 300 frames are 5 s at 60 a second, enough to pass the last expected change at 4 s.
  for (int i = 0; i < 5 * 60; ++i) {
    Frames(1);
    double t = GameTime() - start;
    if (fanfareAt < 0 && fanfare->isPlaying()) fanfareAt = t;
    if (glideAt < 0 && strip()->currentPage() == 2) glideAt = t;
    if (inputAt < 0 && input->enabled()) inputAt = t;
    if (t < 2) {
      EXPECT_TRUE(strip()->selfMoving);
    }
  }
  // The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(fanfareAt, 0.55, 0.05);
  EXPECT_NEAR(glideAt, 2.0, 0.05);
  EXPECT_NEAR(inputAt, 4.0, 0.05);
  EXPECT_FALSE(strip()->selfMoving) << "the player may swipe again";
  EXPECT_EQ(spriteOf(3), "room_3Open");
  EXPECT_EQ(spriteOf(2), "room_2Done");
}

TEST_F(RoomSelector, TheBossFilmButtonFollowsTheRoomShownAndWaitsForItsFilm) {
  UnshipScene("_videoBoss");
  StartGame();
  // 2 marks room 1 as passed, which brings the button; room 2 is not marked, so turning to its
  // page takes the button away.
  prefs().SetInt("room_1", 2);
  LoadRooms();
  eng::SceneObject* button = eng::FindObject("BossVideoButton");
  ASSERT_NE(button, nullptr) << "shown on a passed room";
  strip()->JumpToPage(1);
  Frames(1);
  EXPECT_EQ(eng::FindObject("BossVideoButton"), nullptr);
  strip()->JumpToPage(0);
  Frames(1);
  ASSERT_NE(eng::FindObject("BossVideoButton"), nullptr);
  Seconds(0.5);
  ASSERT_TRUE(Click("BossVideoButton"));
  Seconds(1);
  EXPECT_TRUE(eng::Log::Contains("boss film"));
  // With no film scene to go to, the click must leave the scene, the state and the return flag as
  // they were; a flag left on would make the next opening look like a return from a film.
  EXPECT_EQ(engine().scenes().ActiveSceneName(), "_roomSelector");
  EXPECT_EQ(manager().gameState, GameState::ROOM_SELECTOR);
  EXPECT_FALSE(RoomSelectorController::openingFromVideo);
}

TEST_F(RoomSelector, AfterAReplayedFilmItOpensOnThePageTheFilmCameFrom) {
  ShipScene("2-1");
  StartGame();
  prefs().SetInt("currentRoom", 1);
  prefs().SetInt("room_2", 2);
  RoomSelectorController::openingFromVideo = true;
  // This is a page index, so 1 means room 2. The stored current room 1 would give page 0, which
  // shows that the film's page wins.
  RoomSelectorController::roomNeedToOpenFromVideo = 1;
  LoadRooms();
  EXPECT_EQ(strip()->currentPage(), 1);
  // Both statics outlive the scene, so they must be cleared once used or the next opening would
  // jump to this page again.
  EXPECT_FALSE(RoomSelectorController::openingFromVideo);
  EXPECT_EQ(RoomSelectorController::roomNeedToOpenFromVideo, 0);
}

TEST_F(RoomSelector, BackLeavesOnceForTheMainMenu) {
  OpenRooms();
  Seconds(0.5);
  ASSERT_TRUE(Click("BackButton"));
  // The selector is gone right after the click, before the menu has loaded, so a second press
  // finds nothing to act on.
  EXPECT_EQ(selector(), nullptr);
  ASSERT_TRUE(WaitForScene("_mainMenu"));
}

}  // namespace
}  // namespace menus_testing
