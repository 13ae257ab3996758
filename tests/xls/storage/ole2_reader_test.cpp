// Reading containers: placement (offset start, sector sizes, mini cutoff), names, read
// bounds, and damaged or hostile containers.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

#include "base/text.h"
#include "container_bytes.h"

namespace {

using namespace storage_test;
using xls::TMemoryStream;
using xls::TOle2File;

// Sizes around the mini sector (64) and the mini cutoff (4096): below the cutoff a
// stream lives in the mini stream, from the cutoff on in regular sectors.
const std::vector<std::size_t> kSizes = {1, 63, 64, 65, 700, 4095, 4096, 4097, 5000, 9000};

Streams SizedStreams() {
  Streams s;
  for (std::size_t i = 0; i < kSizes.size(); ++i)
    s.push_back({"S" + std::to_string(kSizes[i]), Pattern(kSizes[i], std::uint8_t(i))});
  return s;
}

struct Placement {
  int sectorShift;
  std::size_t offset;  // bytes before the container in the input stream
  std::size_t chunk;   // size of the reads
};

class ReadPlacement : public ::testing::TestWithParam<Placement> {};

// Ten streams need three directory sectors with 512-byte sectors; every stream must come
// back byte for byte whatever the chunking, the sector size and the start offset.
TEST_P(ReadPlacement, EveryStreamReadsBack) {
  const Placement p = GetParam();
  const Streams streams = SizedStreams();
  Bytes file(p.offset, 0xAB);
  const Bytes container = xls::BuildCompoundFile(streams, {p.sectorShift});
  file.insert(file.end(), container.begin(), container.end());

  TMemoryStream in(file);
  in.Seek(static_cast<std::int64_t>(p.offset));
  TOle2File ole(in);
  EXPECT_FALSE(ole.NotXls97());
  for (const auto& [name, bytes] : streams) {
    SCOPED_TRACE(name);
    ole.SelectStream(name);
    EXPECT_EQ(ole.Length(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(ReadAll(ole, p.chunk), bytes);
    EXPECT_TRUE(ole.Eof());
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ReadPlacement,
                         ::testing::Values(Placement{9, 0, 1000}, Placement{9, 0, 1}, Placement{9, 1000, 511},
                                           Placement{9, 7, 64}, Placement{12, 0, 4096}, Placement{12, 333, 100}));

TEST(Ole2Reader, DirectoryEntriesAreListedInOrder) {
  const Streams streams = SizedStreams();
  TMemoryStream in(xls::BuildCompoundFile(streams));
  TOle2File ole(in);
  const auto entries = ole.StreamEntries();
  ASSERT_EQ(entries.size(), streams.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(xls::ToUtf8(entries[i].Name), streams[i].first);
    EXPECT_EQ(entries[i].Size, static_cast<std::int64_t>(streams[i].second.size()));
  }
}

TEST(Ole2Reader, InvalidHeadersAreRefused) {
  const Bytes good = xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}});
  Bytes wrongSignature = good;
  wrongSignature[7] = 0xE0;
  const Bytes zip = {'P', 'K', 3, 4, 20, 0, 0, 0};
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"75 bytes", Bytes(good.begin(), good.begin() + 75)},
      {"wrong signature", wrongSignature},
      {"zip archive", zip},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    TMemoryStream in(bytes);
    EXPECT_EQ(FailureOf([&] { TOle2File ole(in); }), kInvalidFile);

    // The tolerant form flags the input instead and leaves the stream where it was.
    TMemoryStream again(bytes);
    again.Seek(3);
    TOle2File tolerant(again, true);
    EXPECT_TRUE(tolerant.NotXls97());
    EXPECT_EQ(again.Position(), 3);
    EXPECT_EQ(FailureOf([&] { tolerant.SelectStream("Workbook"); }), kInvalidFile);
  }
  // 76 bytes are enough to open: the rest reads as zeros.
  TMemoryStream header(Bytes(good.begin(), good.begin() + 76));
  EXPECT_EQ(FailureOf([&] { TOle2File ole(header); }), "");
}

