// Drawings, comments and pictures of a worksheet, read from small record streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "sheet_test_util.h"
#include "xls/book/record_factory.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/worksheet.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;
using testing_util::Cat;
using testing_util::Stream;

// An OfficeArt atom and container.
Bytes Atom(unsigned id, const Bytes& data, unsigned instance = 0, unsigned version = 0) {
  // The 8-byte header holds a word of instance << 4 | version, a word id and a dword length of the
  // data that follows. Atom(0xF011, {}) is therefore exactly 8 bytes with length 0.
  return Cat({Body().u16(instance << 4 | version).u16(id).u32(std::uint32_t(data.size())), data});
}
// A version nibble of 0xF marks a container; its length is the total size of the concatenated
// children.
Bytes Box(unsigned id, std::initializer_list<Bytes> kids, unsigned instance = 0) {
  const Bytes data = Cat(kids);
  return Cat({Body().u16(instance << 4 | 0xF).u16(id).u32(std::uint32_t(data.size())), data});
}

// Both are empty atoms, so each is exactly its 8 header bytes. SplitAtClientData finds them by
// comparing 8-byte windows.
const Bytes kClientData = Atom(0xF011, {});
const Bytes kTextBox = Atom(0xF00D, {});

// After the leading word 2, columns come before rows and each is followed by a zero offset word.
// Anchor(4, 2, 9, 6) is read back as TClientAnchor{2, 2, 0, 4, 0, 6, 0, 9, 0} in the Blips test.
Bytes Anchor(unsigned r1, unsigned c1, unsigned r2, unsigned c2) {
  return Atom(0xF010, Body().u16(2).u16(c1).u16(0).u16(r1).u16(0).u16(c2).u16(0).u16(r2).u16(0));
}
// Version 2, with the shape id and a zero dword of flags.
Bytes Sp(unsigned id) { return Atom(0xF00A, Body().u32(id).u32(0), 0, 2); }
// A property table: (word, value) entries, then the extra data.
Bytes Opt(std::initializer_list<std::pair<unsigned, std::uint32_t>> props, const Bytes& extra = {}) {
  Body b;
  for (auto [w, v] : props) b.u16(w).u32(v);
  return Atom(0xF00B, Cat({b, extra}), unsigned(props.size()), 3);
}
// UTF-16LE code units plus a zero terminator. The Plain name case gives length 12 for "Logo 1",
// excluding the terminator.
Bytes Name(const std::u16string& s) {
  Body b;
  for (char16_t c : s) b.u16(c);
  return b.u16(0);
}

// A drawing: the drawing atom and a patriarch group holding the group's own shape and
// then the shapes given.
Bytes Drawing(std::initializer_list<Bytes> shapes) {
  // The group starts with a 16-byte atom and the group's own shape with id 1024, before any shapes
  // passed in.
  Bytes group = Box(0xF004, {Atom(0xF009, Body().zeros(16), 0, 1), Sp(1024)});
  Bytes kids = group;
  for (const Bytes& s : shapes) kids = Cat({kids, s});
  // Written by hand with the same container header that Box writes, so its children can be
  // concatenated one at a time.
  const Bytes patriarch = Cat({Body().u16(0xF).u16(0xF003).u32(std::uint32_t(kids.size())), kids});
  return Box(0xF002, {Atom(0xF008, Body().u32(2).u32(1025), 1), patriarch});
}

// Splits the drawing's bytes after each client data atom and client text box, where the
// OBJ or TXO record goes.
std::vector<Bytes> SplitAtClientData(const Bytes& d) {
  // Slides an 8-byte window. On a match it cuts just after the header, and i += 7 together with
  // the loop's ++i jumps past that header. Whatever follows the last match becomes a final piece;
  // no empty tail is added when the bytes end on a match.
  std::vector<Bytes> out;
  std::size_t from = 0;
  for (std::size_t i = 0; i + 8 <= d.size(); ++i) {
    const Bytes at(d.begin() + std::ptrdiff_t(i), d.begin() + std::ptrdiff_t(i + 8));
    if (at == kClientData || at == kTextBox) {
      out.emplace_back(d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(i + 8));
      from = i + 8;
      i += 7;
    }
  }
  if (from < d.size()) out.emplace_back(d.begin() + std::ptrdiff_t(from), d.end());
  return out;
}

