/*
 * Reads, appends to and replaces files through POSIX calls, and checks what kind of entry a
 * database path names. The file operations return false with a message that starts with the path
 * concerned; the two database checks return an empty string when they find no problem. Reading and
 * appending test the type on the open descriptor, while replacing fills a sibling temporary file
 * and renames it over the path.
 */
#include "engine/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// Character and block devices both reach the last return. A link can only show up in a mode from
// lstat, since stat and fstat describe what was reached.
std::string KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Reads errno, so call it before any other call that could change it.
std::string SystemError() {
  return std::strerror(errno);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // -1 means nothing is open; 0 is a valid descriptor, hence the >= 0 test below.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// One write may take only part of the data: if 4 of 10 bytes go out, the next call starts at
// offset 4 with 6 left. Empty data succeeds without a write.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Uses lstat, so a link is reported as a link, whatever it points to.
std::string FileKind(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  return KindOf(st.st_mode);
}

bool ReadRegularFile(const std::string& path, std::string& text, std::string& error) {
  // Non-blocking, so a FIFO without a writer cannot hold the open; its type is then checked on the
  // descriptor itself, so nothing can be swapped in between.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    error = path + ": cannot open it: " + SystemError();
    return false;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    error = path + ": cannot open it: " + SystemError();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + " is " + KindOf(st.st_mode) + ", not a file";
    return false;
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": cannot read it: " + SystemError();
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  // Assigned only once the end is reached, so a failed read leaves the caller's text as it was.
  text = std::move(out);
  return true;
}

bool AppendToFile(const std::string& path, const std::string& data, std::string& error) {
  Descriptor file{::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644)};
  if (file.fd < 0) {
    if (errno == ELOOP) {
      error = path + " is a symbolic link; nothing is written through it";
    } else {
      error = path + ": cannot open it: " + SystemError();
    }
    return false;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is " + KindOf(st.st_mode) + ", not a file; nothing is written to it";
    return false;
  }
  if (!WriteAll(file.fd, data)) {
    error = path + ": cannot write it: " + SystemError();
    return false;
  }
  return true;
}

// The temporary file sits beside the target because rename works only within one filesystem. Until
// the rename, the path keeps its old content.
bool ReplaceFile(const std::string& path, const std::string& data, std::string& error) {
  const std::string temporary = path + ".tmp";
  Descriptor file;
  for (int attempt = 0; attempt < 2 && file.fd < 0; ++attempt) {
    file.fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    // A leftover of a killed write, or something put there: removed (a link itself, not its target).
    if (file.fd < 0 && errno == EEXIST && attempt == 0) ::unlink(temporary.c_str());
  }
  if (file.fd < 0) {
    error = temporary + ": cannot create it: " + SystemError();
    return false;
  }
  // Synced before the rename, so the path is not switched to data that has yet to reach the disk.
  const bool written = WriteAll(file.fd, data) && ::fsync(file.fd) == 0;
  const int closed = ::close(file.fd);
  // Closed by hand to see the result; -1 keeps the destructor from closing the same number again.
  file.fd = -1;
  if (!written || closed != 0) {
    // The message is built before unlink, which may change errno.
    error = temporary + ": cannot write it: " + SystemError();
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": cannot replace it: " + SystemError();
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// An empty result covers a missing path, a regular file and a link to a regular file; only the
// last sets linkTarget, to the target as the link stores it.
std::string DatabaseFileProblem(const std::string& path, std::string* linkTarget) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::string();  // missing: a new database
  if (S_ISREG(st.st_mode)) return std::string();
  if (!S_ISLNK(st.st_mode)) return "it is " + KindOf(st.st_mode) + ", not a file";
  std::error_code ec;
  const std::string target = std::filesystem::read_symlink(path, ec).string();
  struct stat targetStat {};
  if (::stat(path.c_str(), &targetStat) != 0) {
    // SQLite would create the database, and its side files, wherever the link points.
    return "it is a symbolic link to " + target + ", which does not exist";
  }
  if (!S_ISREG(targetStat.st_mode)) {
    return "it is a symbolic link to " + target + ", which is " + KindOf(targetStat.st_mode) + ", not a file";
  }
  if (linkTarget) *linkTarget = target;
  return std::string();
}

std::string SideFileProblem(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string side = path + suffix;
    struct stat st {};
    // A missing side file is fine; the first existing one that is not regular is reported.
    if (::lstat(side.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    return side + " is " + KindOf(st.st_mode) + ", not a side file of the database";
  }
  return std::string();
}

}  // namespace engine
