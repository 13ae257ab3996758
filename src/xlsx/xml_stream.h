// A streaming XML reader over the parts of a package: elements and text arrive as
// events, nothing is kept as a tree. Names arrive without their namespace prefix, since
// writers choose prefixes freely ("x:c", "c") and the strict and transitional forms of
// the format differ only in namespace URIs. A document type declaration is refused
// outright (so no entity is ever expanded) and nesting is bounded.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace xlsx {

inline constexpr int kMaxXmlDepth = 256;

// The attributes of one element, as expat hands them: name, value, name, value, null.
class TXmlAttributes {
 public:
  explicit TXmlAttributes(const char** Pairs) : pairs_(Pairs) {}
  // The value of the attribute whose name without prefix is LocalName; null if absent.
  const char* Find(std::string_view LocalName) const;
  std::string_view Get(std::string_view LocalName) const {
    const char* v = Find(LocalName);
    return v ? std::string_view(v) : std::string_view();
  }

 private:
  const char** pairs_;
};

class TXmlHandler {
 public:
  virtual ~TXmlHandler() = default;
  virtual void StartElement(std::string_view Name, const TXmlAttributes& Attributes) = 0;
  virtual void EndElement(std::string_view Name) = 0;
  // Character data (UTF-8), possibly in several pieces; only delivered while
  // WantText() is true.
  virtual void Text(std::string_view Data) = 0;
  virtual bool WantText() const = 0;
};

// Feeds one part's bytes, chunk by chunk, into a handler. Errors, the handler's own
// included, surface from Feed or Finish as EExcelException naming the part.
class TXmlStream {
 public:
  TXmlStream(std::string_view PartName, TXmlHandler& Handler);
  ~TXmlStream();
  TXmlStream(const TXmlStream&) = delete;
  TXmlStream& operator=(const TXmlStream&) = delete;

  void Feed(const char* Data, std::size_t Size);
  void Finish();

 private:
  static void OnStart(void* self, const char* name, const char** attrs);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* s, int len);
  static void OnDoctype(void* self, const char*, const char*, const char*, int);
  void Stop(std::string Why);
  void Check(int status);

  std::string part_;
  TXmlHandler& handler_;
  XML_ParserStruct* parser_ = nullptr;
  int depth_ = 0;
  std::string error_;
  std::exception_ptr pending_;
};

// The part name without namespace prefix: "x:sheetData" -> "sheetData".
std::string_view LocalName(std::string_view Name);

}  // namespace xlsx
