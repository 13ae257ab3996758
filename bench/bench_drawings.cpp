// Loads a worksheet whose drawing holds N comments and N pictures (OBJ, TXO and NOTE
// records between the drawing records, as Excel writes them), then reads every comment
// text and every picture. Complexity is reported against N: the object lookups of the
// comments and the picture anchors must keep the load linear.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xls/book/record_factory.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/worksheet.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void U16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
void U32(Bytes& b, std::uint32_t v) { U16(b, v & 0xFFFF), U16(b, v >> 16); }
Bytes Header(unsigned pre, unsigned id, std::size_t size) {
  Bytes b;
  U16(b, pre), U16(b, id), U32(b, std::uint32_t(size));
  return b;
}
void Put(Bytes& b, const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }
Bytes Atom(unsigned pre, unsigned id, const Bytes& data) {
  Bytes b = Header(pre, id, data.size());
  Put(b, data);
  return b;
}
Bytes Box(unsigned id, const Bytes& kids) {
  Bytes b = Header(0xF, id, kids.size());
  Put(b, kids);
  return b;
}
void Record(Bytes& s, unsigned id, const Bytes& body) {
  U16(s, id), U16(s, unsigned(body.size()));
  Put(s, body);
}

Bytes Anchor(unsigned row, unsigned col) {
  Bytes d;
  for (unsigned v : {2u, col, 0u, row, 0u, col + 2, 0u, row + 3, 0u}) U16(d, v);
  return Atom(0, 0xF010, d);
}
Bytes Sp(unsigned id) {
  Bytes d;
  U32(d, id), U32(d, 0);
  return Atom(2, 0xF00A, d);
}

// The shapes, split after each client data atom and text box; the records that follow
// each piece are added by the caller.
struct Sheet {
  Bytes stream;
  std::unique_ptr<xls::TDrawingGroup> group;
};

