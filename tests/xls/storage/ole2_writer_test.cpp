// Writing containers: the copy of the other streams, the layout of the written stream,
// FAT and DIFAT, and the operations refused in each mode.
#include <gtest/gtest.h>

#include <memory>

#include "container_bytes.h"

namespace {

using namespace storage_test;
using xls::TMemoryStream;
using xls::TOle2File;

constexpr const char* kInvalidOperation = "Invalid OLE Stream operation on stream: \"\"";

// Prepares a copy of input with "Workbook" replaced, writes content through WriteMem in
// chunks of 1000 bytes and completes it. The output starts after outOffset junk bytes.
Bytes Rewrite(const Bytes& input, const Bytes& content, std::size_t outOffset = 0) {
  TMemoryStream in(input);
  TMemoryStream out(Bytes(outOffset, 0xCD));
  out.Seek(static_cast<std::int64_t>(outOffset));
  TOle2File ole(in);
  ole.SelectStream("Workbook");
  ole.PrepareForWrite(out, "Workbook", {});
  for (std::size_t done = 0; done < content.size(); done += 1000)
    ole.WriteMem(content.data() + done, std::min<std::size_t>(1000, content.size() - done));
  EXPECT_EQ(ole.Position(), static_cast<std::int64_t>(content.size()));
  ole.Close();
  return out.Bytes();
}

// The sector chain of a directory entry, walked in the FAT of a 512-byte-sector file.
std::vector<std::uint32_t> ChainOfEntry(const Bytes& f, std::size_t entry) {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t s = U32(f, DirEntryPos(f, entry) + 116); s != xls::kEndOfChain; s = FatEntry(f, s)) {
    chain.push_back(s);
    if (chain.size() > f.size() / 512) break;
  }
  return chain;
}

struct CopyCase {
  int sectorShift;
  std::size_t workbookSize;  // in the input
  std::size_t outOffset;
};

class PrepareAndClose : public ::testing::TestWithParam<CopyCase> {};

// Completing at once leaves "Workbook" as 4096 zero bytes and every other stream, big
// or small, as it was; a Workbook that was small in the input moves to regular sectors.
TEST_P(PrepareAndClose, KeepsOtherStreamsAndZeroesTheWorkbook) {
  const CopyCase c = GetParam();
  const Streams others = {{"Big", Pattern(9000, 1)}, {"Small", Pattern(100, 2)},
                          {"Edge", Pattern(4096, 3)}, {"Tiny", Pattern(1, 4)}, {"Empty", {}}};
  Streams input = others;
  input.insert(input.begin() + 2, {"Workbook", Pattern(c.workbookSize, 9)});
  const Bytes out = Rewrite(xls::BuildCompoundFile(input, {c.sectorShift}), {}, c.outOffset);

  TMemoryStream in(out);
  in.Seek(static_cast<std::int64_t>(c.outOffset));
  TOle2File ole(in);
  for (const auto& [name, bytes] : others) {
    SCOPED_TRACE(name);
    ole.SelectStream(name);
    EXPECT_EQ(ReadAll(ole), bytes);
  }
  ole.SelectStream("Workbook");
  EXPECT_EQ(ReadAll(ole), Bytes(4096, 0));
}

INSTANTIATE_TEST_SUITE_P(Containers, PrepareAndClose,
                         ::testing::Values(CopyCase{9, 300, 0}, CopyCase{9, 20000, 0}, CopyCase{9, 300, 777},
                                           CopyCase{12, 300, 0}, CopyCase{12, 9000, 100}));

// 5000 bytes with 512-byte sectors: padded to 5120 on the output, size 5000 recorded, a
// chain of 10 data sectors plus the one that closes it.
TEST(Ole2Writer, WrittenStreamLayout) {
  const Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}, {"Other", Pattern(6000, 2)}});
  const Bytes content = Pattern(5000, 7);
  const Bytes out = Rewrite(input, content);

  EXPECT_EQ(U32(out, DirEntryPos(out, 1) + 120), 5000u);
  const auto chain = ChainOfEntry(out, 1);
  ASSERT_EQ(chain.size(), 11u);
  for (std::size_t i = 1; i < chain.size(); ++i) EXPECT_EQ(chain[i], chain[0] + i);
  const std::size_t start = SectorPos(chain[0]);
  EXPECT_EQ(Bytes(out.begin() + start, out.begin() + start + 5000), content);
  EXPECT_EQ(Bytes(out.begin() + start + 5000, out.begin() + start + 5120), Bytes(120, 0));
  EXPECT_EQ(U32(out, 68), xls::kEndOfChain);  // no DIFAT
  EXPECT_EQ(U32(out, 72), 0u);
  EXPECT_EQ(ReadStream(out, "Workbook"), content);
  EXPECT_EQ(ReadStream(out, "Other"), Pattern(6000, 2));
}