TEST(Ole2Reader, NamesMatchAsciiLettersWithoutCase) {
  TMemoryStream in(xls::BuildCompoundFile({{"Workbook", Pattern(10, 1)}, {"Été", Pattern(20, 2)}}));
  TOle2File ole(in);
  const std::vector<std::pair<std::string, std::int64_t>> found = {
      {"WORKBOOK", 10}, {"workBOOK", 10}, {"Workbook", 10}, {"Été", 20}, {"éTÉ", 0}, {"Workbook ", 0}, {"Workboo", 0}};
  for (const auto& c : found) {
    SCOPED_TRACE(c.first);
    if (c.second == 0) {
      EXPECT_EQ(FailureOf([&] { ole.SelectStream(c.first); }), kInvalidFile);
    } else {
      ole.SelectStream(c.first);
      EXPECT_EQ(ole.Length(), c.second);
    }
  }
}

TEST(Ole2Reader, NameSizeByteBoundsTheName) {
  // Workbook is directory entry 1; its name field holds "Workbook" and zeros.
  const Bytes good = xls::BuildCompoundFile({{"Workbook", Pattern(10, 1)}, {"Other", Pattern(20, 2)}});
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0, ""}, {1, ""}, {65, ""}, {200, ""}, {10, "Work"}, {18, "Workbook"}, {64, std::string("Workbook")}};
  for (const auto& [sizeByte, name] : cases) {
    SCOPED_TRACE(int(sizeByte));
    Bytes file = good;
    file[DirEntryPos(file, 1) + 64] = sizeByte;
    TMemoryStream in(file);
    TOle2File ole(in);
    if (sizeByte == 64) {
      // 62 bytes of name: "Workbook" followed by 23 zero characters.
      EXPECT_EQ(FailureOf([&] { ole.SelectStream("Workbook"); }), kInvalidFile);
      ole.SelectStream(std::u16string(u"Workbook") + std::u16string(23, u'\0'));
    } else {
      ole.SelectStream(name);
    }
    EXPECT_EQ(ole.Length(), 10);
    if (name.empty()) {
      EXPECT_EQ(FailureOf([&] { ole.SelectStream("Workbook"); }), kInvalidFile);
    }
  }
}

class ReadBounds : public ::testing::TestWithParam<std::size_t> {};

// A read that ends at the stream's end succeeds; one byte more fails, names the missing
// byte count and leaves the position alone.
TEST_P(ReadBounds, ExactEndSucceedsAndOneMoreFails) {
  const std::size_t size = GetParam();
  const Bytes data = Pattern(size, 5);
  TMemoryStream in(xls::BuildCompoundFile({{"Workbook", data}}));
  TOle2File ole(in);
  ole.SelectStream("Workbook");
  Bytes buf(size + 10);

  EXPECT_EQ(FailureOf([&] { ole.ReadMem(buf.data(), size + 1); }), "End of stream reached with 1 bytes left to read");
  EXPECT_EQ(ole.Position(), 0);
  ole.ReadMem(buf.data(), 10);
  EXPECT_EQ(FailureOf([&] { ole.ReadMem(buf.data(), size - 10 + 3); }),
            "End of stream reached with 3 bytes left to read");
  EXPECT_EQ(ole.Position(), 10);

  ole.ReadMem(buf.data(), size - 14);
  EXPECT_FALSE(ole.NextEof(3));  // 4 bytes left
  ole.ReadMem(buf.data(), 1);
  EXPECT_TRUE(ole.NextEof(3));  // 3 bytes left: no room for a record header
  EXPECT_FALSE(ole.Eof());
  ole.ReadMem(buf.data(), 3);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 3), Bytes(data.end() - 3, data.end()));
  EXPECT_TRUE(ole.Eof());
  EXPECT_EQ(ole.Position(), static_cast<std::int64_t>(size));
  ole.ReadMem(buf.data(), 0);  // nothing to read is not an error, even at the end
}

INSTANTIATE_TEST_SUITE_P(MiniAndRegular, ReadBounds, ::testing::Values(100, 4095, 4096, 5000));

TEST(Ole2Reader, NothingSelectedReadsNothing) {
  TMemoryStream in(xls::BuildCompoundFile({{"Workbook", Pattern(100, 1)}}));
  TOle2File ole(in);
  Bytes buf(4, 0x55);
  ole.ReadMem(buf.data(), 4);
  EXPECT_EQ(buf, Bytes(4, 0x55));
  EXPECT_EQ(ole.Length(), 0);
  EXPECT_EQ(ole.FileName(), "");
  Bytes empty;
  ole.SelectStream("Workbook");
  ole.Read(empty, 0);
  EXPECT_EQ(ole.Position(), 0);
}

