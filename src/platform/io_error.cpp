/*
 * Gives FileRefusal values an error category of their own, so that they travel as std::error_code
 * like system errors and io_error_text can tell them apart.
 */
#include "platform/io_error.h"

#include <fmt/format.h>

namespace orvessa::platform {

namespace {

class RefusalCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "orvessa file"; }
  std::string message(int value) const override {
    switch (static_cast<FileRefusal>(value)) {
      case FileRefusal::NotRegularFile: return "Not a regular file";
    }
    // Reached by a number that is no FileRefusal, such as 0, since an error_code can carry any
    // int.
    return "Unknown file refusal";
  }
};

}  // namespace

std::error_code make_error_code(FileRefusal refusal) {
  // Never destroyed: detached workers may still compare their errors while the process ends.
  static const RefusalCategory& category = *new RefusalCategory;
  return {static_cast<int>(refusal), category};
}

std::string io_error_text(std::error_code error) {
  // Categories compare by address, and make_error_code uses one object for all refusals, so any
  // FileRefusal would serve here.
  if (error.category() == make_error_code(FileRefusal::NotRegularFile).category()) return error.message();
  return fmt::format("{} (os error {})", error.message(), error.value());
}

}  // namespace orvessa::platform
