#include "vcard/writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "base/byte_stream.h"
#include "base/text.h"
#include "vcard/code_page.h"
#include "vcard/date_time.h"
#include "vcard/file_replace.h"

namespace vcard {
namespace {

// What differs between the vCard versions, in one place.
struct TVersionForm {
  std::string_view version_line;  // empty: no VERSION line
  std::string_view type_intro;    // introduces a TYPE value
  std::string_view pref;          // the PREF parameter
  std::string_view email;         // EMAIL and its INTERNET parameter
  std::string_view photo_base64;  // PHOTO with its inline encoding, up to the type name
  std::string_view photo_url;     // PHOTO given by reference, up to the type name
  std::string_view geo;           // GEO up to the latitude
  char geo_separator;
  bool sort_string_in_n;     // the sort string is an N parameter, not a line
  bool quoted_printable;     // 2.1: values with line breaks go quoted-printable
  bool label_parameter;      // the mailing label is an ADR parameter, not a line
  bool lowercase_photo_url_type;
};

constexpr TVersionForm kNoVersion{"", ";TYPE=", "", "EMAIL;TYPE=INTERNET", "PHOTO;ENCODING=BASE64;TYPE=",
                                  "PHOTO;VALUE=uri;TYPE=", "GEO:", ';', false, false, false, false};
constexpr TVersionForm kV21{"VERSION:2.1", ";", ";PREF", "EMAIL;INTERNET", "PHOTO;ENCODING=b;TYPE=",
                            "PHOTO;VALUE=URL;TYPE=", "GEO:", ';', false, true, false, false};
constexpr TVersionForm kV30{"VERSION:3.0", ";TYPE=", ";TYPE=PREF", "EMAIL;TYPE=INTERNET",
                            "PHOTO;ENCODING=BASE64;TYPE=", "PHOTO;VALUE=uri;TYPE=", "GEO:", ';', false, false, false,
                            false};
// A 4.0 value is a URI by default; the media type is a parameter.
constexpr TVersionForm kV40{"VERSION:4.0", ";TYPE=", ";TYPE=PREF", "EMAIL;TYPE=INTERNET",
                            "PHOTO;ENCODING=BASE64;TYPE=", "PHOTO;MEDIATYPE=image/", "GEO:geo:", ',',
                            true, false, true, true};

const TVersionForm& FormOf(TvCardVersion v) {
  switch (v) {
    case vv21: return kV21;
    case vv30: return kV30;
    case vv40: return kV40;
    default: return kNoVersion;
  }
}

constexpr std::array<const char*, 7> kPhoneTypeNames = {"TEXT", "VOICE", "FAX", "CELL", "VIDEO", "PAGER",
                                                        "TEXTPHONE"};
constexpr std::array<const char*, 3> kImageTypeNames = {"GIF", "JPEG", "PNG"};

// A plain loop: find_first_of would look each character up in the set.
bool HasLineBreak(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Each line break (CR LF, CR or LF) as the two characters backslash and n.
std::string BreaksAsBackslashN(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// How a value writes each byte: as it stands, after a backslash, or, for a line
// break, in a form of its own.
enum class TByteForm : std::uint8_t { Plain, Escaped, Break };
using TByteForms = std::array<TByteForm, 256>;

constexpr TByteForms ByteForms(std::string_view escaped, bool breaks_apart = true) {
  TByteForms forms{};
  for (char c : escaped) forms[static_cast<unsigned char>(c)] = TByteForm::Escaped;
  if (breaks_apart) forms['\r'] = forms['\n'] = TByteForm::Break;
  return forms;
}

// Text and address components escape the list and component separators; other
// values escape only the backslash, as the reader undoes escapes in every value.
constexpr TByteForms kTextForms = ByteForms("\\,;");
constexpr TByteForms kOtherForms = ByteForms("\\");
// The same escapes with line breaks kept as they stand (left to the property).
constexpr TByteForms kTextKeepingBreaks = ByteForms("\\,;", false);
constexpr TByteForms kOtherKeepingBreaks = ByteForms("\\", false);

// Appends s with a backslash before each byte forms escapes, runs of plain bytes at
// once. Stops at the first line break and answers false, with part of s appended
// (never, with forms that keep line breaks).
bool AppendEscaped(std::string& out, std::string_view s, const TByteForms& forms) {
  std::size_t plain = 0;  // start of the run copied as it stands
  for (std::size_t i = 0; i < s.size(); ++i) {
    const TByteForm form = forms[static_cast<unsigned char>(s[i])];
    if (form == TByteForm::Plain) continue;
    if (form == TByteForm::Break) return false;
    out.append(s.data() + plain, i - plain);
    out += '\\';
    plain = i;  // the byte itself goes with the next run
  }
  out.append(s.data() + plain, s.size() - plain);
  return true;
}

// An address component as 3.0/4.0 text: backslash, comma and semicolon escaped
// (a comma would split the component into a list, a semicolon shift the fields),
// line breaks as backslash-n. Appended to out, runs of plain characters at once.
void AppendAddressText(std::string& out, std::string_view s) {
  std::size_t plain = 0;  // start of the run copied as it stands
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const TByteForm form = kTextForms[static_cast<unsigned char>(c)];
    if (form == TByteForm::Plain) continue;
    out.append(s.data() + plain, i - plain);
    plain = i + 1;
    if (form == TByteForm::Break) {
      out += "\\n";
      if (c == '\r' && plain < s.size() && s[plain] == '\n') {
        ++i;
        ++plain;
      }
    } else {
      out += '\\';
      out += c;
    }
  }
  out.append(s.data() + plain, s.size() - plain);
}

bool IsTextSpecial(char c) { return kTextForms[static_cast<unsigned char>(c)] == TByteForm::Escaped; }

// TextValue appended to out.
void AppendTextValue(std::string& out, std::string_view s) { AppendEscaped(out, s, kTextKeepingBreaks); }

// A text value with backslash, comma and semicolon escaped, so that a reader splits
// list and structured values (N, ORG, ADR, CATEGORIES) only where the writer meant it.
// Line breaks are left to TCardBuilder::Property.
std::string TextValue(std::string_view s) {
  if (std::none_of(s.begin(), s.end(), IsTextSpecial)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 4);
  AppendTextValue(out, s);
  return out;
}

// A value that is not text (a number, an address, a URL): only the backslash is
// escaped, as the reader undoes escapes in every value.
std::string BackslashesEscaped(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size() + 4);
  AppendEscaped(out, s, kOtherKeepingBreaks);
  return out;
}

// A parameter value in double quotes; a double quote, a caret and a line break inside
// take the caret forms of parameter values (^' ^^ ^n).
std::string QuotedParam(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      out += "^'";
    } else if (c == '^') {
      out += "^^";
    } else if (c == '\r' || c == '\n') {
      out += "^n";
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// A parameter value as it stands, or in double quotes when it holds a character that
// ends or splits parameters.
std::string ParamText(std::string_view s) {
  if (s.find_first_of(";:,\"^") == std::string_view::npos && !HasLineBreak(s)) return std::string(s);
  return QuotedParam(s);
}

// Categories as a text list: each entry escaped, joined with commas.
std::string CategoryList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += TextValue(items[i]);
  }
  return out;
}

// Shortest general form with up to 15 significant digits, "." as decimal separator
// whatever the locale, exponent written as "E-5".
std::string FloatText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s(buf);
  for (char& c : s)
    if (c == ',') c = '.';
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool negative = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mantissa + "E" + (negative ? "-" : "") + exp;
}