// One subrecord with id 0x15 and length 0x12 (18 bytes: type, id, a zero word and 12 zeros), then
// an id 0 and length 0 subrecord.
Bytes Obj(unsigned type, unsigned id) {
  return Body().u16(0x15).u16(0x12).u16(type).u16(id).u16(0).zeros(12).u16(0).u16(0);
}
// The character count and the run byte count sit at fixed places in the record. A runBytes of 16
// matches the two 8-byte runs that Runs writes, the second starting at character 5.
Bytes Txo(unsigned chars, unsigned runBytes) { return Body().u16(0x212).u16(0).zeros(6).u16(chars).u16(runBytes).u32(0); }
Bytes Runs() { return Body().u16(0).u16(0).u32(0).u16(5).u16(0).u32(0); }
// Row, column, a zero word, the object id, then a one-character 8-bit string and a pad byte. The
// id must equal the OBJ's id for the comment text to be found.
Bytes Note(unsigned row, unsigned col, unsigned id) {
  return Body().u16(row).u16(col).u16(0).u16(id).u16(1).u8(0).text8("a").u8(0);
}

// A comment shape: its anchor, client data (an OBJ follows) and text box (a TXO follows).
Bytes CommentShape(unsigned spid) {
  // The client data and text box atoms end the container, so SplitAtClientData cuts right after
  // each one; the OBJ and then the TXO records go in those gaps.
  return Box(0xF004, {Sp(spid), Opt({{0x0080, 0}}), Anchor(1, 2, 5, 4), kClientData, kTextBox});
}

struct Loaded {
  TSST sst;
  TWorkSheet sheet{nullptr};
  // The first record is read here and must be the BOF. Ownership passes from LoadRecord's pointer
  // to the one handed to LoadFromStream via release, so the record is deleted exactly once.
  Loaded(const Stream& s, const TDrawingGroup* group = nullptr) {
    // With no drawing group, picture references have no store to resolve against; the bare sheet
    // in UnusablePicturesDoNotFailTheLoad expects "unknown".
    sheet.FDrawing.FDrawingGroup = group;
    TMemoryRecordStream in(s.b, MakeRecord);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    auto first = LoadRecord(in, h);
    auto* bof = dynamic_cast<TBOFRecord*>(first.get());
    first.release();
    sheet.LoadFromStream(in, h, std::unique_ptr<TBOFRecord>(bof), sst);
  }
};

// Returns the message of the EExcelException that ends the load, or "no failure" if loading
// completes.
std::string Failure(const Stream& s, const TDrawingGroup* group = nullptr) {
  try {
    Loaded l(s, group);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "no failure";
}

// A sheet whose drawing pieces are interleaved with the given client records.
Stream SheetWith(const Bytes& drawing, const std::vector<Stream>& client, const Stream& tail = {}) {
  Stream s;
  s.bof();
  const auto pieces = SplitAtClientData(drawing);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    s.rec(0x00EC, pieces[i]);
    if (i < client.size()) s.b.insert(s.b.end(), client[i].b.begin(), client[i].b.end());
  }
  s.b.insert(s.b.end(), tail.b.begin(), tail.b.end());
  return s.eof();
}

Stream Records(std::initializer_list<std::pair<unsigned, Bytes>> recs) {
  Stream s;
  for (const auto& [id, body] : recs) s.rec(std::uint16_t(id), body);
  return s;
}

// ---- comments ----

struct CommentCase {
  const char* name;
  Stream textRecords;   // the TXO and its CONTINUE records
  unsigned objId;       // of the OBJ record
  unsigned noteId;      // of the NOTE record
  std::u16string text;  // expected comment text of cell (2, 1)
};

