/*
 * Implements the memory and file streams. TMemoryStream keeps a vector and a position that may lie
 * past its end. TFileStream wraps a stdio FILE but keeps its own logical position, moving stdio
 * there only when Position sees a changed offset or direction. Size and SetSize flush and reset
 * that tracking, so the next read or write seeks afresh. ReadWholeFile sizes its buffer from Size
 * and trims it to what Read delivered.
 */
#include "base/byte_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/excel_exception.h"

namespace xls {

TMemoryStream::TMemoryStream(const void* bytes, std::size_t count)
    : data_(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + count) {}

std::size_t TMemoryStream::Read(void* dest, std::size_t count) {
  // A position at or past the end yields 0 rather than an underflowing count.
  if (pos_ >= Size() || count == 0) return 0;
  std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(Size() - pos_));
  std::memcpy(dest, data_.data() + pos_, n);
  pos_ += static_cast<std::int64_t>(n);
  return n;
}

void TMemoryStream::Write(const void* src, std::size_t count) {
  if (count == 0) return;
  std::size_t end = static_cast<std::size_t>(pos_) + count;
  // resize zero-fills any gap: writing 2 bytes at position 10 of a 4-byte stream leaves size 12
  // with bytes 4 to 9 zero.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, src, count);
  pos_ = static_cast<std::int64_t>(end);
}

void TMemoryStream::Seek(std::int64_t position) { pos_ = std::max<std::int64_t>(0, position); }

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
  pos_ = std::min(pos_, Size());
}

TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path), writable_(mode == Mode::Create) {
  // "w+b" creates or truncates the file; "rb" needs it to exist.
  file_ = std::fopen(path.c_str(), writable_ ? "w+b" : "rb");
  if (!file_) Fail(kErrCannotOpenFile, {path});
  if (!writable_) {
    // Sectors are read one after another: a larger buffer means fewer system calls.
    buffer_.resize(1 << 16);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    struct stat st {};
    // fopen can open a directory for reading, so it is refused here with the missing-file message;
    // the FILE is closed first because the destructor does not run when the constructor throws.
    if (fstat(fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(file_);
      file_ = nullptr;
      Fail(kErrCannotOpenFile, {path});
    }
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

bool TFileStream::Position(Op op) {
  // Sequential reads, or sequential writes, skip fseeko because stdio already stands at pos_.
  if (last_op_ == op && stdio_pos_ == pos_) return true;
  // Cleared before seeking so a failed seek forces a new one next time.
  last_op_ = Op::None;
  if (fseeko(file_, pos_, SEEK_SET) != 0) return false;
  last_op_ = op;
  stdio_pos_ = pos_;
  return true;
}

std::size_t TFileStream::Read(void* dest, std::size_t count) {
  if (count == 0) return 0;
  if (!Position(Op::Read)) return 0;
  std::size_t n = std::fread(dest, 1, count, file_);
  pos_ += static_cast<std::int64_t>(n);
  stdio_pos_ = pos_;
  if (n < count) last_op_ = Op::None;  // end of file or error: seek afresh next time
  return n;
}

void TFileStream::Write(const void* src, std::size_t count) {
  if (!writable_) Fail(kErrCannotWriteFile, {path_});
  if (count == 0) return;
  if (!Position(Op::Write) || std::fwrite(src, 1, count, file_) != count) {
    last_op_ = Op::None;
    Fail(kErrCannotWriteFile, {path_});
  }
  pos_ += static_cast<std::int64_t>(count);
  stdio_pos_ = pos_;
}

void TFileStream::Seek(std::int64_t position) { pos_ = std::max<std::int64_t>(0, position); }

std::int64_t TFileStream::Size() const {
  // Flushes pending writes so fstat sees them; the flush breaks the read/write sequence, hence
  // Op::None.
  std::fflush(file_);
  last_op_ = Op::None;
  struct stat st {};
  if (fstat(fileno(file_), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

void TFileStream::SetSize(std::int64_t size) {
  if (!writable_) Fail(kErrCannotWriteFile, {path_});
  std::fflush(file_);
  last_op_ = Op::None;
  if (ftruncate(fileno(file_), size) != 0) Fail(kErrCannotWriteFile, {path_});
  // Keeps the position inside the new size.
  pos_ = std::min(pos_, size);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  TFileStream f(path, TFileStream::Mode::ReadOnly);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(f.Size()));
  std::size_t n = f.Read(out.data(), out.size());
  // Keeps only what was read, in case the file shrank after Size was taken.
  out.resize(n);
  return out;
}

}  // namespace xls
