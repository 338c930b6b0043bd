#pragma once
// The text of an operating-system error as the program shows it to the user.
#include <string>
#include <system_error>

namespace orvessa::platform {

// The system's description, then " (os error ", the code and ")":
// "File exists (os error 17)".
std::string io_error_text(std::error_code error);

}  // namespace orvessa::platform
