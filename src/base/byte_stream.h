// Seekable byte streams over files and memory, shared by the whole engine. A stream
// never throws on a short read: Read returns how many bytes it could deliver and the
// caller decides what a short read means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace xls {

class TStream {
 public:
  virtual ~TStream() = default;
  // Copies up to count bytes into dest and advances; returns the number copied.
  virtual std::size_t Read(void* dest, std::size_t count) = 0;
  // Writes count bytes at the position, growing the stream; throws EExcelException
  // when the bytes cannot be written.
  virtual void Write(const void* src, std::size_t count) = 0;
  // Moves to an absolute position; positions past the end are allowed (reads there
  // deliver nothing, writes there grow the stream with zero bytes in between).
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;
  // Truncates or extends; the position is clamped to the new size.
  virtual void SetSize(std::int64_t size) = 0;
};

class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
  TMemoryStream(const void* bytes, std::size_t count);

  std::size_t Read(void* dest, std::size_t count) override;
  void Write(const void* src, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return pos_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t size) override;

  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  std::vector<std::uint8_t>& Bytes() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t pos_ = 0;
};

// A file stream. Read-only mode opens an existing file without locking it, so other
// programs (the spreadsheet that has it open) keep their access.
class TFileStream final : public TStream {
 public:
  enum class Mode { ReadOnly, Create };
  // Throws EExcelException("Cannot open file \"%s\"") when the file cannot be opened.
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* dest, std::size_t count) override;
  void Write(const void* src, std::size_t count) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override { return pos_; }
  std::int64_t Size() const override;
  void SetSize(std::int64_t size) override;
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::int64_t pos_ = 0;
  bool writable_ = false;
  // Where the stdio stream stands and what it did last: a seek is issued only when the
  // position differs or the direction changes (stdio requires one between the two), so
  // sequential sector reads cost no extra system call.
  enum class Op { None, Read, Write };
  mutable Op last_op_ = Op::None;
  std::int64_t stdio_pos_ = 0;
  bool Position(Op op);
  std::vector<char> buffer_;  // stdio buffer of a read-only stream
};

// Reads a whole file into memory; throws like TFileStream.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

}  // namespace xls
