/*
 * Holds the one process-wide Profile, built with its defaults on first use.
 */
#include "platform/profile.h"

namespace platform {

Profile& Profile::Get() {
  static Profile profile;
  return profile;
}

}  // namespace platform
