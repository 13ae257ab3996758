/*
 * Checks the vCard writer: the text of one contact in versions 2.1, 3.0 and 4.0, the
 * quoted-printable and parameter encoders, and saving a whole card to a string, a stream or a
 * file. Most property cases go through CardOf, which builds a one-contact card with a fixed REV so
 * only the property under test varies, and HasLine, which splits the text on LF and looks for one
 * exact line. The save tests pin how a file is replaced: a failed save leaves the old content and
 * nothing beside it, links and pipes are written through, and mode and read-only state are
 * respected. The read-only case runs in a forked child so that giving up root affects only that
 * child.
 */
#include "vcard/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ctime>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/byte_stream.h"
#include "vcard/date_time.h"
#include "vcard/file_replace.h"

namespace {

using namespace vcard;
namespace fs = std::filesystem;

// The expected REV lines below are written from this value: serial day 45356 plus 50829 seconds
// out of 86400.
constexpr double kRev = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;  // 2024-03-05 14:07:09

// Version and Updated are set before fill, so a case's fill can still override either;
// ContactToString returns the text with LF line ends and nothing after END:VCARD, and only the
// photo block uses CRLF.
std::string CardOf(TvCardVersion v, const std::function<void(TvContact&)>& fill) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.vCardVersion = v;
  c.Updated = kRev;
  fill(c);
  return card.ContactToString(c);
}

