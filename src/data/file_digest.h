#pragma once
// The SHA-256 of a file's bytes, read from an open descriptor in pieces: the
// download's check of a file it reuses and the check of an installed pack.
#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"

namespace orvessa {

// The lower-case hex SHA-256 of what is left to read of `fd`, read `piece`
// bytes at a time. `before_piece`, when given, is asked before each piece and
// stops the digest when it answers false (the failure's text is then empty).
// A read error fails with the system's text.
Result<std::string> sha256_of_open_file(int fd, size_t piece, const std::function<bool()>& before_piece = {});

}  // namespace orvessa
