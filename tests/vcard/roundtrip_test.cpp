// What this writer writes, this reader reads back: every property of the model, in
// each version, with the characters that need escaping or encoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/byte_stream.h"
#include "test_images.h"
#include "vcard/base64.h"
#include "vcard/contact.h"
#include "vcard/date_time.h"
#include "vcard/reader.h"

namespace {

using namespace vcard;

// Puts in every field the characters that need escaping or encoding: ";", ",", "\\", new lines and
// non-Latin text. The note also holds a literal "=3D", which must not be decoded on reading, and
// an empty middle line. The third phone has no types, and the e-mails and addresses cover each
// field type and both Preferred values.
void FillEverything(TvContact& c, TvCardVersion v) {
  c.vCardVersion = v;
  c.ID = "urn:uuid:f81d4fae-7dec-11d0-a765-00a0c91e6bf6";
  c.LastName = "Durand; de la Tour";
  c.FirstName = "Éloïse, dite\nÉlo";
  c.MiddleName = "Marie-Œdile \\ 李";
  c.NamePrefix = "Mme";
  c.NameSuffix = "PhD, Esq.";
  c.FullName = "Mme Éloïse Durand; de la Tour, PhD € 李小龍";
  c.NickName = "Élo, la « Grande »";
  c.Company = "Exemple, SARL; Ventes \\ Export";
  c.JobTitle = "Gérant; adjoint\nsecond line";
  c.BirthDay = EncodeDateTime(1990, 7, 14);
  c.Profession = "Comptable, œnologue";
  c.WebsiteURL = "https://exemple.fr/a,b;c?d=1";
  c.Source = "https://exemple.fr/contacts/elo.vcf";
  c.TimeZone = "Europe/Paris";
  c.SortString = "Durand; Éloïse";
  c.Updated = EncodeDateTime(2024, 3, 5, 14, 7, 9);
  c.Categories = {"Amis proches", "Club, foot", "李 \\ ; x"};
  c.Note = {"Première ligne; avec, ponctuation \\ et =3D", "", "李小龍 € œ"};
  c.GeoLocation.Latitude = 48.8566;
  c.GeoLocation.Longitude = -2.3522;

  TvEmail& e1 = c.Emails.Add();
  e1.EmailAddress = "elo@exemple.fr";
  e1.EmailType = ftWork;
  e1.Preferred = true;
  TvEmail& e2 = c.Emails.Add();
  e2.EmailAddress = "élo+perso@exemple.fr";
  e2.EmailType = ftHome;
  TvEmail& e3 = c.Emails.Add();
  e3.EmailAddress = "autre@exemple.fr";
  e3.EmailType = ftOther;

  TvPhone& p1 = c.PhoneNumbers.Add();
  p1.PhoneNumber = "+33 6 00 00 00 01";
  p1.PhoneType = {ptVoice, ptCell, ptTextPhone};
  p1.Preferred = true;
  TvPhone& p2 = c.PhoneNumbers.Add();
  p2.PhoneNumber = "01 00 00 00 02;ext=5, poste\n2";
  p2.PhoneType = {ptFax, ptPager, ptVideo, ptText};
  TvPhone& p3 = c.PhoneNumbers.Add();
  p3.PhoneNumber = "03";

  TvAddress& a1 = c.Addresses.Add();
  a1.POBox = "BP 12";
  a1.Number = "Bât. B; 2e étage";
  // A long value, so the reader must rejoin whatever line splitting the writer applies.
  a1.Street = "3 allée des Érables, résidence « Les Chênes » au fond de l'impasse après le grand portail vert";
  a1.City = "Paris";
  a1.Region = "Île-de-France";
  a1.PostCode = "75001";
  a1.Country = "France \\ Europe";
  a1.AddressType = ftWork;
  a1.Preferred = true;
  a1.MailingLabel = {"3 allée des Érables; Bât. B", "75001 Paris, \"France\""};
  TvAddress& a2 = c.Addresses.Add();
  a2.Street = "北京市朝阳区\n建国路 88 号";
  a2.City = "北京";
  a2.Country = "中国";
  a2.AddressType = ftOther;

  TvSocialItem& s = c.SocialProfile.Add();
  s.Service = "twitter";
  s.User = "elo;durand";
  s.URI = "https://twitter.com/elo";
}

// The list counts use ASSERT so the loops never index past the shorter list. Updated is compared
// within half a second, given as a fraction of a day, because REV holds whole seconds. GEO is
// compared exactly, so the writer must write enough digits to restore both doubles.
void ExpectSameContact(const TvContact& got, const TvContact& want) {
  EXPECT_EQ(got.vCardVersion, want.vCardVersion);
  EXPECT_EQ(got.ID, want.ID);
  EXPECT_EQ(got.LastName, want.LastName);
  EXPECT_EQ(got.FirstName, want.FirstName);
  EXPECT_EQ(got.MiddleName, want.MiddleName);
  EXPECT_EQ(got.NamePrefix, want.NamePrefix);
  EXPECT_EQ(got.NameSuffix, want.NameSuffix);
  EXPECT_EQ(got.FullName, want.FullName);
  EXPECT_EQ(got.NickName, want.NickName);
  EXPECT_EQ(got.Company, want.Company);
  EXPECT_EQ(got.JobTitle, want.JobTitle);
  EXPECT_EQ(got.BirthDay, want.BirthDay);
  EXPECT_EQ(got.Profession, want.Profession);
  EXPECT_EQ(got.WebsiteURL, want.WebsiteURL);
  EXPECT_EQ(got.Source, want.Source);
  EXPECT_EQ(got.TimeZone, want.TimeZone);
  EXPECT_EQ(got.SortString, want.SortString);
  EXPECT_NEAR(got.Updated, want.Updated, 0.5 / 86400);
  EXPECT_EQ(got.Categories, want.Categories);
  EXPECT_EQ(got.Note, want.Note);
  EXPECT_EQ(got.GeoLocation.Latitude, want.GeoLocation.Latitude);
  EXPECT_EQ(got.GeoLocation.Longitude, want.GeoLocation.Longitude);
  ASSERT_EQ(got.Emails.Count(), want.Emails.Count());
  for (int i = 0; i < want.Emails.Count(); ++i) {
    EXPECT_EQ(got.Emails[i].EmailAddress, want.Emails[i].EmailAddress) << "e-mail " << i;
    EXPECT_EQ(got.Emails[i].EmailType, want.Emails[i].EmailType) << "e-mail " << i;
    EXPECT_EQ(got.Emails[i].Preferred, want.Emails[i].Preferred) << "e-mail " << i;
  }
  ASSERT_EQ(got.PhoneNumbers.Count(), want.PhoneNumbers.Count());
  for (int i = 0; i < want.PhoneNumbers.Count(); ++i) {
    EXPECT_EQ(got.PhoneNumbers[i].PhoneNumber, want.PhoneNumbers[i].PhoneNumber) << "phone " << i;
    EXPECT_EQ(got.PhoneNumbers[i].PhoneType, want.PhoneNumbers[i].PhoneType) << "phone " << i;
    EXPECT_EQ(got.PhoneNumbers[i].Preferred, want.PhoneNumbers[i].Preferred) << "phone " << i;
  }
  ASSERT_EQ(got.Addresses.Count(), want.Addresses.Count());
  for (int i = 0; i < want.Addresses.Count(); ++i) {
    const TvAddress& g = got.Addresses[i];
    const TvAddress& w = want.Addresses[i];
    EXPECT_EQ(g.POBox, w.POBox) << "address " << i;
    EXPECT_EQ(g.Number, w.Number) << "address " << i;
    EXPECT_EQ(g.Street, w.Street) << "address " << i;
    EXPECT_EQ(g.City, w.City) << "address " << i;
    EXPECT_EQ(g.Region, w.Region) << "address " << i;
    EXPECT_EQ(g.PostCode, w.PostCode) << "address " << i;
    EXPECT_EQ(g.Country, w.Country) << "address " << i;
    EXPECT_EQ(g.AddressType, w.AddressType) << "address " << i;
    EXPECT_EQ(g.Preferred, w.Preferred) << "address " << i;
    EXPECT_EQ(g.MailingLabel, w.MailingLabel) << "address " << i;
  }
  ASSERT_EQ(got.SocialProfile.Count(), want.SocialProfile.Count());
  for (int i = 0; i < want.SocialProfile.Count(); ++i) {
    EXPECT_EQ(got.SocialProfile[i].Service, want.SocialProfile[i].Service);
    EXPECT_EQ(got.SocialProfile[i].User, want.SocialProfile[i].User);
    EXPECT_EQ(got.SocialProfile[i].URI, want.SocialProfile[i].URI);
  }
  EXPECT_EQ(got.PhotoEncoding, want.PhotoEncoding);
  EXPECT_EQ(got.PhotoURL, want.PhotoURL);
  EXPECT_EQ(got.PhotoType, want.PhotoType);
  EXPECT_EQ(got.Photo.Kind(), want.Photo.Kind());
  EXPECT_EQ(got.Photo.Bytes(), want.Photo.Bytes());
}

class RoundTrip : public ::testing::TestWithParam<TvCardVersion> {};

// The card holds one fully filled contact, one contact per embedded image kind, and one contact
// whose photo is a URL, all written in the version under test.
TEST_P(RoundTrip, EveryPropertyReadsBackAsWritten) {
  const TvCardVersion v = GetParam();
  TvCard written;
  written.ProdID = "-//Exemple//Contacts 1.0//FR";
  FillEverything(written.vContacts.Add(), v);

  // One contact per photo type, and a photo given by URL.
  const std::pair<TGraphicKind, std::vector<std::uint8_t>> images[] = {
      {TGraphicKind::GIF, vcard_test::Gif1x1()},
      {TGraphicKind::PNG, vcard_test::Png1x1()},
      {TGraphicKind::JPEG, vcard_test::Jpeg2x2()}};
  for (const auto& [kind, bytes] : images) {
    TvContact& c = written.vContacts.Add();
    c.vCardVersion = v;
    c.FirstName = "Photo";
    TPicture picture;
    picture.LoadFromBytes(kind, bytes);
    // SetPhoto takes the picture's kind and bytes, which the reader must restore byte for byte.
    c.SetPhoto(picture);
  }
  TvContact& by_url = written.vContacts.Add();
  by_url.vCardVersion = v;
  by_url.FirstName = "Lien";
  by_url.PhotoEncoding = feExternalURL;
  by_url.PhotoURL = "https://exemple.fr/photos/elo.png?size=2,3";
  by_url.PhotoType = itPNG;

  // Through a file's bytes, as the conversion writes them.
  xls::TMemoryStream stream;
  written.SaveToStream(stream);
  // Rewinds the stream after writing; reading from the write position would find no cards.
  stream.Seek(0);
  TvCard read;
  read.LoadFromStream(stream);

  ASSERT_EQ(read.vContacts.Count(), written.vContacts.Count());
  for (int i = 0; i < written.vContacts.Count(); ++i) {
    // On failure, prints the written text of the contact being checked.
    SCOPED_TRACE("contact " + std::to_string(i) + ":\n" + written.ContactToString(written.vContacts[i]));
    const TvContact& w = written.vContacts[i];
    const TvContact& g = read.vContacts[i];
    if (i == 0) {
      ExpectSameContact(g, w);
      // The card's ProdID is expected back on the first contact that is read.
      EXPECT_EQ(g.ProdID, written.ProdID);
    } else {
      // The writer composes FN and (2.1, 3.0) the sort string for these.
      EXPECT_EQ(g.FirstName, w.FirstName);
      EXPECT_EQ(g.PhotoEncoding, w.PhotoEncoding);
      EXPECT_EQ(g.PhotoURL, w.PhotoURL);
      EXPECT_EQ(g.PhotoType, w.PhotoType);
      EXPECT_EQ(g.Photo.Kind(), w.Photo.Kind());
      EXPECT_EQ(g.Photo.Bytes(), w.Photo.Bytes());
    }
  }
}

// Names each instance after its version so failures show which writer path broke.
INSTANTIATE_TEST_SUITE_P(Versions, RoundTrip, ::testing::Values(vv21, vv30, vv40),
                         [](const auto& info) { return std::string(info.param == vv21   ? "V21"
                                                                   : info.param == vv30 ? "V30"
                                                                                        : "V40"); });

// REV says "Z": the time written for a contact without Updated is UTC whatever the
// local time zone.
TEST(RevisionTime, CurrentTimeIsWrittenInUtc) {
  // TZ is saved and restored after the call, so other tests keep the original zone, and tzset
  // makes the change take effect.
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "IST-5:30", 1);  // UTC+05:30, no zone database needed
  tzset();
  TvCard card;
  TvContact& c = card.vContacts.Add();
  // Reading the clock before and after the write brackets the time the writer could have taken.
  const std::time_t before = std::time(nullptr);
  const std::string text = card.ContactToString(c);
  const std::time_t after = std::time(nullptr);
  if (old_tz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  const std::size_t at = text.find("REV:");
  ASSERT_NE(at, std::string::npos);
  // Twenty characters fit the extended form YYYY-MM-DDTHH:MM:SSZ.
  const double rev = ParseDateTime(text.substr(at + 4, 20));
  // Converts a time_t to the day serial that ParseDateTime returns, counting days as 86400 seconds
  // from a fixed offset.
  auto serial = [](std::time_t t) { return 25569.0 + static_cast<double>(t) / 86400.0; };
  // One second of slack on each side allows for REV being truncated to whole seconds. A local-time
  // REV would be off by 5.5 hours and fall outside the range.
  EXPECT_GE(rev, serial(before) - 1.0 / 86400) << text.substr(at, 24);
  EXPECT_LE(rev, serial(after) + 1.0 / 86400) << text.substr(at, 24);
}

}  // namespace
