/*
 * Opens an .xlsx package held in memory and reads it on request. The constructor checks the bytes,
 * finds the workbook part through the package's root relationships, and records the sheet list,
 * the 1904 flag, the shared strings and each cell format's number format. Later calls read from
 * these tables, so they must be loaded before any sheet is read. ReadSheet streams one worksheet
 * part through a handler that passes each cell to a callback and gathers the sheet's layout.
 * ReadPictures follows that layout's drawing relationship to its picture anchors and image parts,
 * and PictureBytes loads and identifies one picture's bytes.
 */
#include "xlsx/xlsx_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "xls/render/format_render.h"
#include "xls/sheet/format_tables.h"
#include "xls/storage/ole2_file.h"
#include "xlsx/xml_stream.h"

namespace xlsx {

using xls::Fail;

namespace {

// Streams a part through a handler.
void ParsePart(const TZipArchive& zip, const std::string& part, TXmlHandler& handler) {
  // Each chunk that ReadPart yields goes straight to the XML stream in order, and Finish follows
  // the last one.
  TXmlStream xml(part, handler);
  zip.ReadPart(part, [&](const char* d, std::size_t n) { xml.Feed(d, n); });
  xml.Finish();
}

// Relationship types are matched by their tail, so any URI before a suffix such as "/worksheet" is
// accepted.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Only spaces and tabs are trimmed, and from_chars must consume the rest: " 12 " gives 12, while
// "12a" and "+5" fail. A partial parse such as "12a" still writes 12 to out before returning
// false, so callers that need a default reset it themselves.
bool ParseInt(std::string_view s, int& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Newlines and CR are trimmed as well, and a leading '+' is accepted. The isfinite test rejects
// "inf" and "nan", which from_chars would parse. out is written only on success, so "  +1.5\n"
// gives 1.5 and a failure leaves the caller's value as it was.
bool ParseDouble(std::string_view s, double& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Case-sensitive: "0", "false", "TRUE" and an empty value all count as false.
bool IsTrue(std::string_view v) { return v == "1" || v == "true" || v == "on"; }

// The folder of a part, with its trailing "/": "xl/workbook.xml" -> "xl/".
std::string FolderOf(std::string_view part) {
  // A part with no slash lies at the package root, so its folder is the empty string.
  const auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A relationship target resolved against the folder of its source part.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
  // A leading '/' makes the target relative to the package root; otherwise it is joined to the
  // source's folder. Segments are then normalised: ".." pops one segment and cannot climb above
  // the root, while "." and empty segments are dropped. For example, "xl/workbook.xml" with
  // "../customXml/item1.xml" gives "customXml/item1.xml", and with "worksheets/sheet1.xml" gives
  // "xl/worksheets/sheet1.xml".
  std::string path = (!target.empty() && target.front() == '/') ? std::string(target.substr(1))
                                                                  : FolderOf(sourcePart) + std::string(target);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs while start <= size, so the segment after the last slash is handled too. start =
  // end + 1 then passes size and ends the loop.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(start, end - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
std::string RelsPartOf(std::string_view part) {
  // The empty part name gives "_rels/.rels", the package's root relationships, which
  // LoadWorkbookPart reads through ReadRels(zip_, "").
  const auto slash = part.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

struct TRelationship {
  std::string Id, Type, Target;
};

// Keeps every Relationship element except those marked as external, so each kept target is
// resolved as a part inside the package.
class TRelsHandler : public TXmlHandler {
 public:
  std::vector<TRelationship> Rels;
  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    if (name == "Relationship" && a.Get("TargetMode") != "External")
      Rels.push_back({std::string(a.Get("Id")), std::string(a.Get("Type")), std::string(a.Get("Target"))});
  }
  void EndElement(std::string_view) override {}
  void Text(std::string_view) override {}
  bool WantText() const override { return false; }
};

std::vector<TRelationship> ReadRels(const TZipArchive& zip, const std::string& part) {
  TRelsHandler h;
  const std::string rels = RelsPartOf(part);
  // A part without a relationships part yields an empty list rather than an error.
  if (zip.HasPart(rels)) ParsePart(zip, rels, h);
  return h.Rels;
}

// Sheets are kept in the order of their sheet elements; that order is what ReadSheet's and
// ReadPictures' Index refers to.
class TWorkbookHandler : public TXmlHandler {
 public:
  struct Sheet {
    std::string Name, State, RelId;
  };
  std::vector<Sheet> Sheets;
  bool Dates1904 = false;
  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    if (name == "sheet") {
      std::string state(a.Get("state"));
      if (state.empty()) state = "visible";
      // RelId is looked up later among the workbook part's relationship Ids to find the sheet's
      // part and kind.
      Sheets.push_back({std::string(a.Get("name")), state, std::string(a.Get("id"))});
    } else if (name == "workbookPr") {
      Dates1904 = IsTrue(a.Get("date1904"));
    }
  }
  void EndElement(std::string_view) override {}
  void Text(std::string_view) override {}
  bool WantText() const override { return false; }
};

// Collects the text of <t> elements inside a string item, leaving out phonetic runs.
class TRichTextCollector {
 public:
  // Phonetic runs are counted rather than flagged, so the count only returns to zero once the
  // outermost one closes. A <t> opened inside one never turns text on.
  void Start(std::string_view name) {
    if (SameName(name, "rPh")) ++phonetic_;
    else if (SameName(name, "t") && phonetic_ == 0) in_text_ = true;
  }
  void End(std::string_view name) {
    // The count is decremented only when positive, so a stray closing rPh cannot drive it
    // negative.
    if (SameName(name, "rPh") && phonetic_ > 0) --phonetic_;
    else if (SameName(name, "t")) in_text_ = false;
  }
  bool Wants() const { return in_text_; }
  void Add(std::string_view s) { text_.append(s); }
  // Appends the item's text, escapes undone, to out and starts the next item.
  void TakeInto(std::string& out) {
    UnescapeAppend(text_, out);
    text_.clear();
    // Resetting the flag and the count as well as the text keeps a malformed item's state from
    // reaching the next item.
    in_text_ = false;
    phonetic_ = 0;
  }

 private:
  std::string text_;
  bool in_text_ = false;
  int phonetic_ = 0;
};

// Appends every item's text back to back into one string and pushes the string's size after each
// item. Item k therefore ends at ends[k] and starts at the previous end, or at 0 for the first
// item.
class TSharedStringsHandler : public TXmlHandler {
 public:
  TSharedStringsHandler(std::string& strings, std::vector<std::size_t>& ends) : strings_(strings), ends_(ends) {}
  void StartElement(std::string_view name, const TXmlAttributes&) override {
    // Elements outside an <si> are ignored; those inside go to the collector, which decides
    // whether their text counts.
    if (name == "si") in_item_ = true;
    else if (in_item_) text_.Start(name);
  }
  void EndElement(std::string_view name) override {
    if (name == "si") {
      text_.TakeInto(strings_);
      // An empty item still pushes an end, so indexes keep matching the position of each <si>. For
      // example, items "a", "" and "bc" give the text "abc" and the ends {1, 1, 3}.
      ends_.push_back(strings_.size());
      in_item_ = false;
    } else if (in_item_) {
      text_.End(name);
    }
  }
  void Text(std::string_view s) override { text_.Add(s); }
  bool WantText() const override { return in_item_ && text_.Wants(); }

 private:
  std::string& strings_;
  std::vector<std::size_t>& ends_;
  TRichTextCollector text_;
  bool in_item_ = false;
};

// Custom formats are collected by id wherever a numFmt appears. xf entries are counted only inside
// cellXfs, so the position in XfFormats equals a cell's "s" attribute.
class TStylesHandler : public TXmlHandler {
 public:
  std::map<int, std::string> Custom;
  std::vector<int> XfFormats;
  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    if (name == "numFmt") {
      int id = 0;
      // A numFmt whose id does not parse is dropped; a repeated id keeps the last formatCode seen.
      if (ParseInt(a.Get("numFmtId"), id)) Custom[id] = std::string(a.Get("formatCode"));
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      int id = 0;
      // The reset is needed because ParseInt can leave a partial value. An xf with a missing or
      // bad numFmtId gets format 0 and still takes its slot, which keeps later indexes aligned.
      if (!ParseInt(a.Get("numFmtId"), id)) id = 0;
      XfFormats.push_back(id);
    }
  }
  void EndElement(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void Text(std::string_view) override {}
  bool WantText() const override { return false; }

 private:
  bool in_cell_xfs_ = false;
};

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is shifted to begin in March, so a leap day falls at the end of the shifted year.
  // Days are then counted in 400-year eras of 146097 days, and 719468 moves the origin to
  // 1970-01-01. Trace for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080; 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

// An ISO 8601 date or date-time ("2024-03-01T12:30:00") as a serial date.
bool ParseIsoDate(std::string_view s, bool dates1904, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    return pos + len <= s.size() && ParseInt(s.substr(pos, len), v);
  };
  // The date must be laid out as YYYY-MM-DD, with the dashes in fixed positions.
  if (!(num(0, 4, y) && s.size() >= 10 && s[4] == '-' && num(5, 2, mo) && s[7] == '-' && num(8, 2, d))) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  if (s.size() > 10) {
    // After the date comes 'T' or a space and then HH:MM. The seconds are optional and may have a
    // fraction. Trailing 'Z's are stripped, but any other suffix, such as "+01:00", makes
    // ParseDouble fail, and the cell then keeps its value as text.
    if (s[10] != 'T' && s[10] != ' ') return false;
    if (!(num(11, 2, h) && s.size() >= 16 && s[13] == ':' && num(14, 2, mi))) return false;
    if (s.size() > 16) {
      if (s[16] != ':') return false;
      std::string_view rest = s.substr(17);
      while (!rest.empty() && (rest.back() == 'Z')) rest.remove_suffix(1);
      if (!ParseDouble(rest, sec)) return false;
    }
  }
  // Serials count days from 1899-12-30, so 1970-01-01 becomes 25569.
  double serial = double(DaysFromCivil(y, unsigned(mo), unsigned(d)) - DaysFromCivil(1899, 12, 30));
  if (dates1904) serial -= xls::kDates1904Offset;
  // For "2024-03-01T12:30:00" the fraction added is (12 * 3600 + 30 * 60) / 86400 = 0.520833.
  out = serial + (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  return true;
}

}  // namespace

// Reads an optional '$', column letters in either case, an optional '$', then digits. Both results
// are zero-based: "$B$3" gives Col 1 and Row 2, and "AA1" gives Col 26. A reference with no
// digits, such as "C", sets only Col and leaves Row as the caller preset it. Row 0 fails, and any
// trailing text fails, so "A1:B2" must be split first.
bool ParseCellRef(std::string_view Ref, int& Row, int& Col) {
  std::size_t i = 0;
  long long col = 0;
  while (i < Ref.size() && Ref[i] == '$') ++i;
  const std::size_t letters = i;
  while (i < Ref.size() && ((Ref[i] >= 'A' && Ref[i] <= 'Z') || (Ref[i] >= 'a' && Ref[i] <= 'z'))) {
    // Clearing bit 0x20 turns an ASCII lowercase letter into its uppercase form.
    const char c = char(Ref[i] & ~0x20);
    col = col * 26 + (c - 'A' + 1);
    // The limits are checked after each letter and digit, so a long run fails before the
    // accumulators can overflow.
    if (col > kXlsxMaxCols) return false;
    ++i;
  }
  if (i == letters) return false;
  while (i < Ref.size() && Ref[i] == '$') ++i;
  long long row = 0;
  const std::size_t digits = i;
  while (i < Ref.size() && Ref[i] >= '0' && Ref[i] <= '9') {
    row = row * 10 + (Ref[i] - '0');
    if (row > kXlsxMaxRows) return false;
    ++i;
  }
  if (i != Ref.size()) return false;
  Col = int(col - 1);
  if (i == digits) return true;  // column only
  if (row < 1) return false;
  Row = int(row - 1);
  return true;
}

// Turns each "_xHHHH_" escape into its UTF-8 bytes and copies everything else unchanged. For
// example, "a_x000D_b" becomes 'a', CR, 'b', and "_x00E9_" becomes the two bytes C3 A9. A run with
// a non-hex digit stays as literal text.
void UnescapeAppend(std::string_view Text, std::string& out) {
  // Most texts hold no escape at all.
  if (Text.find("_x") == std::string_view::npos) {
    out.append(Text);
    return;
  }
  out.reserve(out.size() + Text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // i + 6 < size ensures that all seven characters of the escape are present.
    if (Text[i] == '_' && i + 6 < Text.size() && Text[i + 1] == 'x' && Text[i + 6] == '_') {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 2; k < 6; ++k) {
        const int h = hex(Text[i + k]);
        if (h < 0) ok = false;
        // v may take in a -1 from a bad digit, but ok is then false and v is discarded.
        v = v * 16 + h;
      }
      if (ok) {
        // Code units of the basic plane; surrogates are no characters of their own.
        if (v >= 0xD800 && v <= 0xDFFF) v = 0xFFFD;
        if (v < 0x80) {
          out += char(v);
        } else if (v < 0x800) {
          out += char(0xC0 | (v >> 6));
          out += char(0x80 | (v & 0x3F));
        } else {
          out += char(0xE0 | (v >> 12));
          out += char(0x80 | ((v >> 6) & 0x3F));
          out += char(0x80 | (v & 0x3F));
        }
        // The skip of 6, plus the loop's ++i, steps past the closing '_'.
        i += 6;
        continue;
      }
    }
    out += Text[i];
  }
}

std::string UnescapeText(std::string_view Text) {
  std::string out;
  UnescapeAppend(Text, out);
  return out;
}

namespace {

bool IsCompoundDocument(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // Compares the first 8 bytes with the compound document signature; shorter input never matches.
  return size >= 8 && std::equal(sig, sig + 8, data);
}

// A password-protected package is a compound document with an EncryptedPackage stream.
bool HoldsEncryptedPackage(xls::TStream& stream) {
  // Any reader error while opening the compound document counts as "no encrypted package", so a
  // damaged file gets the generic compound-document message.
  try {
    xls::TOle2File ole(stream, true);
    if (!ole.NotXls97())
      for (const auto& e : ole.StreamEntries())
        if (xls::TOle2Directory::SameName(e.Name, u"EncryptedPackage")) return true;
  } catch (const xls::EExcelException&) {
  }
  return false;
}

bool HoldsEncryptedPackage(const std::uint8_t* data, std::size_t size) {
  xls::TMemoryStream stream(data, size);
  return HoldsEncryptedPackage(stream);
}

void RefuseCompoundDocument(const std::vector<std::uint8_t>& bytes) {
  // Password-protected packages get their own message; every other compound document, such as an
  // .xls file, gets the generic one.
  if (HoldsEncryptedPackage(bytes.data(), bytes.size())) Fail("File is password protected");
  Fail("File is not a valid .xlsx workbook: %s", {"it is a compound document"});
}

std::vector<std::uint8_t> CheckedBytes(std::vector<std::uint8_t> bytes) {
  // The compound-document test runs before the ZIP test, so an encrypted package is reported as
  // password protected rather than as "not a ZIP archive".
  if (IsCompoundDocument(bytes.data(), bytes.size())) RefuseCompoundDocument(bytes);
  if (!LooksLikeZip(bytes.data(), bytes.size())) Fail("File is not a valid .xlsx workbook: %s", {"not a ZIP archive"});
  return bytes;
}

}  // namespace

bool IsXlsxPackage(const std::uint8_t* Data, std::size_t Size) {
  // Encrypted packages are claimed as .xlsx too, so they come to this reader and receive the
  // password message.
  return LooksLikeZip(Data, Size) || (IsCompoundDocument(Data, Size) && HoldsEncryptedPackage(Data, Size));
}

bool IsXlsxPackageFile(const std::string& Path) {
  try {
    xls::TFileStream file(Path, xls::TFileStream::Mode::ReadOnly);
    std::uint8_t head[8] = {};
    // Only 8 bytes are read; n may be smaller for a short file, and both tests are given that
    // count.
    const std::size_t n = file.Read(head, sizeof head);
    if (LooksLikeZip(head, n)) return true;
    if (!IsCompoundDocument(head, n)) return false;
    // Only a compound document needs its directory read, so the stream is rewound to the start
    // first.
    file.Seek(0);
    return HoldsEncryptedPackage(file);
  } catch (const xls::EExcelException&) {
    return false;
  }
}

// zip_ is built from the already checked bytes before the body runs. LoadWorkbookPart then fills
// the sheet list and tables, and any failure escapes the constructor, so no half-loaded workbook
// is handed out.
TXlsxWorkbook::TXlsxWorkbook(std::vector<std::uint8_t> Bytes, TZipLimits Limits)
    : zip_(CheckedBytes(std::move(Bytes)), Limits) {
  LoadWorkbookPart();
}

std::unique_ptr<TXlsxWorkbook> TXlsxWorkbook::LoadFile(const std::string& Path, TZipLimits Limits) {
  // The stream is opened at its end, so tellg gives the size without a separate seek. A size of 0
  // or less leaves the vector empty, and CheckedBytes then judges the empty input.
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  if (!in) Fail("Cannot open file \"%s\"", {Path});
  // Read in one piece: the size first, then the bytes.
  const std::streamoff size = in.tellg();
  std::vector<std::uint8_t> bytes;
  if (size > 0) {
    bytes.resize(std::size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) Fail("Cannot open file \"%s\"", {Path});
  }
  return std::make_unique<TXlsxWorkbook>(std::move(bytes), Limits);
}

void TXlsxWorkbook::LoadWorkbookPart() {
  // OpenDocument files are ZIP archives too, so their mimetype part is checked to give a clearer
  // message. rfind(prefix, 0) == 0 tests for a prefix.
  if (zip_.HasPart("mimetype") && zip_.ReadPartText("mimetype").rfind("application/vnd.oasis.opendocument", 0) == 0)
    Fail("File is not a valid .xlsx workbook: %s", {"it is an OpenDocument file"});
  for (const auto& rel : ReadRels(zip_, "")) {
    if (EndsWith(rel.Type, "/officeDocument")) {
      // The first officeDocument relationship wins.
      workbook_part_ = ResolveTarget("", rel.Target);
      break;
    }
  }
  // When the relationships give no usable workbook part, the conventional path is tried before
  // giving up.
  if (workbook_part_.empty() || !zip_.HasPart(workbook_part_)) {
    if (zip_.HasPart("xl/workbook.xml")) workbook_part_ = "xl/workbook.xml";
    else Fail("The part \"%s\" is missing from the workbook", {workbook_part_.empty() ? "xl/workbook.xml" : workbook_part_});
  }
  TWorkbookHandler wb;
  ParsePart(zip_, workbook_part_, wb);
  dates1904_ = wb.Dates1904;

  std::string stringsPart, stylesPart;
  // A duplicate relationship Id keeps the last entry.
  std::map<std::string, TRelationship> byId;
  for (const auto& rel : ReadRels(zip_, workbook_part_)) {
    byId[rel.Id] = rel;
    if (EndsWith(rel.Type, "/sharedStrings")) stringsPart = ResolveTarget(workbook_part_, rel.Target);
    else if (EndsWith(rel.Type, "/styles")) stylesPart = ResolveTarget(workbook_part_, rel.Target);
  }
  // Every sheet element yields one entry, even an unresolvable one (kind skOther, empty PartName),
  // so indexes keep matching the workbook's order.
  for (const auto& s : wb.Sheets) {
    TXlsxSheetInfo info;
    info.Name = s.Name;
    info.State = s.State;
    auto it = byId.find(s.RelId);
    if (it != byId.end()) {
      const std::string& type = it->second.Type;
      info.PartName = ResolveTarget(workbook_part_, it->second.Target);
      info.Kind = EndsWith(type, "/worksheet")     ? TXlsxSheetKind::skWorksheet
                  : EndsWith(type, "/chartsheet")  ? TXlsxSheetKind::skChartsheet
                  : EndsWith(type, "/dialogsheet") ? TXlsxSheetKind::skDialogsheet
                  : EndsWith(type, "/xlMacrosheet") || EndsWith(type, "/macrosheet") ? TXlsxSheetKind::skMacrosheet
                                                                                     : TXlsxSheetKind::skOther;
    } else {
      info.Kind = TXlsxSheetKind::skOther;
    }
    sheets_.push_back(std::move(info));
  }
  // Conventional paths are used only when no relationship names the part.
  if (stringsPart.empty() && zip_.HasPart("xl/sharedStrings.xml")) stringsPart = "xl/sharedStrings.xml";
  if (stylesPart.empty() && zip_.HasPart("xl/styles.xml")) stylesPart = "xl/styles.xml";
  // A missing shared-strings part leaves the table empty, so every "s" cell is delivered blank. A
  // missing styles part makes NumberFormat return an empty string for any XF.
  if (!stringsPart.empty() && zip_.HasPart(stringsPart)) LoadSharedStrings(stringsPart);
  if (!stylesPart.empty() && zip_.HasPart(stylesPart)) LoadStyles(stylesPart);
}

void TXlsxWorkbook::LoadSharedStrings(const std::string& Part) {
  TSharedStringsHandler h(strings_, string_ends_);
  ParsePart(zip_, Part, h);
}

void TXlsxWorkbook::LoadStyles(const std::string& Part) {
  TStylesHandler h;
  ParsePart(zip_, Part, h);
  custom_formats_ = std::move(h.Custom);
  xf_formats_ = std::move(h.XfFormats);
}

std::string TXlsxWorkbook::NumberFormat(int XF, const xls::TFormatSettings& Locale) const {
  // An XF outside the cellXfs table gives the empty string; in this file that is also what
  // "General" maps to.
  if (XF < 0 || std::size_t(XF) >= xf_formats_.size()) return {};
  const int id = xf_formats_[std::size_t(XF)];
  auto it = custom_formats_.find(id);
  // A custom format overrides a built-in one with the same id.
  if (it != custom_formats_.end()) return it->second == "General" ? std::string() : it->second;
  return xls::BuiltInFormat(id, Locale);
}

namespace {

// The kinds of the cell's "t" attribute.
enum class TValueType { vtNumber, vtShared, vtInline, vtString, vtBoolean, vtError, vtDate };

TValueType ValueType(std::string_view t) {
  // An unknown type falls back to a number, so its value is still parsed (and kept as text if that
  // fails).
  if (t.empty() || SameName(t, "n")) return TValueType::vtNumber;
  if (SameName(t, "s")) return TValueType::vtShared;
  if (SameName(t, "inlineStr")) return TValueType::vtInline;
  if (SameName(t, "str")) return TValueType::vtString;
  if (SameName(t, "b")) return TValueType::vtBoolean;
  if (SameName(t, "e")) return TValueType::vtError;
  if (SameName(t, "d")) return TValueType::vtDate;
  return TValueType::vtNumber;
}

// Tracks the current row and the next column so that cells without a reference can be placed, and
// reuses one cell object for every cell. It calls on_cell_ once for each cell within the sheet's
// limits, blank ones included. on_cell_ and layout_ are references and must outlive the parse,
// which ReadSheet ensures.
class TSheetHandler : public TXmlHandler {
 public:
  TSheetHandler(const TXlsxWorkbook& book, bool withFormulas, const std::function<void(const TXlsxCell&)>& onCell,
                TXlsxSheetLayout& layout)
      : book_(book), dates1904_(book.Dates1904()), with_formulas_(withFormulas), on_cell_(onCell), layout_(layout) {}

  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    // Inside a cell only v, f, is and the rich-text children of is matter, and no sheet-level
    // element is handled there.
    if (in_cell_) {
      if (SameName(name, "v")) {
        in_value_ = true;
        value_.clear();
      } else if (SameName(name, "f")) {
        cell_.IsFormula = true;
        // IsFormula is set even when formulas are not wanted, because it decides whether a "str"
        // cell with an empty value becomes empty text.
        in_formula_ = with_formulas_;
        const std::string_view t = a.Get("t");
        cell_.FormulaKind = SameName(t, "array")       ? TXlsxFormulaKind::fkArray
                            : SameName(t, "shared")    ? TXlsxFormulaKind::fkShared
                            : SameName(t, "dataTable") ? TXlsxFormulaKind::fkDataTable
                                               : TXlsxFormulaKind::fkNormal;
        // For example, r1="B1" gives "TABLE(B1,)" with dtr true and "TABLE(,B1)" without it; dt2D
        // with r2="C1" gives "TABLE(B1,C1)". in_formula_ is cleared so the element's text is not
        // appended.
        if (with_formulas_ && cell_.FormulaKind == TXlsxFormulaKind::fkDataTable) {
          // One input cell goes to the row or the column side; two fill both.
          in_formula_ = false;
          const std::string r1(a.Get("r1")), r2(a.Get("r2"));
          const bool rowInput = IsTrue(a.Get("dtr"));
          cell_.Formula = "TABLE(" + (IsTrue(a.Get("dt2D")) ? r1 + "," + r2 : rowInput ? r1 + "," : "," + r1) + ")";
        }
      } else if (SameName(name, "is")) {
        in_inline_ = true;
      } else if (in_inline_) {
        inline_.Start(name);
      }
      return;
    }
    if (SameName(name, "c")) {
      StartCell(a);
    } else if (SameName(name, "row")) {
      int r = 0;
      // The "r" attribute is 1-based. The first row with no usable number gets row_ = -1 + 1 = 0.
      if (const auto* v = a.Find("r"); v && ParseInt(*v, r) && r >= 1 && r <= kXlsxMaxRows) row_ = r - 1;
      else row_ = row_ + 1;  // rows without a number follow the previous one
      // Cells without a reference in this row start from column A.
      next_col_ = 0;
      // Counting up from the previous row can reach kXlsxMaxRows; the cells of such a row are then
      // dropped.
      row_ok_ = row_ >= 0 && row_ < kXlsxMaxRows;
      double ht = 0;
      // A zero height is kept only when customHeight is set; a positive height is kept either way.
      if (const auto* v = a.Find("ht");
          row_ok_ && v && ParseDouble(*v, ht) && ht >= 0 && (IsTrue(a.Get("customHeight")) || ht > 0))
        layout_.RowHeights[row_] = ht;
    } else if (SameName(name, "mergeCell")) {
      AddMerge(a.Get("ref"));
    } else if (SameName(name, "col")) {
      int lo = 0, hi = 0;
      double w = 0;
      // Column ranges come in order without overlap; one that breaks the order is
      // ignored, which keeps the work of widening them within the sheet's columns.
      if (ParseInt(a.Get("min"), lo) && ParseInt(a.Get("max"), hi) && lo >= 1 && hi >= lo && lo <= kXlsxMaxCols &&
          (layout_.Columns.empty() || lo - 1 > layout_.Columns.back().Last)) {
        // Only the top is clamped; lo was already checked against the limit.
        if (hi > kXlsxMaxCols) hi = kXlsxMaxCols;
        // A missing or negative width is stored as 0.
        if (!ParseDouble(a.Get("width"), w) || w < 0) w = 0;
        layout_.Columns.push_back({lo - 1, hi - 1, w, IsTrue(a.Get("hidden"))});
      }
    } else if (SameName(name, "sheetFormatPr")) {
      double v = 0;
      if (ParseDouble(a.Get("defaultRowHeight"), v) && v >= 0) layout_.DefaultRowHeight = v;
      if (ParseDouble(a.Get("defaultColWidth"), v) && v >= 0) layout_.DefaultColWidth = v;
      if (ParseDouble(a.Get("baseColWidth"), v) && v >= 0 && v <= 255) layout_.BaseColWidth = v;
    } else if (SameName(name, "sheetView")) {
      // The first view is the one a spreadsheet opens with.
      int zoom = 0;
      // Only the first sheetView's zoom is taken; a missing or non-positive zoom leaves the
      // layout's value untouched.
      if (!seen_view_ && ParseInt(a.Get("zoomScale"), zoom) && zoom > 0) layout_.Zoom = zoom;
      seen_view_ = true;
    } else if (SameName(name, "pageSetup")) {
      const std::string_view o = a.Get("orientation");
      if (SameName(o, "portrait")) layout_.Orientation = TXlsxOrientation::orPortrait;
      else if (SameName(o, "landscape")) layout_.Orientation = TXlsxOrientation::orLandscape;
    } else if (SameName(name, "drawing")) {
      // Only the first drawing's id is kept; ReadPictures uses it to find the drawing part.
      if (layout_.DrawingId.empty()) layout_.DrawingId = std::string(a.Get("id"));
    }
  }

