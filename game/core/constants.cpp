/*
 * Copies the three tunable integers out of a finished remote configuration fetch and can put their
 * defaults back. Only a response of remote origin changes the values; for cached and default
 * responses the handler just logs.
 */
#include "game/core/constants.h"

#include "engine/base/log.h"
#include "platform/remote_config.h"

namespace game {

void Constants::AccureDataFromRemoteSettingsHandler(const platform::RemoteConfigResponse& configResponse) {
  eng::Log::Info("Got remote data");
  switch (configResponse.requestOrigin) {
    case platform::ConfigOrigin::Remote:
      eng::Log::Info("New settings loaded this session; update values accordingly.");
      // The current value goes in as the second argument, the fallback for a key without a remote
      // value.
      ELIMINATOR_BOMBS_KOEFF = configResponse.GetInt(REMOTE_ELIMINATOR_BOMBS_KOEFF, ELIMINATOR_BOMBS_KOEFF);
      BOMBS_FOR_SHARING = configResponse.GetInt(REMOTE_BOMBS_FOR_SHARING, BOMBS_FOR_SHARING);
      BOMBS_FOR_RATING = configResponse.GetInt(REMOTE_BOMBS_FOR_RATING, BOMBS_FOR_RATING);
      break;
    case platform::ConfigOrigin::Cached:
      eng::Log::Info("No settings loaded this session; using cached values from a previous session.");
      break;
    case platform::ConfigOrigin::Default:
      eng::Log::Info("No settings loaded this session; using default values.");
      break;
  }
}

// Repeats the header's initial values by hand, so a default changed there has to be changed here
// too.
void Constants::ResetForTests() {
  ELIMINATOR_BOMBS_KOEFF = 1;
  BOMBS_FOR_SHARING = 50;
  BOMBS_FOR_RATING = 50;
}

}  // namespace game
