/*
 * Tests how the vCard reader turns text into contacts. Each ReadCard case wraps a fragment in
 * BEGIN/END unless it already has them, loads it from a memory stream and compares one field of
 * the first contact, rendered by a small lambda, with the expected string. FileEncoding feeds
 * whole files as raw bytes to check BOM and charset detection. LoadAndInsert checks that a failed
 * load keeps the list, that insert appends and that load replaces. Dates and Helpers call the
 * parsing functions directly.
 */
#include "vcard/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "test_images.h"
#include "vcard/base64.h"
#include "vcard/date_time.h"
#include "base/byte_stream.h"

namespace {

using namespace vcard;

// Every ReadCard and FileEncoding case goes through here, so the reader always sees a memory
// stream and never a file.
void Load(TvCard& card, std::string_view text) {
  xls::TMemoryStream stream(text.data(), text.size());
  card.LoadFromStream(stream);
}

// Puts sep between items and not after the last one, so {"a","","b"} gives "a||b" and an empty
// vector gives "".
std::string Joined(const std::vector<std::string>& v, const char* sep = "|") {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

// A serial of 0 stands for "no date", so parsers that reject their input show up as "none" in the
// expectations.
std::string Date(double v) {
  if (v == 0) return "none";
  TDateTimeParts p = DecodeDateTime(v);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
  return buf;
}

// Names come out in enum order, not input order: TYPE=cell,voice gives "VOICE,CELL". The table
// must list the seven names in the order of the TvPhoneType values.
std::string Types(TvPhoneTypes t) {
  static const char* const kNames[] = {"TEXT", "VOICE", "FAX", "CELL", "VIDEO", "PAGER", "TEXTPHONE"};
  std::string out;
  for (int i = 0; i < 7; ++i)
    if (t.Contains(static_cast<TvPhoneType>(i))) out += std::string(out.empty() ? "" : ",") + kNames[i];
  return out;
}

// One card's text (without BEGIN/END unless given) and what one field reads as.
struct CardCase {
  const char* name;
  std::string text;
  std::function<std::string(const TvContact&)> field;
  std::string expected;
  // Gives gtest the case name in failure messages instead of a byte dump of the struct.
  friend void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }
};

class ReadCard : public ::testing::TestWithParam<CardCase> {};

TEST_P(ReadCard, FieldReadsAsACarefulReaderReadsIt) {
  const CardCase& c = GetParam();
  TvCard card;
  std::string text = c.text;
  // Cases that test BEGIN/END or line endings supply their own envelope, which skips this
  // wrapping.
  if (text.find("BEGIN:") == std::string::npos) text = "BEGIN:VCARD\r\n" + text + "\r\nEND:VCARD\r\n";
  Load(card, text);
  // Stops the test before index 0 is read from an empty list.
  ASSERT_GE(card.vContacts.Count(), 1);
  EXPECT_EQ(c.field(card.vContacts[0]), c.expected);
}

auto FN = [](const TvContact& c) { return c.FullName; };
auto Note = [](const TvContact& c) { return Joined(c.Note); };
auto Street = [](const TvContact& c) { return c.Addresses.Count() ? c.Addresses[0].Street : "<none>"; };
auto Adr = [](const TvContact& c) {
  if (!c.Addresses.Count()) return std::string("<none>");
  const TvAddress& a = c.Addresses[0];
  // The seven components come out in ADR order, so a leading "|" means an empty PO box.
  return Joined({a.POBox, a.Number, a.Street, a.City, a.Region, a.PostCode, a.Country}) + " label=" +
         Joined(a.MailingLabel);
};
auto N = [](const TvContact& c) {
  return Joined({c.LastName, c.FirstName, c.MiddleName, c.NamePrefix, c.NameSuffix});
};
auto Tel = [](const TvContact& c) {
  if (!c.PhoneNumbers.Count()) return std::string("<none>");
  const TvPhone& p = c.PhoneNumbers[0];
  return p.PhoneNumber + " [" + Types(p.PhoneType) + "]" + (p.Preferred ? " pref" : "");
};
auto Email = [](const TvContact& c) {
  if (!c.Emails.Count()) return std::string("<none>");
  const TvEmail& e = c.Emails[0];
  static const char* const kTypes[] = {"home", "work", "other"};
  // Indexes by the enum value, so the names must follow the order of ftHome, ftWork and ftOther.
  return e.EmailAddress + " " + kTypes[e.EmailType] + (e.Preferred ? " pref" : "");
};
auto Photo = [](const TvContact& c) {
  static const char* const kTypes[] = {"GIF", "JPEG", "PNG"};
  // A URL photo prints its URL; any other encoding prints the base64 text the reader kept.
  return std::string(c.PhotoEncoding == feExternalURL ? "url " + c.PhotoURL : "data " + c.PhotoStr) + " " +
         kTypes[c.PhotoType];
};

// The first case checks that a quoted-printable line ending in "=" continues on the next line and
// that the continuation's leading space is kept as content. The second checks that a soft break
// made with CRLF is still joined in a file whose lines end in LF. In the fold case, one leading
// space or tab is removed from each continuation: "  lundi" keeps one space and "\tmatin" keeps
// none, which gives "Rappeler lundimatin". A line with no colon is skipped and later lines still
// parse.
INSTANTIATE_TEST_SUITE_P(
    LineStructure, ReadCard,
    ::testing::Values(
        CardCase{"SoftLineBreakJoinsQuotedPrintable",
                 "VERSION:2.1\r\nADR;ENCODING=QUOTED-PRINTABLE:;;3 all=E9e=\r\n des =C9rables;Paris;;75001;", Street,
                 "3 allée des Érables"},
        CardCase{"SoftLineBreakInFileOfThisWriter",
                 "VERSION:2.1\nADR;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE;HOME:;;" + std::string(77, 'a') +
                     "=\r\nbc;Paris;;;",
                 Street, std::string(77, 'a') + "bc"},
        CardCase{"FoldedLineUnfolds", "VERSION:3.0\r\nNOTE:Rappeler\r\n  lundi\r\n\tmatin", Note,
                 "Rappeler lundimatin"},
        CardCase{"CrCrLfLineEnds", "BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nFN:Alice\r\r\nEND:VCARD\r\r\n", FN, "Alice"},
        CardCase{"LfAndLoneCrLineEnds", "BEGIN:VCARD\nVERSION:3.0\rFN:Alice\nEND:VCARD", FN, "Alice"},
        CardCase{"BlankLinesSkipped", "BEGIN:VCARD\r\n\r\n   \r\nVERSION:3.0\r\n\r\nFN:Alice\r\n\r\nEND:VCARD", FN,
                 "Alice"},
        CardCase{"LineWithoutColonIsNoProperty", "VERSION:3.0\r\nFN\r\nN:Durand;Alice", N, "Durand|Alice|||"}),
    [](const auto& info) { return std::string(info.param.name); });

// "=3D" decodes to "=" and the result is not decoded again, so "A=3DB1" reads "A=B1". Bytes are
// read as Windows-1252 unless CHARSET says otherwise. QUOTED-PRINTABLE also works as a bare
// parameter and in lower case. Encoded CRLFs split a note into lines, and a trailing one adds no
// empty line. A charset name outside the built-in ones is still converted, as the Shift_JIS case
// expects.
INSTANTIATE_TEST_SUITE_P(
    QuotedPrintable, ReadCard,
    ::testing::Values(
        CardCase{"DecodedOnce", "VERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:A=3DB1", Note, "A=B1"},
        CardCase{"Utf8Charset", "VERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=C3=A9 =E2=82=AC", FN,
                 "René €"},
        CardCase{"Windows1252WhenNoCharset", "VERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:Caf=E9 =80", FN, "Café €"},
        CardCase{"Latin1Charset", "VERSION:2.1\r\nFN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:=C9t=E9", FN, "Été"},
        CardCase{"BareWordAndLowerCase", "VERSION:2.1\r\nfn;quoted-printable:=41=42", FN, "AB"},
        CardCase{"OnlyWhereTheParameterSaysSo", "VERSION:2.1\r\nFN:A=3DB", FN, "A=3DB"},
        CardCase{"LineBreaksOfANote", "VERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Un=0D=0ADeux=0D=0A", Note,
                 "Un|Deux"},
        CardCase{"OtherCharsetThroughTheSystem",
                 "VERSION:2.1\r\nFN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=93=8C=8B=9E", FN, "東京"}),
    [](const auto& info) { return std::string(info.param.name); });

// Structured values (N, ORG, ADR, CATEGORIES) split only at unescaped separators, while TITLE
// keeps its raw semicolon. ORG parts are joined with ", " and its trailing empty part is dropped.
// Categories are trimmed, so " Club " becomes "Club". Escapes are undone in one left-to-right
// pass. In the note, "\\\\n" becomes a literal backslash followed by n, while "\\n" and "\\N" each
// start a new line: the result is a\nb, c and d.
INSTANTIATE_TEST_SUITE_P(
    EscapesAndSeparators, ReadCard,
    ::testing::Values(
        CardCase{"NSplitsAtUnescapedSemicolonsOnly", "VERSION:3.0\r\nN:Du\\;rand;Al\\,ice;;Mme;", N,
                 "Du;rand|Al,ice||Mme|"},
        CardCase{"NWithTwoComponentsKeepsGivenName", "VERSION:3.0\r\nN:Smith;John", N, "Smith|John|||"},
        CardCase{"TitleKeepsItsSemicolon", "VERSION:3.0\r\nTITLE:Gérant; adjoint",
                 [](const TvContact& c) { return c.JobTitle; }, "Gérant; adjoint"},
        CardCase{"OrgComponentsJoined", "VERSION:3.0\r\nORG:Exemple\\, SARL;Ventes;",
                 [](const TvContact& c) { return c.Company; }, "Exemple, SARL, Ventes"},
        CardCase{"CategoriesSplitAtUnescapedCommas", "VERSION:3.0\r\nCATEGORIES:Amis proches,Tra\\,vail, Club ",
                 [](const TvContact& c) { return Joined(c.Categories); }, "Amis proches|Tra,vail|Club"},
        CardCase{"EscapesUndoneInOnePass", "VERSION:3.0\r\nNOTE:a\\\\nb\\nc\\Nd", Note, "a\\nb|c|d"},
        CardCase{"DoubleQuotesAreOrdinary", "VERSION:3.0\r\nFN:Le \"Patron\", Paul", FN, "Le \"Patron\", Paul"},
        CardCase{"AddressComponentsUnescaped", "VERSION:3.0\r\nADR:;B\\;2;1\\, rue A\\nCour;Paris;;75001;France",
                 Adr, "|B;2|1, rue A\nCour|Paris||75001|France label="}),
    [](const auto& info) { return std::string(info.param.name); });

// A quoted parameter value may hold ":" and ";", and "\\n" inside LABEL splits MailingLabel into
// lines. TYPE values are matched as whole words, so TEXTPHONE is not TEXT and HOMEPAGE is not
// HOME. PREF counts as a TYPE word, as a 2.1 bare word or as PREF=n, but PREFERRED does not. Words
// that are not phone types, such as WORK or home on TEL, are ignored. A quoted list is split like
// an unquoted one, and VALUE=uri strips the "tel:" scheme.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ReadCard,
    ::testing::Values(
        CardCase{"QuotedLabelWithColonAndSemicolon",
                 "VERSION:4.0\r\nADR;TYPE=work;LABEL=\"1 rue A; bât: B\\n75001 Paris\":;;1 rue A;Paris;;75001;", Adr,
                 "||1 rue A|Paris||75001| label=1 rue A; bât: B|75001 Paris"},
        CardCase{"TextphoneIsNotText", "VERSION:3.0\r\nTEL;TYPE=TEXTPHONE:1", Tel, "1 [TEXTPHONE]"},
        CardCase{"TypeListAndRepeatedType", "VERSION:3.0\r\nTEL;TYPE=cell,voice;type=PREF:1", Tel,
                 "1 [VOICE,CELL] pref"},
        CardCase{"BareWordsOf21", "VERSION:2.1\r\nTEL;WORK;FAX;PREF:1", Tel, "1 [FAX] pref"},
        CardCase{"PrefParameterOf40", "VERSION:4.0\r\nEMAIL;TYPE=work;PREF=1:a@b.fr", Email, "a@b.fr work pref"},
        CardCase{"WholeWordsOnly", "VERSION:3.0\r\nEMAIL;TYPE=HOMEPAGE;TYPE=PREFERRED:a@b.fr", Email,
                 "a@b.fr other"},
        CardCase{"QuotedTypeList", "VERSION:4.0\r\nTEL;TYPE=\"voice,home\";VALUE=uri:tel:+33-1", Tel,
                 "+33-1 [VOICE]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names are matched case-insensitively and in full after any "group." prefix is removed, so TELEX,
// EMAILS, NOTES and FNAME fill nothing. A LABEL in the same group as an ADR becomes that address's
// mailing label. When a single-valued property repeats, the first occurrence wins.
INSTANTIATE_TEST_SUITE_P(
    PropertyNames, ReadCard,
    ::testing::Values(
        CardCase{"GroupPrefixStripped", "VERSION:3.0\r\nitem1.EMAIL;type=INTERNET;type=WORK:a@b.fr", Email,
                 "a@b.fr work"},
        CardCase{"GroupedLabelFollowsItsAddress",
                 "VERSION:3.0\r\nitem1.ADR;type=HOME:;;1 rue A;Paris;;;\r\nitem1.LABEL:1 rue A\\nParis", Adr,
                 "||1 rue A|Paris||| label=1 rue A|Paris"},
        CardCase{"WholeNameCompared", "VERSION:3.0\r\nTELEX:1\r\nEMAILS:a\r\nNOTES:x\r\nFNAME:y\r\nFN:Alice",
                 [](const TvContact& c) {
                   // Packs four fields into one string so a single case checks that none of the
                   // look-alike names was taken for TEL, EMAIL, NOTE or FN.
                   return FN(c) + "/" + std::to_string(c.PhoneNumbers.Count()) + "/" +
                          std::to_string(c.Emails.Count()) + "/" + Note(c);
                 },
                 "Alice/0/0/"},
        CardCase{"LowerCaseNames", "version:3.0\r\nfn:Alice\r\nn:Durand;Alice", N, "Durand|Alice|||"},
        CardCase{"FirstOfRepeatedSingleProperty", "VERSION:4.0\r\nFN:Dr. Jean Dupont\r\nFN;LANGUAGE=ja:ジャン", FN,
                 "Dr. Jean Dupont"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first colon separates name from value, so UID keeps its URN whole. An invalid date or
// GEO leaves the field at 0 and the lines after it are still read. REV converts to UTC:
// 16:07:09+02:00 becomes 14:07:09. GEO accepts the 3.0 form "lat;lon" and the 4.0 geo: URI, whose
// ";u=10" parameter is dropped. std::to_string prints six decimals. An escaped colon in URL is
// unescaped.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadCard,
    ::testing::Values(
        CardCase{"UidKeepsItsWholeValue", "VERSION:4.0\r\nUID:urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6",
                 [](const TvContact& c) { return c.ID; }, "urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6"},
        CardCase{"NamePrefixAndSuffixRead", "VERSION:3.0\r\nN:Durand;Alice;Marie;Mme;PhD", N,
                 "Durand|Alice|Marie|Mme|PhD"},
        CardCase{"BadBirthdayLeavesItEmpty", "VERSION:3.0\r\nBDAY:1990-13-45\r\nFN:Alice",
                 [](const TvContact& c) { return Date(c.BirthDay) + " " + c.FullName; }, "none Alice"},
        CardCase{"BirthdayExtendedForm", "VERSION:3.0\r\nBDAY:1990-07-14",
                 [](const TvContact& c) { return Date(c.BirthDay); }, "1990-07-14 00:00:00"},
        CardCase{"RevWithZoneInUtc", "VERSION:3.0\r\nREV:2024-03-05T16:07:09+02:00",
                 [](const TvContact& c) { return Date(c.Updated); }, "2024-03-05 14:07:09"},
        CardCase{"Geo30", "VERSION:3.0\r\nGEO:48.85;2.35",
                 [](const TvContact& c) {
                   return std::to_string(c.GeoLocation.Latitude) + " " + std::to_string(c.GeoLocation.Longitude);
                 },
                 "48.850000 2.350000"},
        CardCase{"Geo40Uri", "VERSION:4.0\r\nGEO:geo:-33.5,151.25;u=10",
                 [](const TvContact& c) {
                   return std::to_string(c.GeoLocation.Latitude) + " " + std::to_string(c.GeoLocation.Longitude);
                 },
                 "-33.500000 151.250000"},
        CardCase{"BadGeoLeftEmpty", "VERSION:3.0\r\nGEO:north;east\r\nFN:Alice",
                 [](const TvContact& c) { return std::to_string(c.GeoLocation.Latitude) + " " + c.FullName; },
                 "0.000000 Alice"},
        CardCase{"TelUriOf40", "VERSION:4.0\r\nTEL;VALUE=uri;TYPE=cell:tel:+33-6-00-00-00-01", Tel,
                 "+33-6-00-00-00-01 [CELL]"},
        CardCase{"UrlWithEscapedColon", "VERSION:3.0\r\nURL:http\\://exemple.fr",
                 [](const TvContact& c) { return c.WebsiteURL; }, "http://exemple.fr"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each version marks a URL photo differently: VALUE=URL, VALUE=uri after TYPE, or only a MEDIATYPE
// in 4.0. A data: URI has its whitespace removed ("iVBOR w0K" becomes "iVBORw0K") and its type
// taken from the media type. In 3.0, base64 is recognised without an ENCODING parameter. In 2.1,
// unindented continuation lines belong to the base64 value until a blank line, and the FN that
// follows is still read.
INSTANTIATE_TEST_SUITE_P(
    Photos, ReadCard,
    ::testing::Values(
        CardCase{"UrlOf21", "VERSION:2.1\r\nPHOTO;VALUE=URL;TYPE=GIF:http://exemple.fr/a.gif", Photo,
                 "url http://exemple.fr/a.gif GIF"},
        CardCase{"UrlOf30ValueLast", "VERSION:3.0\r\nPHOTO;TYPE=PNG;VALUE=uri:https://exemple.fr/a.png", Photo,
                 "url https://exemple.fr/a.png PNG"},
        CardCase{"UriOf40", "VERSION:4.0\r\nPHOTO;MEDIATYPE=image/gif:http://exemple.fr/a.gif", Photo,
                 "url http://exemple.fr/a.gif GIF"},
        CardCase{"DataUriOf40", "VERSION:4.0\r\nPHOTO:data:image/png;base64,iVBOR w0K", Photo, "data iVBORw0K PNG"},
        CardCase{"Base64Of30WithoutEncoding", "VERSION:3.0\r\nPHOTO;TYPE=GIF:R0lGODlh", Photo, "data R0lGODlh GIF"},
        CardCase{"UnindentedBase64Of21",
                 "VERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\r\nAAAA\r\nBBBB\r\n\r\nFN:Alice",
                 [](const TvContact& c) { return Photo(c) + " " + c.FullName; }, "data /9j/AAAABBBB JPEG Alice"}),
    [](const auto& info) { return std::string(info.param.name); });

// A card without VERSION reads as 3.0, and a line outside any card is ignored. The nested
// BEGIN/END after AGENT must neither add a contact nor close the outer card, which is why TITLE,
// after the inner END, still lands on contact C.
TEST(ReadFile, CardsAndVersions) {
  TvCard card;
  Load(card,
       "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n"
       "FN:outside any card\r\n"
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:C\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Agent\r\nEND:VCARD\r\n"
       "TITLE:Boss\r\nEND:VCARD\r\n");
  ASSERT_EQ(card.vContacts.Count(), 3);
  EXPECT_EQ(card.vContacts[0].vCardVersion, vv21);
  EXPECT_EQ(card.vContacts[1].vCardVersion, vv30);  // no VERSION line
  EXPECT_EQ(card.vContacts[2].vCardVersion, vv40);
  // A 2.1 AGENT's embedded card is not a contact of the list and does not end the outer one.
  EXPECT_EQ(card.vContacts[2].FullName, "C");
  EXPECT_EQ(card.vContacts[2].JobTitle, "Boss");
}

struct EncodingCase {
  const char* name;
  std::string bytes;
  std::string fn;
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

// Writes each char16_t code unit as two bytes in the chosen order after an optional BOM. For
// example, 'é' in little-endian gives E9 then 00. Only code units are handled, so the strings must
// stay within single units.
std::string Utf16(std::u16string_view s, bool big_endian, bool bom) {
  std::string out;
  if (bom) out += big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : s) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

class FileEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FileEncoding, TextReadsInItsEncoding) {
  TvCard card;
  Load(card, GetParam().bytes);
  ASSERT_EQ(card.vContacts.Count(), 1);
  EXPECT_EQ(card.vContacts[0].FullName, GetParam().fn);
}

// UTF-8 and UTF-16 are recognised by their BOMs, and UTF-16LE also without one. Bytes with no BOM
// are read as Windows-1252. If a line of a 2.1 card names a CHARSET, that charset also applies to
// the card's unlabelled bytes, including those on earlier lines such as FN. A fold may split a
// multi-byte UTF-8 character, so the lines must be joined before the bytes are decoded.
INSTANTIATE_TEST_SUITE_P(
    Files, FileEncoding,
    ::testing::Values(
        EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" "BEGIN:VCARD\r\nFN:Chloé\r\nEND:VCARD", "Chloé"},
        EncodingCase{"Utf16LeWithBom", Utf16(u"BEGIN:VCARD\r\nFN:Chloé €\r\nEND:VCARD", false, true), "Chloé €"},
        EncodingCase{"Utf16BeWithBom", Utf16(u"BEGIN:VCARD\r\nFN:Chloé\r\nEND:VCARD", true, true), "Chloé"},
        EncodingCase{"Utf16LeWithoutBom", Utf16(u"BEGIN:VCARD\r\nFN:Chloé\r\nEND:VCARD", false, false), "Chloé"},
        EncodingCase{"Windows1252Bytes", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Chlo\xE9 \x80\r\nEND:VCARD", "Chloé €"},
        EncodingCase{"FileCharsetForUnlabelledBytes",
                     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:\xC1\xE8\xDE\r\n"
                     "LABEL;CHARSET=Windows-1253;QUOTED-PRINTABLE:=C1\r\nEND:VCARD",
                     "Αθή"},
        EncodingCase{"FoldCutsAUtf8Character", "BEGIN:VCARD\r\nFN:Chlo\xC3\r\n \xA9\r\nEND:VCARD", "Chloé"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file load must throw without clearing contact A. InsertFromStream then appends B and sets
// B's owning collection to the card's list. Load after that replaces the whole list, leaving only
// C.
TEST(LoadAndInsert, FailedLoadKeepsTheListAndInsertAppends) {
  TvCard card;
  Load(card, "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD");
  EXPECT_ANY_THROW(card.LoadFromFile("/nonexistent/dir/contacts.vcf"));
  ASSERT_EQ(card.vContacts.Count(), 1);
  EXPECT_EQ(card.vContacts[0].FullName, "A");

  const std::string_view second = "BEGIN:VCARD\r\nFN:B\r\nEND:VCARD";
  xls::TMemoryStream more(second.data(), second.size());
  card.InsertFromStream(more);
  ASSERT_EQ(card.vContacts.Count(), 2);
  EXPECT_EQ(card.vContacts[1].FullName, "B");
  EXPECT_EQ(card.vContacts[1].GetCollection(), &card.vContacts);

  Load(card, "BEGIN:VCARD\r\nFN:C\r\nEND:VCARD");
  ASSERT_EQ(card.vContacts.Count(), 1);
  EXPECT_EQ(card.vContacts[0].FullName, "C");
}

// The GIF decodes into Photo. For the second contact, the bytes cannot be decoded, so Photo stays
// empty, PhotoStr keeps the base64 text, the FN after it is still read, and writing the contact
// puts the kept text back out.
TEST(LoadAndInsert, PhotosDecodeAndAnUndecodablePhotoKeepsItsText) {
  const std::string gif = vCardBase64Encode(vcard_test::Gif1x1());
  // A JPEG start followed by bytes no decoder accepts.
  const std::string bad = vCardBase64Encode(std::vector<std::uint8_t>(60, 0xFF));
  TvCard card;
  Load(card, "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=GIF:" + gif +
                 "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + bad +
                 "\r\nFN:After\r\nEND:VCARD\r\n");
  ASSERT_EQ(card.vContacts.Count(), 2);
  EXPECT_EQ(card.vContacts[0].Photo.Kind(), TGraphicKind::GIF);
  TvContact& c = card.vContacts[1];
  EXPECT_TRUE(c.Photo.Empty());
  EXPECT_EQ(c.PhotoStr, bad);
  EXPECT_EQ(c.FullName, "After");
  EXPECT_NE(card.ContactToString(c).find(bad.substr(0, 74)), std::string::npos);
}

struct DateCase {
  std::string text;
  std::string date;      // ParseDate
  std::string datetime;  // ParseDateTime
};

class Dates : public ::testing::TestWithParam<DateCase> {};

// Both parsers get the same text. ParseDate keeps only the calendar date as written, with no zone
// shift, while ParseDateTime converts to UTC.
TEST_P(Dates, ReadOrLeftEmpty) {
  EXPECT_EQ(Date(ParseDate(GetParam().text)), GetParam().date);
  EXPECT_EQ(Date(ParseDateTime(GetParam().text)), GetParam().datetime);
}

// Zone examples: 09:07:09-0500 plus 5 hours is 14:07:09, and 2024-03-06T01:07:09+11:00 minus 11
// hours is 14:07:09 on the 5th, though ParseDate still reports the 6th. Fractional seconds are
// dropped. A date without a year ("--0714") gets year 1604. 2000-02-29 is valid and 1900-02-29 is
// not. A bad month, hour or time, a six-digit date, the empty string and plain text all give 0.
INSTANTIATE_TEST_SUITE_P(
    Forms, Dates,
    ::testing::Values(DateCase{"19900714", "1990-07-14 00:00:00", "1990-07-14 00:00:00"},
                      DateCase{"1990-07-14", "1990-07-14 00:00:00", "1990-07-14 00:00:00"},
                      DateCase{"2024-03-05T14:07:09Z", "2024-03-05 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"20240305T140709Z", "2024-03-05 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"20240305T140709", "2024-03-05 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"2024-03-05T14:07:09.250Z", "2024-03-05 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"20240305T090709-0500", "2024-03-05 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"2024-03-06T01:07:09+11:00", "2024-03-06 00:00:00", "2024-03-05 14:07:09"},
                      DateCase{"--0714", "1604-07-14 00:00:00", "1604-07-14 00:00:00"},
                      DateCase{"--07-14", "1604-07-14 00:00:00", "1604-07-14 00:00:00"},
                      DateCase{"2000-02-29", "2000-02-29 00:00:00", "2000-02-29 00:00:00"},
                      DateCase{"1900-02-29", "none", "none"},
                      DateCase{"1990-31-07", "none", "none"},
                      DateCase{"1990-07-14T25:00:00", "none", "none"},
                      DateCase{"1990-07-14Tnoon", "none", "none"},
                      DateCase{"199007", "none", "none"},
                      DateCase{"", "none", "none"},
                      DateCase{"not a date", "none", "none"}));

// QPDecodeBreaks and QPDecode work in one pass, so a decoded "=" never starts a new escape.
// QPDecode accepts lower-case hex, keeps invalid or truncated escapes ("=ZZ", "=4") as written,
// and returns its input unchanged when its flag is false. ParamsOf returns the text between the
// name and the first colon outside quotes, or "" when there are no parameters. ValueOf takes what
// follows that colon, trims trailing space and undoes escapes. HasPref and FieldTypeOf match whole
// words, and with both work and home given, FieldTypeOf reports ftHome. SplitUnescaped keeps
// escapes in its pieces and keeps a trailing empty piece.
TEST(Helpers, QuotedPrintableAndLineParts) {
  EXPECT_EQ(QPDecodeBreaks("A=3D0A=0D=0Ab"), "A=0A\r\nb");
  EXPECT_EQ(QPDecode("A=3DB1", true), "A=B1");
  EXPECT_EQ(QPDecode("caf=E9=c3=a9", true), "caf\xE9\xC3\xA9");
  EXPECT_EQ(QPDecode("A=ZZ=4", true), "A=ZZ=4");
  EXPECT_EQ(QPDecode("A=3DB1", false), "A=3DB1");
  EXPECT_EQ(ParamsOf("TEL;TYPE=CELL:06"), "TYPE=CELL");
  EXPECT_EQ(ParamsOf("ADR;LABEL=\"a:b;c\";TYPE=HOME:;;x"), "LABEL=\"a:b;c\";TYPE=HOME");
  EXPECT_EQ(ParamsOf("FN:Alice"), "");
  EXPECT_EQ(ValueOf("TITLE:Gérant; adjoint "), "Gérant; adjoint");
  EXPECT_EQ(ValueOf("ADR;LABEL=\"a:b\":;;x\\,y"), ";;x,y");
  EXPECT_TRUE(HasPref("TYPE=HOME,PREF"));
  EXPECT_TRUE(HasPref("PREF=1"));
  EXPECT_FALSE(HasPref("TYPE=PREFERRED"));
  EXPECT_EQ(FieldTypeOf("TYPE=work;TYPE=home"), ftHome);
  EXPECT_EQ(FieldTypeOf("WORK"), ftWork);
  EXPECT_EQ(FieldTypeOf("TYPE=HOMEPAGE"), ftOther);
  EXPECT_EQ(PhoneTypesOf("TEXTPHONE"), (TvPhoneTypes{ptTextPhone}));
  EXPECT_EQ(PhoneTypesOf("TYPE=text,voice;TYPE=fax"), (TvPhoneTypes{ptText, ptVoice, ptFax}));
  EXPECT_EQ(SplitUnescaped("a\\;b;c;", ';'), (std::vector<std::string>{"a\\;b", "c", ""}));
}

}  // namespace