class Comments : public ::testing::TestWithParam<CommentCase> {};

TEST_P(Comments, TextOfTheCellComment) {
  const CommentCase& c = GetParam();
  // The shape container is split over two MSODRAWING records with the OBJ between.
  Stream s = SheetWith(Drawing({CommentShape(1025)}), {Records({{0x005D, Obj(0x19, c.objId)}}), c.textRecords},
                       Records({{0x001C, Note(2, 1, c.noteId)}}));
  Loaded l(s);
  // The note stores row 2, column 1. The text reaches the cell only when the note id equals the
  // OBJ id, as the NoMatchingObject case shows.
  EXPECT_EQ(l.sheet.GetComment(2, 1), c.text);
  const auto all = l.sheet.GetComments();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Row, 2);
  EXPECT_EQ(all[0].Col, 1);
}

// Text is gathered across CONTINUE records even when the character width changes between them, and
// a count larger than the records hold keeps only what is present (40 claimed, "short" read).
INSTANTIATE_TEST_SUITE_P(
    Drawing, Comments,
    ::testing::Values(
        CommentCase{"Latin1", Records({{0x01B6, Txo(4, 16)}, {0x003C, Body().u8(0).text8("caf\xE9")}, {0x003C, Runs()}}),
                    5, 5, u"caf\u00E9"},
        // 8-bit in the first CONTINUE, 16-bit in the next: one text.
        CommentCase{"SwitchesWidth",
                    Records({{0x01B6, Txo(4, 16)},
                             {0x003C, Body().u8(0).text8("ab")},
                             {0x003C, Body().u8(1).u16(0x3B1).u16('d')},
                             {0x003C, Runs()}}),
                    5, 5, u"ab\u03B1d"},
        CommentCase{"EmptyText", Records({{0x01B6, Txo(0, 0)}}), 5, 5, u""},
        CommentCase{"TextLongerThanItsRecords",
                    Records({{0x01B6, Txo(40, 16)}, {0x003C, Body().u8(0).text8("short")}}), 5, 5, u"short"},
        CommentCase{"NoMatchingObject",
                    Records({{0x01B6, Txo(2, 16)}, {0x003C, Body().u8(0).text8("hi")}, {0x003C, Runs()}}), 5, 6, u""},
        // Text boxes report id 0: a note with id 0 must not take their text.
        CommentCase{"NoteIdZero",
                    Records({{0x01B6, Txo(2, 16)}, {0x003C, Body().u8(0).text8("hi")}, {0x003C, Runs()}}), 0, 0, u""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Drawing, EmbeddedChartInsideTheDrawing) {
  Stream chart;
  // A chart substream from BOF to EOF follows the OBJ of type 5. In its record, the word 3 sets
  // the token length, so the cached tokens are the three bytes 0x1E, 7, 0.
  chart.bof(0x20).rec(0x1033, {}).rec(0x1051, Body().u16(0x0101).u32(0).u16(3).u8(0x1E).u16(7)).rec(0x1034, {}).eof();
  Bytes shape = Box(0xF004, {Sp(1025), Anchor(3, 1, 9, 6), kClientData});
  Stream obj = Records({{0x005D, Obj(5, 1)}});
  obj.b.insert(obj.b.end(), chart.b.begin(), chart.b.end());
  Loaded l(SheetWith(Drawing({shape}), {obj}, Stream().number(0, 0, 1)));
  ASSERT_EQ(l.sheet.FDrawing.FRecordCache.Obj.size(), 1u);
  auto* data = dynamic_cast<TMsObj*>(l.sheet.FDrawing.FRecordCache.Obj[0]->ClientData.get());
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->FChart, nullptr);
  ASSERT_EQ(data->FChart->FChartRecords.AICache.size(), 1u);
  EXPECT_EQ(data->FChart->FChartRecords.AICache[0]->Tokens(), (Bytes{0x1E, 7, 0}));
  // FindObjId returns the same pointer held in the record cache, not a copy.
  EXPECT_EQ(l.sheet.FDrawing.FindObjId(1), l.sheet.FDrawing.FRecordCache.Obj[0]);
  TXlsCellValue v;
  // The number cell in the tail shows that reading resumes after the chart substream and the
  // drawing.
  l.sheet.FCells.FCellList.GetValue(0, 0, v);  // the sheet goes on after the drawing
  EXPECT_FALSE(v.IsEmpty());
}

// Each drawing failure, with the message it ends the load with.
struct FailureCase {
  const char* name;
  Stream stream;
  const char* message;
};

class DrawingFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DrawingFailures, RefuseTheLoad) { EXPECT_EQ(Failure(GetParam().stream), GetParam().message); }