// The card's lines without the LF that ends each.
std::vector<std::string> Lines(const std::string& card) {
  // A CR before the LF stays in the line, so only LF-ended lines can equal the plain expected
  // strings.
  std::vector<std::string> out;
  std::istringstream in(card);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The match is on the whole line, so a case fails when its line carries extra parameters or
// another parameter order.
bool HasLine(const std::string& card, const std::string& line) {
  auto l = Lines(card);
  return std::find(l.begin(), l.end(), line) != l.end();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder is emptied first, so the entry counts checked later see only what the current test
// made.
fs::path TempDir(const std::string& name) {
  auto d = fs::path(X2V_BINARY_DIR) / "writer-test" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The contact gets no version and no fields: the default gives 3.0, N has its five empty
// components, FN is first and last name joined by a space, and REV comes from the injected clock
// because no date is stored in Updated.
TEST(CardText, EmptyContactStillGivesNameLinesAndRevFromTheClock) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  card.Clock = [] { return kRev; };
  const auto lines = Lines(card.ContactToString(c));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "BEGIN:VCARD");
  EXPECT_EQ(lines[1], "VERSION:3.0");
  EXPECT_EQ(lines[2], "N:;;;;");
  EXPECT_EQ(lines[3], "FN: ");
  EXPECT_EQ(lines[4], "REV:2024-03-05T14:07:09Z");
  EXPECT_EQ(lines[5], "END:VCARD");
  // Adding 1 moves REV by exactly one day with the same time, so Updated counts in days, and a
  // stored value takes precedence over the clock.
  c.Updated = kRev + 1;
  EXPECT_TRUE(HasLine(card.ContactToString(c), "REV:2024-03-06T14:07:09Z")) << "a stored date wins over the clock";
}

// Without a clock of its own a card takes today's date in UTC (REV ends in "Z"), read
// here through the C library rather than through the date routines under test.
TEST(CardText, DefaultClockIsTodaysUtcDate) {
  auto today = [] {
    std::time_t t = std::time(nullptr);
    // Sixteen bytes hold the ten characters of the date and its terminator.
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", std::gmtime(&t));
    return std::string(buf);
  };
  TvCard card;
  TvContact& c = card.vContacts.Add();
  // Reading the date before and after the write lets the test pass when midnight falls between the
  // two.
  const std::string before = today();
  // Index 4 relies on the six-line layout checked in the previous test.
  const std::string rev = Lines(card.ContactToString(c)).at(4);
  const std::string after = today();
  EXPECT_TRUE(rev.rfind("REV:" + before + "T", 0) == 0 || rev.rfind("REV:" + after + "T", 0) == 0) << rev;
}

// One property per case: the line it must produce (or must not, when absent).
struct LineCase {
  const char* name;
  TvCardVersion version;
  std::function<void(TvContact&)> fill;
  const char* line;
  // With present false the case checks that this exact line is absent; it says nothing about other
  // lines for the same property.
  bool present = true;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

// Among the cases: a line break inside a one-line value, whether CRLF, LF or a lone CR, becomes an
// escaped n in 3.0 and 4.0; in 2.1 only a value that holds a break switches to quoted-printable,
// so x=y alone stays plain; 2.1 addresses use Windows-1252 bytes when every character fits that
// code page and UTF-8 otherwise, as with the Ł in the last case.
class CardLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CardLine, IsWrittenAsExpected) {
  const auto& p = GetParam();
  // On failure the whole card is printed, so the form the line actually took can be seen.
  const std::string card = CardOf(p.version, p.fill);
  EXPECT_EQ(HasLine(card, p.line), p.present) << card;
}

// Other rules pinned here: in 4.0 the sort string is an N parameter and no SORT-STRING line, while
// 2.1 writes the full name as SORT-STRING; phone types come out in a fixed order, VOICE before
// CELL and TEXT before FAX, whatever order they were set in; a zero latitude gives no GEO line of
// that form; a 4.0 GEO is a geo: URI with a comma; URL values are not escaped but text values are;
// a quote mark in a category stays as it is; social profile parameters are quoted when they hold a
// semicolon or colon, and a double quote inside becomes ^'.
INSTANTIATE_TEST_SUITE_P(
    Properties, CardLine,
    ::testing::Values(
        LineCase{"BlankFullNameIsComposed", vv30, [](TvContact& c) { c.FullName = "   "; c.FirstName = "A"; c.LastName = "B"; }, "FN:A B"},
        LineCase{"FullNameKeptUntrimmed", vv30, [](TvContact& c) { c.FullName = " Zoé, Z "; }, "FN: Zoé\\, Z "},
        LineCase{"SortStringIsNParameterIn40", vv40, [](TvContact& c) { c.SortString = "dur"; c.LastName = "D"; }, "N;SORT-STRING=dur:D;;;;"},
        LineCase{"SortStringNotALineIn40", vv40, [](TvContact& c) { c.SortString = "dur"; }, "SORT-STRING:dur", false},
        LineCase{"SortStringLineIn30", vv30, [](TvContact& c) { c.SortString = "dur"; }, "SORT-STRING:dur"},
        LineCase{"FullNameIsSortStringIn21", vv21, [](TvContact& c) { c.FullName = "Alice D"; }, "SORT-STRING:Alice D"},
        LineCase{"GeoOnEquatorNotWritten", vv30, [](TvContact& c) { c.GeoLocation.Longitude = 2.35; }, "GEO:0;2.35", false},
        LineCase{"GeoSmallNumbers", vv40, [](TvContact& c) { c.GeoLocation = {0.00001, -122.4194155}; }, "GEO:geo:1E-5,-122.4194155"},
        LineCase{"PhoneTypesInFixedOrder", vv30, [](TvContact& c) { auto& p = c.PhoneNumbers.Add(); p.PhoneType = {ptCell, ptVoice}; p.PhoneNumber = "1"; }, "TEL;TYPE=VOICE,CELL:1"},
        LineCase{"PhoneTypes21", vv21, [](TvContact& c) { auto& p = c.PhoneNumbers.Add(); p.PhoneType = {ptFax, ptText}; p.Preferred = true; p.PhoneNumber = "1"; }, "TEL;TEXT,FAX;PREF:1"},
        LineCase{"PhoneWithoutType", vv30, [](TvContact& c) { c.PhoneNumbers.Add().PhoneNumber = "12"; }, "TEL:12"},
        LineCase{"EmailOtherPreferred30", vv30, [](TvContact& c) { auto& e = c.Emails.Add(); e.EmailType = ftOther; e.Preferred = true; e.EmailAddress = "x"; }, "EMAIL;TYPE=INTERNET;TYPE=PREF;TYPE=:x"},
        LineCase{"EmailOther21", vv21, [](TvContact& c) { auto& e = c.Emails.Add(); e.EmailType = ftOther; e.EmailAddress = "x"; }, "EMAIL;INTERNET;:x"},
        LineCase{"CategoriesEscapedTextList", vv30, [](TvContact& c) { c.Categories = {"amis", "club de foot", "a\"b", "x,y;z\\"}; }, "CATEGORIES:amis,club de foot,a\"b,x\\,y\\;z\\\\"},
        LineCase{"Categories21AlsoEscaped", vv21, [](TvContact& c) { c.Categories = {"club de foot", "x,y"}; }, "CATEGORIES:club de foot,x\\,y"},
        LineCase{"OneEmptyCategory", vv30, [](TvContact& c) { c.Categories = {""}; }, "CATEGORIES:"},
        LineCase{"Birthday", vv30, [](TvContact& c) { c.BirthDay = 33068; }, "BDAY:19900714"},
        LineCase{"UrlAndSemicolonsUnescaped", vv30, [](TvContact& c) { c.WebsiteURL = "http://x;y"; c.Company = "A;B,C"; }, "URL;WORK:http://x;y"},
        // Text values escape backslash, comma and semicolon, so a reader splits N and ORG only where meant.
        LineCase{"OrgEscaped", vv30, [](TvContact& c) { c.Company = "A;B,C\\D"; }, "ORG:A\\;B\\,C\\\\D"},
        LineCase{"NameComponentsEscaped", vv40, [](TvContact& c) { c.LastName = "Du;rand"; c.FirstName = "A,B"; c.NameSuffix = "\\"; }, "N:Du\\;rand;A\\,B;;;\\\\"},
        LineCase{"NameComponentsEscaped21", vv21, [](TvContact& c) { c.LastName = "Du;rand"; }, "N:Du\\;rand;;;;"},
        LineCase{"TitleAndNoteEscaped", vv30, [](TvContact& c) { c.JobTitle = "Gérant; adjoint"; }, "TITLE:Gérant\\; adjoint"},
        LineCase{"PhotoUrl21", vv21, [](TvContact& c) { c.PhotoEncoding = feExternalURL; c.PhotoURL = "http://x/a.gif"; c.PhotoType = itGIF; c.PhotoStr = "R0lG"; }, "PHOTO;VALUE=URL;TYPE=GIF:http://x/a.gif"},
        LineCase{"PhotoUrl30", vv30, [](TvContact& c) { c.PhotoEncoding = feExternalURL; c.PhotoURL = "http://x/a.png"; c.PhotoType = itPNG; }, "PHOTO;VALUE=uri;TYPE=PNG:http://x/a.png"},
        LineCase{"PhotoUrl40", vv40, [](TvContact& c) { c.PhotoEncoding = feExternalURL; c.PhotoURL = "http://x/a.jpg"; }, "PHOTO;MEDIATYPE=image/jpeg:http://x/a.jpg"},
        LineCase{"SocialProfileParametersQuotedWhenNeeded", vv30, [](TvContact& c) { auto& s = c.SocialProfile.Add(); s.Service = "a;b"; s.User = "x:\"y\""; s.URI = "u"; }, "X-SOCIALPROFILE;type=\"a;b\";x-user=\"x:^'y^'\":u"},
        LineCase{"SocialProfile", vv30, [](TvContact& c) { auto& s = c.SocialProfile.Add(); s.Service = "twitter"; s.User = "al"; s.URI = "http://t/al"; }, "X-SOCIALPROFILE;type=twitter;x-user=al:http://t/al"},
        LineCase{"Rev21And30KeepExtendedForm", vv21, [](TvContact&) {}, "REV:2024-03-05T14:07:09Z"},
        LineCase{"Rev40IsBasicForm", vv40, [](TvContact&) {}, "REV:20240305T140709Z"},
        LineCase{"Label21IsQuotedPrintable", vv21, [](TvContact& c) { c.Addresses.Add().MailingLabel = {"a=b", "c"}; }, "LABEL;ENCODING=QUOTED-PRINTABLE:a=3Db=0D=0Ac=0D=0A"},
        LineCase{"Label40IsAddressParameter", vv40, [](TvContact& c) { auto& a = c.Addresses.Add(); a.MailingLabel = {"l1", "l2"}; a.City = "P"; }, "ADR;TYPE=HOME;LABEL=\"l1\\nl2\\n\":;;;P;;;"},
        // Line breaks inside one-line values: escaped in 3.0 and 4.0, quoted-printable in 2.1.
        LineCase{"BreakInName30", vv30, [](TvContact& c) { c.LastName = "Du\r\nrand"; c.FirstName = "A\nB"; }, "N:Du\\nrand;A\\nB;;;"},
        LineCase{"BreakInFullName40", vv40, [](TvContact& c) { c.FirstName = "A\rB"; }, "FN:A\\nB "},
        LineCase{"BreakInTitle21", vv21, [](TvContact& c) { c.JobTitle = "Chef\r\nx=y"; }, "TITLE;ENCODING=QUOTED-PRINTABLE:Chef=0D=0Ax=3Dy"},
        // Escapes before the break are written once, whichever way the value goes.
        LineCase{"EscapeThenBreakInTitle21", vv21, [](TvContact& c) { c.JobTitle = "a,b;c\nd"; }, "TITLE;ENCODING=QUOTED-PRINTABLE:a\\,b\\;c=0Ad"},
        LineCase{"EscapeThenBreakInName30", vv30, [](TvContact& c) { c.LastName = "Du;pont"; c.FirstName = "A\nB"; }, "N:Du\\;pont;A\\nB;;;"},
        LineCase{"BreakInPhone21", vv21, [](TvContact& c) { auto& p = c.PhoneNumbers.Add(); p.PhoneType = {ptCell}; p.PhoneNumber = "06\n07"; }, "TEL;CELL;ENCODING=QUOTED-PRINTABLE:06=0A07"},
        LineCase{"BreakInEmail30", vv30, [](TvContact& c) { c.Emails.Add().EmailAddress = "a@b\n"; }, "EMAIL;TYPE=INTERNET;TYPE=HOME:a@b\\n"},
        LineCase{"BreakInCategories30", vv30, [](TvContact& c) { c.Categories = {"a\nb"}; }, "CATEGORIES:a\\nb"},
        LineCase{"NoBreakKeepsEqualsSign21", vv21, [](TvContact& c) { c.JobTitle = "x=y"; }, "TITLE:x=y"},
        // Addresses: plain text in 3.0 and 4.0, quoted-printable of the right code page in 2.1.
        LineCase{"Address30PlainWithBreaks", vv30, [](TvContact& c) { auto& a = c.Addresses.Add(); a.Street = "1 rue\r\nBât. B, 2;3\\"; a.Country = "€"; }, "ADR;TYPE=HOME:;;1 rue\\nBât. B\\, 2\\;3\\\\;;;;€"},
        LineCase{"Address30Work", vv30, [](TvContact& c) { auto& a = c.Addresses.Add(); a.AddressType = ftWork; a.Preferred = true; }, "ADR;TYPE=PREF;TYPE=WORK:;;;;;;"},
        LineCase{"Address21EuroAndOeAreAnsiBytes", vv21, [](TvContact& c) { auto& a = c.Addresses.Add(); a.Street = "Cœur 5 €"; a.City = "Orléans"; }, "ADR;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE;HOME:;;C=9Cur 5 =80;Orl=E9ans;;;"},
        LineCase{"Address21SemicolonEscaped", vv21, [](TvContact& c) { c.Addresses.Add().Street = "5; bis"; }, "ADR;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE;HOME:;;5\\; bis;;;;"},
        LineCase{"Address21OutsideAnsiIsUtf8", vv21, [](TvContact& c) { auto& a = c.Addresses.Add(); a.Street = "é"; a.City = "Łódź"; }, "ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE;HOME:;;=C3=A9;=C5=81=C3=B3d=C5=BA;;;"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no version the text has no VERSION line; TypeParam then gives the bare word with no
// semicolon and no TYPE=, and the email line shows that word joined directly after INTERNET.
TEST(CardText, ContactWithoutVersionHasNoVersionLine) {
  const std::string card = CardOf(vvNone, [](TvContact& c) { c.Emails.Add().EmailType = ftOther; });
  EXPECT_EQ(card.find("VERSION"), std::string::npos);
  EXPECT_TRUE(HasLine(card, "EMAIL;TYPE=INTERNETOTHER:")) << card;
  EXPECT_EQ(TypeParam(ftHome, vvNone), "HOME");
}

TEST(CardText, NoteFormsByVersion) {
  // Two note lines: 2.1 writes quoted-printable, with =0D=0A after each line and = as =3D; 4.0
  // writes plain text, with an escaped n after each line.
  auto fill = [](TvContact& c) { c.Note = {"a=b", "c"}; };
  EXPECT_TRUE(HasLine(CardOf(vv21, fill), "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=0D=0Ac=0D=0A"));
  EXPECT_TRUE(HasLine(CardOf(vv40, fill), "NOTE:a=b\\nc\\n"));
}

TEST(CardText, PhotoBlockCutInto74CharacterPieces) {
  // The header of each version is followed by a line break, then the base64 text in pieces that
  // each begin with a space: 75 characters make one full piece of 74 and a second piece of 1.
  // TYPE=JPEG appears without PhotoType being set.
  for (auto [version, head] : {std::pair{vv21, "PHOTO;ENCODING=b;TYPE=JPEG:\r\n"},
                               std::pair{vv30, "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n"},
                               std::pair{vv40, "PHOTO;ENCODING=BASE64;TYPE=JPEG:\n\r\n"}}) {
    TvCard card;
    TvContact& c = card.vContacts.Add();
    c.vCardVersion = version;
    c.PhotoStr = std::string(75, 'Q');
    std::string text = card.ContactToString(c);
    // The expected text is compared with the end of the card, since the photo block comes last
    // before END:VCARD.
    std::string expected = std::string(head) + " " + std::string(74, 'Q') + "\r\n Q\r\nEND:VCARD";
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << "version " << int(version);
  }
}

// SetPhoto keeps the picture, and ContactToString encodes it again and writes the result back into
// PhotoStr, so text put there by hand after SetPhoto is replaced.
TEST(CardText, PhotoTextRefreshedFromPicture) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  std::ifstream in(fs::path(X2V_FIXTURES_DIR) / "vcard" / "red2x2.jpg", std::ios::binary);
  std::vector<std::uint8_t> jpeg((std::istreambuf_iterator<char>(in)), {});
  TPicture pic;
  pic.LoadFromBytes(TGraphicKind::JPEG, jpeg);
  c.SetPhoto(pic);
  c.PhotoStr = "stale";
  std::string text = card.ContactToString(c);
  EXPECT_NE(c.PhotoStr, "stale");
  EXPECT_TRUE(c.PhotoStr.starts_with("/9j/")) << c.PhotoStr.substr(0, 10);
  EXPECT_NE(text.find("PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/"), std::string::npos);
}

struct QPCase {
  std::string in, out;
  // Only the first 20 characters are printed, so failure output for the long inputs stays short.
  friend void PrintTo(const QPCase& c, std::ostream* os) { *os << c.in.substr(0, 20); }
};

class QuotedPrintable : public ::testing::TestWithParam<QPCase> {};

// QPEncode keeps printable ASCII, space and tab, writes =, DEL, control and high bytes as =XX, and
// adds a soft break = CRLF once a line holds 77 characters: 76 x and a space make 77, so the break
// follows the space and the next blank becomes =20; in the last case 70 x, =0A, 10 y and " z" stay
// on one line because =0A starts the count again.
TEST_P(QuotedPrintable, EncodesAddressComponent) { EXPECT_EQ(QPEncode(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintable,
    ::testing::Values(
        QPCase{"a b\tc=d~", "a b\tc=3Dd~"},
        QPCase{"\x7F\x01\xE9", "=7F=01=E9"},
        // 200 letters: soft breaks after the 77th and the 154th.
        QPCase{std::string(200, 'x'), std::string(77, 'x') + "=\r\n" + std::string(77, 'x') + "=\r\n" + std::string(46, 'x')},
        // A blank after a soft break is encoded, before it is not.
        QPCase{std::string(76, 'x') + " a b", std::string(76, 'x') + " =\r\na=20b"},
        // A line break restarts the count and clears the soft-break state.
        QPCase{std::string(70, 'x') + "\n" + std::string(10, 'y') + " z", std::string(70, 'x') + "=0A" + std::string(10, 'y') + " z"}));

// QPEncodeBreaks encodes only = and the CR and LF characters and leaves a tab alone, and
// EscapeCommas escapes only commas, leaving ; and the backslash as they are.
TEST(Encoders, BreaksCommasAndParameters) {
  EXPECT_EQ(QPEncodeBreaks("a=b\r\nc\td"), "a=3Db=0D=0Ac\td");
  EXPECT_EQ(EscapeCommas("a,b;c\\d,"), "a\\,b;c\\d\\,");
  EXPECT_EQ(RevDateTime(kRev, vv30), "2024-03-05T14:07:09Z");
  // RevDateTime reads 0.5 as noon of day zero and clamps a value far too large to the last second
  // it can write.
  EXPECT_EQ(RevDateTime(0.5, vv21), "1899-12-30T12:00:00Z");
  EXPECT_EQ(RevDateTime(1e300, vv30), "9999-12-31T23:59:59Z");
  // In 2.1 the words follow a bare semicolon, while 3.0 and 4.0 use TYPE=; ftOther gives an empty
  // word in both forms, and PrefParam(false) is empty in every version.
  struct {
    TvCardVersion v;
    const char *pref, *home, *work, *other;
  } const table[] = {{vv21, ";PREF", ";HOME", ";WORK", ";"},
                     {vv30, ";TYPE=PREF", ";TYPE=HOME", ";TYPE=WORK", ";TYPE="},
                     {vv40, ";TYPE=PREF", ";TYPE=HOME", ";TYPE=WORK", ";TYPE="}};
  for (const auto& t : table) {
    EXPECT_EQ(PrefParam(true, t.v), t.pref);
    EXPECT_EQ(PrefParam(false, t.v), "");
    EXPECT_EQ(TypeParam(ftHome, t.v), t.home);
    EXPECT_EQ(TypeParam(ftWork, t.v), t.work);
    EXPECT_EQ(TypeParam(ftOther, t.v), t.other);
  }
}

TEST(Save, FileStringAndStreamForms) {
  TvCard card;
  // An empty card saves as an empty string and as a file of zero bytes that still exists.
  EXPECT_EQ(card.SaveToString(), "");
  auto dir = TempDir("forms");
  card.SaveToFile((dir / "empty.vcf").string());
  EXPECT_TRUE(fs::exists(dir / "empty.vcf"));
  EXPECT_EQ(fs::file_size(dir / "empty.vcf"), 0u);

  // ProdID is set on the card, but it appears inside each contact's text, after at least one
  // earlier line.
  card.ProdID = "-//x2v//FR";
  for (const char* name : {"Un", "Deux"}) {
    TvContact& c = card.vContacts.Add();
    c.FirstName = name;
    c.Updated = kRev;
  }
  const std::string a = card.ContactToString(card.vContacts[0]);
  const std::string b = card.ContactToString(card.vContacts[1]);
  EXPECT_NE(a.find("\nPRODID:-//x2v//FR\n"), std::string::npos);
  // The string form ends each contact with LF, while the file and stream forms end it with CRLF;
  // lines inside a contact keep LF in all three.
  EXPECT_EQ(card.SaveToString(), a + "\n" + b + "\n");
  card.SaveToFile((dir / "two.vcf").string());
  EXPECT_EQ(ReadFile(dir / "two.vcf"), a + "\r\n" + b + "\r\n");

  // The stream starts with 10000 bytes of z and ends up holding exactly the card text, so the save
  // replaces earlier stream content instead of writing over its start.
  xls::TMemoryStream stream(std::vector<std::uint8_t>(10000, 'z'));
  card.SaveToStream(stream);
  const auto& bytes = stream.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), a + "\r\n" + b + "\r\n");
}

TEST(Save, CardsMadeOneAtATimeGiveTheFileOfTheList) {
  // Enough cards to cross the writer's buffer several times.
  TvCard list, streamed;
  list.ProdID = streamed.ProdID = "-//x2v//FR";
  // 3000 contacts make a file larger than 3 << 16 = 196608 bytes, which is checked below.
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    TvContact& c = list.vContacts.Add();
    c.FirstName = "Prénom " + std::to_string(i);
    c.Updated = kRev;
  }
  auto dir = TempDir("streamed");
  list.SaveToFile((dir / "list.vcf").string());
  int i = 0;
  // The callback fills each contact it is handed until it returns false; SaveToFile returns the
  // number of contacts written and adds none of them to vContacts.
  EXPECT_EQ(streamed.SaveToFile((dir / "one-by-one.vcf").string(),
                                [&](TvContact& c) {
                                  if (i == n) return false;
                                  c.FirstName = "Prénom " + std::to_string(i++);
                                  c.Updated = kRev;
                                  return true;
                                }),
            n);
  EXPECT_EQ(streamed.vContacts.Count(), 0);
  EXPECT_GT(fs::file_size(dir / "list.vcf"), 3u << 16);
  EXPECT_EQ(ReadFile(dir / "one-by-one.vcf"), ReadFile(dir / "list.vcf"));

  // A failure while the cards are made keeps the previous file and leaves no temporary.
  std::ofstream(dir / "kept.vcf") << "old";
  i = 0;
  EXPECT_THROW(streamed.SaveToFile((dir / "kept.vcf").string(),
                                   [&](TvContact& c) {
                                     // The throw comes on the 1501st call, when i is 1500 = n / 2
                                     // before the increment.
                                     if (i++ == n / 2) throw std::runtime_error("row");
                                     c.FirstName = "x";
                                     return true;
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(dir / "kept.vcf"), "old");
  // The three entries are list.vcf, one-by-one.vcf and kept.vcf; a temporary file left behind
  // would make four.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST(Save, FailedSaveKeepsPreviousFileAndLeavesNoTemporary) {
  TvCard card;
  card.vContacts.Add().FirstName = "x";
  auto dir = TempDir("fail");
  // The target is a folder holding a file: it cannot be replaced by a file.
  fs::create_directories(dir / "target.vcf");
  std::ofstream(dir / "target.vcf" / "keep") << "old";
  // The save fails with EInOutError, and the folder and the file inside it are kept.
  EXPECT_THROW(card.SaveToFile((dir / "target.vcf").string()), EInOutError);
  EXPECT_EQ(ReadFile(dir / "target.vcf" / "keep"), "old");
  // Only target.vcf is in the folder, so no temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // A missing parent folder also makes the save fail, and the folder is not created.
  EXPECT_THROW(card.SaveToFile((dir / "missing" / "x.vcf").string()), EInOutError);
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // A successful save replaces an existing file's content and keeps its mode.
  std::ofstream(dir / "old.vcf") << std::string(5000, 'o');
  // Mode 0640 is set before the save and must be the same afterwards, so the new content takes
  // over the old file's permissions.
  fs::permissions(dir / "old.vcf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  card.SaveToFile((dir / "old.vcf").string());
  EXPECT_TRUE(ReadFile(dir / "old.vcf").starts_with("BEGIN:VCARD\n"));
  EXPECT_EQ(fs::status(dir / "old.vcf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Targets that are not plain files in a folder of their own: the new content goes
// where writing to the name would put it, and the name itself is never replaced.
TEST(Save, LinksPipesAndDevicesAreWrittenThrough) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.FirstName = "x";
  c.Updated = kRev;
  const std::string text = card.SaveToString();
  // SaveToFile ends the contact with CRLF where SaveToString ends it with LF, so the last
  // character is swapped.
  const std::string file_text = text.substr(0, text.size() - 1) + "\r\n";
  auto dir = TempDir("through");

  // A link keeps pointing at its file, which gets the new content.
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "contacts.vcf") << "old";
  // The link target is relative, so it resolves from the folder that holds the link.
  fs::create_symlink(fs::path("real") / "contacts.vcf", dir / "link.vcf");
  card.SaveToFile((dir / "link.vcf").string());
  // The name is still a link after the save and has not been replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.vcf"));
  EXPECT_EQ(ReadFile(dir / "real" / "contacts.vcf"), file_text);

  // A named pipe (as /dev/stdout in a shell pipeline) stays a pipe and carries the text.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The read end is opened first and without blocking, so the save can open the pipe for writing,
  // which without a reader would block or fail.
  int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  card.SaveToFile((dir / "pipe").string());
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  // The 16 spare bytes let any extra written bytes show up as a mismatch.
  std::string got(file_text.size() + 16, '\0');
  ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  // A failed read, where n is negative, compares an empty string.
  EXPECT_EQ(got.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0), file_text);

  // Nothing else appeared beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
  // The three entries are real, link.vcf and pipe, and real holds only contacts.vcf.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);

  // The single-contact form skips a folder silently, as any target it cannot open.
  EXPECT_NO_THROW(card.SaveToFile((dir / "real").string(), card.vContacts[0]));
  // The folder is left as it was.
  EXPECT_TRUE(fs::is_directory(dir / "real"));
}

// A file the user may not write keeps its content: the save fails as opening it for
// writing would, even though the folder would allow a new file to be renamed over it.
TEST(Save, ReadOnlyFileIsNotReplaced) {
  char pattern[] = "/tmp/x2v-readonly-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // Opening the folder to every user lets the child create a file in it, so only the read-only
  // mode of the file itself can stop the save.
  fs::permissions(dir, fs::perms::all);
  const fs::path target = dir / "contacts.vcf";
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Root may write any file; the check runs as an unprivileged user then.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid runs before setuid because after giving up root the process can no longer change its
    // group; exit code 3 marks a failed switch, and the expectation below reports it as a failure.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    // Exit status 0 means the expected EInOutError, 1 means the file was replaced, and 2 means any
    // other exception.
    int status = 2;
    try {
      TvCard card;
      card.vContacts.Add().FirstName = "x";
      card.SaveToFile(target.string());
      status = 1;  // replaced
    } catch (const EInOutError&) {
      status = 0;
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  int status = -1;
  // WIFEXITED rules out a crash, which leaves no exit status to read.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read-only file was replaced";
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary left";
  fs::remove_all(dir);
}

// A name as long as the system allows (255 bytes) can still be saved: the temporary
// file beside it must not need a longer name.
TEST(Save, LongestFileNameCanBeSaved) {
  TvCard card;
  card.vContacts.Add().FirstName = "x";
  auto dir = TempDir("long");
  // 251 letters plus ".vcf" make 255 bytes.
  const fs::path target = dir / (std::string(251, 'a') + ".vcf");
  EXPECT_NO_THROW(card.SaveToFile(target.string()));
  EXPECT_TRUE(ReadFile(target).starts_with("BEGIN:VCARD\n"));
  // Only the target is in the folder, so no temporary name stayed beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The single-contact form writes in the ANSI code page: é becomes one byte, € becomes 0x80, and Ł,
// which has no byte there, becomes ?; lines inside keep LF and the file ends with CRLF.
TEST(Save, SingleContactInAnsiCodePage) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.vCardVersion = vv30;
  c.Updated = kRev;
  c.FirstName = "Zoé";
  c.LastName = "Ł€";
  auto dir = TempDir("ansi");
  card.SaveToFile((dir / "one.vcf").string(), c);
  const std::string text = ReadFile(dir / "one.vcf");
  EXPECT_NE(text.find("N:?\x80;Zo\xE9;;;\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("END:VCARD\r\n"));
  // A file that cannot be opened is skipped without an error.
  EXPECT_NO_THROW(card.SaveToFile((dir / "no" / "such.vcf").string(), c));
  EXPECT_FALSE(fs::exists(dir / "no"));
}

}  // namespace
