// vCard text (2.1, 3.0, 4.0) into the contact model: the helpers that read values and
// parameters, and the mapping of content lines (vcard/content_line.h) to contact
// fields. TvCard's LoadFrom*/InsertFrom* operations are implemented here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vcard/contact.h"

namespace vcard {

// Undoes the quoted-printable forms of "=", CR and LF in one pass ("=3D0A" stays
// "=0A").
std::string QPDecodeBreaks(std::string_view s);
// Quoted-printable to bytes when quoted is true ("=XX" is the byte XX; a "=" not
// followed by two hexadecimal digits stays as it is); s unchanged otherwise.
std::string QPDecode(std::string_view s, bool quoted);
// The parameters of a content line: the text between the property name and the first
// colon outside double quotes, without the leading ";" ("" when there are none).
std::string ParamsOf(std::string_view line);
// The text value of a content line: what follows that colon, escapes (\\ \; \, \n \N)
// undone in one pass, blanks trimmed at both ends; nothing is cut off.
std::string ValueOf(std::string_view line);
// Whole-word, case-insensitive tests of a parameter text (TYPE=a,b, repeated TYPE
// parameters, bare 2.1 words, 4.0's PREF=n).
bool HasPref(std::string_view params);
TvFieldType FieldTypeOf(std::string_view params);
TvPhoneTypes PhoneTypesOf(std::string_view params);
// Dates as YYYYMMDD or YYYY-MM-DD, with or without a time and zone, or --MMDD /
// --MM-DD (no year: kept in the leap year 1604, as contact programs do). 0 when the
// text is no valid date.
TDateTime ParseDate(std::string_view s);
// A date with an optional time (HHMMSS or HH:MM:SS, fractions ignored) and zone ("Z",
// +HH, +HHMM, +HH:MM); a zone is converted to UTC, a time without zone is taken as
// it is. 0 when the text is no valid date and time.
TDateTime ParseDateTime(std::string_view s);

// Undoes the text escapes of a value in one pass: \\ \; \, \" and \n \N (a line break,
// LF). Any other backslash stays.
std::string UnescapeText(std::string_view s);
// Splits a value at the separator where it is not escaped by a backslash; the parts
// keep their escapes.
std::vector<std::string> SplitUnescaped(std::string_view s, char separator);

}  // namespace vcard
