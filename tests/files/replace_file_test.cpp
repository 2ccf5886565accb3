// Writing a file whole: what each kind of target becomes (a regular file
// replaced, a link's target replaced in its own folder, a device or a FIFO
// written as it is, a folder refused), names as long as the system allows,
// and nothing left behind by a failure or by a process killed mid-write.
#include "files/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A character device like the system's own (root only; the test folder
// may be mounted without devices, and then the node cannot be opened).
bool MakeDevice(const fs::path& path, unsigned major, unsigned minor) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) {
    fs::remove(path);
    return false;
  }
  ::close(fd);
  return true;
}

TEST(ReplaceFile, EachKindOfTargetIsWrittenAsItShouldBe) {
  const testing::TempDir dir;
  const fs::path& d = dir.Path();
  fs::create_directories(d / "elsewhere");
  fs::create_directories(d / "folder");
  const bool devices = MakeDevice(d / "null", 1, 3) && MakeDevice(d / "full", 1, 7);
  ::mkfifo((d / "fifo").c_str(), 0600);
  dir.Write("old", "old contents");
  dir.Write("elsewhere/real", "old contents");
  fs::create_symlink("elsewhere/real", d / "link");
  fs::create_symlink("link", d / "link-to-link");
  fs::create_symlink("elsewhere/new", d / "dangling");
  fs::create_symlink("loop-b", d / "loop-a");
  fs::create_symlink("loop-a", d / "loop-b");
  fs::create_symlink("folder", d / "folder-link");

  struct Case {
    std::string target;
    int error;
    // Where the bytes end up (empty: nowhere), and the kind the target keeps.
    std::string holder;
    fs::file_type kind;
  };
  const std::string name254(254, 'n'), name255(255, 'm');
  std::vector<Case> cases = {
      {"new", 0, "new", fs::file_type::regular},
      {"old", 0, "old", fs::file_type::regular},
      {"link", 0, "elsewhere/real", fs::file_type::symlink},
      {"link-to-link", 0, "elsewhere/real", fs::file_type::symlink},
      {"dangling", 0, "elsewhere/new", fs::file_type::symlink},
      {name254, 0, name254, fs::file_type::regular},
      {name255, 0, name255, fs::file_type::regular},
      {"folder", EISDIR, "", fs::file_type::directory},
      {"folder/", EISDIR, "", fs::file_type::directory},
      {".", EISDIR, "", fs::file_type::directory},
      {"folder-link", EISDIR, "", fs::file_type::symlink},
      {"missing/", EISDIR, "", fs::file_type::not_found},
      {"missing/file", ENOENT, "", fs::file_type::not_found},
      {"old/file", ENOTDIR, "", fs::file_type::not_found},
      {"loop-a", ELOOP, "", fs::file_type::symlink},
      {"fifo", ENXIO, "", fs::file_type::fifo},  // nothing reads from it
  };
  if (devices) {
    cases.push_back({"null", 0, "", fs::file_type::character});
    cases.push_back({"full", ENOSPC, "", fs::file_type::character});
  }
  const mode_t umask = ::umask(0);
  ::umask(umask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 20));
    // Relative names are taken from the working directory, as a user types them.
    const fs::path saved = fs::current_path();
    fs::current_path(d);
    const int error = ReplaceFile(c.target, "the new bytes", 0644);
    fs::current_path(saved);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(fs::symlink_status(d / c.target).type(), c.kind);
    if (!c.holder.empty()) {
      EXPECT_EQ(Contents(d / c.holder), "the new bytes");
      EXPECT_EQ(fs::status(d / c.holder).permissions() & fs::perms::all, fs::perms(0644 & ~umask));
    }
  }
  EXPECT_EQ(Contents(d / "old"), "the new bytes");
  // Nothing else was made: no temporary file in either folder.
  std::vector<std::string> expected = {"dangling", "elsewhere",    "fifo",   "folder", "folder-link",
                                       "link",     "link-to-link", "loop-a", "loop-b", "new",
                                       "old",      name254,        name255};
  if (devices) expected.insert(expected.end(), {"full", "null"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(d), expected);
  EXPECT_EQ(Entries(d / "elsewhere"), (std::vector<std::string>{"new", "real"}));
  EXPECT_TRUE(Entries(d / "folder").empty());
}

// A FIFO with a reader gets the bytes; with FifoReader::WaitedFor the write
// waits for the reader to come.
TEST(ReplaceFile, AFifoIsWrittenToItsReader) {
  const testing::TempDir dir;
  const std::string fifo = (dir.Path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes(200000, 'p');  // more than a pipe holds
  std::string read;
  std::thread reader([&] {
    ::usleep(50000);
    read = Contents(fifo);
  });
  EXPECT_EQ(ReplaceFile(fifo, bytes, 0644, FifoReader::WaitedFor), 0);
  reader.join();
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// A process killed while it writes leaves the old file and nothing else:
// the file being written has no name.
TEST(ReplaceFile, AKillDuringTheWriteLeavesNothingBehind) {
  const testing::TempDir dir;
  const std::string path = dir.Write("settings.conf", "old");
  const std::string bytes(64 << 20, 's');
  for (int kill = 0; kill < 3; kill++) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ReplaceFile(path, bytes, 0600);
      ::_exit(0);
    }
    ::usleep(5000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"settings.conf"});
  }
}

}  // namespace
}  // namespace orvex
