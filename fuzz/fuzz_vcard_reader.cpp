// Hostile input for the vCard reader and the contact XML form: the first byte picks
// the path.
//   0 mod 4: the rest is a vCard file; it is loaded, every contact is written again in
//            its version, and that text is loaded again.
//   1, 2, 3: the rest is the XML form of the e-mails, phones or addresses; a load that
//            succeeds is written back and must load again.
// The only exceptions allowed out of the XML form are its own two; the reader raises
// none for text in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "vcard/contact.h"
#include "vcard/reader.h"
#include "vcard/xml_form.h"

namespace {

template <typename Collection>
void XmlRoundTrip(Collection& c, std::string_view xml) {
  try {
    c.LoadFromXml(xml);
  } catch (const vcard::EXmlError&) {
    return;
  } catch (const vcard::EConvertError&) {
    return;
  }
  const int count = c.Count();
  const std::string written = c.ToXml();
  c.LoadFromXml(written);  // must not throw: this is our own output
  if (c.Count() != count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  vcard::TvCard card;
  vcard::TvContact& owner = card.vContacts.Add();
  switch (data[0] % 4) {
    case 0: {
      xls::TMemoryStream in(rest.data(), rest.size());
      card.LoadFromStream(in);
      std::string again;
      for (int i = 0; i < card.vContacts.Count(); ++i) again += card.ContactToString(card.vContacts[i]) + "\r\n";
      vcard::TvCard reread;
      xls::TMemoryStream text(again.data(), again.size());
      reread.LoadFromStream(text);
      (void)vcard::ParseDateTime(rest);
      (void)vcard::ParseDate(rest);
      (void)vcard::QPDecodeBreaks(rest);
      (void)vcard::ValueOf(rest);
      (void)vcard::PhoneTypesOf(vcard::ParamsOf(rest));
      break;
    }
    case 1: XmlRoundTrip(owner.Emails, rest); break;
    case 2: XmlRoundTrip(owner.PhoneNumbers, rest); break;
    default: XmlRoundTrip(owner.Addresses, rest); break;
  }
  return 0;
}
