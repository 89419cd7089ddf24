#pragma once
// The runtime profile: the platform questions the game asks. The desktop is the default;
// `--profile mobile` takes the phone and tablet paths so that they stay testable here.

namespace platform {

struct Profile {
  bool isMobile = false;        // touch input paths, the break step "on phones and tablets"
  bool isIPhone = false;        // never true on this platform
  bool hasGameService = true;   // the local game service stands in for the phone's

  static Profile& Get();
  static void Reset() { Get() = Profile{}; }
};

}  // namespace platform