  void EndElement(std::string_view name) override {
    // Sheet-level closing tags need no handling; only the elements inside a cell track state.
    if (!in_cell_) return;
    if (SameName(name, "v")) {
      in_value_ = false;
    } else if (SameName(name, "f")) {
      in_formula_ = false;
    } else if (SameName(name, "is")) {
      in_inline_ = false;
      // The buffer is cleared before TakeInto appends to it. has_inline_ marks even an empty <is>,
      // so that cell does not fall back to <v>.
      inline_text_.clear();
      inline_.TakeInto(inline_text_);
      has_inline_ = true;
    } else if (in_inline_) {
      inline_.End(name);
    } else if (SameName(name, "c")) {
      EndCell();
    }
  }

  void Text(std::string_view s) override {
    // WantText lets text through only while one of the three targets is active, so the final
    // branch is reached only inside a rich-text <t> of an inline string.
    if (in_value_) value_.append(s);
    else if (in_formula_) cell_.Formula.append(s);
    else inline_.Add(s);
  }
  bool WantText() const override {
    return in_cell_ && (in_value_ || in_formula_ || (in_inline_ && inline_.Wants()));
  }

 private:
  // A cell's "r" attribute overrides the tracked position. The row is preset to the current row so
  // that a column-only reference stays in it, and the first referenced cell before any numbered
  // row sets row_. A reference that fails to parse drops the cell.
  void StartCell(const TXmlAttributes& a) {
    in_cell_ = true;
    // The cell is reused: its texts keep their buffers from one cell to the next.
    cell_.Kind = TXlsxCellKind::ckBlank;
    cell_.Number = 0;
    cell_.Text.clear();
    cell_.Formula.clear();
    cell_.FormulaKind = TXlsxFormulaKind::fkNormal;
    cell_.IsFormula = false;
    value_.clear();
    has_inline_ = false;
    int r = row_, c = next_col_;
    cell_ok_ = row_ok_;
    if (const auto* ref = a.Find("r")) {
      r = row_ < 0 ? 0 : row_;
      cell_ok_ = ParseCellRef(*ref, r, c);
      if (row_ < 0) row_ = r;
    }
    // A cell that comes before any row and has no reference would have row -1; it goes to row 0.
    if (r < 0) r = 0;
    cell_ok_ = cell_ok_ && r < kXlsxMaxRows && c >= 0 && c < kXlsxMaxCols;
    cell_.Row = r;
    cell_.Col = c;
    // A following cell without a reference takes the next column, even after a referenced cell.
    next_col_ = c + 1;
    type_ = ValueType(a.Get("t"));
    int s = 0;
    // A missing, malformed or negative "s" gives XF 0.
    cell_.XF = ParseInt(a.Get("s"), s) && s >= 0 ? s : 0;
  }

