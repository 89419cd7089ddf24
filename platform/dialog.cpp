/*
 * Passes a question to the presenter registered in Services and turns the player's answer into a
 * message sent to the asking object by method name.
 */
#include "platform/dialog.h"

#include "engine/base/log.h"
#include "platform/services.h"

namespace platform {

bool ShowNativeDialog(const DialogRequest& request) {
  DialogPresenter* presenter = Services::dialog();
  if (!presenter) {
    eng::Log::Warn("no dialog presenter: question \"", request.title, "\" not shown");
    return false;
  }
  return presenter->Show(request);
}

int AnswerDialog(const DialogRequest& request, bool yes) {
  const std::string& method = yes ? request.yesMethod : request.noMethod;
  // An answer without a method is allowed and gives 0 without a warning.
  if (method.empty()) return 0;
  eng::SceneObject* target = request.target.Get();
  if (!target) {
    eng::Log::Warn("dialog answer ", method, " dropped: the object that asked is gone");
    return 0;
  }
  int ran = target->SendMessage(method);
  if (ran == 0) eng::Log::Warn("dialog answer ", method, ": no such method on ", target->name());
  return ran;
}

bool RecordingDialogPresenter::Show(const DialogRequest& request) {
  last_ = request;
  ++shown_;
  open_ = true;
  return true;
}

bool RecordingDialogPresenter::Answer(bool yes) {
  if (!open_) return false;
  // Closed before delivery, so a question that the called method shows in turn stays open.
  open_ = false;
  AnswerDialog(last_, yes);
  return true;
}

}  // namespace platform
