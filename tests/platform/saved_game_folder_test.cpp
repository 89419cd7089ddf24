/*
 * Checks what lies beneath the saved game service: the file format, the atomic writer with its
 * clean-up of old temporaries, and the folder reader that refuses unusual files. The format tests
 * stay in memory, with a round trip and broken variants of a good file. The others plant links,
 * pipes, oversized files or leftover temporaries in a real folder, run one operation, and then
 * inspect the directory entries as well as the result. The rule behind the writer's tests is that
 * a target holds the old text or the new one, and that a finished call leaves no temporary.
 */
#include "platform/saved_game_folder.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/engine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

TEST(SavedGameFile, EncodesAndDecodesAnyBytes) {
  SavedGameFile f;
  f.revision = 12;
  f.modifiedUnixMs = 1718000000123;
  f.description = "Saved game at 2024-06-10\n08:13:20";  // a line break cannot break the header
  // The explicit length keeps the bytes after the embedded zero. The 12 counts the eleven written
  // characters and the literal's own terminating zero.
  std::string data("c1-1#5$\n\0\xff$", 12);
  f.data.assign(data.begin(), data.end());
  SavedGameFile back;
  std::string problem;
  ASSERT_TRUE(DecodeSavedGameFile(EncodeSavedGameFile(f), back, &problem)) << problem;
  EXPECT_EQ(back.revision, 12u);
  EXPECT_EQ(back.modifiedUnixMs, 1718000000123);
  EXPECT_EQ(back.description, "Saved game at 2024-06-10 08:13:20");
  EXPECT_EQ(back.data, f.data);
}

TEST(SavedGameFile, RefusesAnythingButAWholeFile) {
  SavedGameFile f;
  f.revision = 1;
  f.data = {'a', 'b', 'c'};
  // The broken variants are cut from this good file, so each differs from it in one respect. The
  // format line "TCSAVE 1" with its line break is 9 characters, so substr(9) keeps everything
  // after it, and the first 20 characters end inside the header.
  std::string whole = EncodeSavedGameFile(f);
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {whole.substr(0, whole.size() - 1), "data cut short"},
      {whole + "d", "data longer than its size"},
      {whole.substr(0, 20), "header cut short"},
      {"TCSAVE 2\n" + whole.substr(9), "another format"},
      {"TCSAVE 1\nrevision: x\nmodified: 0\ndescription: \nsize: 0\n\n", "bad revision"},
      {"TCSAVE 1\nrevision: 1\nmodified: 0\ndescription: \nsize: -1\n\n", "bad size"},
  };
  for (const auto& c : cases) {
    SavedGameFile out;
    EXPECT_FALSE(DecodeSavedGameFile(c.text, out, nullptr)) << c.why;
  }
}

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  // The folder "sub" does not exist yet, so the first write also has to make it.
  auto file = dir.path() / "sub" / "a.txt";
  std::string problem;
  ASSERT_TRUE(WriteFileAtomically(file, "first", &problem)) << problem;
  ASSERT_TRUE(WriteFileAtomically(file, "second", &problem)) << problem;
  EXPECT_EQ(ReadWholeFile(file, nullptr), "second");
  // Iteration includes names that start with a dot, so a hidden temporary would raise the count
  // above 1.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // A missing file gives no text but also no problem message, which lets a caller tell absence
  // from a failed read.
  EXPECT_FALSE(ReadWholeFile(dir.path() / "missing", &problem));
  EXPECT_TRUE(problem.empty());
}