  void SetText(std::string_view text) {
    cell_.Kind = TXlsxCellKind::ckText;
    cell_.Text.clear();
    UnescapeAppend(text, cell_.Text);
  }

  void EndCell() {
    in_cell_ = false;
    in_value_ = false;
    in_inline_ = false;
    in_formula_ = false;
    // Dropped cells are neither passed on nor counted in MaxRow and MaxCol.
    if (!cell_ok_) return;  // outside the sheet's limits
    switch (type_) {
      case TValueType::vtShared: {
        int idx = -1;
        // An index outside the table gives an empty cell rather than a read past it.
        if (ParseInt(value_, idx) && idx >= 0 && std::size_t(idx) < book_.SharedStringCount()) {
          cell_.Kind = TXlsxCellKind::ckText;
          cell_.Text.assign(book_.SharedString(std::size_t(idx)));
        }
        break;
      }
      case TValueType::vtInline:
        // The text of an <is> element takes precedence; a plain <v> value is the fallback.
        if (has_inline_) {
          cell_.Kind = TXlsxCellKind::ckText;
          // swap hands over the buffer without copying; inline_text_ is cleared again before its
          // next use.
          cell_.Text.swap(inline_text_);
        } else if (!value_.empty()) {
          SetText(value_);
        }
        break;
      case TValueType::vtString:
        // A formula with an empty string result becomes empty text rather than a blank cell.
        if (!value_.empty() || cell_.IsFormula) SetText(value_);
        break;
      case TValueType::vtBoolean:
        if (!value_.empty()) {
          cell_.Kind = TXlsxCellKind::ckBoolean;
          // Any value other than "1", "true" or "on" is stored as 0.
          cell_.Number = IsTrue(value_) ? 1 : 0;
        }
        break;
      case TValueType::vtError:
        if (!value_.empty()) {
          cell_.Kind = TXlsxCellKind::ckError;
          cell_.Text.assign(value_);
        }
        break;
      case TValueType::vtDate:
        if (!value_.empty()) {
          // A date that does not parse as ISO is kept as text, not lost.
          if (ParseIsoDate(value_, dates1904_, cell_.Number)) {
            cell_.Kind = TXlsxCellKind::ckNumber;
          } else {
            cell_.Kind = TXlsxCellKind::ckText;
            cell_.Text.assign(value_);
          }
        }
        break;
      case TValueType::vtNumber:
        if (!value_.empty()) {
          // A non-numeric value is kept as text rather than dropped.
          if (ParseDouble(value_, cell_.Number)) {
            cell_.Kind = TXlsxCellKind::ckNumber;
          } else {
            cell_.Kind = TXlsxCellKind::ckText;
            cell_.Text.assign(value_);
          }
        }
        break;
    }
    // Blank cells widen MaxRow and MaxCol too, so styled empty cells count towards the sheet's
    // extent.
    if (cell_.Row > layout_.MaxRow) layout_.MaxRow = cell_.Row;
    if (cell_.Col > layout_.MaxCol) layout_.MaxCol = cell_.Col;
    // The callback gets the reused cell; its contents change at the next StartCell, so anything
    // kept must be copied.
    on_cell_(cell_);
  }

