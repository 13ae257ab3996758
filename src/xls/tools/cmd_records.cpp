// xlsdump records FILE: every record of the Workbook stream as the loader reads it,
// "offset<TAB>id<TAB>size<TAB>class". CONTINUE records and the records that travel
// with a formula or hyperlink follow on the lines right after the record they belong to.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/hyperlink.h"
#include "xls/storage/ole2_file.h"
#include "xls/tools/xlsdump.h"

namespace {

std::string ClassName(const xls::TBaseRecord& r) {
  const char* mangled = typeid(r).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && d ? d.get() : mangled;
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Prints one record and what travels with it; returns the bytes they take.
std::int64_t Print(const xls::TBaseRecord& r, std::int64_t offset) {
  char line[64];
  std::snprintf(line, sizeof line, "%lld\t%04x\t%u\t", static_cast<long long>(offset), r.Id, r.DataSize());
  std::cout << line << ClassName(r) << '\n';
  std::int64_t used = 4 + r.DataSize();
  for (const xls::TContinueRecord* c = r.Continue.get(); c; c = c->Continue.get()) {
    std::snprintf(line, sizeof line, "%lld\t%04x\t%u\t", static_cast<long long>(offset + used), c->Id, c->DataSize());
    std::cout << line << ClassName(*c) << '\n';
    used += 4 + c->DataSize();
  }
  const xls::TBaseRecord* companion = nullptr;
  if (auto* f = dynamic_cast<const xls::TFormulaRecord*>(&r))
    companion = f->FArrayRecord ? static_cast<const xls::TBaseRecord*>(f->FArrayRecord.get()) : f->FTableRecord.get();
  else if (auto* h = dynamic_cast<const xls::THLinkRecord*>(&r))
    companion = h->FHint.get();
  if (companion) used += Print(*companion, offset + used);
  return used;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: xlsdump records FILE\n";
    return 2;
  }
  {
    // A file the loader refuses is reported the way the loader reports it.
    xls::TWorkbook book;
    xls::LoadWorkbookFile(args[0], book);
  }
  xls::TFileStream in(args[0], xls::TFileStream::Mode::ReadOnly);
  xls::TOle2File ole(in);
  ole.SelectStream("Workbook");
  xls::TOle2RecordStream s(ole);
  xls::TRecordHeader header;
  xls::ReadRecordHeader(s, header);
  std::int64_t offset = 0;
  bool more = !s.NextEof(-1) && s.Position() == 4;
  while (more && header.Id != 0) {
    const std::unique_ptr<xls::TBaseRecord> r = xls::LoadRecord(s, header);
    offset += Print(*r, offset);
    // LoadRecord supplies an EOF header without reading when the stream has ended.
    more = s.Position() == offset + 4;
  }
  return 0;
}

const xlsdump::Register reg{"records", "records FILE", &Run};

}  // namespace
