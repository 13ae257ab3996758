/*
 * Decodes a serial date into calendar parts and writes them out through a date pattern.
 * FormatDatePattern decodes first, then TDateWriter walks the pattern once, expanding each code
 * from the parts and the locale settings. When decoding fails, quoted text and separators still
 * render, but the first date or time code fails the whole result.
 */
#include "xls/render/date_pattern.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/serial_date.h"

namespace xls::render {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Serial numbers of 1 January 0001 and 31 December 9999.
constexpr double kFirstSerial = -693593.0;
constexpr double kLastSerial = 2958466.0;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view what) {
  // what is compared against uppercased text, so it must be written in capitals.
  if (s.size() - i < what.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k)
    if (Upper(s[i + k]) != what[k]) return false;
  return true;
}

void PutNumber(std::string& out, int v, int width) {
  char d[16];
  const auto n = static_cast<std::size_t>(std::to_chars(d, d + sizeof d, v).ptr - d);
  // Zero-pads to width: day 7 with width 2 gives 07, and a value already wider is written whole.
  if (width > 0 && n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, '0');
  out.append(d, n);
}

const std::string& AmPm(const TFormatSettings& s, bool pm) {
  static const std::string am = "AM", pmText = "PM";
  if (pm) return s.TimePMString.empty() ? pmText : s.TimePMString;
  return s.TimeAMString.empty() ? am : s.TimeAMString;
}

class TDateWriter {
 public:
  TDateWriter(const TDateTimeParts& t, bool valid, const TFormatSettings& s, bool twelve)
      : t_(t), valid_(valid), s_(s), twelve_(twelve) {}

  void Write(std::string_view p, std::string& out, int depth) {
    bool afterHour = false;
    for (std::size_t i = 0; i < p.size();) {
      const char c = p[i];
      const char u = Upper(c);
      // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
      // pattern.
      if (c == '"' || c == '\'') {
        const auto close = p.find(c, i + 1);
        const auto stop = close == std::string_view::npos ? p.size() : close;
        out.append(p.substr(i + 1, stop - i - 1));
        i = stop + 1;
        continue;
      }
      std::size_t n = 1;
      // Letter codes take the whole run of the same letter, in either case: mmmm is one code of
      // length 4.
      if (u >= 'A' && u <= 'Z')
        while (i + n < p.size() && Upper(p[i + n]) == u) ++n;
      bool hour = false;
      // Only codes need the calendar; quoted text and separators show whatever the value.
      if (!valid_ && u >= 'A' && u <= 'Z' && IsCode(p, i, u)) {
        failed_ = true;
        return;
      }
      switch (u) {
        case 'A':
          if (StartsWithNoCase(p, i, "AM/PM")) {
            // Copies the AM or PM half of the pattern as written, keeping its case: am/pm at 14:00
            // shows pm.
            out.append(p.substr(t_.Hour >= 12 ? i + 3 : i, 2));
            n = 5;
          } else if (StartsWithNoCase(p, i, "A/P")) {
            out += p[t_.Hour >= 12 ? i + 2 : i];
            n = 3;
          } else if (StartsWithNoCase(p, i, "AMPM")) {
            out += AmPm(s_, t_.Hour >= 12);
            n = 4;
          } else if (n >= 4) {
            out += s_.LongDayNames[t_.DayOfWeek];
          } else if (n == 3) {
            out += s_.ShortDayNames[t_.DayOfWeek];
          } else {
            out.append(p.substr(i, n));
          }
          break;
        case 'C':
          Nested(s_.ShortDateFormat, out, depth);
          if (t_.Hour || t_.Minute || t_.Second || t_.Millisecond) {
            out += ' ';
            Nested(s_.LongTimeFormat, out, depth);
          }
          break;
        case 'D':
          // d and dd show the day number, ddd and dddd the day names, ddddd the short date format,
          // and six or more the long date format.
          if (n <= 2) {
            PutNumber(out, t_.Day, static_cast<int>(n));
          } else if (n == 3) {
            out += s_.ShortDayNames[t_.DayOfWeek];
          } else if (n == 4) {
            out += s_.LongDayNames[t_.DayOfWeek];
          } else if (n == 5) {
            Nested(s_.ShortDateFormat, out, depth);
          } else {
            Nested(s_.LongDateFormat, out, depth);
          }
          break;
        case 'M':
          if (afterHour) {
            PutNumber(out, t_.Minute, n >= 2 ? 2 : 1);
          } else if (n <= 2) {
            PutNumber(out, t_.Month, static_cast<int>(n));
          } else if (n == 3) {
            out += s_.ShortMonthNames[t_.Month - 1];
          } else {
            out += s_.LongMonthNames[t_.Month - 1];
          }
          break;
        case 'Y':
          if (n <= 2) {
            // yy shows the last two digits, so 2005 gives 05; three or more y's show the year
            // padded to four digits.
            PutNumber(out, t_.Year % 100, 2);
          } else {
            PutNumber(out, t_.Year, 4);
          }
          break;
        case 'H': {
          int h = t_.Hour;
          // On a 12-hour clock, hour 0 shows 12 and hour 13 shows 1.
          if (twelve_ || AmPmFollows(p, i + n)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          PutNumber(out, h, n >= 2 ? 2 : 1);
          hour = true;
          break;
        }
        case 'N':
          PutNumber(out, t_.Minute, n >= 2 ? 2 : 1);
          break;
        case 'S':
          PutNumber(out, t_.Second, n >= 2 ? 2 : 1);
          break;
        case 'Z':
          PutNumber(out, t_.Millisecond, n >= 3 ? 3 : static_cast<int>(n));
          break;
        case 'T':
          Nested(n == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, out, depth);
          break;
        case '/':
          out += s_.DateSeparator;
          break;
        case ':':
          out += s_.TimeSeparator;
          break;
        default:
          out.append(p.substr(i, n));
      }
      // An hour code makes the next M code minutes; any other letter code ends that.
      if (hour) {
        afterHour = true;
      } else if (u >= 'A' && u <= 'Z') {
        afterHour = false;
      }
      i += n;
    }
  }

 bool Failed() const { return failed_; }

 private:
  // Letters that are not codes, such as a lone A or a B, pass as text even when the value has no
  // date, so they do not fail the rendering.
  static bool IsCode(std::string_view p, std::size_t i, char u) {
    switch (u) {
      case 'C': case 'D': case 'M': case 'Y': case 'H': case 'N': case 'S': case 'Z': case 'T':
        return true;
      case 'A':
        return StartsWithNoCase(p, i, "AM/PM") || StartsWithNoCase(p, i, "A/P") || StartsWithNoCase(p, i, "AAA");
      default:
        return false;
    }
  }

  // Whether an AM/PM, A/P or AMPM code comes later, before the next hour code.
  static bool AmPmFollows(std::string_view p, std::size_t i) {
    for (; i < p.size(); ++i) {
      const char c = p[i];
      if (c == '"' || c == '\'') {
        const auto close = p.find(c, i + 1);
        // An unclosed quote hides the rest of the pattern, so no AM/PM is found in it.
        if (close == std::string_view::npos) return false;
        i = close;
        continue;
      }
      const char u = Upper(c);
      // A later hour code belongs to its own AM/PM, so the search stops there.
      if (u == 'H') return false;
      if (u == 'A' && (StartsWithNoCase(p, i, "AM/PM") || StartsWithNoCase(p, i, "A/P") ||
                       StartsWithNoCase(p, i, "AMPM")))
        return true;
    }
    return false;
  }

  // The locale's own formats are written in the same codes; they are not expected to
  // refer to each other, and a level of nesting is all that is followed.
  void Nested(const std::string& pattern, std::string& out, int depth) {
    // Depth 0 is the caller's pattern, so a locale format is expanded once, and a code inside it
    // that asks for another locale format writes nothing.
    if (depth < 1) Write(pattern, out, depth + 1);
  }

  TDateTimeParts t_;
  bool valid_;  // t_ holds the value's date; a code met without it fails the rendering
  bool failed_ = false;
  const TFormatSettings& s_;
  bool twelve_;
};

}  // namespace