// The depth counts the containers wrapped around one atom. 100 is rejected and 60 is accepted, so
// the nesting limit lies between the two.
Bytes Nested(int depth) {
  Bytes b = Atom(0xF00A, Body().u32(1).u32(0));
  for (int i = 0; i < depth; ++i) b = Box(0xF004, {b});
  return b;
}

// Each stream breaks the drawing in one way: a length longer than its container, nesting too deep,
// a non-continuation record inside the drawing, a TXO where an OBJ is expected, bytes after the
// client data, or a second drawing.
INSTANTIATE_TEST_SUITE_P(
    Drawing, DrawingFailures,
    ::testing::Values(
        // A header that asks for 4 GiB inside a container of 16 bytes.
        FailureCase{"AtomLargerThanItsContainer",
                    Stream().bof().rec(0x00EC, Cat({Body().u16(0xF).u16(0xF002).u32(16), Body().u16(0).u16(0xF008).u32(0xFFFFFFF0u), Body().zeros(8)})).eof(),
                    "Error loading Escher record"},
        FailureCase{"NestedTooDeep", Stream().bof().rec(0x00EC, Nested(100)).eof(), "Error loading Escher record"},
        FailureCase{"DrawingBrokenByAnotherRecord",
                    Stream().bof().rec(0x00EC, Body().u16(0xF).u16(0xF002).u32(40)).number(0, 0, 1).eof(),
                    "Error reading Excel records. File invalid"},
        FailureCase{"ClientDataWithoutObj",
                    SheetWith(Drawing({Box(0xF004, {Sp(1025), kClientData})}), {Records({{0x01B6, Txo(0, 0)}})}),
                    "The file has an usupported drawing record"},
        FailureCase{"BytesAfterTheClientData",
                    Stream().bof().rec(0x00EC, Cat({Box(0xF002, {Atom(0xF011, {}), Atom(0xF00A, Body().u32(1))})})).eof(),
                    "Error reading Excel records. File invalid"},
        FailureCase{"SecondDrawing",
                    Stream().bof().rec(0x00EC, Box(0xF002, {})).rec(0x00EC, Box(0xF002, {})).eof(),
                    "Error reading Excel records. File invalid"},
        FailureCase{"SecondDg",
                    Stream().bof().rec(0x00EC, Box(0xF002, {Atom(0xF008, Body().zeros(8)), Atom(0xF008, Body().zeros(8))})).eof(),
                    "Error loading Escher record. Duplicated Dg"}),
    [](const auto& i) { return std::string(i.param.name); });

// After a deeply nested but accepted drawing loads, the single atom at the bottom is counted as
// the one shape.
TEST(Drawing, DeepButAllowedNestingLoadsAndFrees) {
  Loaded l(Stream().bof().rec(0x00EC, Nested(60)).eof());
  EXPECT_TRUE(l.sheet.FDrawing.Loaded());
  EXPECT_EQ(l.sheet.FDrawing.FRecordCache.Shape.size(), 1u);
}

// ---- pictures ----