  // Only "A1:B2" ranges count: reversed corners are put in order, single-cell ranges are ignored,
  // and the range widens MaxRow and MaxCol, so a merge past the last cell is still covered.
  void AddMerge(std::string_view ref) {
    const auto colon = ref.find(':');
    if (colon == std::string_view::npos) return;
    TXlsxRange m;
    if (!ParseCellRef(ref.substr(0, colon), m.Top, m.Left) || !ParseCellRef(ref.substr(colon + 1), m.Bottom, m.Right))
      return;
    if (m.Bottom < m.Top) std::swap(m.Bottom, m.Top);
    if (m.Right < m.Left) std::swap(m.Right, m.Left);
    if (m.Bottom == m.Top && m.Right == m.Left) return;
    layout_.Merged.push_back(m);
    if (m.Bottom > layout_.MaxRow) layout_.MaxRow = m.Bottom;
    if (m.Right > layout_.MaxCol) layout_.MaxCol = m.Right;
  }

  const TXlsxWorkbook& book_;
  bool dates1904_;
  bool with_formulas_;
  const std::function<void(const TXlsxCell&)>& on_cell_;
  TXlsxSheetLayout& layout_;
  int row_ = -1;
  int next_col_ = 0;
  bool row_ok_ = true;
  bool in_cell_ = false, in_value_ = false, in_inline_ = false, in_formula_ = false, has_inline_ = false,
       cell_ok_ = false, seen_view_ = false;
  TValueType type_ = TValueType::vtNumber;
  TXlsxCell cell_;
  std::string value_, inline_text_;
  TRichTextCollector inline_;
};

}  // namespace

TXlsxSheetLayout TXlsxWorkbook::ReadSheet(std::size_t Index, const std::function<void(const TXlsxCell&)>& OnCell,
                                          bool WithFormulas) const {
  TXlsxSheetLayout layout;
  // An index out of range, or a sheet that is not a worksheet, gives a default layout and no
  // callbacks; errors from parsing a worksheet propagate.
  if (Index >= sheets_.size()) return layout;
  const TXlsxSheetInfo& info = sheets_[Index];
  if (info.Kind != TXlsxSheetKind::skWorksheet || info.PartName.empty()) return layout;
  TSheetHandler h(*this, WithFormulas, OnCell, layout);
  ParsePart(zip_, info.PartName, h);
  return layout;
}

namespace {

// Pixels of an EMU length (914,400 a inch, 96 pixels a inch).
constexpr double kEmuPerPixel = 9525.0;

// The anchors of a drawing part with a picture in them. Only pictures directly in an
// anchor count (a group's pictures have transforms of their own); an alternative
// content block's fallback repeats its choice and is skipped.
class TDrawingHandler : public TXmlHandler {
 public:
  struct Anchor {
    TXlsxPicture Picture;
    std::string Embed;
  };
  std::vector<Anchor> Anchors;