Sheet Build(int n) {
  Sheet s;
  // Drawing group: one JPEG in the blip store.
  Bytes jpeg(2000, 0x5A);
  Bytes blip = Bytes(17, 0);
  Put(blip, jpeg);
  Bytes bse(36, 0);
  bse[0] = bse[1] = 5;
  Put(bse, Atom(0x46A << 4, 0xF01D, blip));
  Bytes root = Box(0xF000, [&] {
    Bytes k = Atom(0, 0xF006, Bytes(16, 0));
    Bytes store = Atom(2 | 5 << 4, 0xF007, bse);
    Bytes st = Header(1 << 4 | 0xF, 0xF001, store.size());
    Put(st, store);
    Put(k, st);
    return k;
  }());
  s.group = std::make_unique<xls::TDrawingGroup>();
  s.group->AddRecord(std::make_unique<xls::TBaseRecord>(0x00EB, root));

  // Pieces of the drawing and the client records after each.
  std::vector<Bytes> pieces;
  std::vector<Bytes> after;
  Bytes piece;
  Bytes opt;
  U16(opt, 0x4104), U32(opt, 1);
  const Bytes pictureOpt = Atom(3 | 1 << 4, 0xF00B, opt);
  const Bytes empty;
  for (int i = 0; i < n; ++i) {
    const unsigned row = unsigned(i % 60000), id = unsigned(2 * i + 1);
    // A comment: shape with client data (OBJ) and text box (TXO).
    Bytes head = Header(0xF, 0xF004, Sp(0).size() + Anchor(0, 0).size() + 16);
    Put(head, Sp(1025 + id)), Put(head, Anchor(row, 1)), Put(head, Atom(0, 0xF011, empty));
    Put(piece, head);
    pieces.push_back(piece), piece.clear();
    Bytes obj;
    for (unsigned v : {0x15u, 0x12u, 0x19u, id, 0u}) U16(obj, v);
    obj.resize(obj.size() + 12, 0), U32(obj, 0);
    Bytes rec;
    Record(rec, 0x005D, obj);
    after.push_back(rec);
    piece = Atom(0, 0xF00D, empty);
    pieces.push_back(piece), piece.clear();
    Bytes txo;
    U16(txo, 0x212), U16(txo, 0), txo.resize(10, 0), U16(txo, 7), U16(txo, 16), U32(txo, 0);
    rec.clear();
    Record(rec, 0x01B6, txo);
    Bytes text = {0};
    for (char c : std::string("comment")) text.push_back(std::uint8_t(c));
    Record(rec, 0x003C, text);
    Record(rec, 0x003C, Bytes(16, 0));
    after.push_back(rec);
    // A picture: shape, property table, anchor, client data (OBJ).
    Bytes pic = Header(0xF, 0xF004, Sp(0).size() + pictureOpt.size() + Anchor(0, 0).size() + 8);
    Put(pic, Sp(1026 + id)), Put(pic, pictureOpt), Put(pic, Anchor(row, 5)), Put(pic, Atom(0, 0xF011, empty));
    Put(piece, pic);
    pieces.push_back(piece), piece.clear();
    obj.clear();
    for (unsigned v : {0x15u, 0x12u, 0x08u, id + 1, 0u}) U16(obj, v);
    obj.resize(obj.size() + 12, 0), U32(obj, 0);
    rec.clear();
    Record(rec, 0x005D, obj);
    after.push_back(rec);
  }
  // Sizes of the patriarch and the drawing container cover every piece.
  std::size_t shapes = 0;
  for (const Bytes& p : pieces) shapes += p.size();
  Bytes groupShape = Box(0xF004, [&] {
    Bytes k = Atom(1, 0xF009, Bytes(16, 0));
    Put(k, Sp(1024));
    return k;
  }());
  Bytes dg;
  U32(dg, 1), U32(dg, 1024);
  const Bytes dgAtom = Atom(1 << 4, 0xF008, dg);
  Bytes first = Header(0xF, 0xF002, dgAtom.size() + 8 + groupShape.size() + shapes);
  Put(first, dgAtom);
  Put(first, Header(0xF, 0xF003, groupShape.size() + shapes));
  Put(first, groupShape);
  Put(first, pieces[0]);
  pieces[0] = first;

  Bytes& st = s.stream;
  Bytes bof;
  U16(bof, 0x0600), U16(bof, 0x10), bof.resize(16, 0);
  Record(st, 0x0809, bof);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Record(st, 0x00EC, pieces[i]);
    Put(st, after[i]);
  }
  for (int i = 0; i < n; ++i) {
    Bytes note;
    U16(note, unsigned(i % 60000)), U16(note, 1), U16(note, 0), U16(note, unsigned(2 * i + 1));
    U16(note, 1), note.push_back(0), note.push_back('a'), note.push_back(0);
    Record(st, 0x001C, note);
  }
  Record(st, 0x000A, {});
  return s;
}

void BM_DrawingLoad(benchmark::State& state) {
  const int n = int(state.range(0));
  const Sheet s = Build(n);
  for (auto _ : state) {
    xls::TSST sst;
    xls::TWorkSheet ws(nullptr);
    ws.FDrawing.FDrawingGroup = s.group.get();
    xls::TMemoryRecordStream in(s.stream, xls::MakeRecord);
    xls::TRecordHeader h;
    xls::ReadRecordHeader(in, h);
    auto first = xls::LoadRecord(in, h);
    ws.LoadFromStream(in, h, std::unique_ptr<xls::TBOFRecord>(static_cast<xls::TBOFRecord*>(first.release())), sst);
    std::size_t sum = 0;
    for (const auto& c : ws.GetComments()) sum += c.Text.size();
    for (std::size_t i = 0; i < ws.PictureCount(); ++i) sum += ws.GetPicture(i).Data.size();
    if (ws.PictureCount() != std::size_t(n) || sum != std::size_t(n) * (7 + 2000)) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DrawingLoad)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