// A blip store entry: Windows type, an optional name, the embedded picture record.
Bytes Bse(unsigned type, const Bytes& blip, const std::string& name = {}) {
  // The type byte is written twice, then the embedded picture's size, a name length byte and the
  // name as 8-bit text. The reader has to step over the name to reach the picture, which
  // PngAfterAName checks.
  Body b;
  b.u8(type).u8(type).zeros(16).u16(0xFF).u32(std::uint32_t(blip.size())).u32(1).u32(0).u8(0).u8(unsigned(name.size())).u16(0);
  b.text8(name);
  return Atom(0xF007, Cat({b, blip}), type, 2);
}
// 17 bytes come before the file. JpegWithSecondId uses instance 0x46B with 33 bytes before the
// same JPEG, so that instance carries 16 bytes more.
Bytes BitmapBlip(unsigned id, unsigned instance, const Bytes& file) {
  return Atom(id, Cat({Body().zeros(16).u8(0xFF), file}), instance);
}
// After 16 leading bytes comes a 34-byte header: full size, 16 zeros, two dwords, stored size, the
// compression byte at 32 and then 0xFE. GetDrawingFromStream returns the data from that header
// onward.
Bytes MetafileBlip(unsigned id, unsigned instance, const Bytes& stored, std::uint32_t full, unsigned compression) {
  Body h;
  h.u32(full).zeros(16).u32(0).u32(0).u32(std::uint32_t(stored.size())).u8(compression).u8(0xFE);
  return Atom(id, Cat({Body().zeros(16), h, stored}), instance);
}
// compressBound gives a buffer size that is always enough, and the buffer is then trimmed to the
// size compress reports.
Bytes Deflate(const Bytes& in) {
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  compress(out.data(), &n, in.data(), uLong(in.size()));
  out.resize(n);
  return out;
}

// The store's instance is the entry count. The root is cut in half over two records so the reader
// has to join continued data before parsing.
std::unique_ptr<TDrawingGroup> Group(std::initializer_list<Bytes> entries) {
  auto g = std::make_unique<TDrawingGroup>();
  Bytes store = Cat(entries);
  Bytes root = Box(0xF000, {Atom(0xF006, Body().u32(2048).u32(2).u32(2).u32(1)),
                            Cat({Body().u16(std::uint16_t(entries.size() << 4 | 0xF)).u16(0xF001).u32(std::uint32_t(store.size())), store})});
  // Split over two records to take the continued path.
  const std::size_t half = root.size() / 2;
  g->AddRecord(std::make_unique<TBaseRecord>(0x00EB, Bytes(root.begin(), root.begin() + std::ptrdiff_t(half))));
  g->AddRecord(std::make_unique<TBaseRecord>(0x00EB, Bytes(root.begin() + std::ptrdiff_t(half), root.end())));
  return g;
}

// Property 0x4104 selects the store entry, 1-based: 1 gives the first entry, while 0 and 9 give
// unknown pictures in UnusablePicturesDoNotFailTheLoad.
Bytes PictureShape(std::initializer_list<std::pair<unsigned, std::uint32_t>> props, const Bytes& extra = {}) {
  return Box(0xF004, {Sp(1025), Opt(props, extra), Anchor(4, 2, 9, 6), kClientData});
}

// Every shape gets the same OBJ of type 8 with id 1.
Stream PictureSheet(std::initializer_list<Bytes> shapes) {
  std::vector<Stream> objs(shapes.size(), Records({{0x005D, Obj(8, 1)}}));
  return SheetWith(Drawing(shapes), objs);
}

const Bytes kJpeg = Body().u8(0xFF).u8(0xD8).text8("jpegdata").u8(0xFF).u8(0xD9);
const Bytes kPng = Body().u8(0x89).text8("PNG\r\n").u8(0x1A).u8(0x0A).text8("pngdata");
const Bytes kMeta = Body().text8("metafile bytes, metafile bytes, metafile bytes");
// A 2x1 DIB, 8 bits per pixel with a palette of 3 colours.
const Bytes kDib = Body().u32(40).u32(2).u32(1).u16(1).u16(8).u32(0).u32(4).u32(0).u32(0).u32(3).u32(0).zeros(12).u8(1).u8(2).zeros(2);

