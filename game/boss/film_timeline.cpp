#include "game/boss/film_timeline.h"

#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/time/easing.h"
#include "engine/time/tween.h"
#include "game/animation/animation_movie_clip_controller.h"
#include "game/animation/movie_clip_base.h"

namespace game {

TC_REGISTER_COMPONENT(FilmTimeline) { t.Field("cues", &FilmTimeline::cues).Field("length", &FilmTimeline::length); }

namespace {

eng::SceneObject* Find(const std::string& path) {
  size_t slash = path.find('/');
  eng::SceneObject* top = eng::FindObject(path.substr(0, slash));
  if (!top || slash == std::string::npos) return top;
  eng::Transform* child = top->transform().Find(path.substr(slash + 1));
  return child ? &child->gameObject() : nullptr;
}

// The clip under an actor (its main child's controller), or on the object itself.
AnimationMovieClipController* ClipOf(eng::SceneObject* object) {
  if (auto* actor = object->GetComponent<MovieClipBase>()) {
    if (!actor->baseReady()) actor->InitMovieClipBase(0, true);
    return actor->GetAnimationOfMovieClip();
  }
  auto* clip = object->GetComponentInChildren<AnimationMovieClipController>(true);
  if (clip && !clip->ready()) clip->Init(0, true);
  return clip;
}

// Every picture under `object` goes from its opacity now to `alpha`.
void Fade(eng::SceneObject& object, float alpha, eng::TweenOptions options) {
  struct Picture {
    eng::Handle<eng::SpriteRenderer> renderer;
    float from;
  };
  auto pictures = std::make_shared<std::vector<Picture>>();
  for (eng::SpriteRenderer* r : object.GetComponentsInChildren<eng::SpriteRenderer>(true))
    pictures->push_back({eng::Handle<eng::SpriteRenderer>(r), r->color.a});
  options.onUpdate = [pictures, alpha](float k) {
    for (const Picture& p : *pictures)
      if (eng::SpriteRenderer* r = p.renderer.Get()) r->color.a = eng::Lerp(p.from, alpha, k);
  };
  eng::TweenService().ValueTo(&object, 0, 1, std::move(options));
}

}  // namespace

void FilmTimeline::Start() {
  // Targets are found while everything is still shown: a cue may hide one for later.
  for (const FilmCue& cue : cues)
    if (!targets_.count(cue.target))
      if (eng::SceneObject* o = Find(cue.target)) targets_[cue.target] = eng::Handle<eng::SceneObject>(o);
  for (size_t i = 0; i < cues.size(); ++i) {
    const FilmCue cue = cues[i];
    Invoke("cue" + std::to_string(i), cue.at, [this, cue] { RunCue(cue); });
  }
}

bool FilmTimeline::RunCue(const FilmCue& cue) {
  auto it = targets_.find(cue.target);
  eng::SceneObject* object = it != targets_.end() ? it->second.Get() : Find(cue.target);
  auto fail = [&](const std::string& why) {
    eng::Log::Error("film cue at ", cue.at, " s (", cue.action, " ", cue.target, "): ", why);
    return false;
  };
  if (!object) return fail("no such object");
  eng::TweenOptions o;
  o.time = cue.time;
  o.ease = eng::EaseFromName(cue.ease).value_or(eng::Ease::EaseInOutQuad);
  o.name = "film" + cue.action;
  if (cue.action == "show") {
    object->SetActive(true);
  } else if (cue.action == "hide") {
    object->SetActive(false);
  } else if (cue.action == "play" || cue.action == "pose") {
    AnimationMovieClipController* clip = ClipOf(object);
    if (!clip) return fail("it has no clip");
    bool ok = cue.action == "play" ? clip->PlayAnimation(cue.sequence, nullptr, false, cue.times <= 0, cue.times, cue.delay)
                                   : clip->SetConcreteFrame(cue.sequence, cue.frame);
    if (!ok) return fail("the clip cannot " + cue.action + " \"" + cue.sequence + "\"");
  } else if (cue.action == "move") {
    eng::TweenService().MoveTo(object, cue.to, o);
  } else if (cue.action == "scale") {
    eng::TweenService().ScaleTo(object, cue.to, o);
  } else if (cue.action == "turn") {
    eng::TweenService().RotateTo(object, cue.to.x, o);
  } else if (cue.action == "fade") {
    if (!(cue.alpha >= 0 && cue.alpha <= 1)) return fail("\"alpha\" must be from 0 to 1");
    Fade(*object, cue.alpha, o);
  } else {
    return fail("unknown action");
  }
  ++cuesRun_;
  return true;
}

}  // namespace game
