// The in-memory contact list: a card component owning its contacts, each contact with
// its scalar properties, entry collections, lists and picture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcard/collection.h"
#include "vcard/date_time.h"
#include "vcard/picture.h"
#include "vcard/vcard_types.h"

namespace xls {
class TStream;
}

namespace vcard {

class TvContact;
class TvCard;

// A date-time as days since 1899-12-30, the fraction being the time of day; 0 = none.
using TDateTime = double;

class TvEmail {
 public:
  using Collection = TvCollection<TvEmail, TvContact>;
  explicit TvEmail(Collection* collection) : collection_(collection) {}
  TvEmail(const TvEmail&) = delete;
  TvEmail& operator=(const TvEmail&) = delete;
  void Assign(const TvEmail& src);
  Collection* GetCollection() const { return collection_; }
  void Reparent(Collection* collection) { collection_ = collection; }

  std::string EmailAddress;
  TvFieldType EmailType = ftHome;
  bool Preferred = false;

 private:
  Collection* collection_;
};

class TvPhone {
 public:
  using Collection = TvCollection<TvPhone, TvContact>;
  explicit TvPhone(Collection* collection) : collection_(collection) {}
  TvPhone(const TvPhone&) = delete;
  TvPhone& operator=(const TvPhone&) = delete;
  void Assign(const TvPhone& src);
  Collection* GetCollection() const { return collection_; }
  void Reparent(Collection* collection) { collection_ = collection; }

  std::string PhoneNumber;
  TvPhoneTypes PhoneType;
  bool Preferred = false;
  // Stored and copied, but no vCard form carries it.
  TvFieldType FieldType = ftHome;

 private:
  Collection* collection_;
};

class TvAddress {
 public:
  using Collection = TvCollection<TvAddress, TvContact>;
  explicit TvAddress(Collection* collection) : collection_(collection) {}
  TvAddress(const TvAddress&) = delete;
  TvAddress& operator=(const TvAddress&) = delete;
  void Assign(const TvAddress& src);
  Collection* GetCollection() const { return collection_; }
  void Reparent(Collection* collection) { collection_ = collection; }

  std::string POBox;
  std::string Number;
  std::string Street;
  std::string City;
  std::string Region;
  std::string PostCode;
  std::string Country;
  TvFieldType AddressType = ftHome;
  std::vector<std::string> MailingLabel;
  bool Preferred = false;

 private:
  Collection* collection_;
};

class TvSocialItem {
 public:
  using Collection = TvCollection<TvSocialItem, TvContact>;
  explicit TvSocialItem(Collection* collection) : collection_(collection) {}
  TvSocialItem(const TvSocialItem&) = delete;
  TvSocialItem& operator=(const TvSocialItem&) = delete;
  void Assign(const TvSocialItem& src);
  Collection* GetCollection() const { return collection_; }
  void Reparent(Collection* collection) { collection_ = collection; }

  std::string Service;
  std::string URI;
  std::string User;

 private:
  Collection* collection_;
};

class TvGeoLocation {
 public:
  void Assign(const TvGeoLocation& src) { *this = src; }
  double Latitude = 0;
  double Longitude = 0;
};

using TvEmailCollection = TvEmail::Collection;
using TvPhoneCollection = TvPhone::Collection;
using TvAddressCollection = TvAddress::Collection;
using TvSocialProfile = TvSocialItem::Collection;
using TvContactsCollection = TvCollection<TvContact, TvCard>;

template <>
std::string TvEmailCollection::ToXml() const;
template <>
std::string TvPhoneCollection::ToXml() const;
template <>
std::string TvAddressCollection::ToXml() const;
template <>
void TvEmailCollection::LoadFromXml(std::string_view xml_data);
template <>
void TvPhoneCollection::LoadFromXml(std::string_view xml_data);
template <>
void TvAddressCollection::LoadFromXml(std::string_view xml_data);

class TvContact {
 public:
  explicit TvContact(TvContactsCollection* collection)
      : Emails(this), PhoneNumbers(this), Addresses(this), SocialProfile(this), collection_(collection) {}
  TvContact(const TvContact&) = delete;
  TvContact& operator=(const TvContact&) = delete;

