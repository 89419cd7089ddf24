// Sound output: a sound device in a window, nothing headless, unless --audio says otherwise. A
// window without a working sound device plays on silently.
#include "app/app_hooks.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/openal_backend.h"
#include "engine/base/log.h"

TC_APP_HOOK(Systems, "audio") {
  const std::string& mode = ctx.options.audio;
  const bool wantDevice = mode == "openal" || (mode == "auto" && !ctx.options.headless);
  std::unique_ptr<eng::AudioBackend> backend;
  if (wantDevice) {
    std::string error;
    backend = eng::OpenAlBackend::Open(&error);
    if (!backend) eng::Log::Warn("sound is off: ", error);
  }
  if (!backend) backend = std::make_unique<eng::NullAudioBackend>();
  eng::Mixer::Install(ctx.engine, std::move(backend));
}
