/*
 * Converts a contact's e-mail, telephone and address collections to and from an XML form made of a
 * fixed root, one list element and one entry element per item. ToXml builds a pugixml document
 * through TXmlOut and writes each field as a child element whose text is the value, with booleans
 * as "-1" or "0" and field types as HOME, WORK or OTHER. LoadFromXml parses through ForEachEntry
 * into a fresh collection with the same owner, matching fields by element name in any order and
 * skipping unknown ones. The target is cleared and refilled only after the whole text has been
 * read, so a parse or conversion error leaves its items as they were.
 */
#include "vcard/xml_form.h"

#include <pugixml.hpp>

#include <charconv>
#include <sstream>

#include "vcard/content_line.h"
#include "vcard/reader.h"

namespace vcard {
namespace {

constexpr const char* kRoot = "webdavcollection";

// Any field type other than ftHome or ftWork is written as OTHER.
const char* FieldTypeText(TvFieldType t) { return t == ftHome ? "HOME" : t == ftWork ? "WORK" : "OTHER"; }

// True is written as "-1"; ReadBool reads any nonzero integer as true, so the value survives a
// round trip.
const char* BoolText(bool b) { return b ? "-1" : "0"; }

// Every line ends with CRLF, the last one too: {"A","B"} gives "A\r\nB\r\n". An empty list gives
// empty text, so AddField writes an element with no text.
std::string LabelText(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Breaks at CR, LF or a CRLF pair. A final break adds no empty line, so "A\r\nB\r\n" gives
// {"A","B"} and LabelText round-trips. Breaks next to each other do keep empty lines: "A\n\nB"
// gives {"A","","B"}.
std::vector<std::string> LabelLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // Steps over two characters only when a CR is directly followed by an LF.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void AddField(pugi::xml_node entry, const char* name, std::string_view text) {
  pugi::xml_node field = entry.append_child(name);
  // An empty value gets no text node; child_value then reads it back as empty text.
  if (!text.empty()) field.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// The document with its root and list element; the caller adds the entries.
struct TXmlOut {
  explicit TXmlOut(const char* list_name) { list = doc.append_child(kRoot).append_child(list_name); }

  std::string Text() const {
    std::ostringstream out;
    // Control characters other than tab, CR and LF have no place in XML 1.0, not
    // even as character references: they are left out rather than written in a form
    // strict parsers refuse.
    doc.save(out, "  ", pugi::format_default | pugi::format_skip_control_chars, pugi::encoding_utf8);
    return out.str();
  }

  pugi::xml_document doc;
  pugi::xml_node list;
};

// Trims spaces, tabs, CRs and LFs from both ends. It then accepts "true" or "false" through
// SameWord, or else a whole-string integer where nonzero means true: " -1 " gives true. Empty
// text, other words and integers that overflow long long throw EConvertError, which quotes the
// untrimmed text and the field name.
bool ReadBool(std::string_view name, const char* text) {
  std::string_view v(text);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r' || v.front() == '\n'))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
    v.remove_suffix(1);
  if (SameWord(v, "true")) return true;
  if (SameWord(v, "false")) return false;
  long long n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  if (!v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size()) return n != 0;
  throw EConvertError("'" + std::string(text) + "' is not a valid boolean value for \"" + std::string(name) + "\"");
}

// Parses the text, then calls read(entry) for every entry element of every list
// element under the root. Throws EXmlError for text that is not well-formed.
template <typename Read>
void ForEachEntry(std::string_view xml, const char* list_name, const char* entry_name, Read&& read) {
  pugi::xml_document doc;
  // Whitespace-only text of a field is a value like any other.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                      pugi::encoding_utf8);
  if (!parsed)
    throw EXmlError(std::string("XML error: ") + parsed.description() + " at offset " +
                    std::to_string(parsed.offset));
  // The root is the first element, whatever its name. Lists and entries with other names are
  // skipped.
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node list : root.children(list_name))
    for (pugi::xml_node entry : list.children(entry_name)) read(entry);
}

}  // namespace

template <>
std::string TvEmailCollection::ToXml() const {
  TXmlOut out("emails");
  for (int i = 0; i < Count(); ++i) {
    const TvEmail& e = Items(i);
    pugi::xml_node entry = out.list.append_child("email");
    AddField(entry, "emailaddress", e.EmailAddress);
    AddField(entry, "emailtype", FieldTypeText(e.EmailType));
    AddField(entry, "preferred", BoolText(e.Preferred));
  }
  return out.Text();
}

template <>
std::string TvPhoneCollection::ToXml() const {
  // The loop casts the index 0..6 to TvPhoneType, so the position of each name here must match its
  // enumerator value.
  static constexpr const char* kTypes[] = {"istext", "isvoice", "isfax", "iscell", "isvideo", "ispager", "istextphone"};
  TXmlOut out("phones");
  for (int i = 0; i < Count(); ++i) {
    const TvPhone& p = Items(i);
    pugi::xml_node entry = out.list.append_child("phone");
    AddField(entry, "phonenumber", p.PhoneNumber);
    AddField(entry, "preferred", BoolText(p.Preferred));
    AddField(entry, "fieldtype", FieldTypeText(p.FieldType));
    for (int t = 0; t < 7; ++t) AddField(entry, kTypes[t], BoolText(p.PhoneType.Contains(static_cast<TvPhoneType>(t))));
  }
  return out.Text();
}

template <>
std::string TvAddressCollection::ToXml() const {
  TXmlOut out("addresses");
  for (int i = 0; i < Count(); ++i) {
    const TvAddress& a = Items(i);
    pugi::xml_node entry = out.list.append_child("address");
    AddField(entry, "pobox", a.POBox);
    AddField(entry, "street", a.Street);
    AddField(entry, "country", a.Country);
    AddField(entry, "number", a.Number);
    AddField(entry, "postcode", a.PostCode);
    AddField(entry, "city", a.City);
    AddField(entry, "region", a.Region);
    AddField(entry, "addresstype", FieldTypeText(a.AddressType));
    AddField(entry, "mailinglabel", LabelText(a.MailingLabel));
    AddField(entry, "preferred", BoolText(a.Preferred));
  }
  return out.Text();
}

template <>
void TvEmailCollection::LoadFromXml(std::string_view xml_data) {
  // Entries are gathered into a separate collection so that an exception thrown partway through
  // leaves this collection unchanged.
  TvEmailCollection read(GetOwner());
  // Empty text is not parsed and simply empties the collection.
  if (!xml_data.empty()) {
    ForEachEntry(xml_data, "emails", "email", [&](pugi::xml_node entry) {
      TvEmail& e = read.Add();
      for (pugi::xml_node f : entry.children()) {
        const std::string_view name = f.name();
        if (name == "emailaddress") e.EmailAddress = f.child_value();
        else if (name == "emailtype") e.EmailType = FieldTypeOf(f.child_value());
        else if (name == "preferred") e.Preferred = ReadBool(name, f.child_value());
      }
    });
  }
  // Runs only after every entry has been read.
  Clear();
  AppendFrom(read);
}

template <>
void TvPhoneCollection::LoadFromXml(std::string_view xml_data) {
  static constexpr std::pair<const char*, TvPhoneType> kTypes[] = {
      {"istext", ptText},   {"isvoice", ptVoice}, {"isfax", ptFax},           {"iscell", ptCell},
      {"isvideo", ptVideo}, {"ispager", ptPager}, {"istextphone", ptTextPhone}};
  TvPhoneCollection read(GetOwner());
  if (!xml_data.empty()) {
    ForEachEntry(xml_data, "phones", "phone", [&](pugi::xml_node entry) {
      TvPhone& p = read.Add();
      for (pugi::xml_node f : entry.children()) {
        const std::string_view name = f.name();
        if (name == "phonenumber") p.PhoneNumber = f.child_value();
        else if (name == "preferred") p.Preferred = ReadBool(name, f.child_value());
        else if (name == "fieldtype") p.FieldType = FieldTypeOf(f.child_value());
        // This loop runs for every field, including those matched above; their names are not in
        // kTypes, so they pass through. A flag missing from the entry keeps the value it has in a
        // newly added TvPhone.
        for (const auto& [type_name, type] : kTypes) {
          if (name != type_name) continue;
          if (ReadBool(name, f.child_value())) p.PhoneType.Include(type);
          else p.PhoneType.Exclude(type);
        }
      }
    });
  }
  Clear();
  AppendFrom(read);
}

template <>
void TvAddressCollection::LoadFromXml(std::string_view xml_data) {
  TvAddressCollection read(GetOwner());
  if (!xml_data.empty()) {
    ForEachEntry(xml_data, "addresses", "address", [&](pugi::xml_node entry) {
      TvAddress& a = read.Add();
      for (pugi::xml_node f : entry.children()) {
        const std::string_view name = f.name();
        if (name == "pobox") a.POBox = f.child_value();
        else if (name == "street") a.Street = f.child_value();
        else if (name == "country") a.Country = f.child_value();
        else if (name == "number") a.Number = f.child_value();
        else if (name == "postcode") a.PostCode = f.child_value();
        else if (name == "city") a.City = f.child_value();
        else if (name == "region") a.Region = f.child_value();
        else if (name == "addresstype") a.AddressType = FieldTypeOf(f.child_value());
        else if (name == "mailinglabel") a.MailingLabel = LabelLines(f.child_value());
        else if (name == "preferred") a.Preferred = ReadBool(name, f.child_value());
      }
    });
  }
  Clear();
  AppendFrom(read);
}

}  // namespace vcard
