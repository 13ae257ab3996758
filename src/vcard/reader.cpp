/*
 * Reads vCard text into contacts. ReadText turns the file bytes into text (dropping a byte order
 * mark, converting UTF-16) and picks a fallback character set. It then runs a TCardReader, which
 * pulls content lines from TContentLineReader and maps each property onto the current contact.
 * Finally it decodes the photos that carry inline text. TValueText turns each raw value into UTF-8
 * by its encoding and CHARSET, while the free functions undo escapes, split components and parse
 * dates. Across lines the reader keeps the open contact, the last address for LABEL, the single
 * properties already seen and the depth of skipped AGENT cards.
 */
#include "vcard/reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <set>

#include "vcard/charset.h"
#include "vcard/content_line.h"
#include "vcard/date_time.h"
#include "base/byte_stream.h"

namespace vcard {
namespace {

// ASCII only; every other byte is returned unchanged, so UTF-8 sequences pass through untouched.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameWord(s.substr(0, prefix.size()), prefix);
}

// Trims only spaces and tabs; CR and LF are kept.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Returns -1 for a non-hex character, so QPDecode keeps such an '=' as it is.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// CR LF and lone CR to LF: the model keeps line breaks as LF.
std::string NormalizeBreaks(std::string s) {
  if (s.find('\r') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      // CR LF becomes one LF, so "a\r\r\nb" becomes "a\n\nb".
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Text split into lines at line breaks; a break at the very end makes no empty line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loop ends at the end of the text, so "a\n\nb" gives "a", "" and "b", "a\n" gives only "a",
  // and an empty text gives no lines.
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Fixed-width decimal digits at s[pos..pos+n); -1 unless all are digits.
int Digits(std::string_view s, std::size_t pos, std::size_t n) {
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

struct TDateParts {
  int year = 0, month = 0, day = 0;
};

// Reads the date at the start of s and returns how many characters it took, 0 when
// there is none.
std::size_t ReadDate(std::string_view s, TDateParts& d) {
  // Accepts the forms --MMDD, --MM-DD, YYYY-MM-DD and YYYYMMDD. For example, "1980-02-29" uses 10
  // characters and passes because 1980 is a leap year.
  std::size_t used = 0;
  if (s.size() >= 4 && s[0] == '-' && s[1] == '-') {
    // No year: --MMDD or --MM-DD.
    d.year = 1604;
    d.month = Digits(s, 2, 2);
    const bool extended = s.size() > 4 && s[4] == '-';
    d.day = Digits(s, extended ? 5 : 4, 2);
    used = extended ? 7 : 6;
  } else if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    d.year = Digits(s, 0, 4);
    d.month = Digits(s, 5, 2);
    d.day = Digits(s, 8, 2);
    used = 10;
  } else {
    d.year = Digits(s, 0, 4);
    d.month = Digits(s, 4, 2);
    d.day = Digits(s, 6, 2);
    used = 8;
  }
  // A failed Digits gives -1, which this range check rejects, so short or malformed text returns 0
  // and never a partial date.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return 0;
  return used;
}

// The rest of a date-time after the date: "" or "T" and a time with optional zone.
// Fills the time in seconds and the zone offset in seconds east of UTC.
bool ReadTime(std::string_view s, int& seconds, int& offset) {
  // Accepts a "T", "t" or space separator followed by hh, hhmm or hhmmss, with or without colons.
  // For example, "T10:30:00+02:00" gives seconds 37800 and offset 7200.
  seconds = 0;
  offset = 0;
  if (s.empty()) return true;
  if (s[0] != 'T' && s[0] != 't' && s[0] != ' ') return false;
  s.remove_prefix(1);
  int parts[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && pos < s.size() && s[pos] == ':') ++pos;
    const int v = Digits(s, pos, 2);
    if (v < 0) {
      // Hours are required; missing minutes or seconds stay 0.
      if (i == 0) return false;
      break;
    }
    parts[i] = v;
    pos += 2;
  }
  // Fractional seconds are skipped and play no part in the result.
  if (pos < s.size() && (s[pos] == '.' || s[pos] == ','))
    for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
    }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 60) return false;
  // A leap second of 60 counts as 59, keeping the time within the day.
  seconds = parts[0] * 3600 + parts[1] * 60 + std::min(parts[2], 59);
  std::string_view zone = s.substr(pos);
  if (zone.empty()) return true;
  if (zone == "Z" || zone == "z") return true;
  if (zone[0] != '+' && zone[0] != '-') return false;
  const int sign = zone[0] == '-' ? -1 : 1;
  const int hours = Digits(zone, 1, 2);
  if (hours < 0 || hours > 23) return false;
  int minutes = 0;
  std::size_t zpos = 3;
  if (zpos < zone.size() && zone[zpos] == ':') ++zpos;
  // Both "+0200" and "+02:00" are accepted, and "+02" alone gives minutes 0; any trailing
  // character after the minutes fails the whole time.
  if (zpos < zone.size()) {
    minutes = Digits(zone, zpos, 2);
    if (minutes < 0 || minutes > 59 || zpos + 2 != zone.size()) return false;
  }
  offset = sign * (hours * 3600 + minutes * 60);
  return true;
}