TEST(Ole2Reader, SeekForwardSkipsButNeverGoesBack) {
  const Bytes data = Pattern(5000, 9);
  TMemoryStream in(xls::BuildCompoundFile({{"Workbook", data}}));
  TOle2File ole(in);
  ole.SelectStream("Workbook");
  ole.SeekForward(0);
  ole.SeekForward(4000);
  ole.SeekForward(4000);
  Bytes buf(2);
  ole.Read(buf, 2);
  EXPECT_EQ(buf, Bytes(data.begin() + 4000, data.begin() + 4002));
  EXPECT_EQ(FailureOf([&] { ole.SeekForward(100); }), "Vantrel can't read the properties of this file.");
  EXPECT_EQ(FailureOf([&] { ole.SeekForward(5004); }), "End of stream reached with 4 bytes left to read");
  EXPECT_EQ(ole.Position(), 4002);
}

// A header DIFAT whose second entry is free keeps the third FAT sector's entries at
// index 256: the stream lives in sectors 256 to 263, described only there.
TEST(Ole2Reader, FreeHeaderDifatEntryKeepsFatIndexesAligned) {
  Bytes f(SectorPos(264), 0);
  std::copy(xls::TOle2Header::FileSignature.begin(), xls::TOle2Header::FileSignature.end(), f.begin());
  f[30] = 9;                             // 512-byte sectors
  f[32] = 6;                             // 64-byte mini sectors
  SetU32(f, 44, 2);                      // csectFat
  SetU32(f, 48, 1);                      // directory in sector 1
  SetU32(f, 56, 4096);                   // mini cutoff
  SetU32(f, 60, xls::kEndOfChain);       // no mini FAT
  SetU32(f, 68, xls::kEndOfChain);       // no DIFAT sectors
  for (int k = 0; k < 109; ++k) SetU32(f, 76 + 4 * k, xls::kFreeSector);
  SetU32(f, 76, 0);                      // FAT sector 0 covers sectors 0..127
  SetU32(f, 84, 2);                      // FAT sector 2 covers sectors 256..383
  for (int k = 0; k < 128; ++k) {
    SetU32(f, SectorPos(0) + 4 * k, xls::kFreeSector);
    SetU32(f, SectorPos(2) + 4 * k, xls::kFreeSector);
  }
  SetU32(f, SectorPos(0) + 0, xls::kFatSector);
  SetU32(f, SectorPos(0) + 4, xls::kEndOfChain);  // the directory
  SetU32(f, SectorPos(0) + 8, xls::kFatSector);
  for (int k = 0; k < 7; ++k) SetU32(f, SectorPos(2) + 4 * k, 256 + k + 1);
  SetU32(f, SectorPos(2) + 4 * 7, xls::kEndOfChain);
  // Directory: root without mini stream, then "Workbook" in sectors 256.. .
  const std::size_t root = SectorPos(1), wb = root + 128;
  xls::TOle2Directory::SetName(f, root, u"Root Entry");
  xls::TOle2Directory::SetType(f, root, xls::STGTY_ROOT);
  xls::TOle2Directory::SetSectStart(f, root, xls::kEndOfChain);
  xls::TOle2Directory::SetName(f, wb, u"Workbook");
  xls::TOle2Directory::SetType(f, wb, xls::STGTY_STREAM);
  xls::TOle2Directory::SetSectStart(f, wb, 256);
  xls::TOle2Directory::SetSize(f, wb, 4096);
  const Bytes data = Pattern(4096, 3);
  std::copy(data.begin(), data.end(), f.begin() + static_cast<std::ptrdiff_t>(SectorPos(256)));

  EXPECT_EQ(ReadStream(f, "Workbook"), data);
}

// A file cut short inside its last sector (here the FAT, sector 13) still reads: the
// missing bytes count as zeros.
TEST(Ole2Reader, FileCutInsideItsLastSectorStillReads) {
  const Bytes workbook = Pattern(5000, 1), small = Pattern(100, 2);
  Bytes f = xls::BuildCompoundFile({{"Workbook", workbook}, {"Small", small}});
  ASSERT_EQ(f.size(), SectorPos(14));
  f.resize(SectorPos(13) + 14 * 4);  // only the FAT entries in use remain
  EXPECT_EQ(ReadStream(f, "Workbook"), workbook);
  EXPECT_EQ(ReadStream(f, "Small"), small);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  enum Step { Open, Select, ReadWorkbook, ReadSmall } failsAt;
};

// Workbook (5000 bytes) is in sectors 0..9, Small (100 bytes) in the mini stream
// (sector 10), the mini FAT in sector 11, the directory in sector 12, the FAT in 13.
Bytes Victim() { return xls::BuildCompoundFile({{"Workbook", Pattern(5000, 1)}, {"Small", Pattern(100, 2)}}); }

