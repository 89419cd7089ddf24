#include "game/boss/video_boss_controller.h"

#include <string>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/reflection.h"
#include "engine/storage/preferences_store.h"
#include "engine/ui/canvas.h"
#include "engine/video/video_player.h"
#include "game/core/constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_game.h"
#include "game/services/audio_types.h"

namespace game {

TC_REGISTER_COMPONENT(VideoBossController) {
  t.Field("videos", &VideoBossController::videos)
      .Field("videoPlayer", &VideoBossController::videoPlayer)
      .Field("canvas", &VideoBossController::canvas)
      .Method("StopVideoButtonPress", &VideoBossController::StopVideoButtonPress);
}

void VideoBossController::Start() {
  GameManager::Instance();
  if (eng::Canvas* c = canvas.Get()) c->SetWorldCamera(eng::Camera::main());

  eng::VideoPlayer* player = videoPlayer.Get();
  const int index = currentBoss - 1;
  const bool known = index >= 0 && index < static_cast<int>(videos.size()) && !videos[index].empty();
  if (!player || !known || !videos[index].Resolve(eng::Engine::Get().resources())) {
    eng::Log::Error("boss film: no film for room ", currentBoss, player ? "" : " (the scene has no video player)",
                    "; going to the room selector");
    _End();
    return;
  }
  player->clip = videos[index];
  auto& prefs = eng::Engine::Get().prefs();
  const bool soundOn = prefs.GetInt(std::string(Constants::SOUND_SETTING_KEY)) == 1;
  const bool musicOn = prefs.GetInt(std::string(Constants::MUSIC_SETTING_KEY)) == 1;
  player->SetDirectAudioMute(0, !soundOn && !musicOn);
  player->AddEndHandler([this](eng::VideoPlayer& p) { StoppedVideo(p); }, this);
  player->Play();
}

void VideoBossController::Update() {
  if (eng::Input::GetKeyDown(eng::Key::Escape)) _Skip();
}

void VideoBossController::StopVideoButtonPress() { _Skip(); }

void VideoBossController::_Skip() {
  // The button and the key in one frame, or either twice: the film ends once.
  if (escaping || _ended) return;
  escaping = true;
  if (InitGame* root = InitGame::Instance.Get()) root->PlayUISound(UISoundType::ButtonClick);
  if (eng::VideoPlayer* player = videoPlayer.Get()) {
    player->Stop();
    StoppedVideo(*player);
  } else {
    _End();
  }
}

void VideoBossController::StoppedVideo(eng::VideoPlayer&) { _End(); }

void VideoBossController::_End() {
  if (_ended) return;
  _ended = true;
  InitGame* root = InitGame::Instance.Get();
  if (!fromLevel && root) root->PlayMenuMusicAfterPause(kMenuMusicPause);
  if (root) root->FadeInFadeOutAndLoadScene(std::string(Constants::SCENE_ROOM_SELECTOR), nullptr);
  else eng::Engine::Get().scenes().LoadScene(std::string(Constants::SCENE_ROOM_SELECTOR));
}

}  // namespace game
