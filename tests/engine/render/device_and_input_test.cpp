// Device facts and the window's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/sdl_input_source.h"
#include "engine/render/device_facts.h"
#include "support/engine_fixture.h"

namespace {

// Pins how raw platform data becomes engine values: locale strings and meminfo text go through
// static parsers, SDL events and key codes through static translators, so those tests need no
// engine or window. LiveDeviceFacts starts the engine fixture, because Get reads the screen size
// from it, and swaps the result through a process-wide override that must be cleared again. The
// pad test alone goes through a live source, where state set on a virtual joystick comes out as
// engine events at the next Poll.
TEST(DeviceFacts, LanguageNamesComeFromLocaleCodes) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // The language part alone decides, in either case and with or without a region, encoding or
  // modifier: "fr-CA" gives French and "RU" Russian. "C", an empty string and unknown codes fall
  // back to English.
  for (Case c : {Case{"en_US.UTF-8", "English"}, Case{"ru_RU.UTF-8", "Russian"}, Case{"de", "German"},
                 Case{"fr-CA", "French"}, Case{"es_ES@euro", "Spanish"}, Case{"pt_BR", "Portuguese"},
                 Case{"C", "English"}, Case{"", "English"}, Case{"xx_YY", "English"}, Case{"RU", "Russian"}}) {
    EXPECT_EQ(eng::DeviceFacts::LanguageFromLocale(c.locale), c.language) << c.locale;
  }
}

TEST(DeviceFacts, MemoryComesFromMeminfo) {
  // Kilobytes are divided by 1024 and the rest dropped: 16314208 / 1024 = 15931.8, so 15931. A
  // missing or unreadable MemTotal gives 0.
  EXPECT_EQ(eng::DeviceFacts::MemoryMBFromMeminfo("MemTotal:       16314208 kB\nMemFree: 1 kB\n"), 15931);
  EXPECT_EQ(eng::DeviceFacts::MemoryMBFromMeminfo("MemFree: 1 kB\n"), 0);
  EXPECT_EQ(eng::DeviceFacts::MemoryMBFromMeminfo("MemTotal: lots\n"), 0);
}

class LiveDeviceFacts : public testing_support::EngineTest {};

TEST_F(LiveDeviceFacts, ReadsTheWindowAndCanBeOverridden) {
  engine().screen().width = 1024;
  engine().screen().height = 600;
  eng::DeviceFacts live = eng::DeviceFacts::Get();
  EXPECT_EQ(live.screenWidth, 1024);
  EXPECT_EQ(live.screenHeight, 600);
  EXPECT_EQ(live.platformName, "Linux");
  EXPECT_EQ(live.appVersion, TC_VERSION);
  EXPECT_GT(live.systemMemoryMB, 0);
  EXPECT_EQ(live.maxTextureSize, 16384) << "no renderer: no limit";

  // Starting from a copy of the live facts keeps the fields not under test real while two are
  // changed.
  eng::DeviceFacts small = live;
  small.maxTextureSize = 2048;
  small.systemLanguage = "Russian";
  eng::DeviceFacts::Override(small);
  EXPECT_EQ(eng::DeviceFacts::Get().maxTextureSize, 2048);
  EXPECT_EQ(eng::DeviceFacts::Get().systemLanguage, "Russian");
  // The override is static and would outlast this test, so it is dropped here; 16384 coming back
  // shows that Get reads live values again.
  eng::DeviceFacts::ClearOverride();
  EXPECT_EQ(eng::DeviceFacts::Get().maxTextureSize, 16384);
}

