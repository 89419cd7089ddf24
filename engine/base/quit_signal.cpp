#include "engine/base/quit_signal.h"

#include <signal.h>

namespace eng {

namespace {

volatile sig_atomic_t g_received = 0;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnQuitSignal(int sig) { g_received = sig; }

}  // namespace

void InstallQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Once: a second signal while the game winds down takes the default way out.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kQuitSignals) {
    sigaction(sig, &action, nullptr);
    sigaddset(&set, sig);
  }
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int QuitSignalReceived() { return g_received; }

void ClearQuitSignal() { g_received = 0; }

}  // namespace eng
