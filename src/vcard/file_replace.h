// Safe replacement of a file's content: the bytes go to a temporary file in the same
// folder, which is renamed over the target only once everything was written. A
// failure therefore never destroys the previous file and leaves no temporary behind.
// A link is followed to its file; a pipe or device is written in place.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vcard {

// An input/output failure while saving; the message names the file and the cause.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TCreateFailure { Raise, Ignore };

// Writes bytes as the new content of path. When the temporary file cannot be created,
// raises EInOutError or, with TCreateFailure::Ignore, returns false without writing.
// Failures after that always raise EInOutError. Returns true when the file was written.
bool ReplaceFileContent(const std::string& path, std::string_view bytes,
                        TCreateFailure on_create_failure = TCreateFailure::Raise);

// Hands the bytes of the new content to the file as they are made.
using TFileWrite = std::function<void(std::string_view bytes)>;

// The same, with content that produce hands to its argument piece by piece; the pieces
// go to the file through a buffer, so the whole content is never held. A failure in
// produce removes the temporary file as any write failure does, and is passed on.
bool ReplaceFileContent(const std::string& path, const std::function<void(const TFileWrite&)>& produce,
                        TCreateFailure on_create_failure = TCreateFailure::Raise);

}  // namespace vcard
