/*
 * Checks reading a whole file under a byte limit, with real files, links and devices on disk. Each
 * test makes its own Folder, puts what it needs there, and looks at the bytes, missing and problem
 * parts of the result. The folder is removed with its contents when the test ends.
 */
#include "engine/base/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir;
  Folder() {
    // mkdtemp fills in the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/tc-bounded-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~Folder() {
    // With ec, a failed removal is reported there instead of thrown out of a destructor, which
    // would end the program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path Write(const char* name, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is written before the
    // path is returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

}  // namespace

TEST(BoundedFile, ReadsARegularFileWithinItsLimit) {
  Folder f;
  auto p = f.Write("a.json", "hello");
  auto r = eng::ReadRegularFile(p, 5);
  ASSERT_TRUE(r.bytes) << r.problem;
  EXPECT_EQ(*r.bytes, "hello");
  // The limit is inclusive: the five bytes of "hello" pass at 5 and fail at 4.
  auto big = eng::ReadRegularFile(p, 4);
  EXPECT_FALSE(big.bytes);
  EXPECT_NE(big.problem.find("larger than 4 bytes"), std::string::npos) << big.problem;
}

TEST(BoundedFile, MissingIsNotAProblem) {
  Folder f;
  auto r = eng::ReadRegularFile(f.dir / "none", 10);
  EXPECT_FALSE(r.bytes);
  EXPECT_TRUE(r.missing);
  EXPECT_TRUE(r.problem.empty());
}

TEST(BoundedFile, RefusesSpecialFilesWithoutWaiting) {
  Folder f;
  fs::path fifo = f.dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer would block a plain open forever; this returns at once.
  for (const fs::path& p : {fifo, fs::path("/dev/zero"), f.dir}) {
    auto r = eng::ReadRegularFile(p, 1 << 20);
    EXPECT_FALSE(r.bytes) << p;
    EXPECT_NE(r.problem.find("not a regular file"), std::string::npos) << r.problem;
  }
  fs::create_symlink("/dev/zero", f.dir / "zero");
  EXPECT_FALSE(eng::ReadRegularFile(f.dir / "zero", 1 << 20).bytes);
}

TEST(BoundedFile, LinksAreRefusedOnlyWhenAsked) {
  Folder f;
  auto target = f.Write("real", "data");
  fs::create_symlink(target, f.dir / "link");
  EXPECT_TRUE(eng::ReadRegularFile(f.dir / "link", 10, eng::FileLinks::Follow).bytes);
  auto r = eng::ReadRegularFile(f.dir / "link", 10, eng::FileLinks::Refuse);
  EXPECT_FALSE(r.bytes);
  EXPECT_NE(r.problem.find("symbolic link"), std::string::npos) << r.problem;
}
