#pragma once
// The text of an operating-system error as the program shows it to the user.
#include <string>
#include <system_error>

namespace orvessa::platform {

// The program's own refusals of a file, beside the system's errors.
enum class FileRefusal { NotRegularFile = 1 };

// "Not a regular file": a pipe, a device or a socket where a file was
// expected, which the program neither waits on nor reads.
std::error_code make_error_code(FileRefusal refusal);

// The system's description, then " (os error ", the code and ")":
// "File exists (os error 17)". A refusal of the program's own is its
// description alone.
std::string io_error_text(std::error_code error);

}  // namespace orvessa::platform

template <>
struct std::is_error_code_enum<orvessa::platform::FileRefusal> : std::true_type {};
