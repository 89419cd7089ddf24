#pragma once
// SIGTERM, SIGINT and SIGHUP end the game the way closing its window does: the frame loop sees
// the request, stops, writes what it was asked to write and saves the store. The handlers are the
// game's own, installed whatever the process inherited: a signal left ignored by the shell that
// started it, a blocked mask, or a library (SDL) that turns the signal into a window event that a
// headless run never reads. A second signal of the same kind ends the process at once.
namespace eng {

// Installs the handlers and unblocks the signals for this thread (and the threads it starts).
void InstallQuitSignalHandlers();
// The signal that asked the game to quit, or 0.
int QuitSignalReceived();
// Forgets a received signal (tests).
void ClearQuitSignal();

}  // namespace eng
