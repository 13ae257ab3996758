// The engine's message texts, each written once. They are what the user or the caller
// sees; %s, %d and %x are filled by Message() in order.
#pragma once

#include <string_view>

namespace xls {

// Reading the container and its record stream.
inline constexpr std::string_view kErrReadingRecord = "Error reading record";
// Texts without a placeholder pass through Message unchanged when Fail is called with no
// arguments; a literal percent sign in any text must be written as %%.
inline constexpr std::string_view kErrFileInvalid = "Error reading Excel records. File invalid";
// The %s is the file name, set inside the quotes.
inline constexpr std::string_view kErrInvalidFile = "The file \"%s\" is invalid";
// The %d takes the byte count: 12 gives "End of stream reached with 12 bytes left to read".
inline constexpr std::string_view kErrEndOfStream = "End of stream reached with %d bytes left to read";
inline constexpr std::string_view kErrInvalidOperation = "Invalid OLE Stream operation on stream: \"%s\"";
inline constexpr std::string_view kErrPropertiesUnreadable = "Vantrel can't read the properties of this file.";
inline constexpr std::string_view kErrNewStreamIO = "New Stream IO Error";
inline constexpr std::string_view kErrPasswordProtected = "File is password protected";
inline constexpr std::string_view kErrInvalidVersion = "Template file is saved with an invalid Excel version";

// Files.
inline constexpr std::string_view kErrCannotOpenFile = "Cannot open file \"%s\"";
inline constexpr std::string_view kErrCannotWriteFile = "Cannot write to file \"%s\"";

// Records and their contents.
inline constexpr std::string_view kErrRecordInvalid = "Record with ID 0x%x is invalid";
// Two numbers in order: the count of entries first, then the maximum.
inline constexpr std::string_view kErrTooManyEntries =
    "Too many entries for this kind of record (%d out of a maximum of %d)";
inline constexpr std::string_view kErrSecondContinue = "Trying to add more than one CONTINUE record to the same record";
inline constexpr std::string_view kErrSublistCopy = "Sublist record can't be copied";
inline constexpr std::string_view kErrStrLenLength = "StrLenLength should be 1 or 2";
inline constexpr std::string_view kErrInvalidString = "Invalid String record";
// The row and column numbers in these texts are passed as integers for %d.
inline constexpr std::string_view kErrMissingRow = "Missing ROW Record for row %d";
inline constexpr std::string_view kErrInvalidRow = "Invalid Row (%d)";
inline constexpr std::string_view kErrInvalidColumn = "Invalid Column (%d)";
inline constexpr std::string_view kErrFormulaNotSupported =
    "Formula at Row %d, column %d is not supported. Token Id: 0x%s";

// Pictures.
inline constexpr std::string_view kErrWmfInvalid = "Wmf file is invalid";
inline constexpr std::string_view kErrBmpInvalid = "Bmp file is invalid";

// The workbook interface and the grid import.
inline constexpr std::string_view kErrIndexRange = "The index \"%d\" of the property \"%s\" is not in the range %d-%d";
// The %s takes the clashing name as text.
inline constexpr std::string_view kErrSheetNameExists = "Sheet name already exists: %s";
inline constexpr std::string_view kErrInvalidTypecast = "Invalid class typecast";
// The %s takes the name of what was asked for and opens the sentence.
inline constexpr std::string_view kErrNotImplemented = "%s is not implemented: this program only reads workbooks";
inline constexpr std::string_view kErrInvalidSheetName = "Invalid sheet name: \"%s\"";
inline constexpr std::string_view kErrNoGrid = "There is no grid assigned to this component";
inline constexpr std::string_view kErrNotHandled = "Not handled";

}  // namespace xls
