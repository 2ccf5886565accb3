#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>

namespace orvex {

namespace {

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it now; 0 or the errno (a late write error shows here).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links at path ends at (path itself when it
// is none); a link's relative target is taken from the link's folder.
// Fails with ELOOP after as many links as the system follows.
int FollowLinks(std::string& path) {
  for (int links = 0; links < 40; links++) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (std::size_t(n) >= target.size()) return ENAMETOOLONG;
    target.resize(std::size_t(n));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  return ELOOP;
}

// A device or a FIFO, written as it is.
int WriteInPlace(const std::string& path, std::string_view bytes, bool fifo, FifoReader reader) {
  const bool noWait = fifo && reader == FifoReader::Required;
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0)));
  if (fd.get() < 0) return errno;
  // Once a reader is there, a full pipe is waited for.
  if (noWait) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  const int error = WriteAll(fd.get(), bytes);
  const int closed = fd.Close();
  return error ? error : closed;
}

// A temporary name: short whatever the target's name, hidden, and
// unlikely to be taken.
std::string TemporaryName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device random;
  std::string name = ".orvex-";
  for (int i = 0; i < 6; i++) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// An unnamed file in folder, or, where the file system cannot make one, a
// new file of a temporary name there (returned in name).
int MakeTemporary(int folder, mode_t mode, Descriptor& fd, std::string& name) {
  fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (fd.get() >= 0) return 0;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  for (int attempt = 0; attempt < 100; attempt++) {
    name = TemporaryName();
    fd.reset(::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
    if (fd.get() >= 0) return 0;
    if (errno != EEXIST) break;
  }
  name.clear();
  return errno;
}

// Gives the unnamed file fd the name `name` in folder; EEXIST when that is taken.
int NameUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Without /proc: the descriptor itself (which needs more privilege).
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// Writes bytes to a temporary file in the target's folder and puts it in
// the target's place.
int ReplaceRegular(const std::string& path, std::string_view bytes, mode_t mode) {
  const std::string target = NameOf(path);
  Descriptor folder(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  Descriptor fd;
  std::string temporary;  // empty while the file has no name
  if (const int error = MakeTemporary(folder.get(), mode, fd, temporary)) return error;
  int error = WriteAll(fd.get(), bytes);
  if (!error) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), mode & ~mask);
  }
  if (!error && ::fsync(fd.get()) != 0 && errno != EINVAL) error = errno;
  if (!error && temporary.empty()) {
    // A new file takes its name at once; one that replaces another first
    // takes a short name of its own, renamed over the old one below.
    error = NameUnnamed(fd.get(), folder.get(), target);
    for (int attempt = 0; error == EEXIST && attempt < 100; attempt++) {
      temporary = TemporaryName();
      error = NameUnnamed(fd.get(), folder.get(), temporary);
      if (error) temporary.clear();
    }
    if (!error && temporary.empty()) return fd.Close();
  }
  if (const int closed = fd.Close(); closed && !error) error = closed;
  if (!error && ::renameat(folder.get(), temporary.c_str(), folder.get(), target.c_str()) != 0) error = errno;
  if (error && !temporary.empty()) ::unlinkat(folder.get(), temporary.c_str(), 0);
  return error;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    written += std::size_t(n);
  }
  return 0;
}

int ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, FifoReader fifo) {
  if (path.empty()) return ENOENT;
  // What the path names in the end, links followed: a folder is refused,
  // a device or a FIFO written as it is.
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return WriteInPlace(path, bytes, S_ISFIFO(info.st_mode), fifo);
  } else if (errno != ENOENT) {
    return errno;
  }
  if (path.back() == '/') return EISDIR;
  std::string target = path;
  if (const int error = FollowLinks(target)) return error;
  return ReplaceRegular(target, bytes, mode);
}

}  // namespace orvex