  // depth_ counts every open element. Once a Fallback opens, each element inside it increments
  // fallback_, and EndElement undoes this, so the whole subtree is skipped. Only twoCellAnchor and
  // oneCellAnchor start an anchor, and anchor_depth_ records its depth so that children are judged
  // by their level below it.
  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    ++depth_;
    if (fallback_ > 0 || name == "Fallback") {
      ++fallback_;
      return;
    }
    if (anchor_depth_ == 0) {
      if (name == "twoCellAnchor" || name == "oneCellAnchor") {
        anchor_depth_ = depth_;
        current_ = Anchor();
        current_.Picture.HasEnd = name == "twoCellAnchor";
      }
      return;
    }
    const int level = depth_ - anchor_depth_;
    if (level == 1) {
      if (name == "from") marker_ = 1;
      else if (name == "to") marker_ = 2;
      else if (name == "pic") in_pic_ = true;
      else if (name == "ext") {
        double v = 0;
        // Sizes are converted to pixels and capped at 1e6; a negative or unparsable value leaves
        // the default.
        if (ParseDouble(a.Get("cx"), v) && v >= 0) current_.Picture.Width = std::min(v / kEmuPerPixel, 1e6);
        if (ParseDouble(a.Get("cy"), v) && v >= 0) current_.Picture.Height = std::min(v / kEmuPerPixel, 1e6);
      }
    } else if (level == 2 && marker_ != 0) {
      field_ = std::string(name);
      text_.clear();
    } else if (in_pic_ && name == "blip" && current_.Embed.empty()) {
      current_.Embed = std::string(a.Get("embed"));
    }
  }