class DamagedContainer : public ::testing::TestWithParam<Damage> {};

// Loops and overruns in any chain fail with the engine's message instead of hanging or
// exhausting memory; the steps before the damaged one still work.
TEST_P(DamagedContainer, FailsAtTheDamagedStep) {
  const Damage d = GetParam();
  Bytes f = Victim();
  ASSERT_EQ(U32(f, 48), 12u);
  ASSERT_EQ(U32(f, 60), 11u);
  d.apply(f);
  TMemoryStream in(f);
  std::unique_ptr<TOle2File> ole;
  auto step = [&](Damage::Step s) {
    switch (s) {
      case Damage::Open: ole = std::make_unique<TOle2File>(in); break;
      case Damage::Select: ole->SelectStream("Workbook"); break;
      case Damage::ReadWorkbook: ole->SelectStream("Workbook"); Drain(*ole, 700); break;
      case Damage::ReadSmall: ole->SelectStream("Small"); Drain(*ole, 7); break;
    }
  };
  for (int s = Damage::Open; s < d.failsAt; ++s) step(Damage::Step(s));
  EXPECT_EQ(FailureOf([&] { step(d.failsAt); }), kDamaged);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DamagedContainer,
    ::testing::Values(
        Damage{"directory chain loops", [](Bytes& f) { SetU32(f, FatEntryPos(f, 12), 12); }, Damage::Select},
        Damage{"directory chain runs off the FAT", [](Bytes& f) { SetU32(f, FatEntryPos(f, 12), 5000); },
               Damage::Select},
        Damage{"stream chain loops back", [](Bytes& f) { SetU32(f, FatEntryPos(f, 5), 2); }, Damage::ReadWorkbook},
        Damage{"stream chain ends early", [](Bytes& f) { SetU32(f, FatEntryPos(f, 5), xls::kEndOfChain); },
               Damage::ReadWorkbook},
        Damage{"stream size far beyond the file", [](Bytes& f) { SetU32(f, DirEntryPos(f, 1) + 120, 0xFFFFFF00); },
               Damage::ReadWorkbook},
        Damage{"mini stream chain loops", [](Bytes& f) { SetU32(f, SectorPos(11), 0); }, Damage::ReadSmall},
        Damage{"mini FAT chain loops",
               [](Bytes& f) {
                 SetU32(f, 64, 3);
                 SetU32(f, FatEntryPos(f, 11), 11);
               },
               Damage::Open},
        Damage{"mini FAT count beyond the file", [](Bytes& f) { SetU32(f, 64, 0xFFFFFFFF); }, Damage::Open},
        Damage{"mini FAT chain ends before its count", [](Bytes& f) { SetU32(f, 64, 2); }, Damage::Open},
        Damage{"DIFAT chain loops",
               [](Bytes& f) {
                 for (int k = 0; k < 127; ++k) SetU32(f, SectorPos(0) + 4 * k, xls::kFreeSector);
                 SetU32(f, SectorPos(0) + 508, 0);
                 SetU32(f, 68, 0);
                 SetU32(f, 72, 5);
               },
               Damage::Open},
        Damage{"DIFAT count beyond the file",
               [](Bytes& f) {
                 SetU32(f, 68, 0);
                 SetU32(f, 72, 0xFFFFFFFF);
               },
               Damage::Open},
        Damage{"DIFAT chain ends before its count", [](Bytes& f) { SetU32(f, 72, 2); }, Damage::Open},
        Damage{"FAT listed over and over",
               [](Bytes& f) {
                 // One DIFAT sector naming sector 13 127 times, chained to itself.
                 for (int k = 0; k < 127; ++k) SetU32(f, SectorPos(0) + 4 * k, 13);
                 SetU32(f, SectorPos(0) + 508, 0);
                 SetU32(f, 68, 0);
                 SetU32(f, 72, 1);
                 for (int k = 1; k < 109; ++k) SetU32(f, 76 + 4 * k, 13);
               },
               Damage::Open},
        Damage{"sector size of 2 GiB", [](Bytes& f) { f[30] = 31; }, Damage::Open},
        Damage{"sector size of 64 bytes", [](Bytes& f) { f[30] = 6; }, Damage::Open},
        Damage{"mini sectors larger than sectors", [](Bytes& f) { f[32] = 10; }, Damage::Open}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