std::optional<TDateTimeParts> DecodeSerialDate(double Serial) {
  if (!std::isfinite(Serial) || Serial < kFirstSerial || Serial >= kLastSerial) return std::nullopt;
  // The fraction is the time of day whatever the sign of the day number: -1.25 is
  // 29 December 1899 at 06:00.
  const std::int64_t ms = std::llround(std::fabs(Serial) * static_cast<double>(kMsPerDay));
  // Rounding to the millisecond can carry into the next day: 0.999999999 rounds to 86400000 ms,
  // which is day 1 at 00:00.
  std::int64_t days = ms / kMsPerDay;
  const std::int64_t time = ms % kMsPerDay;
  // The magnitude was split, so only the day number takes the sign and the time of day stays
  // counted forward.
  if (Serial < 0) days = -days;
  TDateTimeParts t;
  const TCivilDate date = CivilFromSerialDay(days);
  t.Year = date.Year, t.Month = date.Month, t.Day = date.Day;
  // 30 December 1899 was a Saturday.
  t.DayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7);
  t.Hour = static_cast<int>(time / 3600000);
  t.Minute = static_cast<int>(time / 60000 % 60);
  t.Second = static_cast<int>(time / 1000 % 60);
  t.Millisecond = static_cast<int>(time % 1000);
  if (t.Year < 1 || t.Year > 9999) return std::nullopt;
  return t;
}

std::optional<std::string> FormatDatePattern(std::string_view Pattern, double Serial, const TFormatSettings& Settings,
                                             bool TwelveHour) {
  const auto t = DecodeSerialDate(Serial);
  std::string out;
  // A value that cannot be decoded still gets a writer, with default parts and valid_ false, so a
  // pattern of only text and separators still renders.
  TDateWriter writer(t ? *t : TDateTimeParts{}, t.has_value(), Settings, TwelveHour);
  writer.Write(Pattern, out, 0);
  if (writer.Failed()) return std::nullopt;
  return out;
}

}  // namespace xls::render
