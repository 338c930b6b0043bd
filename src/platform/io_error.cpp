#include "platform/io_error.h"

#include <fmt/format.h>

namespace orvessa::platform {

std::string io_error_text(std::error_code error) {
  return fmt::format("{} (os error {})", error.message(), error.value());
}

}  // namespace orvessa::platform
