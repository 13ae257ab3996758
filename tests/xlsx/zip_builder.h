// Builds ZIP archives in memory for the package tests: stored or deflated entries, and
// directory entries that can be made to lie about a part.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xlsx_test {

// One archive member; the three Dir fields default to -1, and any value of zero or more replaces
// the true value in the central directory only, while the local header always keeps the true
// values.
struct TZipEntry {
  std::string Name;
  std::string Data;
  // When true, Data is raw-deflated and recorded as method 8; otherwise it is stored as is with
  // method 0.
  bool Deflate = false;
  // Lies the central directory tells (applied when set).
  std::int64_t DirSize = -1;       // uncompressed size
  std::int64_t DirCrc = -1;
  std::int64_t DirOffset = -1;     // offset of the local header
};

// ZIP fields are little-endian, so the low byte is written first; for example, 0x0102 becomes
// bytes 02 01.
inline void Put16(std::string& o, unsigned v) {
  o += char(v & 0xFF);
  o += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& o, std::uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// Compresses in a single Z_FINISH call, which works because the output buffer is sized by
// deflateBound; the string is then trimmed to total_out.
inline std::string RawDeflate(const std::string& in) {
  z_stream z{};
  // A window of -15 makes zlib emit a raw deflate stream with no zlib header or checksum, which is
  // the form ZIP stores; the level is 9 and memLevel is 9.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::vector<std::uint8_t> BuildZip(const std::vector<TZipEntry>& entries) {
  std::string out, dir;
  for (const auto& e : entries) {
    // The CRC is always computed over the uncompressed Data, even for deflated entries.
    const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), uInt(e.Data.size())));
    const std::string body = e.Deflate ? RawDeflate(e.Data) : e.Data;
    // Taken before the header is written, so it is the start of this entry's local header; it
    // becomes the default directory offset.
    const std::uint32_t offset = std::uint32_t(out.size());
    const unsigned method = e.Deflate ? 8 : 0;
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, method);
    // Modification time and date are both written as zero.
    Put32(out, 0);
    Put32(out, crc);
    // The compressed size is the length of the body, and the uncompressed size that follows is the
    // length of Data; for stored entries the two are equal.
    Put32(out, std::uint32_t(body.size()));
    Put32(out, std::uint32_t(e.Data.size()));
    Put16(out, unsigned(e.Name.size()));
    Put16(out, 0);
    out += e.Name;
    out += body;
    Put32(dir, 0x02014b50);
    Put16(dir, 20);
    Put16(dir, 20);
    Put16(dir, 0);
    Put16(dir, method);
    Put32(dir, 0);
    // The directory CRC, uncompressed size and offset may each be replaced by the entry's Dir
    // values, so a test can make the directory disagree with the local header.
    Put32(dir, e.DirCrc >= 0 ? std::uint32_t(e.DirCrc) : crc);
    Put32(dir, std::uint32_t(body.size()));
    Put32(dir, e.DirSize >= 0 ? std::uint32_t(e.DirSize) : std::uint32_t(e.Data.size()));
    Put16(dir, unsigned(e.Name.size()));
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, 0);
    Put32(dir, e.DirOffset >= 0 ? std::uint32_t(e.DirOffset) : offset);
    dir += e.Name;
  }
  // The central directory is built in a separate buffer and appended only after all local entries,
  // so its start is the archive length at this point.
  const std::uint32_t dirOffset = std::uint32_t(out.size());
  out += dir;
  // End-of-central-directory record: disk numbers are zero, and the entry counts are given once
  // for this disk and once in total.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, unsigned(entries.size()));
  Put16(out, unsigned(entries.size()));
  Put32(out, std::uint32_t(dir.size()));
  Put32(out, dirOffset);
  Put16(out, 0);
  return {out.begin(), out.end()};
}

// The parts of a one-sheet workbook around the given sheet XML; more parts may follow.
inline std::vector<TZipEntry> Workbook(const std::string& sheetXml, const std::string& sharedStrings = "",
                                       const std::string& styles = "", const std::string& workbookXml = "") {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::vector<TZipEntry> e;
  e.push_back({"_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
               "</Relationships>"});
  e.push_back({"xl/workbook.xml", workbookXml.empty()
                                      ? "<workbook " + ns + "><sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                            "</sheets></workbook>"
                                      : workbookXml});
  // The rels always name chartsheet, sharedStrings and styles targets, even when those parts are
  // not added; the styles target is an absolute path.
  e.push_back({"xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"" + rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId3\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
               "<Relationship Id=\"rId4\" Type=\"" + rel + "styles\" Target=\"/xl/styles.xml\"/>"
               "</Relationships>"});
  e.push_back({"xl/worksheets/sheet1.xml", "<worksheet " + ns + ">" + sheetXml + "</worksheet>"});
  // Shared strings and styles are added as parts only when their content is non-empty.
  if (!sharedStrings.empty()) e.push_back({"xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>"});
  if (!styles.empty()) e.push_back({"xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>"});
  return e;
}

}  // namespace xlsx_test
