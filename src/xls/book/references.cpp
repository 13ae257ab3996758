/*
 * Keeps the SUPBOOK records and the flat list of EXTERNSHEET entries that formulas index by sheet
 * reference, and turns an entry into a quoted sheet prefix or a name's text. AddSupBook remembers
 * which SUPBOOK is local. Entries pointing at it resolve against the workbook's own sheets and
 * NAME list, while other entries use the SUPBOOK's stored sheet names and EXTERNNAME list. Each
 * lookup checks its index and fails through FailIndex, which reports the valid range.
 */
#include "xls/book/references.h"

#include "xls/book/workbook_globals.h"

namespace xls {

void FailIndex(std::int64_t aIndex, const char* aProperty, std::int64_t aLow, std::int64_t aHigh) {
  Fail(kErrIndexRange, {aIndex, aProperty, aLow, aHigh});
}

void TReferences::Clear() {
  FSupBooks.Clear();
  FExternRefs.clear();
  // -1 equals no uint16 index, so no entry counts as local until a local SUPBOOK is added.
  LocalSupBook = -1;
}

void TReferences::AddSupBook(std::unique_ptr<TSupBookRecord> aRecord) {
  const bool local = aRecord->IsLocal();
  const std::size_t index = FSupBooks.Add(std::move(aRecord));
  // Should a second local SUPBOOK be added, its index replaces the earlier one.
  if (local) LocalSupBook = static_cast<int>(index);
}

void TReferences::AddExternSheet(const TExternSheetRecord& aRecord) {
  const TBaseRecord* r = &aRecord;
  std::int64_t pos = 0;
  std::uint8_t b[6];
  // ReadContinuedMem reads across any CONTINUE records that follow. It reads the 2-byte count
  // first and then each 6-byte entry, so entries split between records are joined.
  ReadContinuedMem(r, pos, 2, b);
  const std::uint16_t count = GetU16(b, 2, 0);
  for (std::uint16_t i = 0; i < count; ++i) {
    ReadContinuedMem(r, pos, 6, b);
    TByteCursor c(b, 6);
    const std::uint16_t supBook = c.U16(), first = c.U16(), last = c.U16();
    FExternRefs.push_back({supBook, first, last});
  }
}

const TExternRef& TReferences::Ref(int SheetRef) const {
  if (SheetRef < 0 || static_cast<std::size_t>(SheetRef) >= FExternRefs.size())
    FailIndex(SheetRef, "Sheet Reference", 0, static_cast<std::int64_t>(FExternRefs.size()) - 1);
  return FExternRefs[static_cast<std::size_t>(SheetRef)];
}

int TReferences::GetSheet(int SheetRef) const {
  const TExternRef& ref = Ref(SheetRef);
  // Only an entry covering one sheet of the local book maps to a sheet number. A sheet range or
  // any external book gives -1.
  if (ref.SupBookRecord == LocalSupBook && ref.FirstSheet == ref.LastSheet) return ref.FirstSheet;
  return -1;
}

std::u16string TReferences::SupBookSheetName(const TSupBookRecord& aSupBook, int aSheet,
                                             const TWorkbookGlobals& Globals) const {
  if (aSupBook.IsLocal()) {
    // A local sheet number outside the sheet count, such as 0xFFFF, gives an empty name.
    if (aSheet < 0 || static_cast<std::size_t>(aSheet) >= Globals.GetSheetCount()) return {};
    return Globals.GetSheetName(static_cast<std::size_t>(aSheet));
  }
  return aSupBook.SheetName(aSheet);
}

std::u16string TReferences::GetSheetName(int SheetRef, const TWorkbookGlobals& Globals) const {
  const TExternRef& ref = Ref(SheetRef);
  if (ref.SupBookRecord >= FSupBooks.Count())
    FailIndex(ref.SupBookRecord, "idx", 0, static_cast<std::int64_t>(FSupBooks.Count()) - 1);
  const TSupBookRecord& sup = *FSupBooks[ref.SupBookRecord];
  std::u16string s = SupBookSheetName(sup, ref.FirstSheet, Globals);
  if (ref.LastSheet != ref.FirstSheet) s += u":" + SupBookSheetName(sup, ref.LastSheet, Globals);
  std::u16string b;
  if (static_cast<int>(ref.SupBookRecord) != LocalSupBook) {
    b = sup.BookName();
    if (!s.empty()) {
      // The bracket goes after the last backslash or colon. Example: book "C:\dir\b.xls" with
      // sheet "S" becomes "C:\dir\[b.xls]S", and the result is "'C:\dir\[b.xls]S'!". With no sheet
      // text the book name stays unbracketed.
      const std::size_t cut = b.find_last_of(u"\\:");
      b.insert(cut == std::u16string::npos ? 0 : cut + 1, u"[");
      b += u"]";
    }
  }
  // A quote inside the names is doubled, as in 'Bob''s'!A1.
  std::u16string all;
  for (char16_t c : b + s) {
    if (c == u'\'') all += c;
    all += c;
  }
  // When both book and sheet text are empty there is no prefix at all, not even quotes.
  return all.empty() ? all : u"'" + all + u"'!";
}

std::u16string TReferences::GetName(int SheetRef, int NameIndex, const TWorkbookGlobals& Globals) const {
  // A negative SheetRef, as NameText passes with -1, selects the workbook's own NAME list. So does
  // an entry pointing at the local SUPBOOK.
  if (SheetRef < 0 || static_cast<int>(Ref(SheetRef).SupBookRecord) == LocalSupBook) {
    const auto& names = Globals.FNames;
    if (NameIndex < 0 || static_cast<std::size_t>(NameIndex) >= names.Count())
      FailIndex(NameIndex, "Name Index", 0, static_cast<std::int64_t>(names.Count()) - 1);
    return names[static_cast<std::size_t>(NameIndex)]->Name();
  }
  const TExternRef& ref = Ref(SheetRef);
  if (ref.SupBookRecord >= FSupBooks.Count())
    FailIndex(ref.SupBookRecord, "idx", 0, static_cast<std::int64_t>(FSupBooks.Count()) - 1);
  const auto& list = FSupBooks[ref.SupBookRecord]->FExternNameList;
  if (NameIndex < 0 || static_cast<std::size_t>(NameIndex) >= list.Count())
    FailIndex(NameIndex, "Name Index", 0, static_cast<std::int64_t>(list.Count()) - 1);
  return list[static_cast<std::size_t>(NameIndex)]->Name();
}

}  // namespace xls
