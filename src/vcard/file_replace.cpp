#include "vcard/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view bytes, TCreateFailure on_create_failure) {
  if (path.empty()) {
    if (on_create_failure == TCreateFailure::Ignore) return false;
    Raise("Cannot create file", path, ENOENT);
  }
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (on_create_failure == TCreateFailure::Ignore) return false;
    Raise("Cannot create file", path, errno);
  }
  const std::string temp(name.data());
  auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    Raise(what, path, err);
  };
  ::fchmod(fd, NewFileMode(path));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write file", errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) fail("Cannot write file", errno);
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) fail("Cannot write file", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("Cannot replace file", errno);
  return true;
}

}  // namespace vcard