std::string Two(int v) {
  if (v >= 0 && v < 100) return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// The PREF parameter and the TYPE parameter of a field type, as PrefParam and
// TypeParam give them, without making a string of each.
std::string_view PrefText(bool preferred, const TVersionForm& form) { return preferred ? form.pref : std::string_view(); }

void AppendTypeParam(std::string& out, TvFieldType type, TvCardVersion version) {
  static constexpr std::array<const char*, 3> kWords = {"HOME", "WORK", ""};
  const char* word = type <= ftOther ? kWords[type] : "";
  if (version == vvNone) {
    out += type == ftOther ? "OTHER" : word;
    return;
  }
  out += FormOf(version).type_intro;
  out += word;
}

// Writes the lines of one card at the end of a text (a file's buffer or the text of
// one card); every line but the last ends with LF. The name and parameters of a
// property are appended first and the value after them, escaped straight into the
// text; only a value with line breaks, rare in a contact list, is put together apart.
class TCardBuilder {
 public:
  TCardBuilder(const TVersionForm& form, std::string& out) : form_(form), out_(out) {}

  void Line(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }

  // A property whose value must stay on one line: a value with line breaks goes
  // quoted-printable in 2.1 and has its breaks escaped in 3.0 and 4.0.
  void Property(std::string_view name_and_params, std::string_view value) {
    out_ += name_and_params;
    Value(value);
  }

  // The value of the property whose name and parameters were just appended, as
  // Property writes it.
  void Value(std::string_view value) {
    if (!HasLineBreak(value)) {
      out_ += ':';
      out_ += value;
    } else if (form_.quoted_printable) {
      out_ += ";ENCODING=QUOTED-PRINTABLE:";
      out_ += QPEncodeBreaks(value);
    } else {
      out_ += ':';
      out_ += BreaksAsBackslashN(value);
    }
    out_ += '\n';
  }

  // Property(name_and_params, TextValue(text)), without the copy of the text.
  void TextProperty(std::string_view name_and_params, std::string_view text) {
    out_ += name_and_params;
    EscapedValue(text, kTextForms, TextValue);
  }

  // Value(BackslashesEscaped(text)), without the copy of the text.
  void NonTextValue(std::string_view text) { EscapedValue(text, kOtherForms, BackslashesEscaped); }

  // Value of the texts, each escaped, joined with the separator (the components of
  // N, the given and family name of FN).
  template <std::size_t N>
  void TextValues(const std::array<std::string_view, N>& texts, char separator) {
    const std::size_t start = out_.size();
    out_ += ':';
    bool one_line = true;
    for (std::size_t i = 0; i < N && one_line; ++i) {
      if (i) out_ += separator;
      one_line = AppendEscaped(out_, texts[i], kTextForms);
    }
    if (one_line) {
      out_ += '\n';
      return;
    }
    out_.resize(start);
    std::string value;
    for (std::size_t i = 0; i < N; ++i) {
      if (i) value += separator;
      AppendTextValue(value, texts[i]);
    }
    Value(value);
  }

  std::string& Out() { return out_; }

 private:
  // Value(escape(text)), where escape puts a backslash before the bytes forms escapes
  // and leaves line breaks alone: a value without a line break is escaped straight
  // into the card, the rare one with a line break apart first.
  void EscapedValue(std::string_view text, const TByteForms& forms, std::string (*escape)(std::string_view)) {
    const std::size_t start = out_.size();
    out_ += ':';
    if (AppendEscaped(out_, text, forms)) {
      out_ += '\n';
      return;
    }
    out_.resize(start);
    Value(escape(text));
  }

  const TVersionForm& form_;
  std::string& out_;
};

// Quoted-printable appended a byte at a time (QPEncode): printable ASCII but "=" as it
// stands, CR and LF encoded (each starts the line count again), every other byte as
// =XX, and a soft line break once more than 76 bytes came since the last break.
class TQPWriter {
 public:
  explicit TQPWriter(std::string& out) : out_(out) {}

  void Put(char ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto c = static_cast<unsigned char>(ch);
    ++counter_;
    if ((c >= 0x21 && c <= 0x3C) || (c >= 0x3E && c <= 0x7E)) {
      out_ += ch;
    } else if (c == ' ' || c == '\t') {
      // After a soft break a leading blank could be taken for folding; encode it.
      if (soft_break_made_) out_ += c == ' ' ? "=20" : "=09";
      else out_ += ch;
    } else if (c == '\r' || c == '\n') {
      out_ += c == '\r' ? "=0D" : "=0A";
      counter_ = 0;
      soft_break_made_ = false;
    } else {
      out_ += '=';
      out_ += kHex[c >> 4];
      out_ += kHex[c & 15];
    }
    if (counter_ > 76) {
      out_ += "=\r\n";
      counter_ = 0;
      soft_break_made_ = true;
    }
  }

 private:
  std::string& out_;
  int counter_ = 0;
  bool soft_break_made_ = false;
};

void WriteAddress(TCardBuilder& card, const TVersionForm& form, const TvAddress& a, TvCardVersion v) {
  const std::array<const std::string*, 7> parts = {&a.POBox, &a.Number,   &a.Street, &a.City,
                                                   &a.Region, &a.PostCode, &a.Country};
  std::string& out = card.Out();
  if (form.quoted_printable) {
    // Quoted-printable bytes are only meaningful with the charset that produced them:
    // Windows-1252 when every character has a byte there, otherwise UTF-8.
    std::array<std::string, 7> bytes;
    bool ansi = true;
    for (std::size_t i = 0; i < parts.size() && ansi; ++i) {
      auto converted = Utf8ToWindows1252(*parts[i]);
      if (converted) bytes[i] = std::move(*converted);
      else ansi = false;
    }
    if (!ansi)
      for (std::size_t i = 0; i < parts.size(); ++i) bytes[i] = *parts[i];
    out += ansi ? "ADR;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE" : "ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE";
    out += PrefText(a.Preferred, form);
    AppendTypeParam(out, a.AddressType, v);
    out += ':';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i) out += ';';
      // A semicolon inside a component would shift the fields after it; a backslash
      // would be read as the start of an escape.
      TQPWriter encoded(out);
      for (char ch : bytes[i]) {
        if (ch == ';' || ch == '\\') encoded.Put('\\');
        encoded.Put(ch);
      }
    }
    out += '\n';
  } else {
    out += "ADR";
    out += PrefText(a.Preferred, form);
    AppendTypeParam(out, a.AddressType, v);
    if (form.label_parameter && !a.MailingLabel.empty()) {
      std::string label;
      for (const auto& l : a.MailingLabel) label += BreaksAsBackslashN(BackslashesEscaped(l)) + "\\n";
      out += ";LABEL=" + QuotedParam(label);
    }
    out += ':';
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) out += ';';
      AppendAddressText(out, *parts[i]);
    }
    out += '\n';
  }
  if (!form.label_parameter && !a.MailingLabel.empty()) {
    std::string text;
    for (const auto& l : a.MailingLabel) text += BackslashesEscaped(l) + "\r\n";
    card.Line("LABEL;ENCODING=QUOTED-PRINTABLE:" + QPEncodeBreaks(text));
  }
}

}  // namespace