struct BlipCase {
  const char* name;
  Bytes entry;
  TXlsImgTypes type;
  const char* typeName;
  Bytes data;  // standalone picture
};

class Blips : public ::testing::TestWithParam<BlipCase> {};

TEST_P(Blips, GiveTheirTypeAndStandaloneBytes) {
  const BlipCase& c = GetParam();
  auto g = Group({c.entry});
  Loaded l(PictureSheet({PictureShape({{0x4104, 1}})}), g.get());
  ASSERT_EQ(l.sheet.PictureCount(), 1u);
  const TXlsPicture p = l.sheet.GetPicture(0);
  EXPECT_EQ(p.Type, c.type);
  EXPECT_EQ(p.TypeName, c.typeName);
  EXPECT_EQ(p.Data, c.data);
  // Anchor(4, 2, 9, 6) comes back with columns before rows and zero offsets.
  EXPECT_EQ(p.Anchor, (TClientAnchor{2, 2, 0, 4, 0, 6, 0, 9, 0}));
}

// Builds the 14-byte file header. For kDib (40 header, 12 palette and 4 pixel bytes), the size is
// 14 + 56 = 70 and the pixels start at 14 + 40 + 12 = 66.
Bytes BmpOf(const Bytes& dib, std::uint32_t pixelOffset) {
  return Cat({Body().u8('B').u8('M').u32(std::uint32_t(14 + dib.size())).u32(0).u32(pixelOffset), dib});
}

// EMF data is inflated while stored WMF and PICT data are kept as they are. PICT keeps its bytes
// with an unknown type, an unknown entry type keeps its JPEG bytes, and an unrecognised embedded
// id gives no bytes.
INSTANTIATE_TEST_SUITE_P(
    Drawing, Blips,
    ::testing::Values(
        BlipCase{"Jpeg", Bse(5, BitmapBlip(0xF01D, 0x46A, kJpeg)), xli_Jpeg, "jpeg", kJpeg},
        BlipCase{"JpegWithSecondId", Bse(5, Atom(0xF01D, Cat({Body().zeros(33), kJpeg}), 0x46B)), xli_Jpeg, "jpeg", kJpeg},
        BlipCase{"Png", Bse(6, BitmapBlip(0xF01E, 0x6E0, kPng)), xli_Png, "png", kPng},
        // The picture starts after the entry's name.
        BlipCase{"PngAfterAName", Bse(6, BitmapBlip(0xF01E, 0x6E0, kPng), "picture.png"), xli_Png, "png", kPng},
        // The file header of a DIB: size and where the pixels start (after 40 + 3 * 4).
        BlipCase{"Dib", Bse(7, BitmapBlip(0xF01F, 0x7A8, kDib)), xli_Bmp, "bmp", BmpOf(kDib, 14 + 40 + 12)},
        // The compression flag is byte 32 of the metafile header: 0 deflate, 0xFE none.
        BlipCase{"EmfDeflated", Bse(2, MetafileBlip(0xF01A, 0x3D4, Deflate(kMeta), std::uint32_t(kMeta.size()), 0)),
                 xli_Emf, "emf", kMeta},
        BlipCase{"WmfStored", Bse(3, MetafileBlip(0xF01B, 0x216, kMeta, std::uint32_t(kMeta.size()), 0xFE)), xli_Wmf,
                 "wmf", kMeta},
        BlipCase{"Pict", Bse(4, MetafileBlip(0xF01C, 0x542, kMeta, std::uint32_t(kMeta.size()), 0xFE)), xli_Unknown,
                 "pict", kMeta},
        // No embedded picture, a broken embedded header, an unknown type.
        BlipCase{"NoData", Bse(5, {}), xli_Unknown, "unknown", {}},
        BlipCase{"BadEmbeddedHeader", Bse(5, Atom(0x1234, kJpeg)), xli_Unknown, "unknown", {}},
        BlipCase{"UnknownType", Bse(0, BitmapBlip(0xF01D, 0x46A, kJpeg)), xli_Unknown, "unknown", kJpeg}),
    [](const auto& i) { return std::string(i.param.name); });

