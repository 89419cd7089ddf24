// The physics joins the engine before anything else can make a body, and reports its counts.
#include "app/app_hooks.h"
#include "engine/physics/physics_world.h"

TC_APP_HOOK(Systems, "physics") {
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(ctx.engine);
  ctx.engine.SetReportSection("physics", [&physics] { return physics.Report(); });
}
