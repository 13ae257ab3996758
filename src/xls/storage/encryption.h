// The encryption hook of a compound file. Workbooks can be enciphered with a password;
// this engine ships no cipher, so no engine is ever installed and every byte is read and
// written in plain. The hook stays so that the record writer has one place to ask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xls {

// A cipher for the record stream. No descendant exists in the engine.
class TEncryptionEngine {
 public:
  virtual ~TEncryptionEngine() = default;
  virtual bool CheckHash(const std::string& Password) = 0;
  virtual std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& Data, std::int64_t StreamPosition,
                                           std::int64_t StartPos, std::int64_t Count, std::int64_t RecordLen) = 0;
  virtual std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& Data, std::int64_t StreamPosition,
                                           std::int64_t StartPos, std::int64_t Count, std::int64_t RecordLen) = 0;
  virtual std::uint16_t Encode(std::uint16_t Data, std::int64_t StreamPosition, std::int64_t RecordLen) = 0;
  virtual std::uint32_t Encode(std::uint32_t Data, std::int64_t StreamPosition, std::int64_t RecordLen) = 0;
  virtual std::vector<std::uint8_t> GetFilePassRecord() = 0;
  virtual int GetFilePassRecordLen() = 0;
};

// What a compound file knows about the encryption of its workbook stream: the password
// it was opened with and the engine, if any (never, in this engine).
class TEncryptionData {
 public:
  std::string ReadPassword;
  std::unique_ptr<TEncryptionEngine> Engine;
  // Body length of the record being written; nothing sets it, so it stays 0.
  int ActualRecordLen = 0;

  // Size of the FILEPASS record the engine would add; 0 without an engine.
  int TotalSize() const { return Engine ? Engine->GetFilePassRecordLen() : 0; }
};

}  // namespace xls
