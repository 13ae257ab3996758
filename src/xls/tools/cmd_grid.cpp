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
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "grid/sheet_grid.h"
#include "xls/access/grid_import.h"
#include "csv/csv_grid_import.h"
#include "xls/tools/xlsdump.h"
#include "xlsx/xlsx_grid_import.h"

namespace {

// Output goes through one buffer handed to the stream in large pieces: a grid of a
// million cells would otherwise cost several stream calls per cell. Writers that know
// how much they may write at most ask for Room and put their bytes there directly.
class TOut {
 public:
  explicit TOut(std::ostream& out) : out_(out), buf_(new char[kCapacity]), capacity_(kCapacity) {}
  ~TOut() { Flush(); }
  TOut& operator<<(char c) {
    *Room(1) = c;
    ++size_;
    return Spill();
  }
  TOut& operator<<(std::string_view s) {
    char* p = Room(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    size_ += s.size();
    return Spill();
  }
  TOut& operator<<(int v) {
    char* p = Room(12);
    return Advance(std::to_chars(p, p + 12, v).ptr);
  }
  // Space for n more bytes at the end of the buffer; Advance then says where they end.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) {
      Flush();
      if (capacity_ < n) {
        buf_.reset(new char[n]);
        capacity_ = n;
      }
    }
    return buf_.get() + size_;
  }
  TOut& Advance(char* end) {
    size_ = static_cast<std::size_t>(end - buf_.get());
    return Spill();
  }
  void Flush() {
    out_.write(buf_.get(), static_cast<std::streamsize>(size_));
    size_ = 0;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  static constexpr std::size_t kCapacity = 2 * kChunk;
  TOut& Spill() {
    if (size_ >= kChunk) Flush();
    return *this;
  }
  std::ostream& out_;
  std::unique_ptr<char[]> buf_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// For each byte, the character after the backslash of its escape, 'u' for the \u00XX
// form; 0 when it goes out as it is.
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  return t;
}();

// The most bytes JsonString writes for s.
std::size_t JsonRoom(std::string_view s) { return 6 * s.size() + 2; }

// s as a quoted JSON string at p; returns the end.
char* JsonString(char* p, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const char e = kEscapes[c];
    if (e == 0) {
      *p++ = ch;
      continue;
    }
    *p++ = '\\';
    *p++ = e;
    if (e == 'u') {
      *p++ = '0';
      *p++ = '0';
      *p++ = kHex[c >> 4];
      *p++ = kHex[c & 15];
    }
  }
  *p++ = '"';
  return p;
}

void JsonString(TOut& out, std::string_view s) { out.Advance(JsonString(out.Room(JsonRoom(s)), s)); }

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
      // The whole line in place: [row, col, "text"]
      char* p = out.Room(2 * 12 + 4 + JsonRoom(t) + 2);
      *p++ = '[';
      p = std::to_chars(p, p + 12, r).ptr;
      *p++ = ',';
      *p++ = ' ';
      p = std::to_chars(p, p + 12, c).ptr;
      *p++ = ',';
      *p++ = ' ';
      p = JsonString(p, t);
      *p++ = ']';
      *p++ = '\n';
      out.Advance(p);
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