TEST(AtomicFile, AFailedWriteKeepsThePreviousFile) {
  testing_support::TempDir dir;
  auto file = dir.path() / "a.txt";
  ASSERT_TRUE(WriteFileAtomically(file, "kept", nullptr));
  // A file size limit makes the system refuse the new text half-way, as a full disk would.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // With a soft limit of 2 bytes, the 4 bytes of "lost" cannot all be written. Only the soft limit
  // is lowered, so it can be raised again afterwards.
  small.rlim_cur = 2;
  // By default this signal ends the process when the limit is passed; ignored, it lets the write
  // return an error instead. It must be set before the limit drops and put back only after the
  // limit is restored.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string problem;
  bool written = WriteFileAtomically(file, "lost", &problem);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(ReadWholeFile(file, nullptr), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary is left";
}

// A process that has ended: its number names temporaries that nobody will rename any more.
pid_t DeadProcess() {
  pid_t pid = fork();
  // Leaves at once, without running the exit handlers or flushing the buffers copied from the test
  // process.
  if (pid == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process number as a zombie.
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(AtomicFile, APlantedLinkNeverMakesTheWriterWriteOutsideItsFolder) {
  testing_support::TempDir dir;
  fs::path outside = dir.path() / "outside.txt";
  fs::path folder = dir.path() / "cloud";
  fs::path file = folder / "qbxsave.tcsave";
  std::string pid = std::to_string(::getpid());
  // Where a link may wait: the temporary's name as a writer of this process would once have
  // picked it, and the saved game's own name.
  const std::string links[] = {".qbxsave.tcsave." + pid + ".tmp", "qbxsave.tcsave"};
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    // Removes the planted link itself and not its target, so each round starts with an empty
    // folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    { std::ofstream(outside) << "precious"; }
    fs::create_symlink(outside, folder / link);
    std::string problem;
    ASSERT_TRUE(WriteFileAtomically(file, "saved", &problem)) << problem;
    EXPECT_EQ(ReadWholeFile(outside, nullptr), "precious");
    // Checks the name without following it: where the link held the saved game's own name, a
    // regular file must have replaced it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(ReadWholeFile(file, nullptr), "saved");
  }
}

TEST(AtomicFile, OnlyTemporariesOfEndedWritersAreRemoved) {
  testing_support::TempDir dir;
  fs::path file = dir.path() / "qbxsave.tcsave";
  std::string dead = std::to_string(DeadProcess());
  std::string live = std::to_string(::getpid());
  fs::path outside = dir.path() / "outside.txt";
  { std::ofstream(outside) << "precious"; }
  struct Case {
    std::string name;
    bool removed;
  };
  // A temporary goes only if it belongs to this target, its writer has ended and the rest of its
  // name has a known form. One with the live number stays, because that writer may still rename
  // it.
  const Case cases[] = {
      {".qbxsave.tcsave." + dead + ".0123456789abcdef.tmp", true},
      {".qbxsave.tcsave." + dead + ".tmp", true},  // as older builds named them
      {".qbxsave.tcsave." + live + ".0123456789abcdef.tmp", false},
      {".qbxsave.tcsave." + dead + ".not-ours.tmp", false},
      {".other.tcsave." + dead + ".0123456789abcdef.tmp", false},
  };
  for (const Case& c : cases) dir.Write(c.name, "half");
  fs::path link = dir.path() / (".qbxsave.tcsave." + dead + ".fedcba9876543210.tmp");
  fs::create_symlink(outside, link);
  RemoveStaleTemporaries(file);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  // A plain exists would follow the link and report on outside.txt instead of on the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "a link is removed, not followed";
  EXPECT_EQ(ReadWholeFile(outside, nullptr), "precious");
}

TEST(SavedGameFolder, LinksSpecialFilesAndHugeFilesAreRefusedNotFollowedOrWaitedFor) {
  testing_support::TempDir dir;
  SavedGameFolder folder(dir.path() / "cloud");
  fs::create_directories(folder.folder());
  fs::path file = folder.FileFor("qbxsave");
  fs::path elsewhere = dir.path() / "elsewhere.tcsave";
  // The target is a valid saved game, so the case that links to it can only be refused for being a
  // link, not for its content.
  ASSERT_TRUE(WriteFileAtomically(elsewhere, EncodeSavedGameFile({1, 0, "x", {'a'}}), nullptr));
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "is not a regular file"},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "is a symbolic link"},
      {"link to a saved game elsewhere", [&] { fs::create_symlink(elsewhere, file); }, "is a symbolic link"},
      {"2 MiB file", [&] { std::ofstream(file) << std::string(2u << 20, 'x'); }, "is larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    c.plant();
    SavedGameFile out;
    std::string problem;
    EXPECT_EQ(folder.Read("qbxsave", out, &problem), SavedGameFolder::ReadResult::Failed);
    // The message has to name the file as well as the reason, since it is all the caller learns
    // about the refusal besides the result code.
    EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
  }
}

}  // namespace
