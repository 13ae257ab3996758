#include "xls/storage/ole2_file.h"

#include "xls/storage/excel_exception.h"

namespace xls {

namespace {
[[noreturn]] void NotYet() { Fail("Invalid OLE Stream operation on stream: \"%s\"", {""}); }
}  // namespace

TOle2File::TOle2File(TStream& aStream, bool) : FStream(&aStream) { NotYet(); }
TOle2File::~TOle2File() = default;
void TOle2File::SelectStream(std::string_view) { NotYet(); }
void TOle2File::SelectStream(std::u16string_view) { NotYet(); }
void TOle2File::ReadMem(void*, std::size_t) { NotYet(); }
void TOle2File::Read(std::vector<std::uint8_t>&, std::size_t) { NotYet(); }
bool TOle2File::NextEof(std::int64_t) const { NotYet(); }
std::int64_t TOle2File::Length() const { return 0; }
std::int64_t TOle2File::Position() const { return 0; }
bool TOle2File::Eof() const { NotYet(); }
void TOle2File::SeekForward(std::int64_t) { NotYet(); }
std::vector<TOle2StreamEntry> TOle2File::StreamEntries() { NotYet(); }
void TOle2File::PrepareForWrite(TStream&, std::string_view, const std::vector<std::string>&) { NotYet(); }
void TOle2File::WriteMem(const void*, std::size_t) { NotYet(); }
void TOle2File::WriteRawMem(const void*, std::size_t) { NotYet(); }
void TOle2File::WriteRaw(const std::vector<std::uint8_t>&, std::size_t) { NotYet(); }
void TOle2File::WriteRaw(const std::vector<std::uint8_t>&, std::size_t, std::size_t) { NotYet(); }
void TOle2File::Write16(std::uint16_t) { NotYet(); }
void TOle2File::Close() {}

}  // namespace xls