TvFieldType FieldTypeOfLine(const TContentLine& line) {
  // HOME wins when both HOME and WORK are present.
  if (line.HasType("HOME")) return ftHome;
  if (line.HasType("WORK")) return ftWork;
  return ftOther;
}

TvPhoneTypes PhoneTypesOfLine(const TContentLine& line) {
  // Every matching word adds its type, so "CELL,VOICE" gives both; MSG counts as TEXT.
  static constexpr std::array<std::pair<const char*, TvPhoneType>, 8> kWords = {{
      {"TEXT", ptText},
      {"VOICE", ptVoice},
      {"FAX", ptFax},
      {"CELL", ptCell},
      {"VIDEO", ptVideo},
      {"PAGER", ptPager},
      {"TEXTPHONE", ptTextPhone},
      {"MSG", ptText},
  }};
  TvPhoneTypes types;
  for (const auto& [word, type] : kWords)
    if (line.HasType(word)) types.Include(type);
  return types;
}

// A parameter text as the parameters of a content line.
TContentLine LineOfParams(std::string_view params) {
  // Wraps the parameters in a dummy property "X;...:" so that quoting and bare 2.1 words go
  // through the same parser as real lines.
  TContentLine line;
  std::string text = "X;";
  text += params;
  text += ':';
  ParseContentLine(text, line);
  return line;
}

// The image type named by a TYPE or MEDIATYPE text ("JPEG", "image/png", ...).
bool ImageTypeOf(std::string_view text, TvImageType& type) {
  // A media type such as "image/png" is reduced to the part after the slash. When the text is not
  // recognised, type is left as it was, so the caller keeps an earlier guess.
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
  text = TrimView(text);
  if (SameWord(text, "JPEG") || SameWord(text, "JPG") || SameWord(text, "PJPEG")) type = itJPEG;
  else if (SameWord(text, "GIF")) type = itGIF;
  else if (SameWord(text, "PNG")) type = itPNG;
  else return false;
  return true;
}

