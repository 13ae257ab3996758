// Subcommand registry of xlsdump. A subcommand file defines a function and registers it:
//   static const xlsdump::Register reg{"streams", "streams FILE", &RunStreams};
// The function gets the arguments after the subcommand name and returns the exit status;
// an EExcelException escaping it is printed on standard error with status 1.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace xlsdump {

using Command = int (*)(const std::vector<std::string>& args);

// Whether the file is an .xlsx package (a ZIP archive, or an encrypted package in a
// compound document) rather than an .xls workbook.
bool IsZipFile(const std::string& path);
// Whether the file starts with the compound document signature.
bool IsCompoundDocument(const std::string& path);

struct Register {
  Register(const char* name, const char* usage, Command run);
};

// Reads a SHEET argument (a sheet index from 0); complains on standard error when it
// is not one.
bool ParseSheetIndex(const std::string& arg, std::size_t& index);

// Writes s (UTF-8) as a JSON string literal.
void JsonString(std::ostream& out, const std::string& s);

}  // namespace xlsdump
