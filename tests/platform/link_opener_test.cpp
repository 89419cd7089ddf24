/*
 * Checks which addresses may be opened, how mail links are written and how the address reaches
 * xdg-open. OpenLink tests the address first and then hands it to a replaceable launcher, which
 * returns a process id. The last two tests use the real launcher and swap PATH around the call, so
 * they must put it back.
 */
#include "platform/link_opener.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "platform/atomic_file.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;

TEST(LinkOpener, OnlyWebAndMailAddressesAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://larkmoor.example/privacy", true},
      {"http://larkmoor.example", true},
      {"HTTPS://LARKMOOR.EXAMPLE/", true},
      {"mailto:feedback@larkmoor.example?subject=Tumbo%20Critters", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://larkmoor.example", false},
      {"--help", false},
      {"-https://x", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@evil.example", false},
      {"https://larkmoor.example/a b", false},
      {"https://larkmoor.example/\n--version", false},
      {"mailto:", false},
      {"", false},
      {"larkmoor.example", false},
  };
  // Upper-case schemes pass, while a leading dash, a missing host, a user name before the host, a
  // space or a line break do not.
  for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.url), c.ok) << c.url;
}

TEST(LinkOpener, RefusedAddressesNeverReachTheLauncher) {
  eng::Log::Reset();
  std::vector<std::string> launched;
  SetLinkLauncher([&](const std::string& url) {
    launched.push_back(url);
    return pid_t{0};
  });
  EXPECT_FALSE(OpenLink("file:///home"));
  EXPECT_TRUE(eng::Log::Contains("link refused"));
  EXPECT_TRUE(OpenLink("https://larkmoor.example/games"));
  // The launcher holds a reference to the local list, so it must be removed before the test
  // returns.
  ResetLinkLauncher();
  EXPECT_EQ(launched, std::vector<std::string>{"https://larkmoor.example/games"});
}

TEST(LinkOpener, MailtoLinksEncodeTheSubjectAndBody) {
  // The & inside the subject becomes %26, so the plain & is left to separate subject from body.
  // The line break becomes %0A.
  EXPECT_EQ(MailtoLink("feedback@larkmoor.example", "Tumbo Critters & you", "v. 1.0\nLinux"),
            "mailto:feedback@larkmoor.example?subject=Tumbo%20Critters%20%26%20you&body=v.%201.0%0ALinux");
  // Empty parts are left out together with their "?".
  EXPECT_EQ(MailtoLink("a@b.example", ""), "mailto:a@b.example");
  EXPECT_TRUE(IsOpenableLink(MailtoLink("a@b.example", "x y?&=")));
}

// The real launcher starts "xdg-open" from PATH with the address as its one argument, no shell:
// characters a shell would act on arrive as they are.
TEST(LinkOpener, XdgOpenGetsTheAddressAsOneArgument) {
  testing_support::TempDir dir;
  auto out = dir.path() / "args.txt";
  // The script writes its argument count and then each argument, every one followed by a bar, so a
  // single address gives "1|address|".
  auto script = dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out.string() + "'\n");
  ::chmod(script.c_str(), 0755);
  // Copied into a string because setenv may invalidate the pointer from getenv.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path() / "bin").c_str(), 1);
  // A shell would run the $(...), split at ; and & and remove the quotes, so an unchanged address
  // proves that none was involved.
  std::string url = "https://larkmoor.example/?q=$(touch%20x);rm&a='b'";
  pid_t pid = SpawnXdgOpen(url);
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_GT(pid, 0);
  int status = 0;
  // Waiting for the child makes sure the file is fully written before it is read, and also clears
  // the finished process.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ReadWholeFile(out, nullptr), "1|" + url + "|");
}

TEST(LinkOpener, AMissingXdgOpenIsAFailureNotACrash) {
  testing_support::TempDir dir;
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  eng::Log::Reset();
  // PATH holds one directory without xdg-open. The result is kept so that PATH is restored before
  // anything is checked.
  bool opened = OpenLink("https://larkmoor.example");
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(eng::Log::Contains("cannot start xdg-open"));
}

}  // namespace
