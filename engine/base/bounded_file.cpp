#include "engine/base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

std::string Why(const char* what, const std::filesystem::path& p) {
  std::string text(what);
  text += ' ';
  text += p.string();
  text += ": ";
  text += std::strerror(errno);
  return text;
}

}  // namespace

BoundedRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, FileLinks links) {
  BoundedRead r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It has no
  // effect on the regular files that pass the check below.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == FileLinks::Refuse) flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT) {
      r.missing = true;
    } else if (errno == ELOOP && links == FileLinks::Refuse) {
      r.problem = path.string() + " is a symbolic link";
    } else {
      r.problem = Why("cannot open", path);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.problem = Why("cannot inspect", path);
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.problem = path.string() + " is not a regular file";
    ::close(fd);
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.problem = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return r;
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // Read until the end even if the file grew since fstat, but never past the limit.
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(std::min(maxBytes + 1, bytes.size() + 4096));
    }
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.problem = Why("cannot read", path);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done > maxBytes) {
    r.problem = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    return r;
  }
  bytes.resize(done);
  r.bytes = std::move(bytes);
  return r;
}

}  // namespace eng
