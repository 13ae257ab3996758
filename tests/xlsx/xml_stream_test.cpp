#include <gtest/gtest.h>

#include <string>

#include "base/excel_exception.h"
#include "xlsx/xml_stream.h"

namespace {

using xlsx::TXmlAttributes;
using xlsx::TXmlStream;

// Writes the events as a transcript: [name a=v ...] for a start, [/name] for an end and
// the text between them as it arrives (pieces joined).
class TTranscript : public xlsx::TXmlHandler {
 public:
  std::string Out;
  void StartElement(std::string_view name, const TXmlAttributes& a) override {
    Out += "[" + std::string(name);
    for (const char* n : {"a", "b", "c", "r"})
      if (const auto* v = a.Find(n)) Out += " " + std::string(n) + "=" + std::string(*v);
    Out += "]";
  }
  void EndElement(std::string_view name) override { Out += "[/" + std::string(name) + "]"; }
  void Text(std::string_view s) override { Out += s; }
  bool WantText() const override { return true; }
};

// Feeds the document in pieces of the given sizes (the rest in one piece).
std::string Read(const std::string& doc, std::size_t piece) {
  TTranscript t;
  TXmlStream xml("p.xml", t);
  for (std::size_t i = 0; i < doc.size(); i += piece) xml.Feed(doc.data() + i, std::min(piece, doc.size() - i));
  xml.Finish();
  return t.Out;
}

std::string Failure(const std::string& doc, std::size_t piece = 0) {
  try {
    Read(doc, piece ? piece : doc.size() + 1);
  } catch (const xls::EExcelException& e) {
    return e.what();
  }
  return "(no failure)";
}

std::string Utf16(std::u16string_view s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

struct WellFormed {
  const char* Name;
  std::string Doc;
  std::string Events;
};

class XmlWellFormedTest : public ::testing::TestWithParam<WellFormed> {};

// The same events whatever the chunks the part arrives in: whole, byte by byte, and
// split at every point into two.
TEST_P(XmlWellFormedTest, GivesTheSameEventsWhateverTheChunks) {
  const auto& p = GetParam();
  EXPECT_EQ(Read(p.Doc, p.Doc.size() + 1), p.Events);
  EXPECT_EQ(Read(p.Doc, 1), p.Events);
  for (std::size_t cut = 1; cut < p.Doc.size(); ++cut) {
    TTranscript t;
    TXmlStream xml("p.xml", t);
    xml.Feed(p.Doc.data(), cut);
    xml.Feed(p.Doc.data() + cut, p.Doc.size() - cut);
    xml.Finish();
    ASSERT_EQ(t.Out, p.Events) << "split at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlWellFormedTest,
    ::testing::Values(
        WellFormed{"Entities", "<x a=\"&lt;&amp;&#x41;&#66;\">1&gt;&quot;&apos;&#233;&#x1F600;</x>",
                   "[x a=<&AB]1>\"'\xC3\xA9\xF0\x9F\x98\x80[/x]"},
        // Line ends become LF in text and blanks in attributes; a CR written as a
        // reference stays.
        WellFormed{"LineEnds", "<x a=\"1\r\n2\t3\n4\">a\r\nb\rc&#13;d</x>", "[x a=1 2 3 4]a\nb\nc\rd[/x]"},
        WellFormed{"CData", "<x><![CDATA[<y>&amp;\r\n]]>z</x>", "[x]<y>&amp;\nz[/x]"},
        WellFormed{"PrologCommentsAndInstructions",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -- -->\n<x><!-- <y> --><?pi a?>t</x>\n<!-- end -->",
                   "[x]t[/x]"},
        WellFormed{"QuotesAndAngleInValues", "<x a='1>2' b=\"it's\"   c = \"3\" />", "[x a=1>2 b=it's c=3][/x]"},
        WellFormed{"PrefixesDropped", "<s:x xmlns:s=\"u\" s:r=\"A1\"><s:y/></s:x >", "[x r=A1][y][/y][/x]"},
        WellFormed{"ByteOrderMark", "\xEF\xBB\xBF<x>\xC3\xA9t\xC3\xA9</x>", "[x]\xC3\xA9t\xC3\xA9[/x]"},
        WellFormed{"Latin1ByDeclaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x a=\"\xE9\">\xE9t\xE9</x>",
                   "[x a=\xC3\xA9]\xC3\xA9t\xC3\xA9[/x]"},
        WellFormed{"Utf16BigEndianWithSurrogatePair", Utf16(u"<x a=\"\u00e9\">\U0001F600</x>", true),
                   "[x a=\xC3\xA9]\xF0\x9F\x98\x80[/x]"},
        WellFormed{"Utf16LittleEndian", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><x>\u20ac</x>", false),
                   "[x]\xE2\x82\xAC[/x]"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Malformed {
  const char* Name;
  std::string Doc;
  std::string Message;
};

class XmlMalformedTest : public ::testing::TestWithParam<Malformed> {};

// The first fault is the one reported, whatever the chunks the part arrives in.
TEST_P(XmlMalformedTest, IsRefusedWithWhatAndWhere) {
  const std::string expected = "The part \"p.xml\" is invalid: " + GetParam().Message;
  EXPECT_EQ(Failure(GetParam().Doc), expected);
  EXPECT_EQ(Failure(GetParam().Doc, 1), expected);
  EXPECT_EQ(Failure(GetParam().Doc, 3), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlMalformedTest,
    ::testing::Values(Malformed{"Empty", "", "no element found at line 1"},
                      Malformed{"Unclosed", "<x><y></y>", "no element found at line 1"},
                      Malformed{"MismatchedOnLaterLine", "<x>\n<y>\n</x></y>", "mismatched tag at line 3"},
                      Malformed{"UnknownEntity", "<x>&nbsp;</x>", "undefined entity at line 1"},
                      Malformed{"EntityWithoutEnd", "<x>a & b</x>", "not well-formed (invalid token) at line 1"},
                      Malformed{"NulReference", "<x>&#0;</x>", "reference to invalid character number at line 1"},
                      Malformed{"HugeReference", "<x a=\"&#x110000;\"/>",
                                "reference to invalid character number at line 1"},
                      Malformed{"ControlCharacter", "<x>\x01</x>", "not well-formed (invalid token) at line 1"},
                      Malformed{"InvalidUtf8", "<x>\n\xC3(</x>", "not well-formed (invalid token) at line 2"},
                      Malformed{"Utf8Surrogate", "<x>\xED\xA0\x80</x>", "not well-formed (invalid token) at line 1"},
                      Malformed{"TextBeforeRoot", "\n \nhello<x/>", "syntax error at line 3"},
                      // A markup fault before a byte that is no character: the markup fault.
                      Malformed{"FirstFaultFirst", "<x>\n</y>\xFF</x>", "mismatched tag at line 2"},
                      Malformed{"SecondRoot", "<x/><y/>", "junk after document element at line 1"},
                      Malformed{"AttributesWithoutBlank", "<x a=\"1\"b=\"2\"/>",
                                "not well-formed (invalid token) at line 1"},
                      Malformed{"UnquotedValue", "<x a=1/>", "not well-formed (invalid token) at line 1"},
                      Malformed{"AngleInValue", "<x a=\"<\"/>", "not well-formed (invalid token) at line 1"},
                      Malformed{"BadName", "<1x/>", "not well-formed (invalid token) at line 1"},
                      Malformed{"UnclosedTag", "<x><y a=\"1\"", "unclosed token at line 1"},
                      Malformed{"UnclosedComment", "<x><!-- </x>", "unclosed token at line 1"},
                      Malformed{"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><x/>",
                                "unknown encoding at line 1"},
                      // The encoding is looked for in the declaration's first 1024 bytes
                      // only: past them the part is UTF-8, however it arrives.
                      Malformed{"DeclarationPastItsBound",
                                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"" + std::string(1100, ' ') + "?><x>\xE9</x>",
                                "not well-formed (invalid token) at line 1"},
                      Malformed{"DocumentType", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>",
                                "a document type declaration is not allowed"},
                      Malformed{"LoneUtf16Surrogate", Utf16(u"<x>\xDC00</x>", false),
                                "not well-formed (invalid token) at line 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A tag that never ends is not held without bound while the part goes on arriving.
TEST(XmlStream, RefusesATagThatOutgrowsTheBound) {
  TTranscript t;
  TXmlStream xml("p.xml", t);
  xml.Feed("<x><y a=\"", 9);
  const std::string chunk(1 << 20, 'v');
  EXPECT_THROW(
      for (std::size_t i = 0; i <= xlsx::kMaxXmlToken / chunk.size(); ++i) xml.Feed(chunk.data(), chunk.size()),
      xls::EExcelException);
}

// Nesting past the bound is refused, while the bound itself is allowed.
TEST(XmlStream, BoundsTheNesting) {
  std::string ok, deep;
  for (int i = 0; i < xlsx::kMaxXmlDepth; ++i) ok += "<x>";
  for (int i = 0; i < xlsx::kMaxXmlDepth; ++i) ok += "</x>";
  EXPECT_NO_THROW(Read(ok, 4096));
  deep = "<x>" + ok + "</x>";
  EXPECT_EQ(Failure(deep), "The part \"p.xml\" is invalid: elements nested too deeply");
}

}  // namespace
