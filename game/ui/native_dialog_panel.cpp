/*
 * Keeps at most one question open through the shared Instance handle. Show makes the panel from
 * its template, fills in the texts and registers it; a button goes through Answer, which
 * unregisters and destroys the panel before passing the result to platform::AnswerDialog with the
 * stored request.
 */
#include "game/ui/native_dialog_panel.h"

#include "engine/base/log.h"
#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"

namespace game {

TC_REGISTER_COMPONENT(NativeDialogPanel) {
  t.Field("titleText", &NativeDialogPanel::titleText)
      .Field("messageText", &NativeDialogPanel::messageText)
      .Field("yesText", &NativeDialogPanel::yesText)
      .Field("noText", &NativeDialogPanel::noText)
      .Field("noteText", &NativeDialogPanel::noteText)
      .Method("Yes", &NativeDialogPanel::Yes)
      .Method("No", &NativeDialogPanel::No);
}

bool NativeDialogPanel::Show(const platform::DialogRequest& request) {
  if (Instance) {
    eng::Log::Warn("question \"", request.title, "\" not shown: another question is open");
    return false;
  }
  eng::SceneObject* made = eng::Instantiate(std::string(kTemplate));
  NativeDialogPanel* panel = made ? made->GetComponentInChildren<NativeDialogPanel>(true) : nullptr;
  if (!panel) {
    eng::Log::Error("question \"", request.title, "\" not shown: template ", kTemplate, " has no NativeDialogPanel");
    if (made) eng::Destroy(made);
    return false;
  }
  // Like a system window, the question stays up across scene changes until it is answered.
  eng::DontDestroyOnLoad(made);
  // The panel keeps its own copy, because the answer comes after Show has returned.
  panel->request = request;
  if (auto* t = panel->titleText.Get()) t->text = request.title;
  if (auto* t = panel->messageText.Get()) t->text = request.message;
  if (auto* t = panel->yesText.Get()) t->text = request.yesText;
  if (auto* t = panel->noText.Get()) t->text = request.noText;
  if (auto* t = panel->noteText.Get()) t->text = request.note;
  Instance = panel;
  return true;
}

void NativeDialogPanel::Yes() { Answer(true); }

void NativeDialogPanel::No() { Answer(false); }

void NativeDialogPanel::Answer(bool yes) {
  // A second press, on either button, is ignored, so the asker gets one answer.
  if (answered_) return;
  answered_ = true;
  // Cleared before AnswerDialog, so that a Show made from the answer is not refused.
  if (Instance.Get() == this) Instance.Reset();
  // The component may sit on a child of the template, so the climb finds the root and removes all
  // of it.
  eng::SceneObject* top = &gameObject();
  while (top->parent()) top = top->parent();
  eng::Destroy(top);
  // Gone first, so that the answer may ask the next question.
  platform::AnswerDialog(request, yes);
}

void NativeDialogPanel::OnDestroy() {
  // Covers a panel destroyed without an answer; the comparison keeps a newer question registered.
  if (Instance.Get() == this) Instance.Reset();
}

}  // namespace game