// Over 109 FAT sectors the FAT is listed by DIFAT sectors, the last ending with a free id.
TEST(Ole2Writer, LargeStreamGetsDifatSectors) {
  const Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(10, 1)}});
  const Bytes content = Pattern(128 * 512 * 112, 5);  // needs about 113 FAT sectors
  const Bytes out = Rewrite(input, content);

  const std::uint32_t fatSectors = U32(out, 44), difSectors = U32(out, 72);
  EXPECT_GT(fatSectors, 109u);
  ASSERT_EQ(difSectors, 1u);
  const std::size_t dif = SectorPos(U32(out, 68));
  EXPECT_EQ(U32(out, dif + 508), xls::kFreeSector);
  for (std::uint32_t k = 0; k < 127; ++k) {
    const std::uint32_t expected = 109 + k < fatSectors ? U32(out, 76 + 4 * 108) + 1 + k : xls::kFreeSector;
    EXPECT_EQ(U32(out, dif + 4 * k), expected) << k;
  }
  EXPECT_EQ(ReadStream(out, "Workbook"), content);
}

// No data precedes the first directory sector; the three directory sectors stay linked.
TEST(Ole2Writer, SeveralDirectorySectorsStayLinked) {
  Streams input;
  for (int i = 0; i < 9; ++i) input.push_back({"E" + std::to_string(i), {}});
  input.push_back({"Workbook", {}});
  input.push_back({"Late", Pattern(5000, 8)});
  const Bytes out = Rewrite(xls::BuildCompoundFile(input), Pattern(10, 1));

  EXPECT_EQ(U32(out, 48), 0u);  // the first directory sector is the first sector written
  TMemoryStream in(out);
  TOle2File ole(in);
  EXPECT_EQ(ole.StreamEntries().size(), input.size());
  ole.SelectStream("Late");
  EXPECT_EQ(ReadAll(ole), Pattern(5000, 8));
  ole.SelectStream("Workbook");
  Bytes expected = Pattern(10, 1);
  expected.resize(4096, 0);
  EXPECT_EQ(ReadAll(ole), expected);
}

TEST(Ole2Writer, OperationsRefusedInTheWrongMode) {
  const Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}});
  TMemoryStream in(input), scratch, out;
  TOle2File ole(in);
  const std::uint8_t b[2] = {1, 2};
  ole.WriteMem(b, 2);  // nothing selected: nothing happens
  ole.SelectStream("Workbook");
  EXPECT_EQ(FailureOf([&] { ole.WriteMem(b, 2); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.Write16(7); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.PrepareForWrite(scratch, "Missing", {}); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.PrepareForWrite(scratch, "Workbook", {"Storage"}); }),
            "Invalid OLE Stream operation on stream: \"Storage\"");

  // A refused preparation leaves the reader usable.
  ole.SelectStream("Workbook");
  EXPECT_EQ(ReadAll(ole), Pattern(100, 1));

  ole.PrepareForWrite(out, "WORKBOOK", {});
  Bytes buf(4);
  EXPECT_EQ(FailureOf([&] { ole.PrepareForWrite(out, "Workbook", {}); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.SelectStream("Workbook"); }), "Invalid OLE Stream operation on stream: \"Workbook\"");
  EXPECT_EQ(FailureOf([&] { ole.ReadMem(buf.data(), 4); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.NextEof(3); }), kInvalidOperation);
  EXPECT_EQ(FailureOf([&] { ole.Eof(); }), kInvalidOperation);
  ole.WriteRaw(Bytes{9, 8, 7, 6}, 1, 2);
  ole.Write16(0x1234);
  EXPECT_EQ(ole.Position(), 4);
  ole.Close();
  Bytes expected = {8, 7, 0x34, 0x12};
  expected.resize(4096, 0);
  EXPECT_EQ(ReadStream(out.Bytes(), "Workbook"), expected);
}

