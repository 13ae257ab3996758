// File and memory streams must agree on every mix of seeks, reads and writes: the file
// stream skips redundant seeks, which must never change what is read or written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Step {
  enum Kind { Seek, Write, Read } kind;
  std::int64_t arg;  // position, byte count to write (values 1..n), or byte count to read
};

void Apply(xls::TStream& s, const std::vector<Step>& steps, std::vector<Bytes>& reads) {
  std::uint8_t next = 1;
  for (const Step& st : steps) {
    switch (st.kind) {
      case Step::Seek: s.Seek(st.arg); break;
      case Step::Write: {
        Bytes b(static_cast<std::size_t>(st.arg));
        for (auto& c : b) c = next++;
        s.Write(b.data(), b.size());
        break;
      }
      case Step::Read: {
        Bytes b(static_cast<std::size_t>(st.arg), 0xEE);
        b.resize(s.Read(b.data(), b.size()));
        reads.push_back(b);
        break;
      }
    }
  }
}

TEST(ByteStreams, FileAndMemoryAgree) {
  const std::vector<std::vector<Step>> scripts = {
      {{Step::Write, 100}, {Step::Seek, 10}, {Step::Read, 5}, {Step::Read, 5}, {Step::Write, 3}, {Step::Read, 200}},
      {{Step::Seek, 50}, {Step::Write, 10}, {Step::Seek, 0}, {Step::Read, 70}, {Step::Read, 1}},
      {{Step::Write, 70000}, {Step::Seek, 65530}, {Step::Read, 10}, {Step::Seek, 5}, {Step::Read, 3},
       {Step::Write, 2}, {Step::Seek, 5}, {Step::Read, 4}, {Step::Seek, 69999}, {Step::Read, 5}},
  };
  // In the build folder: two builds testing at once must not share the file.
  const std::string path = (std::filesystem::path(X2V_BINARY_DIR) / "x2v_byte_stream_test.bin").string();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<Bytes> fromFile, fromMemory;
    xls::TMemoryStream mem;
    {
      xls::TFileStream file(path, xls::TFileStream::Mode::Create);
      Apply(file, scripts[i], fromFile);
      Apply(mem, scripts[i], fromMemory);
      EXPECT_EQ(file.Size(), mem.Size());
      EXPECT_EQ(file.Position(), mem.Position());
    }
    EXPECT_EQ(fromFile, fromMemory);
    EXPECT_EQ(xls::ReadWholeFile(path), mem.Bytes());
    // Read back through a read-only stream, in pieces that cross its buffer.
    xls::TFileStream ro(path, xls::TFileStream::Mode::ReadOnly);
    Bytes all;
    Bytes piece(7000);
    for (std::size_t n; (n = ro.Read(piece.data(), piece.size())) > 0;) all.insert(all.end(), piece.begin(), piece.begin() + n);
    EXPECT_EQ(all, mem.Bytes());
  }
  std::filesystem::remove(path);
}

}  // namespace