  void EndElement(std::string_view name) override {
    // The level is computed before depth_ drops, so it matches the level the element had when it
    // started.
    const int level = depth_ - anchor_depth_;
    --depth_;
    if (fallback_ > 0) {
      --fallback_;
      return;
    }
    if (anchor_depth_ == 0) return;
    if (level == 0) {
      anchor_depth_ = 0;
      // Anchors without an embedded image are dropped, and no more than kMaxXlsxPictures are kept.
      if (!current_.Embed.empty() && Anchors.size() < kMaxXlsxPictures) Anchors.push_back(std::move(current_));
    } else if (level == 1) {
      if (name == "pic") in_pic_ = false;
      marker_ = 0;
    } else if (level == 2 && marker_ != 0) {
      SetField();
      field_.clear();
    }
  }

  void Text(std::string_view s) override {
    // A number needs far fewer than 64 characters, so the cap keeps oversized text from growing
    // the buffer.
    if (text_.size() < 64) text_.append(s);
  }
  bool WantText() const override { return !field_.empty(); }

 private:
  void SetField() {
    TXlsxPicture& p = current_.Picture;
    const bool from = marker_ == 1;
    double v = 0;
    // Bad or negative values become 0. Rows and columns are clamped to the last sheet index, and
    // offsets are converted from EMU to pixels.
    if (!ParseDouble(text_, v) || !(v >= 0)) v = 0;
    if (field_ == "col") (from ? p.Col1 : p.Col2) = int(std::min(v, double(kXlsxMaxCols - 1)));
    else if (field_ == "row") (from ? p.Row1 : p.Row2) = int(std::min(v, double(kXlsxMaxRows - 1)));
    else if (field_ == "colOff") (from ? p.ColOff1 : p.ColOff2) = std::min(v / kEmuPerPixel, 1e6);
    else if (field_ == "rowOff") (from ? p.RowOff1 : p.RowOff2) = std::min(v / kEmuPerPixel, 1e6);
  }

