// A message box without a display, for the command line and for tests.
#pragma once

#include <string>
#include <vector>

#include "app/controls.h"

namespace app {

// Keeps every message shown, in order.
class TMemoryMessageBox final : public IMessageBox {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string Last() const { return messages.empty() ? std::string() : messages.back(); }
  std::vector<std::string> messages;
};

}  // namespace app
