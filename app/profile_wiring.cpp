// The profile comes first: every later part may ask it which paths to take.
#include "app/app_hooks.h"
#include "platform/profile.h"

TC_APP_HOOK(Systems, "0-profile") {
  platform::Profile::Reset();
  platform::Profile::Get().isMobile = ctx.options.profile == "mobile";
  // On phones the left button stands in for the first finger.
  ctx.engine.input().SetMouseSimulatesTouch(platform::Profile::Get().isMobile);
}
