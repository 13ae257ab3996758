/*
 * Maps record ids to the classes that decode them. A constexpr table sorted by id pairs each id
 * with an instantiation of Make, and a static_assert checks that order at compile time. MakeRecord
 * binary-searches the table and falls back to a plain TBaseRecord for ids it lacks, moving the
 * body vector into the new object. Several ids share a class: four margin ids, two print-centering
 * ids and two EXTERNNAME ids. TIgnoreRecord covers records that are listed but not decoded.
 */
#include "xls/book/record_factory.h"

#include <algorithm>
#include <array>

#include "xls/book/globals_records.h"
#include "xls/records/base_section.h"
#include "xls/sheet/accessor_records.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/cell_types.h"
#include "xls/sheet/chart_records.h"
#include "xls/sheet/cond_fmt.h"
#include "xls/sheet/drawing_objects.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/hyperlink.h"
#include "xls/sheet/page_breaks.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/strings.h"

namespace xls {

namespace {

// Each class gets its own instantiation, so every table entry holds the address of a function with
// one shared signature. The table therefore needs no switch and can stay constexpr.
template <typename T>
std::unique_ptr<TBaseRecord> Make(std::uint16_t aId, std::vector<std::uint8_t> aData) {
  // The body vector is moved rather than copied, so the caller's vector is left moved-from.
  return std::make_unique<T>(aId, std::move(aData));
}

// Record id to class. Records whose classes are not decoded yet are listed with the
// closest base, so that row/column records still reject bodies shorter than 4 bytes.
constexpr TRecordFactoryEntry kRecords[] = {
    {0x0006, &Make<TFormulaRecord>},
    {0x000A, &Make<TEOFRecord>},
    {0x000E, &Make<TPrecisionRecord>},
    {0x000F, &Make<TRefModeRecord>},
    {0x0014, &Make<TPageHeaderRecord>},
    {0x0015, &Make<TPageFooterRecord>},
    {0x0017, &Make<TExternSheetRecord>},
    {0x0018, &Make<TNameRecord>},
    {0x001A, &Make<TVPageBreakRecord>},
    {0x001B, &Make<THPageBreakRecord>},
    {0x001C, &Make<TNoteRecord>},
    {0x0022, &Make<T1904Record>},
    {0x0023, &Make<TExternNameRecord>},
    {0x0026, &Make<TMarginRecord>},
    {0x0027, &Make<TMarginRecord>},
    {0x0028, &Make<TMarginRecord>},
    {0x0029, &Make<TMarginRecord>},
    {0x002B, &Make<TPrintGridLinesRecord>},
    {0x0031, &Make<TFontRecord>},
    {0x003C, &Make<TContinueRecord>},
    {0x003D, &Make<TWindow1Record>},
    {0x0041, &Make<TPaneRecord>},
    {0x004D, &Make<TPlsRecord>},
    {0x0055, &Make<TDefColWidthRecord>},
    {0x0059, &Make<TIgnoreRecord>},  // XCT
    {0x005A, &Make<TIgnoreRecord>},  // CRN
    {0x005D, &Make<TObjRecord>},
    {0x0060, &Make<TTemplateRecord>},
    {0x007D, &Make<TColInfoRecord>},
    {0x0080, &Make<TGutsRecord>},
    {0x0081, &Make<TWsBoolRecord>},
    {0x0083, &Make<TPrintCenteredRecord>},
    {0x0084, &Make<TPrintCenteredRecord>},
    {0x0085, &Make<TBoundSheetRecord>},
    {0x0092, &Make<TPaletteRecord>},
    {0x0099, &Make<TStandardWidthRecord>},
    {0x009D, &Make<TAutoFilterInfoRecord>},
    {0x00A0, &Make<TSCLRecord>},
    {0x00A1, &Make<TSetupRecord>},
    {0x00BD, &Make<TMulRKRecord>},
    {0x00BE, &Make<TMulBlankRecord>},
    {0x00D3, &Make<TObProjRecord>},
    {0x00D6, &Make<TRStringRecord>},
    {0x00D7, &Make<TIgnoreRecord>},  // DBCELL
    {0x00DA, &Make<TBookBoolRecord>},
    {0x00E0, &Make<TXFRecord>},
    {0x00E5, &Make<TCellMergingRecord>},
    {0x00EB, &Make<TBaseRecord>},  // MSODRAWINGGROUP: TDrawingGroupRecord
    {0x00EC, &Make<TBaseRecord>},  // MSODRAWING: TDrawingRecord
    {0x00ED, &Make<TIgnoreRecord>},  // MSODRAWINGSELECTION
    {0x00FC, &Make<TSSTRecord>},
    {0x00FD, &Make<TLabelSSTRecord>},
    {0x00FF, &Make<TIgnoreRecord>},  // EXTSST
    {0x013D, &Make<TIgnoreRecord>},  // TABID
    {0x01AE, &Make<TSupBookRecord>},
    {0x01B0, &Make<TCondFmtRecord>},
    {0x01B1, &Make<TCFRecord>},
    {0x01B2, &Make<TBaseRecord>},  // DVAL: TDValRecord
    {0x01B6, &Make<TTXORecord>},
    {0x01B8, &Make<THLinkRecord>},
    {0x01BA, &Make<TCodeNameRecord>},
    {0x01C1, &Make<TIgnoreRecord>},  // RECALCID
    {0x0200, &Make<TDimensionsRecord>},
    {0x0201, &Make<TBlankRecord>},
    {0x0203, &Make<TNumberRecord>},
    {0x0204, &Make<TLabelRecord>},
    {0x0205, &Make<TBoolErrRecord>},
    {0x0207, &Make<TStringRecord>},
    {0x0208, &Make<TRowRecord>},
    {0x020B, &Make<TIgnoreRecord>},  // INDEX
    {0x0221, &Make<TArrayRecord>},
    {0x0223, &Make<TExternNameRecord>},
    {0x0225, &Make<TDefRowHeightRecord>},
    {0x0236, &Make<TTableRecord>},
    {0x023E, &Make<TWindow2Record>},
    {0x027E, &Make<TRKRecord>},
    {0x0293, &Make<TStyleRecord>},
    {0x041E, &Make<TFormatRecord>},
    {0x04BC, &Make<TShrFmlaRecord>},
    {0x0800, &Make<TScreenTipRecord>},
    {0x0809, &Make<TBOFRecord>},
    {0x1033, &Make<TBeginRecord>},
    {0x1034, &Make<TEndRecord>},
    {0x1051, &Make<TChartAIRecord>},
    {0x1060, &Make<TIgnoreRecord>},  // FBI
};

// The ids must strictly increase. An out-of-order or repeated id makes this false and stops
// compilation at the static_assert. MakeRecord's lower_bound depends on sorted input and could
// reach only one of two equal ids.
constexpr bool TableSorted() {
  for (std::size_t i = 1; i < std::size(kRecords); ++i)
    if (kRecords[i - 1].Id >= kRecords[i].Id) return false;
  return true;
}
static_assert(TableSorted(), "the record table must be sorted by id without duplicates");

}  // namespace

std::unique_ptr<TBaseRecord> MakeRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) {
  const auto* end = std::end(kRecords);
  // lower_bound returns the first entry whose id is not less than aId. Example: 0x0016 lies
  // between 0x0015 and 0x0017, so it lands on EXTERNSHEET, the equality test fails and a plain
  // TBaseRecord is built.
  const auto* it = std::lower_bound(std::begin(kRecords), end, aId,
                                    [](const TRecordFactoryEntry& e, std::uint16_t id) { return e.Id < id; });
  if (it != end && it->Id == aId) return it->Make(aId, std::move(aData));
  // An id missing from the table still becomes a record holding its body, so reading can go on
  // past it.
  return std::make_unique<TBaseRecord>(aId, std::move(aData));
}

}  // namespace xls
