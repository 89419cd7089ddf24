#pragma once
// A crate with monsters inside (tagged "MonstersBox"; the level counts it as four monsters).
// Its child "mnstrs" holds one placeholder per monster, named after the monster's template.
// When it breaks, its boards fly apart and the monsters tumble out alive; a box that falls off
// the level breaks by itself.
#include <string>
#include <vector>

#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/animation/static_movie_clip.h"
#include "game/level/fragments.h"

namespace eng {
class SoundSource;
class SpriteRenderer;
}  // namespace eng

namespace game {

class MonstrController;

class MonsterBoxController : public StaticMovieClip {
 public:
  static constexpr int kMonstersInBox = 4;
  static constexpr float kFallOutHeight = -10;
  static constexpr float kRemoveAfterBreak = 2;

  float pushPiecesForce = 3.5f;
  float pushMonstersForce = 0.5f;
  int monstersLives = 35;
  eng::Handle<eng::SoundSource> crackSound;
  eng::Handle<eng::SpriteRenderer> monsterBoxImage;
  float yForDie = -20;
  float delayBeforeSharpKill = 0.07f;
  std::vector<eng::TemplateRef> monstersTemplates;
  PieceList _pieceControllers;
  std::vector<eng::Handle<MonstrController>> _monstersControllers;
  bool _isDead = false;

  void Explode(eng::SceneObject* __explosionObj) override;
  void NoLives() override { Explode(nullptr); }
  void KillWithSharp() { Explode(&gameObject()); }
  void _CheckHeight();

  // The placeholders under "mnstrs" that name no template of `monstersTemplates`; a level with
  // such a box can never be won, as the level counts every box as four monsters.
  std::vector<std::string> UnmatchedPlaceholders() const;
  int MatchedPlaceholders() const;

  void Start() override;
  void Update() override;

 private:
  const eng::TemplateRef* TemplateFor(const std::string& name) const;
  eng::Routine _PreparePieces();
  eng::Routine _PushPieces(PieceList pieces);
  eng::Routine _PushMonsters(std::vector<eng::Handle<MonstrController>> monsters);
  bool _set = false;
};

}  // namespace game
