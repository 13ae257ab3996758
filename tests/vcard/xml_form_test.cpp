/*
 * Checks the XML form of a contact's email, phone and address collections: ToXml must give exact
 * text, and LoadFromXml must read that text, and text from other programs, back into entries. Each
 * Summary flattens a collection into one string of bracketed, bar-separated fields, so a whole
 * collection compares in a single expectation. XmlForm writes from one new contact and reads into
 * a second, XmlInput starts from an address that every load must replace, and the failure test
 * checks that a load which throws leaves the entries as they were.
 */
#include "vcard/xml_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace vcard;

// Any field type other than home and work prints as other.
const char* Type(TvFieldType t) { return t == ftHome ? "home" : t == ftWork ? "work" : "other"; }

std::string Summary(const TvEmailCollection& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i)
    out += "[" + c[i].EmailAddress + "|" + Type(c[i].EmailType) + (c[i].Preferred ? "|pref" : "") + "]";
  return out;
}

// Mask prints the phone types as a number; the cases below show cell alone as 8 and text with cell
// as 9, so text counts 1.
std::string Summary(const TvPhoneCollection& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i)
    out += "[" + c[i].PhoneNumber + "|" + Type(c[i].FieldType) + "|" + std::to_string(c[i].PhoneType.Mask()) +
           (c[i].Preferred ? "|pref" : "") + "]";
  return out;
}

std::string Summary(const TvAddressCollection& c) {
  std::string out;
  for (int i = 0; i < c.Count(); ++i) {
    const TvAddress& a = c[i];
    out += "[" + a.POBox + "|" + a.Number + "|" + a.Street + "|" + a.City + "|" + a.Region + "|" + a.PostCode +
           "|" + a.Country + "|" + Type(a.AddressType) + "|";
    // Each label line ends with /, so no label and a single empty line give different summaries.
    for (const auto& l : a.MailingLabel) out += l + "/";
    out += std::string(a.Preferred ? "|pref" : "") + "]";
  }
  return out;
}

// A collection filled by code, its XML text, and the summary it reads back as.
struct XmlCase {
  const char* name;
  // Holds the XML expected from to_xml, and load holds the summary expected after reading that
  // same XML back.
  std::function<std::string(TvContact&)> to_xml;    // fills and returns ToXml()
  std::string xml;
  std::function<std::string(TvContact&, const std::string&)> load;  // LoadFromXml, then Summary
  std::string summary;
  friend void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }
};

class XmlForm : public ::testing::TestWithParam<XmlCase> {};

TEST_P(XmlForm, WritesThisTextAndReadsItBack) {
  const XmlCase& c = GetParam();
  TvCard card;
  // Writing and reading use two contacts of one card, so the summary shows only what was read.
  EXPECT_EQ(c.to_xml(card.vContacts.Add()), c.xml);
  EXPECT_EQ(c.load(card.vContacts.Add(), c.xml), c.summary);
}

// Every ToXml text begins with this declaration line.
const char* const kHead = "<?xml version=\"1.0\"?>\n";

