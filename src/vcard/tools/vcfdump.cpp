// vcfdump FILE: what the vCard reader makes of a file, one JSON object per contact and
// line with fixed, sorted keys, for comparisons with other readers. Status 1 with the
// message on standard error when the reader fails.
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "vcard/base64.h"
#include "vcard/contact.h"
#include "vcard/date_time.h"
#include "base/sha256.h"

namespace {

using namespace vcard;

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Joins the lines with LF into one JSON string, so {"a","b"} gives "a\nb" and an empty list gives
// "".
std::string Lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  return Quoted(joined);
}

// A JSON array of quoted strings, for example ["x","y"].
std::string List(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + Quoted(items[i]);
  return out + "]";
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// Up to 15 significant digits in the general form, so 52.5 gives "52.5".
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string FieldType(TvFieldType t) { return t == ftHome ? "\"HOME\"" : t == ftWork ? "\"WORK\"" : "\"OTHER\""; }

// 0 stands for no date and gives "" rather than a decoded day.
std::string Date(double v) {
  if (v == 0) return "\"\"";
  TDateTimeParts p = DecodeDateTime(v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d\"", p.Year, p.Month, p.Day);
  return buf;
}

// Also gives "" for 0; a set time is written with a trailing "Z", and no zone conversion is done
// here.
std::string DateTime(double v) {
  if (v == 0) return "\"\"";
  TDateTimeParts p = DecodeDateTime(v);
  char buf[48];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
  return buf;
}

// The keys go in alphabetical order, including those inside each address, e-mail and phone, so
// dumps compare line by line; the address key "extended" holds the Number field.
std::string Contact(const TvContact& c) {
  // Indexed by TvCardVersion ordinal, so vvNone comes out as the empty string.
  static const char* const kVersions[] = {"", "2.1", "3.0", "4.0"};
  // Kept in TvPhoneType ordinal order, because the index t below is cast to that enumeration.
  static const char* const kPhoneTypes[] = {"TEXT", "VOICE", "FAX", "CELL", "VIDEO", "PAGER", "TEXTPHONE"};
  static const char* const kImageTypes[] = {"GIF", "JPEG", "PNG"};
  std::string o = "{";
  o += "\"adrs\":[";
  for (int i = 0; i < c.Addresses.Count(); ++i) {
    const TvAddress& a = c.Addresses[i];
    o += i ? "," : "";
    o += "{\"city\":" + Quoted(a.City) + ",\"code\":" + Quoted(a.PostCode) + ",\"country\":" + Quoted(a.Country) +
         ",\"extended\":" + Quoted(a.Number) + ",\"label\":" + Lines(a.MailingLabel) + ",\"pobox\":" +
         Quoted(a.POBox) + ",\"pref\":" + Bool(a.Preferred) + ",\"region\":" + Quoted(a.Region) +
         ",\"street\":" + Quoted(a.Street) + ",\"type\":" + FieldType(a.AddressType) + "}";
  }
  o += "],\"bday\":" + Date(c.BirthDay);
  o += ",\"categories\":" + List(c.Categories);
  o += ",\"emails\":[";
  for (int i = 0; i < c.Emails.Count(); ++i) {
    const TvEmail& e = c.Emails[i];
    o += i ? "," : "";
    o += "{\"address\":" + Quoted(e.EmailAddress) + ",\"pref\":" + Bool(e.Preferred) + ",\"type\":" +
         FieldType(e.EmailType) + "}";
  }
  o += "],\"fn\":" + Quoted(c.FullName);
  o += ",\"geo\":";
  // The location counts as unset only when both coordinates are 0; if just one is 0, both numbers
  // are written.
  o += c.GeoLocation.Latitude == 0 && c.GeoLocation.Longitude == 0
           ? "null"
           : "[" + Number(c.GeoLocation.Latitude) + "," + Number(c.GeoLocation.Longitude) + "]";
  o += ",\"n\":" + List({c.LastName, c.FirstName, c.MiddleName, c.NamePrefix, c.NameSuffix});
  o += ",\"nickname\":" + Quoted(c.NickName);
  o += ",\"note\":" + Lines(c.Note);
  o += ",\"org\":" + Quoted(c.Company);
  o += ",\"photo\":";
  if (c.PhotoStr.empty()) {
    o += "null";
  } else {
    // The photo is identified by its decoded size and SHA-256 rather than by its Base64 text.
    const std::vector<std::uint8_t> bytes = vCardBase64Decode(c.PhotoStr);
    o += "{\"bytes\":" + std::to_string(bytes.size()) + ",\"sha256\":\"" + xls::Sha256Hex(bytes) +
         "\",\"type\":\"" + (c.PhotoType <= itPNG ? kImageTypes[c.PhotoType] : "") + "\"}";
  }
  o += ",\"rev\":" + DateTime(c.Updated);
  o += ",\"tels\":[";
  for (int i = 0; i < c.PhoneNumbers.Count(); ++i) {
    const TvPhone& p = c.PhoneNumbers[i];
    std::vector<std::string> types;
    // The types come out in ordinal order, whatever their order in the file: a mask with CELL and
    // VOICE gives ["VOICE","CELL"].
    for (int t = 0; t < 7; ++t)
      if (p.PhoneType.Contains(static_cast<TvPhoneType>(t))) types.emplace_back(kPhoneTypes[t]);
    o += i ? "," : "";
    o += "{\"number\":" + Quoted(p.PhoneNumber) + ",\"pref\":" + Bool(p.Preferred) + ",\"types\":" + List(types) +
         "}";
  }
  o += "],\"title\":" + Quoted(c.JobTitle);
  o += ",\"uid\":" + Quoted(c.ID);
  o += ",\"url\":" + Quoted(c.WebsiteURL);
  o += ",\"version\":\"" + std::string(c.vCardVersion <= vv40 ? kVersions[c.vCardVersion] : "") + "\"";
  return o + "}";
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 is for wrong usage, which keeps it apart from status 1 for a read failure.
  if (argc != 2) {
    std::cerr << "usage: vcfdump FILE\n";
    return 2;
  }
  TvCard card;
  try {
    card.LoadFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::string out;
  // Each contact is one line ending in LF; a file with no contacts gives empty output and status
  // 0.
  for (int i = 0; i < card.vContacts.Count(); ++i) out += Contact(card.vContacts[i]) + "\n";
  // The text is written in one call with fwrite, so the bytes are passed to stdout as they stand.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
