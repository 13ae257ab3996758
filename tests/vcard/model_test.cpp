/*
 * Tests the vcard contact model: new-contact defaults, enum ordinals and phone-type masks, owned
 * collections and how they copy, contact Assign, the Base64 helpers, image format detection and
 * photo decoding. Image bytes come from hand-built GIF and BMP files, a Base64 PNG text, and a
 * JPEG read from X2V_FIXTURES_DIR, so that fixtures directory must exist at run time. Each test
 * builds its own TvCard and reaches items through the references Add returns. Several tests
 * compare addresses to prove an item stays inside the collection that owns it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "vcard/base64.h"
#include "vcard/contact.h"

namespace {

using namespace vcard;

// Narrows each int to a byte, so character literals and hex values can share one list. Values
// above 255 wrap.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<std::uint8_t> out;
  for (int x : b) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

// Smallest valid images of each decodable kind, padded where needed to the 44 bytes
// format detection requires.
std::vector<std::uint8_t> Gif1x1() {
  // The file is 45 bytes in all. Without the comment extension it would be 35, below the 44 that
  // detection needs.
  return Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen 1x1, 2-colour table
                0xFF, 0, 0, 0, 0, 0,                                    // colour table
                0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                        // image 1x1
                2, 2, 0x44, 1, 0,                                       // LZW data
                0x21, 0xFE, 6, 'x', '2', 'v', 'g', 'i', 'f', 0,        // comment (padding)
                0x3B});
}
std::vector<std::uint8_t> Bmp1x1() {
  // The 58 bytes are a 14-byte file header, a 40-byte info header and one 4-byte pixel row. The
  // row is three colour bytes plus one padding byte, because BMP rows are padded to a multiple of
  // four.
  return Bytes({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 58, pixels at 54
                40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,           // info header: 1x1
                1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,            // 1 plane, 24 bits, no compression
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0xFF, 0});                                // one red pixel, row padding
}
// Kept as Base64 text and decoded with vCardBase64Decode when the suite is instantiated, so a
// broken decoder also breaks the Png case.
const char* const kPng1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
std::vector<std::uint8_t> Jpeg2x2() {
  // If the file cannot be opened, the iterators read nothing and the vector is empty. The Jpeg
  // case then fails in its assertions rather than here.
  std::ifstream in(std::filesystem::path(X2V_FIXTURES_DIR) / "vcard" / "red2x2.jpg", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

TEST(Contact, NewContactDefaults) {
  TvCard card;
  // Add returns a reference to the new item inside the collection. The owner pointers tie each
  // collection to its contact, and the contacts collection to the card.
  TvContact& c = card.vContacts.Add();
  EXPECT_EQ(c.vCardVersion, vv30);
  EXPECT_EQ(c.PhotoEncoding, feInternalBase64);
  EXPECT_EQ(c.PhotoType, itJPEG);
  EXPECT_EQ(c.GeoLocation.Latitude, 0);
  EXPECT_EQ(c.GeoLocation.Longitude, 0);
  EXPECT_EQ(c.Emails.Count() + c.PhoneNumbers.Count() + c.Addresses.Count() + c.SocialProfile.Count(), 0);
  EXPECT_EQ(c.Emails.GetOwner(), &c);
  EXPECT_EQ(c.GetCollection(), &card.vContacts);
  EXPECT_EQ(card.vContacts.GetOwner(), &card);
  TvPhone& p = c.PhoneNumbers.Add();
  EXPECT_TRUE(p.PhoneType.Empty());
  EXPECT_EQ(p.FieldType, ftHome);
  EXPECT_EQ(c.Addresses.Add().AddressType, ftHome);
  EXPECT_EQ(c.Emails.Add().EmailType, ftHome);
}

TEST(Contact, OrdinalsAndPhoneTypeBits) {
  EXPECT_EQ(int(vv40), 3);
  EXPECT_EQ(int(ftOther), 2);
  EXPECT_EQ(int(itPNG), 2);
  EXPECT_EQ(int(feInternalBase64), 1);
  // One bit per phone type: the three types listed give 1 | 8 | 64 = 73.
  EXPECT_EQ((TvPhoneTypes{ptText, ptCell, ptTextPhone}.Mask()), 1 | 8 | 64);
}

TEST(Collection, InsertIndexingAndSetterCopy) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.PhoneNumbers.Add().PhoneNumber = "a";
  c.PhoneNumbers.Add().PhoneNumber = "c";
  // Insert(1) places the new item at index 1 and shifts "c" to index 2.
  c.PhoneNumbers.Insert(1).PhoneNumber = "b";
  ASSERT_EQ(c.PhoneNumbers.Count(), 3);
  EXPECT_EQ(c.PhoneNumbers[1].PhoneNumber, "b");
  EXPECT_THROW(c.PhoneNumbers[3], std::out_of_range);
  EXPECT_THROW(c.PhoneNumbers[-1], std::out_of_range);
  // With three items, index 3 is out of range for reading, and Insert(4) throws as well.
  EXPECT_THROW(c.PhoneNumbers.Insert(4), std::out_of_range);

  TvContact& other = card.vContacts.Add();
  TvPhone& src = other.PhoneNumbers.Add();
  src.PhoneNumber = "z";
  src.PhoneType = {ptFax};
  src.FieldType = ftWork;
  TvPhone* stored = &c.PhoneNumbers[0];
  // SetItems copies the fields into the existing item. The item keeps its address and its
  // collection, so it does not move to other's collection.
  c.PhoneNumbers.SetItems(0, src);
  EXPECT_EQ(&c.PhoneNumbers[0], stored);
  EXPECT_EQ(stored->PhoneNumber, "z");
  EXPECT_EQ(stored->FieldType, ftWork);
  EXPECT_EQ(stored->GetCollection(), &c.PhoneNumbers);
  c.PhoneNumbers.Clear();
  EXPECT_EQ(c.PhoneNumbers.Count(), 0);
}

TEST(Collection, AssignCopiesEntriesIntoOwnedCollection) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  const TvPhoneCollection* own = &c.PhoneNumbers;
  {
    auto given = std::make_unique<TvCard>();
    TvContact& g = given->vContacts.Add();
    g.PhoneNumbers.Add().PhoneNumber = "01";
    g.PhoneNumbers.Add().PhoneNumber = "02";
    // The source card is destroyed before the checks run. This shows Assign leaves no references
    // into it and the copied items belong to c.PhoneNumbers.
    c.PhoneNumbers.Assign(g.PhoneNumbers);
  }  // the given collection is gone
  EXPECT_EQ(&c.PhoneNumbers, own);
  ASSERT_EQ(c.PhoneNumbers.Count(), 2);
  EXPECT_EQ(c.PhoneNumbers[1].PhoneNumber, "02");
  EXPECT_EQ(c.PhoneNumbers[1].GetCollection(), own);
}

TEST(Contact, AssignCopiesEverythingButPhotoText) {
  TvCard card;
  TvContact& src = card.vContacts.Add();
  src.FirstName = "Alice";
  src.vCardVersion = vv21;
  src.Categories = {"amis"};
  src.Note = {"l1", "l2"};
  src.GeoLocation = {1.5, 2.5};
  src.SocialProfile.Add().Service = "x";
  src.Addresses.Add().MailingLabel = {"Alice", "Paris"};
  src.PhotoStr = "QUJD";
  TPicture pic;
  pic.LoadFromBytes(TGraphicKind::GIF, Gif1x1());
  // SetPhoto sets PhotoType from the picture's kind, here GIF.
  src.SetPhoto(pic);
  EXPECT_EQ(src.PhotoType, itGIF);

  TvContact& dst = card.vContacts.Add();
  dst.PhotoStr = "keep";
  // Assign carries the picture and PhotoType across, while dst keeps its own PhotoStr.
  dst.Assign(src);
  EXPECT_EQ(dst.FirstName, "Alice");
  EXPECT_EQ(dst.vCardVersion, vv21);
  EXPECT_EQ(dst.Categories, src.Categories);
  EXPECT_EQ(dst.Note, src.Note);
  EXPECT_EQ(dst.GeoLocation.Longitude, 2.5);
  ASSERT_EQ(dst.SocialProfile.Count(), 1);
  EXPECT_EQ(dst.SocialProfile[0].Service, "x");
  EXPECT_EQ(dst.Addresses[0].MailingLabel, src.Addresses[0].MailingLabel);
  EXPECT_EQ(dst.Photo.Kind(), TGraphicKind::GIF);
  EXPECT_EQ(dst.Photo.Bytes(), src.Photo.Bytes());
  EXPECT_EQ(dst.PhotoType, itGIF);
  EXPECT_EQ(dst.PhotoStr, "keep");
}

TEST(Base64, EncodesAndStopsDecodingOutsideAlphabet) {
  const std::vector<std::uint8_t> abcd = {'a', 'b', 'c', 'd'};
  // The second encode case uses both non-alphanumeric characters of the alphabet and one padding
  // sign.
  EXPECT_EQ(vCardBase64Encode(abcd), "YWJjZA==");
  EXPECT_EQ(vCardBase64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(vCardBase64Encode(std::vector<std::uint8_t>{}), "");
  struct {
    const char* text;
    std::string bytes;
  } const cases[] = {{"YWJjZA==", "abcd"}, {"YWJj\r\nZA==", "abc"}, {"YWJj ZA", "abc"},
                     {"=YWJj", ""},        {"YWJjZA", "abcd"},     {"+/8=", "\xFB\xFF"}};
  for (const auto& c : cases) {
    auto got = vCardBase64Decode(c.text);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes) << c.text;
  }
}

struct DetectCase {
  const char* name;
  std::vector<std::uint8_t> head;
  TGraphicKind kind;
  // Makes gtest print only the case name instead of dumping the byte vector.
  friend void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }
};

class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, RecognisesFormatFromFirstBytes) {
  auto data = GetParam().head;
  // Each head is zero-padded to 44 bytes, the shortest input detection accepts. It is then cut to
  // 43 to show the limit is strict for every format.
  data.resize(std::max<std::size_t>(data.size(), 44), 0);
  EXPECT_EQ(DetectImageFormat(data), GetParam().kind);
  data.resize(43);
  EXPECT_EQ(DetectImageFormat(data), TGraphicKind::None) << "43 bytes are never recognised";
}

std::vector<std::uint8_t> Emf() {
  // A leading 1, zeros up to offset 40, then " EMF" at offsets 40 to 43, exactly 44 bytes.
  auto d = Bytes({1, 0, 0, 0});
  d.resize(40, 0);
  for (char c : std::string(" EMF")) d.push_back(static_cast<std::uint8_t>(c));
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Detect,
    ::testing::Values(DetectCase{"TiffIntel", Bytes({'I', 'I', 42, 0}), TGraphicKind::TIFF},
                      DetectCase{"Bitmap", Bytes({'B', 'M'}), TGraphicKind::Bitmap},
                      DetectCase{"TiffMotorola", Bytes({'M', 'M', 0, 42}), TGraphicKind::TIFF},
                      DetectCase{"Jpeg", Bytes({0xFF, 0xD8}), TGraphicKind::JPEG},
                      DetectCase{"Png", Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10}), TGraphicKind::PNG},
                      DetectCase{"PlaceableMetafile", Bytes({0xD7, 0xCD, 0xC6, 0x9A}), TGraphicKind::Metafile},
                      DetectCase{"EnhancedMetafile", Emf(), TGraphicKind::EnhMetafile},
                      DetectCase{"Gif", Bytes({'G', 'I', 'F'}), TGraphicKind::GIF},
                      DetectCase{"Icon", Bytes({0, 0, 1, 0}), TGraphicKind::Icon},
                      DetectCase{"Unknown", Bytes({'x', 'y', 'z'}), TGraphicKind::None}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  TGraphicKind kind;
  TvImageType type;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class DecodePhoto : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePhoto, RealImagesLoadAndRoundTrip) {
  const auto& p = GetParam();
  TvCard card;
  TvContact& c = card.vContacts.Add();
  c.PhotoStr = vCardBase64Encode(p.bytes);
  c.DecodePhoto();
  ASSERT_EQ(c.Photo.Kind(), p.kind);
  EXPECT_GT(c.Photo.Width(), 0);
  EXPECT_EQ(c.Photo.Bytes(), p.bytes);
  // Assigning the picture to a contact sets its type from the image class.
  TvContact& d = card.vContacts.Add();
  // d starts with itPNG, so the Bitmap case shows that SetPhoto leaves the type unchanged for a
  // kind other than GIF, PNG and JPEG.
  d.PhotoType = itPNG;
  d.SetPhoto(c.Photo);
  EXPECT_EQ(d.PhotoType, p.type);
  // Re-encoding must give the same text the first contact decoded, which proves the picture kept
  // its bytes unchanged.
  d.EncodePhoto();
  EXPECT_EQ(d.PhotoStr, c.PhotoStr);
}

INSTANTIATE_TEST_SUITE_P(Images, DecodePhoto,
                         ::testing::Values(DecodeCase{"Gif", Gif1x1(), TGraphicKind::GIF, itGIF},
                                           DecodeCase{"Png", vCardBase64Decode(kPng1x1), TGraphicKind::PNG, itPNG},
                                           DecodeCase{"Jpeg", Jpeg2x2(), TGraphicKind::JPEG, itJPEG},
                                           // A bitmap is not one of the three photo types.
                                           DecodeCase{"Bitmap", Bmp1x1(), TGraphicKind::Bitmap, itPNG}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodePhotoFailures, BadDataClearsKeepsOrThrows) {
  TvCard card;
  TvContact& c = card.vContacts.Add();
  TPicture gif;
  gif.LoadFromBytes(TGraphicKind::GIF, Gif1x1());
  c.SetPhoto(gif);

  // Unrecognised data leaves the picture as it was.
  c.PhotoStr = vCardBase64Encode(std::vector<std::uint8_t>(60, 'x'));
  // Sixty 'x' bytes match no format, so DecodePhoto neither throws nor replaces the GIF.
  c.DecodePhoto();
  EXPECT_EQ(c.Photo.Kind(), TGraphicKind::GIF);

  // Recognised as JPEG but not loadable: the loader's failure reaches the caller
  // and the picture is untouched.
  auto broken = Bytes({0xFF, 0xD8, 0xFF, 0xE0});
  // The first bytes make detection report JPEG, but the filler bytes give the loader nothing it
  // can read.
  broken.resize(100, 0x11);
  c.PhotoStr = vCardBase64Encode(broken);
  EXPECT_THROW(c.DecodePhoto(), EInvalidGraphic);
  EXPECT_EQ(c.Photo.Kind(), TGraphicKind::GIF);

  // A GIF whose 45 bytes declare 30000 x 30000 pixels is refused before the decoder
  // allocates gigabytes for them (found by fuzzing).
  auto huge = Gif1x1();
  // Each pair of bytes is written little-endian as 0x7530, which is 30000. Both the screen size
  // and the image size are changed.
  for (std::size_t at : {6, 8, 24, 26}) {  // screen width, height; image width, height
    huge[at] = 0x30;
    huge[at + 1] = 0x75;
  }
  c.PhotoStr = vCardBase64Encode(huge);
  try {
    c.DecodePhoto();
    ADD_FAILURE() << "a 900-megapixel GIF was accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "GIF image too large (30000 x 30000 pixels)");
  }
  EXPECT_EQ(c.Photo.Kind(), TGraphicKind::GIF);

  // Text that starts with "=" decodes to nothing, which clears the picture.
  c.PhotoStr = "=AAAA";
  // Decoding to no bytes clears the picture instead of leaving it as it was.
  c.DecodePhoto();
  EXPECT_TRUE(c.Photo.Empty());
}

}  // namespace
