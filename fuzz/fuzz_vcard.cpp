// Hostile input for the contact side: the first byte picks the path.
//   0: the rest is photo data; it goes through base64 into DecodePhoto, which
//      recognises the format and decodes JPEG, PNG, GIF and bitmap images.
//   else: the rest is a tab-separated sheet; every column is paired with a label and
//      the rows are exported in the version the byte selects, then every card is
//      written again through the single-contact code page path.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/conversion.h"
#include "app/grid_loader.h"
#include "app/memory_controls.h"
#include "vcard/base64.h"
#include "vcard/code_page.h"
#include "vcard/contact.h"
#include "vcard/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  if (mode == 0) {
    vcard::TvCard card;
    vcard::TvContact& c = card.vContacts.Add();
    c.PhotoStr = vcard::vCardBase64Encode(std::span(data + 1, size - 1));
    try {
      c.DecodePhoto();
    } catch (const vcard::EInvalidGraphic&) {
      return 0;
    }
    (void)card.ContactToString(c);
    return 0;
  }

  grid::TSheetGrid grid;
  try { app::LoadGridFromText(rest, grid); } catch (const std::runtime_error&) { return 0; }  // beyond a worksheet
  app::TPickList champs, carte;
  app::TPairList memo2;
  app::TMemoryMessageBox box;
  app::TConversion conv(grid, champs, carte, memo2, box);
  conv.StartOver();
  conv.SetVersionIndex(mode % 3);
  for (int i = 0; i < 11 && champs.Count() > 0; ++i) {
    champs.SetItemIndex(0);
    carte.SetItemIndex((mode + i) % carte.Count());
    conv.Button2Click();
  }
  conv.Button3Click();  // no target path: contacts are built, nothing is written
  vcard::TvCard& card = conv.vCard1();
  for (int i = 0; i < card.vContacts.Count(); ++i) {
    std::string text = card.ContactToString(card.vContacts[i]);
    (void)vcard::Utf8ToWindows1252Lossy(text);
    (void)vcard::QPEncode(text);
  }
  return 0;
}
