// What a button of the conversion did, as a value. One table turns it into the text
// the user reads, so front ends decide on the value and never on the message.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

enum TOutcome : std::uint8_t {
  ocDone,             // the operation ran; nothing to tell
  ocMissingField,     // "Ajouter" without a column or a label selected
  ocNothingToRemove,  // "Retirer" on an empty pair list
  ocEmptyGrid,        // export of a grid that holds no sheet
  ocNoPair,           // export without any pair
  ocNoTarget,         // export without a target file
  ocWriteError,       // the target file could not be written
  ocSaved,            // the file was written
};

// The message shown for an outcome; empty for ocDone.
std::string_view MessageOf(TOutcome outcome);

}  // namespace app
