/*
 * Checks a link's form, then hands it to the installed launcher or, without one, to xdg-open in a
 * separate process. Opening does not wait for that process; each later spawn first collects the
 * ones that have ended. The launcher and the list of children are statics shared by the whole
 * program.
 */
#include "platform/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/log.h"

extern char** environ;

namespace platform {

namespace {

LinkLauncher& Launcher() {
  static LinkLauncher launcher;
  return launcher;
}

// Handlers that were started and not yet waited for; reaped as later links open, so that no
// finished handler lingers as a zombie.
std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

void ReapFinished() {
  auto& kids = Children();
  std::erase_if(kids, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // A result of 0 means still running, so the pid stays listed; ECHILD means there is nothing
    // left to wait for.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

std::string LowerPrefix(const std::string& s, size_t n) {
  std::string out = s.substr(0, std::min(n, s.size()));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool IsOpenableLink(const std::string& url) {
  if (url.empty() || url.size() > 2048) return false;
  // Read as unsigned, so UTF-8 bytes from 0x80 up pass while spaces and control characters are
  // refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto starts = [&](const char* scheme) {
    size_t n = std::strlen(scheme);
    return LowerPrefix(url, n) == scheme;
  };
  if (starts("http://") || starts("https://")) {
    size_t hostStart = url.find("://") + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    return !host.empty() && host.find('@') == std::string::npos;
  }
  // The scheme alone is 7 characters, so something must follow it.
  if (starts("mailto:")) return url.size() > 7;
  return false;
}

std::string MailtoLink(const std::string& address, const std::string& subject, const std::string& body) {
  auto encode = [](const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
        out += static_cast<char>(c);
      } else {
        // A space (0x20) becomes "%20"; a multi-byte character gets one escape per byte.
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  // Built by appending: GCC 12 warns falsely about replace and literal assignment here.
  std::string url("mailto:");
  const std::string encoded = encode(address);
  for (size_t i = 0; i < encoded.size(); ++i) {
    // The address keeps its "@".
    if (encoded.compare(i, 3, "%40") == 0) {
      url += '@';
      // Skips the "40"; the loop's own step passes the "%".
      i += 2;
    } else {
      url += encoded[i];
    }
  }
  // The first field present takes the "?", so a body without a subject still starts the query
  // properly.
  char sep = '?';
  if (!subject.empty()) {
    url += sep;
    url += "subject=";
    url += encode(subject);
    sep = '&';
  }
  if (!body.empty()) {
    url += sep;
    url += "body=";
    url += encode(body);
  }
  return url;
}

pid_t SpawnXdgOpen(const std::string& url) {
  ReapFinished();
  std::string program = "xdg-open";
  // The url travels as a single argument, so "&" or ";" in it does not split the command.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    eng::Log::Error("cannot start xdg-open: ", std::strerror(err));
    return -1;
  }
  Children().push_back(pid);
  return pid;
}

bool OpenLink(const std::string& url) {
  if (!IsOpenableLink(url)) {
    std::string shown = url.substr(0, 200);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    eng::Log::Warn("link refused (only http, https and mailto addresses are opened): ", shown);
    return false;
  }
  eng::Log::Info("opening link ", url);
  pid_t pid = Launcher() ? Launcher()(url) : SpawnXdgOpen(url);
  return pid >= 0;
}

void SetLinkLauncher(LinkLauncher launcher) { Launcher() = std::move(launcher); }
void ResetLinkLauncher() { Launcher() = nullptr; }

}  // namespace platform
