#pragma once
// Runs the built `tumbo-tools` with arguments (a shell command line, stderr dropped) and gives
// back everything it printed on stdout, with its exit status in `status` (-1 when it did not
// exit normally).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

inline std::string RunTool(const std::string& args, int* status) {
  std::string cmd = std::string(TC_BIN_DIR) + "/tumbo-tools " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  int s = pclose(p);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

}  // namespace testing_support
