#include "csv/csv_reader.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>

#include "base/excel_exception.h"
#include "base/text.h"

namespace csv {

using xls::Fail;

std::size_t TCsvTable::ColumnCount() const {
  std::size_t n = 0;
  for (const auto& r : Rows) n = std::max(n, r.size());
  return n;
}

namespace {

using xls::AppendUtf8;

// 0x80-0x9F of Windows-1252; the unassigned five map to their C1 code points.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
  if (b.size() % 2 != 0) Fail("The text file is not valid UTF-16");
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto lo = std::uint8_t(b[i + (bigEndian ? 1 : 0)]);
    const auto hi = std::uint8_t(b[i + (bigEndian ? 0 : 1)]);
    return std::uint32_t(lo | hi << 8);
  };
  for (std::size_t i = 0; i < b.size(); i += 2) {
    std::uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= b.size()) Fail("The text file is not valid UTF-16");
      const std::uint32_t lo = unit(i + 2);
      if (lo < 0xDC00 || lo > 0xDFFF) Fail("The text file is not valid UTF-16");
      u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      Fail("The text file is not valid UTF-16");
    }
    AppendUtf8(out, u);
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Text never holds C0 controls other than tab, line feed, form feed and carriage return.
void CheckIsText(std::string_view text, bool decodedFromUtf16) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = std::uint8_t(text[i]);
    if (c == 0) {
      if (decodedFromUtf16) Fail("The file is not a text file");
      Fail("The text file holds a NUL byte at offset %d", {i});
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') Fail("The file is not a text file");
  }
}

// Splits text into records; Limit stops after that many records (0: all). Returns false
// when a quoted field is still open at the end (StartLine is the line it began on).
bool Split(std::string_view text, char delim, std::size_t limit, std::vector<std::vector<std::string>>& rows,
           std::size_t& openLine) {
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, fieldStarted = false, anyContent = false;
  std::size_t line = 1, quoteLine = 0;
  std::size_t i = 0;
  auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    // A line with nothing on it is no record.
    if (anyContent || record.size() > 1) rows.push_back(std::move(record));
    record.clear();
    anyContent = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
        ++i;
        continue;
      }
      if (c == '\n') ++line;
      field += c;
      ++i;
      continue;
    }
    if (c == '"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
      anyContent = true;
      quoteLine = line;
      ++i;
      continue;
    }
    if (c == delim) {
      endField();
      anyContent = true;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      endRecord();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
      if (limit && rows.size() >= limit) return true;
      continue;
    }
    // A stray quote inside an unquoted field is kept as written.
    field += c;
    fieldStarted = true;
    anyContent = true;
    ++i;
  }
  if (quoted) {
    openLine = quoteLine;
    return false;
  }
  if (fieldStarted || !record.empty() || anyContent) endRecord();
  return true;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  for (char ch : b) {
    const auto c = std::uint8_t(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) AppendUtf8(out, kHigh[c - 0x80]);
    else AppendUtf8(out, c);
  }
  return out;
}

std::string DecodeText(std::string_view b, TCsvEncoding& enc) {
  if (StartsWith(b, "\xEF\xBB\xBF")) {
    enc = TCsvEncoding::ceUtf8Bom;
    b.remove_prefix(3);
    // A file that says it is UTF-8 but is not is still read, byte by byte, as
    // Windows-1252 rather than with replacement characters.
    return IsValidUtf8(b) ? std::string(b) : Windows1252ToUtf8(b);
  }
  if (StartsWith(b, "\xFF\xFE")) {
    enc = TCsvEncoding::ceUtf16LE;
    return Utf16ToUtf8(b.substr(2), false);
  }
  if (StartsWith(b, "\xFE\xFF")) {
    enc = TCsvEncoding::ceUtf16BE;
    return Utf16ToUtf8(b.substr(2), true);
  }
  if (IsValidUtf8(b)) {
    enc = TCsvEncoding::ceUtf8;
    return std::string(b);
  }
  enc = TCsvEncoding::ceWindows1252;
  return Windows1252ToUtf8(b);
}

char DetectDelimiter(std::string_view text) {
  // On a tie the rarer character in running text wins: a tab-separated file may well
  // hold commas in its addresses, a comma-separated one hardly ever holds tabs.
  constexpr char kCandidates[] = {'\t', ';', ','};
  constexpr std::size_t kSample = 50;
  char best = ',';
  std::size_t bestConsistent = 0, bestFields = 1;
  for (char d : kCandidates) {
    std::vector<std::vector<std::string>> rows;
    std::size_t open = 0;
    Split(text, d, kSample, rows, open);
    // The most common field count above one, and how many records have it.
    std::map<std::size_t, std::size_t> counts;
    for (const auto& r : rows)
      if (r.size() > 1) ++counts[r.size()];
    std::size_t fields = 0, consistent = 0;
    for (const auto& [n, times] : counts)
      if (times > consistent || (times == consistent && n > fields)) fields = n, consistent = times;
    if (consistent > bestConsistent || (consistent == bestConsistent && consistent > 0 && fields > bestFields)) {
      best = d;
      bestConsistent = consistent;
      bestFields = fields;
    }
  }
  return best;
}

TCsvTable ReadCsv(std::string_view Bytes) {
  TCsvTable t;
  const std::string text = DecodeText(Bytes, t.Encoding);
  const bool utf16 = t.Encoding == TCsvEncoding::ceUtf16LE || t.Encoding == TCsvEncoding::ceUtf16BE;
  CheckIsText(text, utf16);
  t.Delimiter = DetectDelimiter(text);
  std::size_t open = 0;
  if (!Split(text, t.Delimiter, 0, t.Rows, open)) Fail("Unterminated quoted field starting on line %d", {open});
  return t;
}

TCsvTable ReadCsvFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) Fail("Cannot open file \"%s\"", {Path});
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadCsv(bytes);
}

}  // namespace csv