// Rules pinned here: Preferred is written as -1 or 0, and email and field types in capitals; &, <
// and > become entities and come back on reading; phone types are seven booleans in a fixed order;
// address elements come in a fixed order, with empty fields as self-closing elements while a blank
// field keeps its space; label lines share one element with CRLF after each; the control
// characters tried here are dropped, but a tab is kept.
INSTANTIATE_TEST_SUITE_P(
    Collections, XmlForm,
    ::testing::Values(
        XmlCase{"EmptyEmails", [](TvContact& c) { return c.Emails.ToXml(); },
                std::string(kHead) + "<webdavcollection>\n  <emails />\n</webdavcollection>\n",
                [](TvContact& c, const std::string& x) { c.Emails.LoadFromXml(x); return Summary(c.Emails); }, ""},
        XmlCase{"Emails",
                [](TvContact& c) {
                  auto& a = c.Emails.Add();
                  a.EmailAddress = "élo@exemple.fr";
                  a.EmailType = ftWork;
                  a.Preferred = true;
                  auto& b = c.Emails.Add();
                  b.EmailAddress = "a<b>&c";
                  b.EmailType = ftOther;
                  return c.Emails.ToXml();
                },
                std::string(kHead) +
                    "<webdavcollection>\n  <emails>\n    <email>\n      <emailaddress>élo@exemple.fr</emailaddress>\n"
                    "      <emailtype>WORK</emailtype>\n      <preferred>-1</preferred>\n    </email>\n"
                    "    <email>\n      <emailaddress>a&lt;b&gt;&amp;c</emailaddress>\n"
                    "      <emailtype>OTHER</emailtype>\n      <preferred>0</preferred>\n    </email>\n"
                    "  </emails>\n</webdavcollection>\n",
                [](TvContact& c, const std::string& x) { c.Emails.LoadFromXml(x); return Summary(c.Emails); },
                "[élo@exemple.fr|work|pref][a<b>&c|other]"},
        XmlCase{"PhoneTypesAsSevenBooleans",
                [](TvContact& c) {
                  auto& p = c.PhoneNumbers.Add();
                  p.PhoneNumber = "06 00";
                  // Text is set before cell, but each is written at its own fixed place, and
                  // together they read back as mask 9.
                  p.PhoneType = {ptText, ptCell};
                  p.FieldType = ftWork;
                  return c.PhoneNumbers.ToXml();
                },
                std::string(kHead) +
                    "<webdavcollection>\n  <phones>\n    <phone>\n      <phonenumber>06 00</phonenumber>\n"
                    "      <preferred>0</preferred>\n      <fieldtype>WORK</fieldtype>\n"
                    "      <istext>-1</istext>\n      <isvoice>0</isvoice>\n      <isfax>0</isfax>\n"
                    "      <iscell>-1</iscell>\n      <isvideo>0</isvideo>\n      <ispager>0</ispager>\n"
                    "      <istextphone>0</istextphone>\n    </phone>\n  </phones>\n</webdavcollection>\n",
                [](TvContact& c, const std::string& x) {
                  c.PhoneNumbers.LoadFromXml(x);
                  return Summary(c.PhoneNumbers);
                },
                "[06 00|work|9]"},
        XmlCase{"AddressWithPOBoxLabelAndBlankText",
                [](TvContact& c) {
                  auto& a = c.Addresses.Add();
                  a.POBox = "BP 12";
                  a.Street = "3 allée des Érables";
                  // A city of one space is written as text, not as an empty element, and reads
                  // back as the space.
                  a.City = " ";
                  a.Country = "France";
                  a.MailingLabel = {"3 allée des Érables", "75001 Paris"};
                  a.Preferred = true;
                  return c.Addresses.ToXml();
                },
                std::string(kHead) +
                    "<webdavcollection>\n  <addresses>\n    <address>\n      <pobox>BP 12</pobox>\n"
                    "      <street>3 allée des Érables</street>\n      <country>France</country>\n"
                    "      <number />\n      <postcode />\n      <city> </city>\n      <region />\n"
                    "      <addresstype>HOME</addresstype>\n"
                    "      <mailinglabel>3 allée des Érables\r\n75001 Paris\r\n</mailinglabel>\n"
                    "      <preferred>-1</preferred>\n    </address>\n  </addresses>\n</webdavcollection>\n",
                [](TvContact& c, const std::string& x) {
                  c.Addresses.LoadFromXml(x);
                  return Summary(c.Addresses);
                },
                "[BP 12||3 allée des Érables| |||France|home|3 allée des Érables/75001 Paris/|pref]"},
        XmlCase{"ControlCharactersLeftOut",
                [](TvContact& c) {
                  // The email type is left unset and is written as HOME, and the two control bytes
                  // vanish, so the address reads back as a, b, c, tab, d.
                  c.Emails.Add().EmailAddress = std::string("a\x01") + "b\x1F" + "c\td";
                  return c.Emails.ToXml();
                },
                std::string(kHead) +
                    "<webdavcollection>\n  <emails>\n    <email>\n      <emailaddress>abc\td</emailaddress>\n"
                    "      <emailtype>HOME</emailtype>\n      <preferred>0</preferred>\n    </email>\n"
                    "  </emails>\n</webdavcollection>\n",
                [](TvContact& c, const std::string& x) { c.Emails.LoadFromXml(x); return Summary(c.Emails); },
                "[abc\td|home]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Input written by other programs: what each form reads as.
struct LoadCase {
  const char* name;
  std::string xml;
  std::string summary;
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class XmlInput : public ::testing::TestWithParam<LoadCase> {};

TEST_P(XmlInput, ReadsEntriesByName) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  // This address must be gone after every load, including the one from empty text, because loading
  // replaces the entries.
  c.Addresses.Add().Street = "before";
  c.Addresses.LoadFromXml(GetParam().xml);
  EXPECT_EQ(Summary(c.Addresses), GetParam().summary);
}

// Only address elements directly inside an addresses element are read, wherever that list sits
// under the root; unknown elements are skipped; names match with case, so Street is not street; a
// repeated element keeps its last value; the value work in lower case is accepted; preferred takes
// true and FALSE as well as numbers, with " 2 " read as true; two addresses lists are read in
// order into one collection.
INSTANTIATE_TEST_SUITE_P(
    Addresses, XmlInput,
    ::testing::Values(
        LoadCase{"EmptyTextEmpties", "", ""},
        LoadCase{"OtherRootNameAndUnknownElements",
                 "<x><addresses><address><street>A</street><floor>3</floor></address><other/></addresses>"
                 "<address><street>ignored</street></address></x>",
                 "[||A|||||home|]"},
        LoadCase{"NamesCompareWithCase", "<r><addresses><address><Street>A</Street></address></addresses></r>",
                 "[|||||||home|]"},
        LoadCase{"LaterElementWins",
                 "<r><addresses><address><city>A</city><city>B</city><preferred>true</preferred>"
                 "<addresstype>work</addresstype></address></addresses></r>",
                 "[|||B||||work||pref]"},
        LoadCase{"BooleanWordsAndNumbers",
                 "<r><addresses><address><preferred>FALSE</preferred></address>"
                 "<address><preferred> 2 </preferred></address></addresses></r>",
                 "[|||||||home|][|||||||home||pref]"},
        LoadCase{"TwoListsBothRead",
                 "<r><addresses><address><pobox>1</pobox></address></addresses>"
                 "<addresses><address><pobox>2</pobox></address></addresses></r>",
                 "[1|||||||home|][2|||||||home|]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlInputFailures, MalformedTextOrBadBooleanKeepsTheEntries) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.PhoneNumbers.Add().PhoneNumber = "kept";
  // Unclosed XML and plain text raise EXmlError, and a boolean word it does not know raises
  // EConvertError even after a valid first phone; in all three cases the old entry is still there.
  EXPECT_THROW(c.PhoneNumbers.LoadFromXml("<r><phones><phone>"), EXmlError);
  EXPECT_THROW(c.PhoneNumbers.LoadFromXml("not xml"), EXmlError);
  EXPECT_THROW(c.PhoneNumbers.LoadFromXml("<r><phones><phone><phonenumber>1</phonenumber></phone>"
                                          "<phone><iscell>yes</iscell></phone></phones></r>"),
               EConvertError);
  EXPECT_EQ(Summary(c.PhoneNumbers), "[kept|home|0]");
  // The collection object and its owner stay those of the contact.
  c.PhoneNumbers.LoadFromXml("<r><phones><phone><phonenumber>2</phonenumber><iscell>-1</iscell></phone></phones></r>");
  ASSERT_EQ(c.PhoneNumbers.Count(), 1);
  // The loaded entry belongs to the contact's own collection, which is what GetCollection reports.
  EXPECT_EQ(c.PhoneNumbers[0].GetCollection(), &c.PhoneNumbers);
  // iscell alone reads back as mask 8, and the field type left out defaults to home.
  EXPECT_EQ(Summary(c.PhoneNumbers), "[2|home|8]");
}

}  // namespace
