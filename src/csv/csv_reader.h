// Comma-separated text as a table of UTF-8 fields: fields as RFC 4180 writes them
// (quotes, doubled quotes, line breaks inside quotes), the delimiter found among comma,
// semicolon and tab, and the encoding from a byte order mark, else UTF-8 when the bytes
// are valid UTF-8, else Windows-1252. Fields stay text exactly as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace csv {

enum class TCsvEncoding { ceUtf8, ceUtf8Bom, ceUtf16LE, ceUtf16BE, ceWindows1252 };

struct TCsvTable {
  std::vector<std::vector<std::string>> Rows;  // the header line first; blank lines left out
  char Delimiter = ',';
  TCsvEncoding Encoding = TCsvEncoding::ceUtf8;
  std::size_t ColumnCount() const;
};

// Reads a whole file's bytes. Fails (EExcelException) with
//   "The text file holds a NUL byte at offset %d" (outside UTF-16),
//   "The file is not a text file" (control bytes that text never holds),
//   "Unterminated quoted field starting on line %d",
//   "The text file is not valid UTF-16".
TCsvTable ReadCsv(std::string_view Bytes);
TCsvTable ReadCsvFile(const std::string& Path);

// The bytes as UTF-8 text by the encoding rule above (the byte order mark removed).
std::string DecodeText(std::string_view Bytes, TCsvEncoding& Encoding);

// Bytes of Windows-1252 as UTF-8; the five unassigned bytes keep their C1 code points.
std::string Windows1252ToUtf8(std::string_view Bytes);
using xls::IsValidUtf8;

// The delimiter of UTF-8 text: the one of comma, semicolon and tab that splits the most
// of the first records into the same number of fields (above one), then into the most;
// on a tie tab, then semicolon, then comma (comma when none splits).
char DetectDelimiter(std::string_view Text);

}  // namespace csv
