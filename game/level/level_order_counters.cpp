// Each class of level actor keeps a running drawing-order counter; every level starts them
// afresh, so that a replayed level draws exactly as it did the first time.
#include "engine/render/sprite_renderer.h"
#include "game/animation/static_movie_clip.h"
#include "game/level/cannon_ball_controller.h"
#include "game/level/fire_controller.h"
#include "game/level/flying_thing_controller.h"
#include "game/level/level_controller.h"
#include "game/level/monstr_controller.h"
#include "game/level/piece_controller.h"

namespace game {

void ResetLevelOrderCounters() {
  StaticMovieClip::orderStatic = StaticMovieClip::kLevelStartOrder;
  CannonBallController::order = CannonBallController::kLevelStartOrder;
  FireController::order = FireController::kLevelStartOrder;
  PieceController::order = PieceController::kLevelStartOrder;
  MonstrController::order = MonstrController::kLevelStartOrder;
  FlyingThingController::order = FlyingThingController::kLevelStartOrder;
}

}  // namespace game