// An installed engine sees every 16-bit value with the stream position and record length.
class XorEngine : public xls::TEncryptionEngine {
 public:
  bool CheckHash(const std::string&) override { return true; }
  std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& d, std::int64_t, std::int64_t, std::int64_t,
                                   std::int64_t) override {
    return d;
  }
  std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& d, std::int64_t, std::int64_t, std::int64_t,
                                   std::int64_t) override {
    return d;
  }
  std::uint16_t Encode(std::uint16_t v, std::int64_t pos, std::int64_t len) override {
    return std::uint16_t(v ^ (pos << 8) ^ len);
  }
  std::uint32_t Encode(std::uint32_t v, std::int64_t, std::int64_t) override { return v; }
  std::vector<std::uint8_t> GetFilePassRecord() override { return {}; }
  int GetFilePassRecordLen() override { return 54; }
};

TEST(Ole2Writer, Write16GoesThroughAnInstalledEngine) {
  const Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}});
  TMemoryStream in(input), out;
  TOle2File ole(in);
  EXPECT_EQ(ole.Encryption().TotalSize(), 0);
  ole.PrepareForWrite(out, "Workbook", {});
  ole.Write16(0x0102);
  ole.Encryption().Engine = std::make_unique<XorEngine>();
  ole.Encryption().ActualRecordLen = 3;
  EXPECT_EQ(ole.Encryption().TotalSize(), 54);
  ole.Write16(0x0102);  // position 2: 0x0102 ^ 0x0200 ^ 3
  ole.Close();
  const Bytes wb = ReadStream(out.Bytes(), "Workbook");
  EXPECT_EQ(Bytes(wb.begin(), wb.begin() + 4), (Bytes{0x02, 0x01, 0x01, 0x03}));
}

TEST(Ole2Writer, DestructionCompletesAnUnfinishedWrite) {
  const Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}, {"Other", Pattern(50, 2)}});
  TMemoryStream in(input), out;
  {
    TOle2File ole(in);
    ole.PrepareForWrite(out, "Workbook", {});
    ole.WriteRawMem("abc", 3);
  }
  const Bytes wb = ReadStream(out.Bytes(), "Workbook");
  EXPECT_EQ(wb.size(), 4096u);
  EXPECT_EQ(Bytes(wb.begin(), wb.begin() + 3), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(ReadStream(out.Bytes(), "Other"), Pattern(50, 2));
}

// A damaged header announcing a huge mini cutoff would have the writer pad the stream to
// gigabytes; the copy is refused and the reader stays usable.
TEST(Ole2Writer, HugeMiniCutoffIsRefused) {
  Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(5000, 1)}});
  SetU32(input, 56, 0x7FFFFFFF);
  TMemoryStream in(input), out;
  TOle2File ole(in);
  EXPECT_EQ(FailureOf([&] { ole.PrepareForWrite(out, "Workbook", {}); }), kDamaged);
  ole.SelectStream("Workbook");
  EXPECT_EQ(ole.Length(), 5000);
}


// Two stream entries pointing at one chain: a valid container never shares sectors, and
// copying the chain once per entry would let a small hostile file (many entries, one long
// chain) make the copy grow with the square of its size. The copy is refused and the
// reader stays usable.
TEST(Ole2Writer, ChainSharedByTwoEntriesIsRefused) {
  Bytes input = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}, {"A", Pattern(5000, 2)}, {"B", Pattern(5000, 3)}});
  // Entries: 0 root, then the streams in the order given.
  SetU32(input, DirEntryPos(input, 3) + 116, U32(input, DirEntryPos(input, 2) + 116));
  TMemoryStream in(input), out;
  TOle2File ole(in);
  EXPECT_EQ(FailureOf([&] { ole.PrepareForWrite(out, "Workbook", {}); }), kDamaged);
  ole.SelectStream("A");
  EXPECT_EQ(ReadAll(ole), Pattern(5000, 2));
}

}  // namespace