// This raw path does not inflate: it returns the 34-byte header followed by the deflated bytes as
// stored.
TEST(Drawing, GetDrawingFromStreamKeepsTheMetafileHeader) {
  const Bytes stored = Deflate(kMeta);
  auto g = Group({Bse(2, MetafileBlip(0xF01A, 0x3D4, stored, std::uint32_t(kMeta.size()), 0))});
  Loaded l(PictureSheet({PictureShape({{0x4104, 1}})}), g.get());
  Bytes data;
  TXlsImgTypes type = xli_Unknown;
  l.sheet.FDrawing.GetDrawingFromStream(0, data, type);
  EXPECT_EQ(type, xli_Emf);
  // 34 header bytes plus the stored size, with the compression byte 0 still at offset 32.
  ASSERT_EQ(data.size(), 34 + stored.size());
  EXPECT_EQ(data[32], 0);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), data.begin() + 34));
}

// Pictures that cannot be given: reported as unknown without bytes, and the others kept.
TEST(Drawing, UnusablePicturesDoNotFailTheLoad) {
  auto g = Group({Bse(5, BitmapBlip(0xF01D, 0x46A, kJpeg)), Bse(6, BitmapBlip(0xF01E, 0x6E0, kPng))});
  Loaded l(PictureSheet({PictureShape({{0x4104, 0}}),                // index 0
                         PictureShape({{0x4104, 9}}),                // beyond the store
                         PictureShape({{0x4104, 1}, {0x4186, 2}}),   // two references
                         PictureShape({{0x4104, 2}})}),
           g.get());
  ASSERT_EQ(l.sheet.PictureCount(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.sheet.GetPicture(i).TypeName, "unknown") << i;
    EXPECT_TRUE(l.sheet.GetPicture(i).Data.empty()) << i;
  }
  EXPECT_EQ(l.sheet.GetPicture(3).Data, kPng);
  Bytes data;
  TXlsImgTypes type;
  try {
    // For the shape with two references, GetPicture reports unknown but the raw call throws.
    l.sheet.FDrawing.GetDrawingFromStream(2, data, type);
    ADD_FAILURE();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Error processing Escher record");
  }
  // Without any drawing group the reference names nothing.
  Loaded bare(PictureSheet({PictureShape({{0x4104, 1}})}));
  ASSERT_EQ(bare.sheet.PictureCount(), 1u);
  EXPECT_EQ(bare.sheet.GetPicture(0).TypeName, "unknown");
}

// The inner shape carries a 16-byte atom in place of an Anchor, so its anchor stays default and
// its row is 0, yet its picture data still resolves.
TEST(Drawing, PictureInsideAGroupHasNoAnchor) {
  auto g = Group({Bse(5, BitmapBlip(0xF01D, 0x46A, kJpeg))});
  Bytes inner = Box(0xF004, {Sp(1026), Opt({{0x4104, 1}}), Atom(0xF00F, Body().zeros(16))});
  Bytes group = Box(0xF003, {Box(0xF004, {Atom(0xF009, Body().zeros(16)), Sp(1025), Anchor(1, 1, 3, 3)}), inner});
  Loaded l(Stream().bof().rec(0x00EC, Drawing({group})).eof(), g.get());
  ASSERT_EQ(l.sheet.PictureCount(), 1u);
  EXPECT_EQ(l.sheet.FDrawing.GetAnchor(0), TClientAnchor{});
  EXPECT_EQ(l.sheet.FDrawing.GetDrawingRow(0), 0);
  EXPECT_EQ(l.sheet.GetPicture(0).Data, kJpeg);
}

