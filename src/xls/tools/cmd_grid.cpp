// xlsdump grid FILE [--sheet N|NAME] [--locale en|fr]: runs the grid import of one sheet
// (default the first) and prints the grid it fills. One JSON array per non-empty grid
// cell, rows then columns, in grid coordinates (sheet row r, column c counted from 1
// sit in grid row r, column c):
//   [row, col, "text"]
// then one last line
//   {"rows": RowCount, "cols": ColCount, "merged": [[col, row, spanx, spany], ...],
//    "pictures": [[col, row, "type", width, height], ...], "orientation": "portrait"}
// Cells are rendered in the English locale unless --locale fr is given, so the output
// does not depend on the machine. FILE is an .xls or .xlsx workbook or a CSV text file,
// told apart by content.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "grid/sheet_grid.h"
#include "xls/access/grid_import.h"
#include "csv/csv_grid_import.h"
#include "xls/tools/xlsdump.h"
#include "xlsx/xlsx_grid_import.h"

namespace {

// Output goes through one buffer handed to the stream in large pieces: a grid of a
// million cells would otherwise cost several stream calls per cell.
class TOut {
 public:
  explicit TOut(std::ostream& out) : out_(out) { buf_.reserve(kChunk + 256); }
  ~TOut() { Flush(); }
  TOut& operator<<(char c) {
    buf_ += c;
    return Spill();
  }
  TOut& operator<<(std::string_view s) {
    buf_ += s;
    return Spill();
  }
  TOut& operator<<(int v) {
    char tmp[16];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
    return Spill();
  }
  void Flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  TOut& Spill() {
    if (buf_.size() >= kChunk) Flush();
    return *this;
  }
  std::ostream& out_;
  std::string buf_;
};

// Whether any of the eight bytes of w must be escaped: a control character, '"' or '\\'.
// Text is mostly plain; it is scanned eight bytes at a time.
bool NeedsEscape(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const auto hasZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t below20 = (w - kOnes * 0x20) & ~w & kHighs;
  return (below20 | hasZero(w ^ (kOnes * '"')) | hasZero(w ^ (kOnes * '\\'))) != 0;
}

// The position of the first character from i on that must be escaped, or s.size().
std::size_t NextEscape(std::string_view s, std::size_t i) {
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (NeedsEscape(w)) break;
  }
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == '"' || c == '\\') return i;
  }
  return s.size();
}

void JsonString(TOut& out, std::string_view s) {
  out << '"';
  std::size_t plain = 0;  // start of the run of characters copied as they are
  for (std::size_t i = NextEscape(s, 0); i < s.size(); i = NextEscape(s, i + 1)) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    out << s.substr(plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out << std::string_view(buf);
      }
    }
  }
  out << s.substr(plain);
  out << '"';
}

int Print(const grid::TSheetGrid& g);

bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Run(const std::vector<std::string>& args) {
  std::string file, sheet, locale = "en";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--sheet" || args[i] == "--locale") && i + 1 < args.size()) {
      (args[i] == "--sheet" ? sheet : locale) = args[i + 1];
      ++i;
    } else if (file.empty() && !args[i].starts_with("--")) {
      file = args[i];
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty() || (locale != "en" && locale != "fr")) {
    std::cerr << "usage: xlsdump grid FILE [--sheet N|NAME] [--locale en|fr]\n";
    return 2;
  }
  grid::TSheetGrid g;
  const xls::TFormatSettings* settings =
      locale == "fr" ? &xls::TFormatSettings::French() : &xls::TFormatSettings::English();
  if (xlsdump::IsZipFile(file)) {
    xlsx::ImportXlsxSheet(file, sheet, g, settings);
    return Print(g);
  }
  if (!xlsdump::IsCompoundDocument(file)) {
    if (!sheet.empty()) {
      std::cerr << "a text file has no sheets\n";
      return 2;
    }
    csv::ImportCsvFile(file, g);
    return Print(g);
  }
  xls::TXlsGridImport import;
  import.Grid = &g;
  import.Options.ImportClearCells = false;
  import.RouteTextFileNames = false;
  import.Settings = settings;
  if (sheet.empty())
    import.XLSImport(file);
  else if (AllDigits(sheet))
    import.XLSImport(file, std::stoi(sheet));
  else
    import.XLSImport(file, sheet);
  return Print(g);
}

int Print(const grid::TSheetGrid& g) {
  TOut out(std::cout);
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) {
      const std::string_view t = g.Cells(c, r);
      if (t.empty()) continue;
      // The line's opening in one piece: "[row, col, ".
      char head[48];
      std::size_t n = 0;
      head[n++] = '[';
      n = static_cast<std::size_t>(std::to_chars(head + n, head + 16, r).ptr - head);
      head[n++] = ',';
      head[n++] = ' ';
      n = static_cast<std::size_t>(std::to_chars(head + n, head + 36, c).ptr - head);
      head[n++] = ',';
      head[n++] = ' ';
      out << std::string_view(head, n);
      JsonString(out, t);
      out << "]\n";
    }
  std::vector<grid::TMergedCell> merged = g.MergedCells();
  std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
    return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
  });
  out << "{\"rows\": " << g.RowCount() << ", \"cols\": " << g.ColCount() << ", \"merged\": [";
  for (std::size_t i = 0; i < merged.size(); ++i)
    out << (i ? ", " : "") << '[' << merged[i].Col << ", " << merged[i].Row << ", " << merged[i].SpanX << ", "
        << merged[i].SpanY << ']';
  out << "], \"pictures\": [";
  const auto pictures = g.Pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    out << (i ? ", " : "") << '[' << pictures[i].Col << ", " << pictures[i].Row << ", ";
    JsonString(out, pictures[i].Picture->Type);
    out << ", " << pictures[i].Picture->Width << ", " << pictures[i].Picture->Height << ']';
  }
  out << "], \"orientation\": \"" << (g.PrintSettings().Orientation == grid::poLandscape ? "landscape" : "portrait")
      << "\"}\n";
  out.Flush();
  return 0;
}

const xlsdump::Register reg{"grid", "grid FILE [--sheet N|NAME] [--locale en|fr]", &Run};

}  // namespace
