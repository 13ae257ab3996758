// File and memory streams on mixes of seeks, reads and writes, against the bytes each
// script must leave: the file stream skips redundant seeks, which must never change
// what is read or written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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

// Bytes first..last (inclusive) as the writes of Apply number them: 8-bit values that
// wrap from 255 to 0.
Bytes Counted(std::uint32_t first, std::uint32_t last) {
  Bytes b;
  for (std::uint32_t v = first; v <= last; ++v) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Script {
  std::vector<Step> steps;
  std::vector<Bytes> reads;  // what each read delivers
  Bytes content;             // the stream afterwards
  std::int64_t position;
};

// A file name of this test run alone, so that build folders testing at the same time
// do not write into each other's file.
std::filesystem::path ScratchFile() {
  return std::filesystem::path(X2V_BINARY_DIR) / ("byte-stream-" + std::to_string(::getpid()) + ".bin");
}

TEST(ByteStreams, FileAndMemoryDeliverTheExpectedBytes) {
  Bytes zeros50(50, 0);
  Bytes script3 = Counted(1, 70000);
  script3[8] = 113;  // the 70001st and 70002nd bytes written: 70001 % 256 = 113
  script3[9] = 114;
  const std::vector<Script> scripts = {
      // Writes overwrite in place; a read stops at the end.
      {{{Step::Write, 100}, {Step::Seek, 10}, {Step::Read, 5}, {Step::Read, 5}, {Step::Write, 3}, {Step::Read, 200}},
       {Counted(11, 15), Counted(16, 20), Counted(24, 100)},
       Cat({Counted(1, 20), Counted(101, 103), Counted(24, 100)}),
       100},
      // A write past the end fills the gap with zeros; a read at the end delivers nothing.
      {{{Step::Seek, 50}, {Step::Write, 10}, {Step::Seek, 0}, {Step::Read, 70}, {Step::Read, 1}},
       {Cat({zeros50, Counted(1, 10)}), {}},
       Cat({zeros50, Counted(1, 10)}),
       60},
      // Reads and writes across the read-only stream's 64 KiB buffer and back.
      {{{Step::Write, 70000}, {Step::Seek, 65530}, {Step::Read, 10}, {Step::Seek, 5}, {Step::Read, 3},
        {Step::Write, 2}, {Step::Seek, 5}, {Step::Read, 4}, {Step::Seek, 69999}, {Step::Read, 5}},
       {Counted(65531, 65540), Counted(6, 8), Cat({Counted(6, 8), Bytes{113}}), Bytes{static_cast<std::uint8_t>(70000)}},
       script3,
       70000},
  };
  const std::string path = ScratchFile().string();
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(i);
    const Script& sc = scripts[i];
    std::vector<Bytes> fromFile, fromMemory;
    xls::TMemoryStream mem;
    {
      xls::TFileStream file(path, xls::TFileStream::Mode::Create);
      Apply(file, sc.steps, fromFile);
      Apply(mem, sc.steps, fromMemory);
      EXPECT_EQ(file.Size(), static_cast<std::int64_t>(sc.content.size()));
      EXPECT_EQ(file.Position(), sc.position);
      EXPECT_EQ(mem.Position(), sc.position);
    }
    EXPECT_EQ(fromFile, sc.reads);
    EXPECT_EQ(fromMemory, sc.reads);
    EXPECT_EQ(xls::ReadWholeFile(path), sc.content);
    EXPECT_EQ(mem.Bytes(), sc.content);
    // Read back through a read-only stream, in pieces that cross its buffer.
    xls::TFileStream ro(path, xls::TFileStream::Mode::ReadOnly);
    Bytes all;
    Bytes piece(7000);
    for (std::size_t n; (n = ro.Read(piece.data(), piece.size())) > 0;) all.insert(all.end(), piece.begin(), piece.begin() + n);
    EXPECT_EQ(all, sc.content);
  }
  std::filesystem::remove(path);
}

}  // namespace