// Drops all blanks and line breaks, including those inside the value, because base64 lines may
// keep their indentation.
std::string StripBlanksAll(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

bool LooksLikeUri(std::string_view v) {
  v = TrimView(v);
  return v.find("://") != std::string_view::npos || StartsWithNoCase(v, "data:") || StartsWithNoCase(v, "cid:") ||
         StartsWithNoCase(v, "file:") || StartsWithNoCase(v, "urn:");
}

// Turns the bytes of values into UTF-8 text by their encoding and character set.
class TValueText {
 public:
  explicit TValueText(std::string default_charset) : default_charset_(std::move(default_charset)) {}

  // For example, "=C3=A9" with QUOTED-PRINTABLE and CHARSET=UTF-8 is turned into bytes and decoded
  // as UTF-8. Plain bytes that are valid UTF-8 pass unchanged. Invalid bytes without CHARSET go
  // through the file's default charset.
  std::string Text(const TContentLine& line) {
    const bool qp = line.IsQuotedPrintable();
    std::string bytes = qp ? QPDecode(line.Value, true) : line.Value;
    const std::string* charset = line.Param("CHARSET");
    // Exporters label UTF-8 text with a legacy CHARSET often enough that bytes which
    // are not quoted-printable and form UTF-8 are read as UTF-8; quoted-printable
    // bytes follow their CHARSET.
    if (charset && (qp || !IsValidUtf8(bytes))) return decoder_.Decode(bytes, *charset);
    if (IsValidUtf8(bytes)) return bytes;
    return decoder_.Decode(bytes, default_charset_);
  }

 private:
  std::string default_charset_;
  TCharsetDecoder decoder_;
};

// The character set for 8-bit bytes that no CHARSET parameter names: the first
// CHARSET of the file other than UTF-8, else Windows-1252.
std::string DefaultCharset(std::string_view text) {
  // Scans the raw text for "CHARSET=" without regard to case, skipping UTF-8 names and empty names
  // and continuing past them.
  for (std::size_t pos = 0;;) {
    std::size_t at = std::string_view::npos;
    for (std::size_t i = pos; i + 8 <= text.size(); ++i) {
      // The cheap first-letter test avoids a word comparison at every position.
      if (Upper(text[i]) == 'C' && SameWord(text.substr(i, 8), "CHARSET=")) {
        at = i;
        break;
      }
    }
    if (at == std::string_view::npos) return "Windows-1252";
    std::size_t end = at + 8;
    while (end < text.size() && text[end] != ';' && text[end] != ':' && text[end] != '\r' && text[end] != '\n') ++end;
    std::string_view name = text.substr(at + 8, end - at - 8);
    if (!SameWord(name, "UTF-8") && !SameWord(name, "UTF8") && !name.empty()) return std::string(name);
    pos = end;
  }
}

// The bytes of a file as text bytes: a UTF-8 byte order mark dropped, UTF-16 (with or
// without a byte order mark) turned into UTF-8.
std::string WorkingBytes(std::string bytes) {
  // A true Utf16ToUtf8 flag goes with the FE FF mark (zero byte first). Without a mark, the order
  // is guessed from zeros in the first four bytes: "B\0E\0" reads as the FF FE order.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
    return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
  if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
    return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
  if (bytes.size() >= 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) return Utf16ToUtf8(bytes, false);
  if (bytes.size() >= 4 && at(0) == 0 && at(1) != 0 && at(2) == 0 && at(3) != 0) return Utf16ToUtf8(bytes, true);
  return bytes;
}

// Maps content lines to contacts; one instance reads one text.
class TCardReader {
 public:
  TCardReader(TvContactsCollection& contacts, std::string default_charset)
      : contacts_(contacts), text_(std::move(default_charset)) {}

  void Read(std::string_view text) {
    TContentLineReader lines(text);
    TContentLine line;
    while (lines.Next(line)) Handle(line);
  }

 private:
  // Lines outside any card are dropped.
  void Handle(const TContentLine& line) {
    const std::string& name = line.Name;
    if (name == "BEGIN" && SameWord(TrimView(line.Value), "VCARD")) {
      // A BEGIN right after an empty AGENT property, while a card is open, starts an embedded card
      // that is not added to the list.
      if (contact_ && last_was_empty_agent_) {
        ++skipped_depth_;  // a 2.1 AGENT's card inside this one: not a contact of the list
        return;
      }
      contact_ = &contacts_.Add();
      address_ = nullptr;
      seen_.clear();
      last_was_empty_agent_ = false;
      return;
    }
    // While skipping, only BEGIN and END count. For example, AGENT then BEGIN gives depth 1, a
    // nested BEGIN gives 2, and two ENDs return to the outer contact.
    if (skipped_depth_ > 0) {
      if (name == "END" && SameWord(TrimView(line.Value), "VCARD")) --skipped_depth_;
      else if (name == "BEGIN" && SameWord(TrimView(line.Value), "VCARD")) ++skipped_depth_;
      return;
    }
    if (name == "END" && SameWord(TrimView(line.Value), "VCARD")) {
      // Properties after END and before the next BEGIN are dropped by the check below.
      contact_ = nullptr;
      address_ = nullptr;
      return;
    }
    if (!contact_) return;
    // Set on every line, so only the line directly before a BEGIN counts.
    last_was_empty_agent_ = name == "AGENT" && TrimView(line.Value).empty();
    TvContact& c = *contact_;
    // A property the model holds once keeps its first occurrence: later ones are
    // alternatives (another language, a second organisation).
    if (IsSingle(name) && !seen_.insert(name).second) return;

    if (name == "VERSION") {
      const std::string_view v = TrimView(line.Value);
      // Any value other than "4.0" or "3.0" counts as 2.1.
      c.vCardVersion = v == "4.0" ? vv40 : v == "3.0" ? vv30 : vv21;
    } else if (name == "UID") {
      c.ID = Plain(line);
    } else if (name == "PRODID") {
      c.ProdID = Plain(line);
    } else if (name == "N") {
      ReadN(line, c);
    } else if (name == "FN") {
      c.FullName = Plain(line);
    } else if (name == "NICKNAME") {
      c.NickName = JoinList(line, ',', ",");
    } else if (name == "ORG") {
      c.Company = JoinList(line, ';', ", ");
    } else if (name == "TITLE") {
      c.JobTitle = Plain(line);
    } else if (name == "ROLE") {
      c.Profession = Plain(line);
    } else if (name == "SOURCE") {
      c.Source = Plain(line);
    } else if (name == "SORT-STRING") {
      c.SortString = Plain(line);
    } else if (name == "TZ") {
      c.TimeZone = Plain(line);
    } else if (name == "BDAY") {
      // Any time after the date is dropped by ParseDate.
      c.BirthDay = ParseDate(TrimView(text_.Text(line)));
    } else if (name == "REV") {
      c.Updated = ParseDateTime(TrimView(text_.Text(line)));
    } else if (name == "CATEGORIES") {
      // Splitting comes before unescaping, so "a\,b" stays one category.
      for (const std::string& part : SplitUnescaped(text_.Text(line), ',')) {
        std::string item(TrimView(UnescapeText(part)));
        if (!item.empty()) c.Categories.push_back(std::move(item));
      }
    } else if (name == "GEO") {
      ReadGeo(line, c);
    } else if (name == "NOTE") {
      // Each NOTE adds its lines, so several NOTE properties accumulate.
      for (std::string& l : LinesOf(NormalizeBreaks(UnescapeText(text_.Text(line))))) c.Note.push_back(std::move(l));
    } else if (name == "EMAIL") {
      TvEmail& e = c.Emails.Add();
      e.EmailAddress = Plain(line);
      e.Preferred = line.IsPreferred();
      e.EmailType = FieldTypeOfLine(line);
    } else if (name == "TEL") {
      TvPhone& p = c.PhoneNumbers.Add();
      std::string number = Plain(line);
      // Removes the "tel:" scheme of 4.0 URI values.
      if (StartsWithNoCase(number, "tel:")) number.erase(0, 4);
      p.PhoneNumber = std::move(number);
      p.Preferred = line.IsPreferred();
      p.PhoneType = PhoneTypesOfLine(line);
      p.FieldType = FieldTypeOfLine(line);
    } else if (name == "ADR") {
      ReadAddress(line, c);
    } else if (name == "LABEL") {
      ReadLabel(line, c);
    } else if (name == "X-SOCIALPROFILE") {
      TvSocialItem& s = c.SocialProfile.Add();
      if (const std::string* t = line.Param("TYPE")) s.Service = *t;
      if (const std::string* u = line.Param("X-USER")) s.User = *u;
      s.URI = std::string(TrimView(text_.Text(line)));
    } else if (name == "URL") {
      // Some exporters escape the colon of the scheme ("http\://").
      std::string url = Plain(line);
      // Removes every backslash that stands before a colon, not only the first.
      for (std::size_t at; (at = url.find("\\:")) != std::string::npos;) url.erase(at, 1);
      c.WebsiteURL = std::move(url);
    } else if (name == "PHOTO") {
      ReadPhoto(line, c);
    }
  }

  // A single text value: decoded, escapes undone, line breaks as LF, trimmed.
  std::string Plain(const TContentLine& line) {
    // The order matters: escapes are undone before breaks are normalized, so an escaped "\n" and a
    // real CR LF both end as LF.
    return std::string(TrimView(NormalizeBreaks(UnescapeText(text_.Text(line)))));
  }

  // A list value (NICKNAME, ORG) as one text: its non-empty items joined.
  std::string JoinList(const TContentLine& line, char separator, std::string_view joint) {
    // For example, ORG "Acme;Sales" gives "Acme, Sales", and NICKNAME "a,,b" gives "a,b".
    std::string out;
    for (const std::string& part : SplitUnescaped(text_.Text(line), separator)) {
      std::string item(TrimView(NormalizeBreaks(UnescapeText(part))));
      if (item.empty()) continue;
      if (!out.empty()) out += joint;
      out += item;
    }
    return out;
  }

  std::vector<std::string> Components(const TContentLine& line) {
    // Empty components are kept so that each one stays at its position.
    std::vector<std::string> parts;
    for (const std::string& part : SplitUnescaped(text_.Text(line), ';'))
      parts.emplace_back(TrimView(NormalizeBreaks(UnescapeText(part))));
    return parts;
  }

  void ReadN(const TContentLine& line, TvContact& c) {
    std::vector<std::string> parts = Components(line);
    std::string* fields[] = {&c.LastName, &c.FirstName, &c.MiddleName, &c.NamePrefix, &c.NameSuffix};
    // Missing components are cleared. A SORT-STRING parameter, applied last, wins over SORT-AS; a
    // later SORT-STRING property replaces both.
    for (std::size_t i = 0; i < 5; ++i) *fields[i] = i < parts.size() ? std::move(parts[i]) : std::string();
    if (const std::string* sort = line.Param("SORT-AS")) c.SortString = *sort;
    if (const std::string* sort = line.Param("SORT-STRING")) c.SortString = *sort;
  }

  void ReadGeo(const TContentLine& line, TvContact& c) {
    // Reads the raw value without charset decoding. Both "geo:37.3,-122.0" and "37.3;-122.0" give
    // latitude 37.3 and longitude -122.0, while malformed values leave GeoLocation unchanged.
    std::string_view v = TrimView(line.Value);
    if (StartsWithNoCase(v, "geo:")) {
      v.remove_prefix(4);
      v = v.substr(0, v.find(';'));  // geo URI parameters (;u=...)
    }
    // For "1,2,3" the split is at the first comma, and Number then cuts "2,3" to 2.
    const std::size_t sep = v.find_first_of(";,");
    if (sep == std::string_view::npos) return;
    double lat = 0, lon = 0;
    if (!Number(v.substr(0, sep), lat) || !Number(v.substr(sep + 1), lon)) return;
    c.GeoLocation.Latitude = lat;
    c.GeoLocation.Longitude = lon;
  }

  static bool Number(std::string_view s, double& out) {
    s = TrimView(s);
    // from_chars does not accept a leading '+', so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const std::size_t comma = s.find(',');
    if (comma != std::string_view::npos) s = s.substr(0, comma);  // a 4.0 GEO's third value
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be consumed, and infinities and NaN are refused.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
  }

  void ReadAddress(const TContentLine& line, TvContact& c) {
    TvAddress& a = c.Addresses.Add();
    a.Preferred = line.IsPreferred();
    a.AddressType = FieldTypeOfLine(line);
    std::vector<std::string> parts = Components(line);
    // Components beyond the seventh are ignored; missing ones leave their fields as they were.
    std::string* fields[] = {&a.POBox, &a.Number, &a.Street, &a.City, &a.Region, &a.PostCode, &a.Country};
    for (std::size_t i = 0; i < 7 && i < parts.size(); ++i) *fields[i] = std::move(parts[i]);
    // A 4.0 LABEL parameter sets the label directly.
    if (const std::string* label = line.Param("LABEL")) a.MailingLabel = LinesOf(NormalizeBreaks(UnescapeText(*label)));
    address_ = &a;
    // These are remembered so that a following LABEL property can find this address.
    address_group_ = line.Group;
  }

  // A LABEL line belongs to the address of the same group, else to the address just
  // read; an address that has its label keeps it.
  void ReadLabel(const TContentLine& line, TvContact& c) {
    TvAddress* target = nullptr;
    if (!line.Group.empty()) {
      // Groups compare without regard to case. A grouped LABEL never attaches to an ungrouped
      // address, because "" does not match a group name.
      if (address_ && SameWord(address_group_, line.Group)) target = address_;
    } else {
      target = address_;
    }
    if (!target || !target->MailingLabel.empty()) return;
    target->MailingLabel = LinesOf(NormalizeBreaks(UnescapeText(text_.Text(line))));
    // Cleared so that a further ungrouped LABEL does not attach to the same address.
    address_ = nullptr;
    (void)c;
  }

  void ReadPhoto(const TContentLine& line, TvContact& c) {
    // Only the first photo is taken. Its type comes from the first TYPE, MEDIATYPE or FMTTYPE
    // parameter naming a known type; otherwise the contact's current type is kept.
    if (!c.PhotoStr.empty() || !c.PhotoURL.empty()) return;  // the first photo is the contact's
    TvImageType type = c.PhotoType;
    for (const auto& p : line.Params)
      if ((p.Name == "TYPE" || p.Name == "MEDIATYPE" || p.Name == "FMTTYPE") && ImageTypeOf(p.Value, type)) break;
    const std::string* value_kind = line.Param("VALUE");
    const bool by_reference = value_kind && (SameWord(*value_kind, "URI") || SameWord(*value_kind, "URL"));
    std::string_view v = TrimView(line.Value);
    if (StartsWithNoCase(v, "data:")) {
      // data:[mediatype][;base64],payload
      const std::size_t comma = v.find(',');
      if (comma == std::string_view::npos) return;
      // The head is the media type part, such as "image/png;base64"; the text before the first ';'
      // names the image type.
      std::string_view head = v.substr(5, comma - 5);
      ImageTypeOf(head.substr(0, head.find(';')), type);
      c.PhotoType = type;
      c.PhotoEncoding = feInternalBase64;
      c.PhotoStr = StripBlanksAll(v.substr(comma + 1));
      return;
    }
    c.PhotoType = type;
    // A base64 ENCODING keeps the value inline even when it looks like a reference. In 4.0, every
    // value that is not a data URI is read as a URL.
    if (!line.IsBase64() && (by_reference || c.vCardVersion == vv40 || LooksLikeUri(v))) {
      c.PhotoEncoding = feExternalURL;
      // The URL is the raw value, unescaped, with no charset decoding.
      c.PhotoURL = std::string(TrimView(UnescapeText(v)));
      return;
    }
    // Inline data: the 2.1 and 3.0 encodings, and 3.0 photos written without one.
    c.PhotoEncoding = feInternalBase64;
    c.PhotoStr = StripBlanksAll(v);
  }

  static bool IsSingle(std::string_view name) {
    static constexpr std::string_view kSingle[] = {"VERSION", "UID", "PRODID", "N", "FN", "NICKNAME", "ORG",
                                                   "TITLE", "ROLE", "SOURCE", "SORT-STRING", "TZ", "BDAY",
                                                   "REV", "GEO", "URL"};
    for (std::string_view s : kSingle)
      if (s == name) return true;
    return false;
  }

  TvContactsCollection& contacts_;
  TValueText text_;
  // Names of the single properties already read in the current card; cleared at each BEGIN.
  std::set<std::string, std::less<>> seen_;
  TvContact* contact_ = nullptr;
  // The address that a following LABEL attaches to, or null.
  TvAddress* address_ = nullptr;
  std::string address_group_;
  bool last_was_empty_agent_ = false;
  // Nesting depth of the embedded AGENT cards being skipped; 0 when none.
  int skipped_depth_ = 0;
};

std::string ReadRest(xls::TStream& stream) {
  std::string bytes;
  const std::int64_t left = stream.Size() - stream.Position();
  // The size difference only sizes the reservation; reading goes on until Read returns 0.
  if (left > 0) bytes.reserve(static_cast<std::size_t>(left));
  char buffer[65536];
  while (true) {
    const std::size_t n = stream.Read(buffer, sizeof buffer);
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace

// Decodes only =0D, =0A and =3D, in either case, and keeps every other sequence as it is.
std::string QPDecodeBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size()) {
      const std::string_view code = s.substr(i + 1, 2);
      if (SameWord(code, "0D")) {
        out += '\r';
        i += 2;
        continue;
      }
      if (SameWord(code, "0A")) {
        out += '\n';
        i += 2;
        continue;
      }
      if (SameWord(code, "3D")) {
        out += '=';
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// For example, "=C3=A9" gives the bytes C3 A9. An '=' not followed by two hex digits is kept
// literally, and with quoted false the text is copied unchanged.
std::string QPDecode(std::string_view s, bool quoted) {
  if (!quoted) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size()) {
      const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string ParamsOf(std::string_view line) {
  const std::size_t name_end = line.find_first_of(";:");
  // Returns "" when the name is followed directly by the colon or no colon exists.
  if (name_end == std::string_view::npos || line[name_end] == ':') return "";
  bool quoted = false;
  // Colons inside double quotes do not end the parameters, so "TEL;TYPE=\"a:b\";PREF:1" gives
  // TYPE="a:b";PREF. With unbalanced quotes, the first colon after the name ends them.
  for (std::size_t i = name_end + 1; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return std::string(line.substr(name_end + 1, i - name_end - 1));
  }
  const std::size_t colon = line.find(':', name_end);
  return std::string(line.substr(name_end + 1, colon == std::string_view::npos ? std::string_view::npos
                                                                                : colon - name_end - 1));
}

// The value is unescaped and trimmed but not charset-decoded.
std::string ValueOf(std::string_view line) {
  TContentLine parsed;
  if (!ParseContentLine(line, parsed)) return "";
  return std::string(TrimView(UnescapeText(parsed.Value)));
}

bool HasPref(std::string_view params) { return LineOfParams(params).IsPreferred(); }

TvFieldType FieldTypeOf(std::string_view params) { return FieldTypeOfLine(LineOfParams(params)); }

TvPhoneTypes PhoneTypesOf(std::string_view params) { return PhoneTypesOfLine(LineOfParams(params)); }

TDateTime ParseDate(std::string_view s) {
  s = TrimView(s);
  TDateParts d;
  const std::size_t used = ReadDate(s, d);
  // 0 stands for failure and is the day 1899-12-30.
  if (used == 0) return 0;
  int seconds = 0, offset = 0;
  // A time after the date is allowed and plays no part in a date.
  if (!ReadTime(s.substr(used), seconds, offset)) return 0;
  return EncodeDateTime(d.year, d.month, d.day);
}

TDateTime ParseDateTime(std::string_view s) {
  s = TrimView(s);
  TDateParts d;
  const std::size_t used = ReadDate(s, d);
  if (used == 0) return 0;
  int seconds = 0, offset = 0;
  if (!ReadTime(s.substr(used), seconds, offset)) return 0;
  const double value = EncodeDateTime(d.year, d.month, d.day);
  // Subtracting the offset converts to UTC. For example, "20200101T120000+0200" gives a time of
  // 36000/86400. A time past midnight UTC carries into the next day.
  const double time = (seconds - offset) / 86400.0;
  // Kept apart by sign before the epoch as EncodeDateTime does; only REV goes through
  // here, whose dates lie after it.
  return value >= 0 ? value + time : value - time;
}

std::string UnescapeText(std::string_view s) {
  // The escapes \\, \;, \, and \" give the character itself, and \n or \N give LF. Every other
  // backslash, including a final one, is kept.
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == '\\' || n == ';' || n == ',' || n == '"') {
        out += n;
        ++i;
        continue;
      }
      if (n == 'n' || n == 'N') {
        out += '\n';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<std::string> SplitUnescaped(std::string_view s, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape pair is copied whole, so "a\;b;c" splits into "a\;b" and "c". There is always at
    // least one part; an empty text gives one empty part.
    if (s[i] == '\\' && i + 1 < s.size()) {
      current += s[i];
      current += s[i + 1];
      ++i;
    } else if (s[i] == separator) {
      parts.push_back(std::move(current));
      current.clear();
    } else {
      current += s[i];
    }
  }
  parts.push_back(std::move(current));
  return parts;
}

void TvCard::InsertFromStream(xls::TStream& stream) {
  // Reading goes into a separate card first, so the contacts change only after the whole text has
  // been read.
  TvCard read;
  ReadText(ReadRest(stream), read.vContacts);
  vContacts.AppendFrom(read.vContacts);
}

void TvCard::LoadFromStream(xls::TStream& stream) {
  TvCard read;
  ReadText(ReadRest(stream), read.vContacts);
  // Cleared only after a successful read.
  vContacts.Clear();
  vContacts.AppendFrom(read.vContacts);
}

void TvCard::InsertFromFile(const std::string& file_name) {
  xls::TFileStream file(file_name, xls::TFileStream::Mode::ReadOnly);
  InsertFromStream(file);
}

void TvCard::LoadFromFile(const std::string& file_name) {
  xls::TFileStream file(file_name, xls::TFileStream::Mode::ReadOnly);
  LoadFromStream(file);
}

void TvCard::ReadText(std::string bytes, TvContactsCollection& into) {
  const std::string text = WorkingBytes(std::move(bytes));
  // When the whole text is valid UTF-8, the scan is skipped.
  std::string charset = IsValidUtf8(text) ? "Windows-1252" : DefaultCharset(text);
  const int first = into.Count();
  TCardReader(into, std::move(charset)).Read(text);
  for (int i = first; i < into.Count(); ++i) {
    TvContact& c = into[i];
    if (c.PhotoStr.empty()) continue;
    // A photo that does not decode keeps its text, so that writing the contact
    // carries it on unchanged.
    try {
      c.DecodePhoto();
    } catch (const EInvalidGraphic&) {
      // Only EInvalidGraphic is caught here; any other failure propagates, leaving the contacts
      // already added in place.
      c.Photo.Clear();
    }
  }
}

}  // namespace vcard
