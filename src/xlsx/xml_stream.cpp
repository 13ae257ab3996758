#include "xlsx/xml_stream.h"

#include <expat.h>

#include <climits>

#include "base/excel_exception.h"

namespace xlsx {

std::string_view LocalName(std::string_view Name) {
  const auto colon = Name.rfind(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

const char* TXmlAttributes::Find(std::string_view Local) const {
  if (!pairs_) return nullptr;
  for (const char** p = pairs_; p[0] && p[1]; p += 2)
    if (LocalName(p[0]) == Local) return p[1];
  return nullptr;
}

TXmlStream::TXmlStream(std::string_view PartName, TXmlHandler& Handler) : part_(PartName), handler_(Handler) {
  parser_ = XML_ParserCreate(nullptr);
  if (!parser_) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &TXmlStream::OnStart, &TXmlStream::OnEnd);
  XML_SetCharacterDataHandler(parser_, &TXmlStream::OnText);
  XML_SetStartDoctypeDeclHandler(parser_, &TXmlStream::OnDoctype);
  // No external entity is ever fetched or expanded.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

TXmlStream::~TXmlStream() {
  if (parser_) XML_ParserFree(parser_);
}

void TXmlStream::Stop(std::string Why) {
  if (error_.empty() && !pending_) error_ = std::move(Why);
  XML_StopParser(parser_, XML_FALSE);
}

void TXmlStream::OnStart(void* self, const char* name, const char** attrs) {
  auto* s = static_cast<TXmlStream*>(self);
  if (++s->depth_ > kMaxXmlDepth) return s->Stop("elements nested too deeply");
  try {
    s->handler_.StartElement(LocalName(name), TXmlAttributes(attrs));
  } catch (...) {
    s->pending_ = std::current_exception();
    XML_StopParser(s->parser_, XML_FALSE);
  }
}

void TXmlStream::OnEnd(void* self, const char* name) {
  auto* s = static_cast<TXmlStream*>(self);
  --s->depth_;
  try {
    s->handler_.EndElement(LocalName(name));
  } catch (...) {
    s->pending_ = std::current_exception();
    XML_StopParser(s->parser_, XML_FALSE);
  }
}

void TXmlStream::OnText(void* self, const char* data, int len) {
  auto* s = static_cast<TXmlStream*>(self);
  if (len <= 0 || !s->handler_.WantText()) return;
  try {
    s->handler_.Text(std::string_view(data, std::size_t(len)));
  } catch (...) {
    s->pending_ = std::current_exception();
    XML_StopParser(s->parser_, XML_FALSE);
  }
}

void TXmlStream::OnDoctype(void* self, const char*, const char*, const char*, int) {
  static_cast<TXmlStream*>(self)->Stop("a document type declaration is not allowed");
}

void TXmlStream::Check(int status) {
  if (pending_) std::rethrow_exception(pending_);
  if (!error_.empty()) xls::Fail("The part \"%s\" is invalid: %s", {part_, error_});
  if (status == XML_STATUS_ERROR)
    xls::Fail("The part \"%s\" is invalid: %s at line %d", {part_, XML_ErrorString(XML_GetErrorCode(parser_)),
                                                           std::int64_t(XML_GetCurrentLineNumber(parser_))});
}

void TXmlStream::Feed(const char* Data, std::size_t Size) {
  while (Size > 0) {
    const int n = Size > std::size_t(INT_MAX / 2) ? INT_MAX / 2 : int(Size);
    Check(XML_Parse(parser_, Data, n, XML_FALSE));
    Data += n;
    Size -= std::size_t(n);
  }
}

void TXmlStream::Finish() { Check(XML_Parse(parser_, "", 0, XML_TRUE)); }

}  // namespace xlsx
