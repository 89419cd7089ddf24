#pragma once
// An asset that may still be loading on a worker thread. Whoever must have no worker running (a
// process about to fork, whose child would inherit a lock a worker holds) asks the resources to
// finish every such piece of work first.

namespace eng {

class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  // Waits, on the calling thread, until no worker of this asset runs any more.
  virtual void FinishBackgroundWork() = 0;
};

}  // namespace eng