  int depth_ = 0;
  int anchor_depth_ = 0;
  int fallback_ = 0;
  int marker_ = 0;  // 1 inside <from>, 2 inside <to>
  bool in_pic_ = false;
  std::string field_, text_;
  Anchor current_;
};

bool StartsWith(const std::vector<std::uint8_t>& b, std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
  // An input shorter than the offset plus the signature never matches.
  if (b.size() < at + sig.size()) return false;
  return std::equal(sig.begin(), sig.end(), b.begin() + std::ptrdiff_t(at));
}

// The kind of picture file the bytes hold; null for none this program shows.
const char* PictureKindOf(const std::vector<std::uint8_t>& b) {
  // Compares the leading bytes with each kind's signature; one kind is also checked at offset 40.
  if (StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (StartsWith(b, {0xFF, 0xD8, 0xFF})) return "jpeg";
  if (StartsWith(b, {'G', 'I', 'F', '8'})) return "gif";
  if (StartsWith(b, {'B', 'M'})) return "bmp";
  if (StartsWith(b, {1, 0, 0, 0}) && StartsWith(b, {' ', 'E', 'M', 'F'}, 40)) return "emf";
  if (StartsWith(b, {0xD7, 0xCD, 0xC6, 0x9A}) || StartsWith(b, {1, 0, 9, 0}) || StartsWith(b, {2, 0, 9, 0}))
    return "wmf";
  return nullptr;
}

}  // namespace

// Follows the sheet's relationships to the drawing named by Layout.DrawingId, reads its anchors,
// then maps each embed id to an image part through the drawing's relationships. An embed id with
// no image relationship leaves Part empty.
std::vector<TXlsxPicture> TXlsxWorkbook::ReadPictures(std::size_t Index, const TXlsxSheetLayout& Layout) const {
  std::vector<TXlsxPicture> out;
  if (Index >= sheets_.size() || Layout.DrawingId.empty()) return out;
  const std::string& sheetPart = sheets_[Index].PartName;
  std::string drawing;
  try {
    for (const auto& rel : ReadRels(zip_, sheetPart))
      if (rel.Id == Layout.DrawingId && EndsWith(rel.Type, "/drawing")) drawing = ResolveTarget(sheetPart, rel.Target);
    if (drawing.empty() || !zip_.HasPart(drawing)) return out;
    TDrawingHandler h;
    ParsePart(zip_, drawing, h);
    std::map<std::string, std::string> media;
    for (const auto& rel : ReadRels(zip_, drawing))
      if (EndsWith(rel.Type, "/image")) media[rel.Id] = ResolveTarget(drawing, rel.Target);
    for (auto& anchor : h.Anchors) {
      auto it = media.find(anchor.Embed);
      anchor.Picture.Part = it == media.end() ? std::string() : it->second;
      out.push_back(std::move(anchor.Picture));
    }
  } catch (const xls::EExcelException&) {
    // Any reader error while following the chain yields an empty list rather than failing the
    // sheet.
    out.clear();  // a drawing that cannot be read brings no pictures
  }
  return out;
}

// Reads the picture's part chunk by chunk, checking the running size against kMaxXlsxPictureBytes
// before each append, so an oversized part is refused without being gathered whole. Bytes of no
// recognised kind are refused, and Kind is set only on success.
std::vector<std::uint8_t> TXlsxWorkbook::PictureBytes(const TXlsxPicture& Picture, std::string& Kind) const {
  if (Picture.Part.empty()) Fail("Not handled");
  std::vector<std::uint8_t> bytes;
  zip_.ReadPart(Picture.Part, [&](const char* d, std::size_t n) {
    if (bytes.size() + n > kMaxXlsxPictureBytes) Fail("Not handled");
    bytes.insert(bytes.end(), d, d + n);
  });
  const char* kind = PictureKindOf(bytes);
  if (!kind) Fail("Not handled");
  Kind = kind;
  return bytes;
}

}  // namespace xlsx
