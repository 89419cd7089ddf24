#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/base/bounded_file.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string Errno(const char* what, const fs::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// ".<name>.<pid>.<random>.tmp": hidden, so that folder listings and sync tools' users do not take
// it for a saved game; the process number lets a later start tell a dead writer's file from a live
// one's, and the random part makes the name one that nobody can plant a link at in advance.
fs::path TemporaryFor(const fs::path& file, std::mt19937_64& rng) {
  static const char* hex = "0123456789abcdef";
  // Appended piece by piece: GCC 12 warns falsely about "literal" + string in release builds.
  std::string name(".");
  name += file.filename().string();
  name += '.';
  name += std::to_string(::getpid());
  name += '.';
  uint64_t bits = rng();
  for (int i = 0; i < 16; ++i, bits >>= 4) name += hex[bits & 15];
  name += ".tmp";
  return file.parent_path() / name;
}

// A new file of our own: never one that is already there, and never through a link.
int CreateTemporary(const fs::path& file, fs::path& tmp) {
  thread_local std::mt19937_64 rng(std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32));
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = TemporaryFor(file, rng);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string* problem) {
  auto fail = [&](std::string text) {
    if (problem) *problem = std::move(text);
    return false;
  };
  std::error_code ec;
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot make the folder " + folder.string() + ": " + ec.message());

  fs::path tmp;
  int fd = CreateTemporary(file, tmp);
  if (fd < 0) return fail(Errno("cannot create", tmp));
  bool ok = WriteAll(fd, bytes);
  std::string why = ok ? "" : Errno("cannot write", tmp);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = Errno("cannot flush", tmp);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = Errno("cannot close", tmp);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    why = Errno("cannot replace", file);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  // The rename is durable only once the folder's entry is on the disk.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& file, std::string* problem, size_t maxBytes) {
  eng::BoundedRead r = eng::ReadRegularFile(file, maxBytes);
  if (problem) *problem = r.problem;
  return std::move(r.bytes);
}

void RemoveStaleTemporaries(const fs::path& file) {
  std::error_code ec;
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::string prefix(".");
  prefix += file.filename().string();
  prefix += '.';
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.size() <= prefix.size() + 4 || n.compare(0, prefix.size(), prefix) != 0) continue;
    if (n.compare(n.size() - 4, 4, ".tmp") != 0) continue;
    // "<pid>.<random>", or "<pid>" alone as older builds named them.
    std::string middle = n.substr(prefix.size(), n.size() - prefix.size() - 4);
    size_t dot = middle.find('.');
    std::string pidText = middle.substr(0, dot);
    if (dot != std::string::npos) {
      std::string random = middle.substr(dot + 1);
      if (random.empty() || random.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    }
    if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 0) continue;
    // Only files of processes that no longer run: a live writer may be about to rename its file.
    // Removing a name never follows a link planted there.
    if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

}  // namespace platform
