/*
 * Opens a ZIP archive held in memory through libzip and serves its entries as package parts. The
 * constructor builds a map from each normalised entry name to its index, so that lookups by name
 * ignore ASCII case, backslashes and leading slashes. ReadPart works out a size cap for the entry
 * from the limits and its compressed size, then inflates it in 64 KiB chunks into the sink. It
 * fails as soon as the expanded bytes pass the cap or disagree with the size the directory
 * records. ReadPartText gathers the same chunks into one string.
 */
#include "xlsx/zip_archive.h"

#include <zip.h>

#include <memory>

#include "base/excel_exception.h"

namespace xlsx {

using xls::Fail;

// Maps "\XL\Workbook.xml" to "xl/workbook.xml": backslashes become slashes, only ASCII capitals
// are lowered, and every leading slash is dropped, so "//a" and "a" name the same part.
std::string NormalisePartName(std::string_view Name) {
  std::string out;
  out.reserve(Name.size());
  for (char c : Name) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out += c;
  }
  while (!out.empty() && out.front() == '/') out.erase(out.begin());
  return out;
}

// Only the first four bytes are looked at, so this is a cheap sniff, not a check of the archive.
bool LooksLikeZip(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && data[0] == 'P' && data[1] == 'K' &&
         ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6));
}

TZipArchive::TZipArchive(std::vector<std::uint8_t> Bytes, TZipLimits Limits)
    : bytes_(std::move(Bytes)), limits_(Limits) {
  zip_error_t err;
  zip_error_init(&err);
  // The buffer is not handed to libzip to free (last flag 0); bytes_ must outlive archive_, which
  // the member order ensures.
  zip_source_t* src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &err);
  if (!src) {
    std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    Fail("File is not a valid .xlsx workbook: %s", {why});
  }
  archive_ = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!archive_) {
    // Opening failed, so no archive took the source and it is freed here.
    zip_source_free(src);
    std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    Fail("File is not a valid .xlsx workbook: %s", {why});
  }
  zip_error_fini(&err);
  const zip_int64_t n = zip_get_num_entries(archive_, 0);
  // A negative count is libzip's failure value; both it and an oversized directory are refused
  // before the index is built.
  if (n < 0 || std::uint64_t(n) > limits_.MaxEntries) {
    zip_discard(archive_);
    archive_ = nullptr;
    Fail("File is not a valid .xlsx workbook: %s", {"too many entries"});
  }
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    // Entries without a name are left out of the index; of two names that normalise alike, emplace
    // keeps the first.
    if (name) index_.emplace(NormalisePartName(name), zip_uint64_t(i));
  }
}

TZipArchive::~TZipArchive() {
  if (archive_) zip_discard(archive_);
}

std::int64_t TZipArchive::Find(std::string_view Name) const {
  auto it = index_.find(NormalisePartName(Name));
  return it == index_.end() ? -1 : std::int64_t(it->second);
}

bool TZipArchive::HasPart(std::string_view Name) const { return Find(Name) >= 0; }

std::vector<std::string> TZipArchive::PartNames() const {
  std::vector<std::string> out;
  const zip_int64_t n = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    // A name libzip cannot give is listed as "" so positions still match entry indices.
    out.emplace_back(name ? name : "");
  }
  return out;
}

void TZipArchive::ReadPart(std::string_view Name, const TChunkSink& Sink) const {
  const std::int64_t entry = Find(Name);
  if (entry < 0) Fail("The part \"%s\" is missing from the workbook", {Name});
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, zip_uint64_t(entry), 0, &st) != 0)
    Fail("The part \"%s\" is damaged: %s", {Name, zip_strerror(archive_)});
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    Fail("File is password protected");
  // An unknown compressed size counts as 0, which leaves the cap at the ratio floor.
  const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  // The cap a part may reach: the absolute one, and the ratio one above the floor.
  std::uint64_t cap = limits_.MaxPartSize;
  // Dividing first keeps compressed * MaxRatio from overflowing; a MaxRatio of 0 divides by 1.
  // With the defaults, 100 KB compressed gives max(16 MiB, 25 MB) = 25 MB, while 10 KB gives 2.5
  // MB, raised to the 16 MiB floor.
  if (compressed <= cap / (limits_.MaxRatio ? limits_.MaxRatio : 1)) {
    const std::uint64_t byRatio = std::max(limits_.RatioFloor, compressed * limits_.MaxRatio);
    cap = std::min(cap, byRatio);
  }
  // A directory size already past the cap fails before anything is inflated.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > cap) Fail("The part \"%s\" expands beyond the allowed size", {Name});

  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_, zip_uint64_t(entry), 0),
                                                          &zip_fclose);
  if (!file) Fail("The part \"%s\" is damaged: %s", {Name, zip_strerror(archive_)});
  std::vector<char> buf(std::size_t{1} << 16);
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buf.data(), buf.size());
    if (got < 0) Fail("The part \"%s\" is damaged: %s", {Name, zip_file_strerror(file.get())});
    if (got == 0) break;
    total += std::uint64_t(got);
    if (total > cap) Fail("The part \"%s\" expands beyond the allowed size", {Name});
    // Bytes past the directory size are not passed on; the check after the loop then fails.
    if ((st.valid & ZIP_STAT_SIZE) && total > st.size) break;
    Sink(buf.data(), std::size_t(got));
  }
  // The part must hold exactly what the directory says it holds.
  if ((st.valid & ZIP_STAT_SIZE) && total != st.size)
    Fail("The part \"%s\" is damaged: %s", {Name, "its size differs from the one in the directory"});
}

std::string TZipArchive::ReadPartText(std::string_view Name) const {
  std::string out;
  ReadPart(Name, [&](const char* d, std::size_t n) { out.append(d, n); });
  return out;
}

}  // namespace xlsx
