// The XML form of a contact's e-mail, telephone and address collections: the
// collections' ToXml and LoadFromXml (declared in vcard/collection.h) and the errors
// LoadFromXml raises.
#pragma once

#include <stdexcept>

#include "vcard/contact.h"

namespace vcard {

// Text that is not well-formed XML.
class EXmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value that does not convert to its field's type (a boolean that is neither a
// number nor true or false).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vcard