std::string TFileStringList::Text(std::string_view line_end) const {
  std::size_t total = 0;
  for (const auto& l : lines_) total += l.size() + line_end.size();
  std::string out;
  out.reserve(total);
  for (const auto& l : lines_) {
    out += l;
    out += line_end;
  }
  return out;
}

std::string QPEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  TQPWriter writer(out);
  for (char ch : bytes) writer.Put(ch);
  return out;
}

std::string QPEncodeBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '=') out += "=3D";
    else if (c == '\r') out += "=0D";
    else if (c == '\n') out += "=0A";
    else out += c;
  }
  return out;
}

std::string EscapeCommas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ',') out += '\\';
    out += c;
  }
  return out;
}

namespace {

std::string RevText(double value, TvCardVersion version) {
  TDateTimeParts p = DecodeDateTime(value);
  std::string s = std::to_string(p.Year);
  if (version == vv40) {
    // The basic form: the extended one is not a valid 4.0 timestamp.
    if (p.Year < 1000) s.insert(0, 4 - s.size(), '0');
    return s + Two(p.Month) + Two(p.Day) + "T" + Two(p.Hour) + Two(p.Minute) + Two(p.Second) + "Z";
  }
  return s + "-" + Two(p.Month) + "-" + Two(p.Day) + "T" + Two(p.Hour) + ":" + Two(p.Minute) + ":" +
         Two(p.Second) + "Z";
}

// The cards of one export mostly share one time (the clock moves by whole seconds),
// so the last text is kept for the next card.
const std::string& CachedRevText(double value, TvCardVersion version) {
  thread_local double last_value = 0;
  thread_local TvCardVersion last_version = vvNone;
  thread_local std::string last_text;
  if (last_text.empty() || value != last_value || version != last_version) {
    last_text = RevText(value, version);
    last_value = value;
    last_version = version;
  }
  return last_text;
}

}  // namespace

