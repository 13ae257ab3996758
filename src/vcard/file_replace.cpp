#include "vcard/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace vcard {
namespace {

[[noreturn]] void Raise(const char* what, const std::string& path, int err) {
  throw EInOutError(std::string(what) + " \"" + path + "\": " + std::strerror(err));
}

mode_t NewFileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void WriteAll(int fd, std::string_view bytes, const std::function<void(int)>& fail) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

using TProduce = std::function<void(const TFileWrite&)>;

// Runs produce, handing its pieces to fd in writes of about kChunk bytes.
void WriteProduced(int fd, const TProduce& produce, const std::function<void(int)>& fail) {
  constexpr std::size_t kChunk = 1 << 16;
  std::string buffer;
  buffer.reserve(kChunk);
  produce([&](std::string_view bytes) {
    if (buffer.size() + bytes.size() > kChunk && !buffer.empty()) {
      WriteAll(fd, buffer, fail);
      buffer.clear();
    }
    if (bytes.size() >= kChunk)
      WriteAll(fd, bytes, fail);
    else
      buffer.append(bytes);
  });
  WriteAll(fd, buffer, fail);
}

bool WriteInPlace(const std::string& path, const TProduce& produce, TCreateFailure on_create_failure) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    if (on_create_failure == TCreateFailure::Ignore) return false;
    Raise("Cannot create file", path, errno);
  }
  try {
    WriteProduced(fd, produce, [&](int err) { Raise("Cannot write file", path, err); });
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) Raise("Cannot write file", path, errno);
  return true;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view bytes, TCreateFailure on_create_failure) {
  return ReplaceFileContent(path, [bytes](const TFileWrite& write) { write(bytes); }, on_create_failure);
}

bool ReplaceFileContent(const std::string& path, const TProduce& produce, TCreateFailure on_create_failure) {
  auto refuse = [&](int err) {
    if (on_create_failure == TCreateFailure::Ignore) return false;
    Raise("Cannot create file", path, err);
  };
  if (path.empty()) return refuse(ENOENT);
  // Only a plain file is replaced by renaming. A link is followed to the file it
  // names (the link stays a link), a pipe or device is written where it is (renaming
  // over /dev/null or a pipe would replace the name, not feed it), and a file the
  // user may not write is refused as opening it for writing would be.
  std::string target = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return refuse(EISDIR);
    if (!S_ISREG(st.st_mode)) return WriteInPlace(path, produce, on_create_failure);
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    if (::access(target.c_str(), W_OK) != 0) return refuse(errno);
  }
  // The temporary sits beside the target under a name no longer than the system
  // allows, even when the target's own name is as long as it can be.
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string pattern = target.substr(0, base + std::min<std::size_t>(target.size() - base, 200)) + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (on_create_failure == TCreateFailure::Ignore) return false;
    Raise("Cannot create file", path, errno);
  }
  const std::string temp(name.data());
  bool removed = false;
  auto remove = [&] {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!removed) ::unlink(temp.c_str());
    removed = true;
  };
  auto fail = [&](const char* what, int err) {
    remove();
    Raise(what, path, err);
  };
  ::fchmod(fd, NewFileMode(target));
  try {
    WriteProduced(fd, produce, [&](int err) { fail("Cannot write file", err); });
  } catch (...) {
    remove();
    throw;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) fail("Cannot write file", errno);
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) fail("Cannot write file", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("Cannot replace file", errno);
  return true;
}

}  // namespace vcard
