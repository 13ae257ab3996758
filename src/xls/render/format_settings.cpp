/*
 * Builds the locale settings that number and date rendering read: two fixed sets, English and
 * French, and one read from the user's C library locale. The user's set starts as a copy of the
 * English set and overwrites a field only when the locale yields a usable, non-empty value. Its
 * date and time patterns come from turning the locale's strftime-style formats into the
 * formatter's codes. Each set is built on the first call of its accessor and kept in a
 * function-local static, so every later call returns the same object.
 */
#include "xls/render/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string_view>

namespace xls {
namespace {

// MakeDefault also starts from this set, so any field the user's locale leaves empty or unusable
// keeps these English values.
TFormatSettings MakeEnglish() {
  TFormatSettings s;
  s.DecimalSeparator = ".";
  s.ThousandSeparator = ",";
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  s.ShortDateFormat = "M/d/yyyy";
  s.LongDateFormat = "dddd, MMMM d, yyyy";
  s.ShortTimeFormat = "h:mm AMPM";
  s.LongTimeFormat = "h:mm:ss AMPM";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ListSeparator = ",";
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return s;
}

TFormatSettings MakeFrench() {
  TFormatSettings s;
  s.DecimalSeparator = ",";
  // U+202F, the narrow no-break space, is a three-byte UTF-8 sequence; the settings header allows
  // a multi-byte thousand separator.
  s.ThousandSeparator = "\u202F";
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  s.ShortDateFormat = "dd/MM/yyyy";
  s.LongDateFormat = "dddd d MMMM yyyy";
  s.ShortTimeFormat = "HH:mm";
  s.LongTimeFormat = "HH:mm:ss";
  // The French locale writes no AM/PM markers; the renderer shows "AM"/"PM" then.
  s.TimeAMString = "";
  s.TimePMString = "";
  s.ListSeparator = ";";
  s.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                       "juil.", "août", "sept.", "oct.", "nov.", "déc."};
  s.LongMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                      "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  s.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
  s.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
  return s;
}

// Returns true for an empty text. MakeDefault uses it to drop locale strings that would not be
// valid UTF-8 when the locale's codeset is something else.
bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Turns a C library date/time format ("%d/%m/%Y", "%H:%M:%S", "%I:%M:%S %p") into the
// date formatter's codes. Returns empty when a directive has no counterpart, so that the
// caller keeps its fallback.
std::string FromStrftime(std::string_view f) {
  std::string out;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c != '%') {
      // Letters and quote characters outside directives are wrapped in double quotes, so the date
      // formatter does not take them for pattern codes. For example "%Hh%M" becomes HH"h"mm, while
      // "/" and "." are copied bare.
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '"' || c == '\'') {
        out += '"';
        out += c;
        out += '"';
      } else {
        out += c;
      }
      continue;
    }
    // A lone '%' at the end makes the whole conversion fail, so the caller keeps its fallback.
    if (++i >= f.size()) return {};
    char d = f[i];
    while ((d == 'E' || d == 'O' || d == '-' || d == '_' || d == '0') && i + 1 < f.size()) d = f[++i];
    switch (d) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'b': case 'h': out += "MMM"; break;
      case 'B': out += "MMMM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'H': out += "HH"; break;
      case 'k': out += "H"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "AMPM"; break;
      case 'D': out += "MM/dd/yy"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'r': out += "hh:mm:ss AMPM"; break;
      // "%%" gives a bare '%'.
      case '%': out += '%'; break;
      default: return {};
    }
  }
  return out;
}

// The first character of a C date/time format that is neither a directive nor a letter.
std::string SeparatorOf(std::string_view f) {
  // The character after each '%' is skipped, and so are spaces; any other character is returned.
  // For example "%d.%m.%Y" gives "." and "%I:%M:%S %p" gives ":". The result is empty when only
  // directives and spaces occur, and the caller then keeps its separator.
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%') {
      ++i;
      continue;
    }
    if (f[i] != ' ') return std::string(1, f[i]);
  }
  return {};
}

TFormatSettings MakeDefault() {
  TFormatSettings s = MakeEnglish();
  // A private locale object: reading the user's settings must not switch the whole
  // process's number parsing and printing to a decimal comma.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  // If the environment names a locale that cannot be loaded, the English set is returned
  // unchanged.
  if (loc == static_cast<locale_t>(0)) return s;
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, loc)) == "UTF-8";
  // Yields empty text for a null or unusable value; together with set below, this leaves the
  // English default in place.
  auto item = [&](nl_item it) -> std::string {
    const char* v = nl_langinfo_l(it, loc);
    std::string text = v ? v : "";
    if (!utf8 && !IsAscii(text)) return {};
    return text;
  };
  auto set = [](std::string& field, const std::string& v) {
    if (!v.empty()) field = v;
  };
  set(s.DecimalSeparator, item(RADIXCHAR));
  set(s.ThousandSeparator, item(THOUSEP));  // the C locale has none: keep ","
  // Each format is read once and feeds both its separator and its pattern. LongDateFormat is never
  // taken from the locale and keeps the English pattern.
  const std::string dfmt = item(D_FMT), tfmt = item(T_FMT);
  set(s.DateSeparator, SeparatorOf(dfmt));
  set(s.TimeSeparator, SeparatorOf(tfmt));
  set(s.ShortDateFormat, FromStrftime(dfmt));
  // When the time format holds a directive with no counterpart, both time formats stay English.
  const std::string longTime = FromStrftime(tfmt);
  if (!longTime.empty()) {
    s.LongTimeFormat = longTime;
    // The short time drops the seconds of the long one.
    std::string shortTime = longTime;
    // Only the first occurrence of each is removed. For example "HH:mm:ss" becomes "HH:mm", and
    // "hh:mm:ss AMPM" becomes "hh:mm AMPM".
    for (std::string_view sec : {":ss", ".ss"})
      if (auto p = shortTime.find(sec); p != std::string::npos) shortTime.erase(p, sec.size());
    s.ShortTimeFormat = shortTime;
  }
  // Unlike the other fields, the AM/PM strings are assigned even when empty. A 24-hour locale thus
  // ends up like the French set, with no markers of its own.
  s.TimeAMString = item(AM_STR);
  s.TimePMString = item(PM_STR);
  for (int i = 0; i < 12; ++i) {
    set(s.ShortMonthNames[i], item(ABMON_1 + i));
    set(s.LongMonthNames[i], item(MON_1 + i));
  }
  // ABDAY_1 and DAY_1 are Sunday, which matches the Sunday-first order of the day arrays.
  for (int i = 0; i < 7; ++i) {
    set(s.ShortDayNames[i], item(ABDAY_1 + i));
    set(s.LongDayNames[i], item(DAY_1 + i));
  }
  // Derived rather than read: a decimal comma gets ";" so that list items and decimals are never
  // separated by the same character.
  s.ListSeparator = s.DecimalSeparator == "," ? ";" : ",";
  // Freed only after every nl_langinfo_l call, because the returned pointers may belong to the
  // locale object; each value has already been copied into a std::string.
  freelocale(loc);
  return s;
}

}  // namespace

const TFormatSettings& TFormatSettings::English() {
  static const TFormatSettings s = MakeEnglish();
  return s;
}

const TFormatSettings& TFormatSettings::French() {
  static const TFormatSettings s = MakeFrench();
  return s;
}

const TFormatSettings& TFormatSettings::Default() {
  // Read on first call only; locale changes made later in the run are not seen.
  static const TFormatSettings s = MakeDefault();
  return s;
}

}  // namespace xls
