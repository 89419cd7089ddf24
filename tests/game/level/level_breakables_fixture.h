#pragma once
// A running level for the monster and breakable tests: the cannon tests' level with the game's
// own monster, blood, fragment, glass, wall and brick templates, played by stand-in clips that
// have the real sequences, parts and frame counts (read from the animation sources), and stand-in
// sprites for every picture. Deaths posted on the bus are recorded with their senders.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/scene/reflection.h"
#include "game/level/monstr_controller.h"
#include "game/level/piece_controller.h"
#include "tests/game/level/level_actor_fixture.h"

namespace game::level_test {

// Hears "MONSTER_DEAD_NOTIFY" and keeps who sent it (compared by identity only).
class DeathRecorder : public eng::Component {
 public:
  void Awake() override {
    NotificationCenter::getI().addCallback(Constants::MONSTER_DEAD_NOTIFY, Callback::Of(this, &DeathRecorder::Heard));
  }
  void OnDestroy() override {
    NotificationCenter::getI().removeCallback(Constants::MONSTER_DEAD_NOTIFY, Callback::Of(this, &DeathRecorder::Heard));
  }
  void Heard(eng::SceneObject* sender) { senders.push_back(sender); }
  std::vector<const void*> senders;
};

// The stand-in text of a clip: the source's parts, every part at rest in every frame of each of
// its sequences.
inline std::string StandInClipText(const std::string& clip) {
  auto path = std::filesystem::path(TC_SOURCE_DIR) / "content/anim" / (clip + ".json");
  std::ifstream in(path);
  nlohmann::json doc = nlohmann::json::parse(in);
  std::vector<int> parts;
  for (const auto& p : doc["parts"]) parts.push_back(p.is_object() ? p["id"].get<int>() : p.get<int>());
  std::string frame = std::to_string(parts.size());
  for (int id : parts) frame += "#" + std::to_string(id) + "$0$0$0$1$1$1";
  std::string text;
  for (const auto& [name, sequence] : doc["sequences"].items()) {
    if (!text.empty()) text += "@";
    int frames = sequence["frames"].get<int>();
    text += name + "*" + std::to_string(frames);
    for (int f = 0; f < frames; ++f) text += "*" + frame;
  }
  return text;
}

// The sprite names the art sources make: C_N (C_N_bloodPart for tinted parts) for the parts of
// clip C, C_staticMovieClip for a static clip.
inline std::vector<std::string> ArtSpriteNames() {
  std::vector<std::string> names;
  const std::regex group(R"re(id="(part-(\d+)(-bloodPart)?|static)")re");
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TC_SOURCE_DIR) / "content/art")) {
    std::string clip = entry.path().filename().string();
    std::ifstream in(entry.path() / (clip + ".svg"));
    if (!entry.is_directory() || !in) continue;
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(svg.begin(), svg.end(), group), end; it != end; ++it) {
      const std::smatch& m = *it;
      if (m[1] == "static") names.push_back(clip + "_staticMovieClip");
      else names.push_back(clip + "_" + m[2].str() + (m[3].matched ? "_bloodPart" : ""));
    }
  }
  return names;
}

class BreakablesTest : public LevelActorTest {
 protected:
  void SetUp() override {
    LevelActorTest::SetUp();
    for (const char* clip : {"green", "orange", "violet", "blood1", "blood2", "glass", "glassWide", "glassTall", "tapBrick"})
      ASSERT_TRUE(AnimationsStorage::InitAnimationFromString(StandInClipText(clip), clip)) << clip;
    // Stand-ins for exactly the sprites the art makes, so that a template naming a picture the
    // art lacks fails to load here as it would in the game.
    for (const std::string& name : ArtSpriteNames())
      if (!eng::SpriteLibrary::Get().Find(name)) AddSprite(name);
    MonstrController::order = MonstrController::kLevelStartOrder;
    PieceController::order = PieceController::kLevelStartOrder;
    // Deaths in these tests never win the level.
    level->_totalMonsters = 1000;
    deaths = eng::SceneObject::Create("deaths")->AddComponent<DeathRecorder>();
  }

  MonstrController* Monster(eng::Vec2 at, const char* kind = "green") {
    eng::SceneObject* o = eng::Instantiate(std::string("monsters/") + kind, eng::Vec3(at, 0));
    EXPECT_TRUE(o) << kind;
    return o ? o->GetComponent<MonstrController>() : nullptr;
  }
  template <class T> T* Make(const std::string& templ, eng::Vec2 at) {
    eng::SceneObject* o = eng::Instantiate(templ, eng::Vec3(at, 0));
    EXPECT_TRUE(o) << templ;
    return o ? o->GetComponent<T>() : nullptr;
  }
  eng::SceneObject* Ground(float top = -2) { return StaticBox("ground", {0, top - 0.5f}, {40, 1}); }

  size_t Plays(std::string_view clip) {
    return eng::Mixer::Get().nullBackend()->RecordsOf(eng::AudioRecord::Kind::Play, clip).size();
  }
  size_t PlaysOfAny(std::initializer_list<std::string_view> clips) {
    size_t n = 0;
    for (auto c : clips) n += Plays(c);
    return n;
  }
  // Shown fragments whose names start with `prefix`.
  static std::vector<PieceController*> PiecesNamed(std::string_view prefix) {
    std::vector<PieceController*> out;
    for (PieceController* p : eng::Engine::Get().world().FindObjectsOfType<PieceController>())
      if (p->name().starts_with(prefix)) out.push_back(p);
    return out;
  }

  // Runs frames until the condition holds (at most `maxSeconds`); returns the game time then.
  template <class F> double RunUntil(F condition, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !condition(); ++i) Frames(1);
    return engine().time().time;
  }

  DeathRecorder* deaths = nullptr;
};

}  // namespace game::level_test