std::string RevDateTime(double value, TvCardVersion version) { return CachedRevText(value, version); }

std::string PrefParam(bool preferred, TvCardVersion version) {
  return std::string(PrefText(preferred, FormOf(version)));
}

std::string TypeParam(TvFieldType type, TvCardVersion version) {
  std::string out;
  AppendTypeParam(out, type, version);
  return out;
}

void TvCard::AppendCard(std::string& out, TvContact& c) const {
  const TvCardVersion v = c.vCardVersion;
  const TVersionForm& form = FormOf(v);
  TCardBuilder card(form, out);

  card.Line("BEGIN:VCARD");
  if (!form.version_line.empty()) card.Line(form.version_line);

  out += 'N';
  if (form.sort_string_in_n && !c.SortString.empty()) {
    out += ";SORT-STRING=";
    out += ParamText(c.SortString);
  }
  card.TextValues(std::array<std::string_view, 5>{c.LastName, c.FirstName, c.MiddleName, c.NamePrefix, c.NameSuffix},
                  ';');

  if (xls::Trim(c.FullName).empty()) {
    out += "FN";
    card.TextValues(std::array<std::string_view, 2>{c.FirstName, c.LastName}, ' ');
  } else {
    card.TextProperty("FN", c.FullName);
  }
  if (!c.ID.empty()) card.TextProperty("UID", c.ID);
  if (!c.NickName.empty()) card.TextProperty("NICKNAME", c.NickName);
  if (!c.Company.empty()) card.TextProperty("ORG", c.Company);
  if (!c.JobTitle.empty()) card.TextProperty("TITLE", c.JobTitle);
  if (!c.Profession.empty()) card.TextProperty("ROLE", c.Profession);
  if (!c.WebsiteURL.empty()) {
    out += "URL;WORK";
    card.NonTextValue(c.WebsiteURL);
  }
  if (!c.Source.empty()) card.TextProperty("SOURCE", c.Source);
  if (!c.TimeZone.empty()) card.TextProperty("TZ", c.TimeZone);
  if (c.BirthDay != 0) {
    TDateTimeParts b = DecodeDateTime(c.BirthDay);
    char buf[32];
    std::snprintf(buf, sizeof buf, "BDAY:%04d%02d%02d", b.Year, b.Month, b.Day);
    card.Line(buf);
  }
  // Updated is a UTC time, as the "Z" of the REV form says; so is the default clock.
  out += "REV:";
  card.Line(CachedRevText(c.Updated != 0 ? c.Updated : Clock(), v));
  if (!ProdID.empty()) card.TextProperty("PRODID", ProdID);
  if (!c.Categories.empty()) card.Property("CATEGORIES", CategoryList(c.Categories));

  if (!c.Note.empty()) {
    if (form.quoted_printable) {
      std::string text;
      for (const auto& l : c.Note) text += TextValue(l) + "\r\n";
      card.Line("NOTE;ENCODING=QUOTED-PRINTABLE:" + QPEncodeBreaks(text));
    } else {
      std::string text = "NOTE:";
      for (const auto& l : c.Note) text += BreaksAsBackslashN(TextValue(l)) + "\\n";
      card.Line(text);
    }
  }

  if (c.GeoLocation.Latitude != 0 && c.GeoLocation.Longitude != 0)
    card.Line(std::string(form.geo) + FloatText(c.GeoLocation.Latitude) + form.geo_separator +
              FloatText(c.GeoLocation.Longitude));

  if (!form.sort_string_in_n) {
    const std::string& sort = c.SortString.empty() ? c.FullName : c.SortString;
    if (!sort.empty()) card.TextProperty("SORT-STRING", sort);
  }

  for (int i = 0; i < c.Addresses.Count(); ++i) WriteAddress(card, form, c.Addresses[i], v);

  for (int i = 0; i < c.PhoneNumbers.Count(); ++i) {
    const TvPhone& p = c.PhoneNumbers[i];
    out += "TEL";
    if (!p.PhoneType.Empty()) {
      out += form.type_intro;
      bool first = true;
      for (std::size_t t = 0; t < kPhoneTypeNames.size(); ++t) {
        if (!p.PhoneType.Contains(static_cast<TvPhoneType>(t))) continue;
        if (!first) out += ',';
        out += kPhoneTypeNames[t];
        first = false;
      }
    }
    out += PrefText(p.Preferred, form);
    card.NonTextValue(p.PhoneNumber);
  }

  for (int i = 0; i < c.Emails.Count(); ++i) {
    const TvEmail& e = c.Emails[i];
    out += form.email;
    out += PrefText(e.Preferred, form);
    AppendTypeParam(out, e.EmailType, v);
    card.NonTextValue(e.EmailAddress);
  }

  for (int i = 0; i < c.SocialProfile.Count(); ++i) {
    const TvSocialItem& s = c.SocialProfile[i];
    card.Property("X-SOCIALPROFILE;type=" + ParamText(s.Service) + ";x-user=" + ParamText(s.User), s.URI);
  }

  c.EncodePhoto();
  // A photo given by URL writes its URL; one without a URL but with data is written
  // inline.
  const bool by_url = c.PhotoEncoding == feExternalURL && !c.PhotoURL.empty();
  if (by_url || !c.PhotoStr.empty()) {
    std::string type = c.PhotoType <= itPNG ? kImageTypeNames[c.PhotoType] : "JPEG";
    if (!by_url) {
      out += form.photo_base64;
      out += type;
      out += ':';
      if (v == vv40) out += '\n';
      out += "\r\n";
      for (std::size_t at = 0; at < c.PhotoStr.size(); at += 74) {
        out += ' ';
        out += std::string_view(c.PhotoStr).substr(at, 74);
        out += "\r\n";
      }
    } else {
      if (form.lowercase_photo_url_type)
        for (char& ch : type) ch = static_cast<char>(ch - 'A' + 'a');
      out += form.photo_url;
      out += type;
      out += ':';
      out += BreaksAsBackslashN(c.PhotoURL);
      out += '\n';
    }
  }

  out += "END:VCARD";
}