TEST(SdlInput, WindowEventsBecomeEngineEvents) {
  std::vector<eng::InputEvent> out;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  eng::SdlInputSource::Translate(e, out);
  e.key.repeat = 1;  // held keys repeat: not a new press
  eng::SdlInputSource::Translate(e, out);
  // SDL_Event is a union, so it is zeroed before another kind of event is filled in; otherwise
  // bytes of the key event would be read as mouse fields.
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 10, e.button.y = 20;
  eng::SdlInputSource::Translate(e, out);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 800, e.window.data2 = 450;
  eng::SdlInputSource::Translate(e, out);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  eng::SdlInputSource::Translate(e, out);
  e = {};
  e.type = SDL_QUIT;
  eng::SdlInputSource::Translate(e, out);

  // Six calls give five events, since the repeated key adds none. This must be an ASSERT: the
  // lines below index up to out[4].
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].type, eng::InputEvent::KeyDown);
  EXPECT_EQ(out[0].key, eng::Key::Escape);
  EXPECT_EQ(out[1].type, eng::InputEvent::MouseUp);
  // The engine numbers the right button 1, where SDL's own constant is 3.
  EXPECT_EQ(out[1].button, 1);
  EXPECT_EQ(out[1].position, (eng::Vec2{10, 20}));
  EXPECT_EQ(out[2].type, eng::InputEvent::Resized);
  EXPECT_EQ(out[2].width, 800);
  EXPECT_EQ(out[3].type, eng::InputEvent::FocusLost);
  EXPECT_EQ(out[4].type, eng::InputEvent::Quit);

  struct Case {
    int sdl;
    eng::Key key;
  };
  // The keypad's Enter folds into Return, and a key the engine has no name for becomes Unknown
  // instead of failing.
  for (Case c : {Case{SDLK_a, eng::Key::A}, Case{SDLK_z, eng::Key::Z}, Case{SDLK_0, eng::Key::Num0},
                 Case{SDLK_F11, eng::Key::F11}, Case{SDLK_KP_ENTER, eng::Key::Return}, Case{SDLK_F13, eng::Key::Unknown}})
    EXPECT_EQ(eng::SdlInputSource::KeyFromSdl(c.sdl), c.key) << c.sdl;
}

TEST(SdlInput, AVirtualPadReachesTheGameThroughSdlsGameControllerLayer) {
  eng::SdlInputSource source;
  // Asked only after the source is built, as the test starts no SDL subsystem itself.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "SDL has no game controller layer here";
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  std::vector<eng::InputEvent> out;
  source.Poll(0, out);  // the pad is plugged in: the source opens it
  // SDL finds a joystick by instance id only while it is open, so a non-null result proves that
  // Poll opened the pad.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr) << "the source opened the pad";

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // SDL's vertical axis grows downwards, so a negative value is up and must come out positive.
  // Raw, it is 16384 / 32767, just over 0.5; the bounds of 0.35 and 0.5 below therefore ask for a
  // value the dead zone has lowered.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -16384);  // half up
  out.clear();
  source.Poll(0, out);
  bool aDown = false;
  eng::Vec2 last{};
  for (const auto& e : out) {
    aDown |= e.type == eng::InputEvent::PadButtonDown && e.padButton == eng::PadButton::A;
    // The last stick event wins, so it does not matter whether the two axis changes arrive
    // together or apart.
    if (e.type == eng::InputEvent::PadStick) last = e.stick;
  }
  EXPECT_TRUE(aDown);
  EXPECT_FLOAT_EQ(last.x, 1);
  EXPECT_GT(last.y, 0.35f) << "up is up, past the dead zone";
  EXPECT_LT(last.y, 0.5f);

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  // 2000 / 32767 is about 0.06. As last.x still holds 1 from the poll before, reading 0 needs a
  // new stick event that reports the return to rest.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone: rest
  out.clear();
  source.Poll(0, out);
  bool aUp = false;
  for (const auto& e : out) {
    aUp |= e.type == eng::InputEvent::PadButtonUp && e.padButton == eng::PadButton::A;
    if (e.type == eng::InputEvent::PadStick) last = e.stick;
  }
  EXPECT_TRUE(aUp);
  EXPECT_EQ(last.x, 0);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