// The shape name: from a complex property only, cut at a zero or the end of the data.
struct NameCase {
  const char* name;
  Bytes opt;
  std::u16string expected;
};

class ShapeNames : public ::testing::TestWithParam<NameCase> {};

// Only property 0xC380 supplies the name; 0x0380 with the high bits clear gives none. An earlier
// complex property (0xC105) shifts the name's start in the extra data by its length, and a length
// that runs past the data either cuts the name at the end or, when it comes earlier, leaves no
// name.
TEST_P(ShapeNames, AreReadSafely) {
  auto g = Group({Bse(5, BitmapBlip(0xF01D, 0x46A, kJpeg))});
  Bytes shape = Box(0xF004, {Sp(1025), GetParam().opt, Anchor(0, 0, 1, 1), kClientData});
  Loaded l(PictureSheet({shape}), g.get());
  ASSERT_EQ(l.sheet.PictureCount(), 1u);
  EXPECT_EQ(l.sheet.FDrawing.GetDrawingName(0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, ShapeNames,
    ::testing::Values(
        NameCase{"Plain", Opt({{0x4104, 1}, {0xC380, 12}}, Name(u"Logo 1")), u"Logo 1"},
        NameCase{"AfterAnotherComplexProperty", Opt({{0x4104, 1}, {0xC105, 4}, {0xC380, 6}}, Cat({Body().zeros(4), Name(u"ab")})), u"ab"},
        NameCase{"LengthPastTheData", Opt({{0x4104, 1}, {0xC380, 0xFFFFFFF0u}}, Body().u16('x').u16('y')), u"xy"},
        NameCase{"ZeroLength", Opt({{0x4104, 1}, {0xC380, 0}}), u""},
        NameCase{"NotComplex", Opt({{0x4104, 1}, {0x0380, 7}}), u""},
        NameCase{"ExtraBeforeOverflows", Opt({{0x4104, 1}, {0xC105, 0xFFFFFFFFu}, {0xC380, 4}}, Name(u"n")), u""}),
    [](const auto& i) { return std::string(i.param.name); });

// Shape a appears twice with id 7, and the first occurrence wins. Id 8 is absent and gives
// nullptr, and MaxObjId is the largest id seen, 9.
TEST(Drawing, FindObjIdTakesTheFirstObjectWithTheId) {
  Bytes a = Box(0xF004, {Sp(1025), Anchor(0, 0, 1, 1), kClientData});
  Bytes b = Box(0xF004, {Sp(1026), Anchor(2, 0, 3, 1), kClientData});
  Loaded l(SheetWith(Drawing({a, b, a}), {Records({{0x005D, Obj(8, 7)}}), Records({{0x005D, Obj(8, 9)}}),
                                          Records({{0x005D, Obj(8, 7)}})}));
  const auto& objs = l.sheet.FDrawing.FRecordCache.Obj;
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(l.sheet.FDrawing.FindObjId(7), objs[0]);
  EXPECT_EQ(l.sheet.FDrawing.FindObjId(9), objs[1]);
  EXPECT_EQ(l.sheet.FDrawing.FindObjId(8), nullptr);
  EXPECT_EQ(l.sheet.FDrawing.FRecordCache.MaxObjId, 9);
}

// Items per row stay in insertion order (1 then 3 for row 7), a row never added gives an empty
// list, and Count counts distinct rows, 2 here.
TEST(Drawing, RowCommentsKeepRowsOrdered) {
  TRowComments rc;
  rc.Add(7, 1);
  rc.Add(2, 2);
  rc.Add(7, 3);
  EXPECT_EQ(rc.GetItems(7).Items, (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(rc.GetItems(2).Items, (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(rc.GetItems(5).Items.empty());
  EXPECT_EQ(rc.Count(), 2u);
}

}  // namespace
}  // namespace xls