std::string TvCard::ContactToString(TvContact& c) const {
  std::string out;
  out.reserve(1024);  // room for a usual card at once
  AppendCard(out, c);
  return out;
}

namespace {
// The cards of a file go to it in pieces of about this size.
constexpr std::size_t kFilePiece = 1 << 16;
}  // namespace

std::string TvCard::CardsText(std::string_view line_end) {
  std::string out;
  for (int i = 0; i < vContacts.Count(); ++i) {
    AppendCard(out, vContacts[i]);
    out += line_end;
  }
  return out;
}

void TvCard::SaveToStream(xls::TStream& stream) {
  std::string text = CardsText("\r\n");
  stream.SetSize(0);
  stream.Seek(0);
  if (!text.empty()) stream.Write(text.data(), text.size());
}

void TvCard::SaveToFile(const std::string& file_name) {
  int i = 0;
  WriteCards(file_name, [&]() -> TvContact* { return i < vContacts.Count() ? &vContacts[i++] : nullptr; });
}

int TvCard::SaveToFile(const std::string& file_name, const std::function<bool(TvContact&)>& Next) {
  TvContactsCollection scratch(this);
  TvContact& contact = scratch.Add();
  return WriteCards(file_name, [&] { return Next(contact) ? &contact : nullptr; });
}

int TvCard::WriteCards(const std::string& file_name, const std::function<TvContact*()>& next) const {
  int count = 0;
  // The cards are written one after the other into one piece of text, which goes to
  // the file each time it has grown past kFilePiece.
  ReplaceFileContent(file_name, [&](const TFileWrite& write) {
    std::string piece;
    piece.reserve(2 * kFilePiece);
    while (TvContact* contact = next()) {
      AppendCard(piece, *contact);
      piece += "\r\n";
      ++count;
      if (piece.size() >= kFilePiece) {
        write(piece);
        piece.clear();
      }
    }
    write(piece);
  });
  return count;
}

std::string TvCard::SaveToString() { return CardsText("\n"); }

void TvCard::SaveToFile(const std::string& file_name, TvContact& contact) const {
  std::string text = Utf8ToWindows1252Lossy(ContactToString(contact) + "\r\n");
  ReplaceFileContent(file_name, text, TCreateFailure::Ignore);
}

}  // namespace vcard