  // Copies every published property (collections and lists into the owned ones) but
  // not the photo text.
  void Assign(const TvContact& src);
  TvContactsCollection* GetCollection() const { return collection_; }
  // Used when a collection hands its items over to another one.
  void Reparent(TvContactsCollection* collection) { collection_ = collection; }

  // Copies the given picture into the owned holder and, for a JPEG, GIF or PNG
  // image, makes PhotoType follow it.
  void SetPhoto(const TPicture& picture);

  // Refreshes the photo text from the picture (base64 of the image file bytes); an
  // empty picture leaves the text as it was.
  void EncodePhoto();
  // Rebuilds the picture from the photo text. Throws EInvalidGraphic when the data
  // is recognised as a kind it then does not decode as.
  void DecodePhoto();

  std::string ID;
  std::string FirstName;
  std::string LastName;
  std::string MiddleName;
  std::string NamePrefix;
  std::string NameSuffix;
  std::string FullName;
  std::string NickName;
  std::string Company;
  std::string JobTitle;
  TDateTime BirthDay = 0;
  std::string Profession;
  std::string WebsiteURL;
  TvEmailCollection Emails;
  TvPhoneCollection PhoneNumbers;
  TvAddressCollection Addresses;
  TvCardVersion vCardVersion = vv30;
  std::vector<std::string> Categories;
  TvGeoLocation GeoLocation;
  std::vector<std::string> Note;
  TDateTime Updated = 0;
  std::string Source;
  TPicture Photo;
  std::string PhotoURL;
  TvFileEncoding PhotoEncoding = feInternalBase64;
  TvImageType PhotoType = itJPEG;
  std::string ProdID;
  TvSocialProfile SocialProfile;
  std::string SortString;
  std::string TimeZone;

  // The picture as base64 text (or what the reader collected after PHOTO).
  std::string PhotoStr;

 private:
  TvContactsCollection* collection_;
};

class TvCard {
 public:
  TvCard() : vContacts(this) {}
  TvCard(const TvCard&) = delete;
  TvCard& operator=(const TvCard&) = delete;

  TvContactsCollection vContacts;
  // When not empty, written as PRODID into every card.
  std::string ProdID;
  // Gives REV for a contact without an Updated date: the current time in UTC, or a
  // fixed time where a card must come out the same on every run.
  std::function<TDateTime()> Clock = NowUtc;

  // Writer operations (vcard/writer.cpp).
  std::string ContactToString(TvContact& contact) const;
  void SaveToStream(xls::TStream& stream);
  void SaveToFile(const std::string& file_name);
  void SaveToFile(const std::string& file_name, TvContact& contact) const;
  // Writes the file as SaveToFile does, one card for each contact that Next fills in
  // turn (Next answers false when there is none left), without keeping the contacts:
  // each card goes to the file as soon as it is made. Next is handed the same contact
  // every time, new at the first call and then as the card before left it, so that
  // its texts and entries keep their memory from card to card: Next sets everything
  // it means the card to carry. Returns the number of cards.
  int SaveToFile(const std::string& file_name, const std::function<bool(TvContact&)>& Next);
  std::string SaveToString();

  // Reader operations (vcard/reader.cpp). A load reads into a new list and replaces
  // the contacts only when the whole text has been read; an insert appends.
  void LoadFromFile(const std::string& file_name);
  void LoadFromStream(xls::TStream& stream);
  void InsertFromFile(const std::string& file_name);
  void InsertFromStream(xls::TStream& stream);

 private:
  // The card text of the contact (ContactToString) appended to out.
  void AppendCard(std::string& out, TvContact& contact) const;
  // The card texts of every contact, each followed by line_end.
  std::string CardsText(std::string_view line_end);
  // Writes the file with the card of each contact next hands out in turn, until it
  // answers nullptr; returns the number of cards.
  int WriteCards(const std::string& file_name, const std::function<TvContact*()>& next) const;
  static void ReadText(std::string bytes, TvContactsCollection& into);
};

}  // namespace vcard
