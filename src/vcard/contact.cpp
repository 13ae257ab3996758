/*
 * Copies contacts and their entries field by field, and moves the photo between the picture and
 * its base64 text. Each entry's Assign copies values only, so an item keeps the collection it
 * lives in. TvContact::Assign copies collections through their own Assign and the picture through
 * SetPhoto, leaving PhotoStr alone. EncodePhoto writes PhotoStr from the picture. DecodePhoto
 * rebuilds the picture from PhotoStr using the image kind detected in the decoded bytes.
 */
#include "vcard/contact.h"

#include "vcard/base64.h"

namespace vcard {

void TvEmail::Assign(const TvEmail& src) {
  EmailAddress = src.EmailAddress;
  EmailType = src.EmailType;
  Preferred = src.Preferred;
}

void TvPhone::Assign(const TvPhone& src) {
  PhoneNumber = src.PhoneNumber;
  PhoneType = src.PhoneType;
  Preferred = src.Preferred;
  FieldType = src.FieldType;
}

void TvAddress::Assign(const TvAddress& src) {
  POBox = src.POBox;
  Number = src.Number;
  Street = src.Street;
  City = src.City;
  Region = src.Region;
  PostCode = src.PostCode;
  Country = src.Country;
  AddressType = src.AddressType;
  MailingLabel = src.MailingLabel;
  Preferred = src.Preferred;
}

void TvSocialItem::Assign(const TvSocialItem& src) {
  Service = src.Service;
  URI = src.URI;
  User = src.User;
}

void TvContact::Assign(const TvContact& src) {
  // Assigning a contact to itself returns at once, before any field is touched.
  if (&src == this) return;
  ID = src.ID;
  FirstName = src.FirstName;
  LastName = src.LastName;
  MiddleName = src.MiddleName;
  NamePrefix = src.NamePrefix;
  NameSuffix = src.NameSuffix;
  FullName = src.FullName;
  NickName = src.NickName;
  Company = src.Company;
  JobTitle = src.JobTitle;
  BirthDay = src.BirthDay;
  Profession = src.Profession;
  WebsiteURL = src.WebsiteURL;
  Emails.Assign(src.Emails);
  PhoneNumbers.Assign(src.PhoneNumbers);
  Addresses.Assign(src.Addresses);
  vCardVersion = src.vCardVersion;
  Categories = src.Categories;
  GeoLocation.Assign(src.GeoLocation);
  Note = src.Note;
  Updated = src.Updated;
  Source = src.Source;
  // PhotoType is copied after SetPhoto, so the source's PhotoType replaces the one SetPhoto
  // derived from the image kind.
  SetPhoto(src.Photo);
  PhotoURL = src.PhotoURL;
  PhotoEncoding = src.PhotoEncoding;
  PhotoType = src.PhotoType;
  ProdID = src.ProdID;
  SocialProfile.Assign(src.SocialProfile);
  SortString = src.SortString;
  TimeZone = src.TimeZone;
}

void TvContact::SetPhoto(const TPicture& picture) {
  Photo.Assign(picture);
  // An empty picture, or a kind other than JPEG, GIF or PNG, leaves PhotoType as it was.
  if (picture.Empty()) return;
  switch (picture.Kind()) {
    case TGraphicKind::JPEG: PhotoType = itJPEG; break;
    case TGraphicKind::GIF: PhotoType = itGIF; break;
    case TGraphicKind::PNG: PhotoType = itPNG; break;
    default: break;
  }
}

void TvContact::EncodePhoto() {
  if (Photo.Empty()) return;
  PhotoStr = vCardBase64Encode(Photo.Bytes());
}

void TvContact::DecodePhoto() {
  if (PhotoStr.empty()) {
    Photo.Clear();
    return;
  }
  std::vector<std::uint8_t> bytes = vCardBase64Decode(PhotoStr);
  // Text with no alphabet character before the first non-alphabet one decodes to nothing and
  // clears the picture.
  if (bytes.empty()) {
    Photo.Clear();
    return;
  }
  TGraphicKind kind = DetectImageFormat(bytes);
  // Bytes of no recognised image kind leave the current picture in place rather than clearing it.
  if (kind == TGraphicKind::None) return;
  TPicture loaded;
  loaded.LoadFromBytes(kind, std::move(bytes));
  Photo.Assign(loaded);
}

}  // namespace vcard
