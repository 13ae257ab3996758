/*
 * Decodes fields from the raw bodies of the globals records: sheet names and visibility from
 * BOUNDSHEET, names from EXTERNNAME and NAME, and book and sheet names from SUPBOOK. It also
 * decodes the 3-D reference or area that a NAME's formula may start with. Counted strings are read
 * with TExcelString at a running position. Characters whose count sits elsewhere go through
 * ReadChars on a byte cursor. The NAME accessors recompute the formula offset on each call from
 * the name length and the option byte's optional fields.
 */
#include "xls/book/globals_records.h"

#include "xls/book/references.h"
#include "xls/sheet/strings.h"

namespace xls {

std::u16string TBoundSheetRecord::GetSheetName() const {
  const TBaseRecord* r = this;
  std::int64_t pos = 6;
  return TExcelString(1, r, pos).GetValue();
}

TXlsSheetVisible TBoundSheetRecord::GetSheetVisible() const {
  // The low two bits of the option word pick the visibility. For example, flags 0x0102 give 0x0102
  // & 3 = 2, which is very hidden; the value 3 falls through to visible.
  switch (GetOptionFlags() & 3) {
    case 1: return TXlsSheetVisible::sv_Hidden;
    case 2: return TXlsSheetVisible::sv_VeryHidden;
    default: return TXlsSheetVisible::sv_Visible;
  }
}

namespace {
// Characters without a count field, as in EXTERNNAME and NAME records.
std::u16string ReadChars(TByteCursor& c, std::size_t count, bool wide) {
  // Bit 0 of the option byte selects 16-bit characters. Otherwise each byte is widened unchanged
  // to one char16_t.
  if (wide) return c.Utf16(count);
  const std::uint8_t* p = c.Bytes(count);
  return std::u16string(p, p + count);
}
}  // namespace

std::u16string TExternNameRecord::Name() const {
  TByteCursor c = Cursor(6);
  const std::uint8_t len = c.U8();
  const std::uint8_t option = c.U8();
  return ReadChars(c, len, option & 1);
}

std::u16string TSupBookRecord::StoredBookName() const {
  // A local or add-in SUPBOOK body is exactly 4 bytes, so it stores no name to read.
  if (Data.size() <= 4 && (IsLocal() || IsAddIn())) return {};
  const TBaseRecord* r = this;
  std::int64_t pos = 2;
  return TExcelString(2, r, pos).GetValue();
}

std::u16string TSupBookRecord::BookName() const {
  if (IsLocal() || IsAddIn()) return {};
  const std::u16string s = StoredBookName();
  // The first character marks the form: 0 or 2 give an empty name, 1 starts an encoded path, and
  // any other first character means the whole string is returned as stored.
  if (s.empty() || s[0] == 0 || s[0] == 2) return {};
  if (s[0] != 1) return s;
  // An encoded path: control characters stand for volume and directory marks.
  std::u16string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char16_t ch = s[i];
    // Example: "\x01\x01Cdir\x03book.xls" decodes to "C:\dir\book.xls". A 1 followed by '@' yields
    // two backslashes, and a trailing 1 with nothing after it is copied as is.
    if (ch == 1 && i + 1 < s.size()) {
      const char16_t next = s[i + 1];
      ++i;
      if (next == u'@') {
        out += u"\\\\";
      } else {
        out += next;
        out += u":\\";
      }
    } else if (ch == 2 || ch == 3) {
      out += u'\\';
    } else if (ch == 4) {
      out += u"..\\";
    } else {
      out += ch;
    }
  }
  return out;
}

std::u16string TSupBookRecord::SheetName(int n) const {
  if (IsLocal() || IsAddIn() || n < 0 || n >= SheetCount()) return {};
  const TBaseRecord* r = this;
  std::int64_t pos = 2;
  TExcelString book(2, r, pos);
  // The book name is read first, then n earlier sheet names are skipped, each read as the same
  // kind of counted string, so pos lands on sheet n.
  for (int i = 0; i < n; ++i) TExcelString skip(2, r, pos);
  return TExcelString(2, r, pos).GetValue();
}

std::u16string TNameRecord::Name() const {
  // The name length is the byte at 3. The option byte at 14 comes before the characters, and the
  // rich-run count and far-east size fields are skipped when their flags are set.
  const std::uint8_t len = GetU8(3);
  TByteCursor c = Cursor(14);
  const std::uint8_t option = c.U8();
  if (option & kStrRich) c.U16();
  if (option & kStrFarEast) c.U32();
  return ReadChars(c, len, option & 1);
}

std::size_t TNameRecord::FormulaStart() const {
  const std::uint8_t len = GetU8(3);
  TByteCursor c = Cursor(14);
  const std::uint8_t option = c.U8();
  const std::uint16_t runs = option & kStrRich ? c.U16() : 0;
  const std::uint32_t farEast = option & kStrFarEast ? c.U32() : 0;
  // The formula starts after the characters, 4 bytes per rich run and the far-east block. For
  // example, a 5-character narrow name with neither flag gives 14 + 1 + 5 = 20.
  c.Skip(std::size_t{len} * (option & 1 ? 2 : 1));
  c.Skip(std::size_t{runs} * 4);
  c.Skip(farEast);
  return c.Pos();
}

std::uint8_t TNameRecord::RefToken() const {
  // A zero word at offset 4 leaves no token to read, so the result is 0 and every field accessor
  // returns -1.
  if (GetU16(4) == 0) return 0;
  const std::uint8_t t = GetU8(FormulaStart());
  switch (t) {
    case 0x3A: case 0x5A: case 0x7A: case 0x3B: case 0x5B: case 0x7B: return t;
    default: return 0;
  }
}

int TNameRecord::Field(int areaPos, int refPos, bool lowByte) const {
  const std::uint8_t t = RefToken();
  if (t == 0) return -1;
  // By this test the 0x3B, 0x5B and 0x7B tokens are areas and the 0x3A family are single
  // references. For example, 0x5B & 0x1F = 0x1B, so the field is read at areaPos.
  const bool area = (t & 0x1F) == 0x1B;
  const std::uint16_t v = GetU16(FormulaStart() + static_cast<std::size_t>(area ? areaPos : refPos));
  return lowByte ? (v & 0xFF) : v;
}

int TNameRecord::RefersToSheet(const TReferences& References) const {
  if (RefToken() == 0) return -1;
  // The word right after the token is the sheet reference that References.GetSheet resolves, which
  // gives -1 unless it points to a single local sheet.
  return References.GetSheet(GetU16(FormulaStart() + 1));
}
// A single reference reads both rows at offset 3, so GetR1 and GetR2 return the same row. Columns
// keep only the low byte of their word.
int TNameRecord::GetR1() const { return Field(3, 3, false); }
int TNameRecord::GetR2() const { return Field(5, 3, false); }
int TNameRecord::GetC1() const { return Field(7, 5, true); }
int TNameRecord::GetC2() const { return Field(9, 5, true); }

}  // namespace xls
