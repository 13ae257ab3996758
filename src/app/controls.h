// The message box the conversion reports through. The window shows a modal message;
// the command line and the tests keep the texts (memory_controls.h).
#pragma once

#include <string>

namespace app {

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows a modal information message and returns when the user has read it.
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace app
