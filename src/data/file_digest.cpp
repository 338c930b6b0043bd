/*
 * Hashes a descriptor from its current offset to the end, with one reused buffer as its working
 * memory.
 */
#include "data/file_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>
#include <vector>

#include "base/sha256.h"

namespace orvessa {

Result<std::string> sha256_of_open_file(int fd, size_t piece, const std::function<bool()>& before_piece) {
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 sha;
  // The piece must be above 0: an empty buffer never comes up short, which is what ends the loop.
  std::vector<uint8_t> buffer(piece, 0);
  for (;;) {
    if (before_piece && !before_piece()) return fail("");
    // One piece: reads until it is full or the file ends.
    size_t have = 0;
    while (have < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(std::system_category().message(errno));
      if (n == 0) break;
      have += static_cast<size_t>(n);
    }
    sha.update(std::span(buffer.data(), have));
    // A short piece marks the end: with pieces of 4, 10 bytes come as 4, 4, 2.
    if (have < buffer.size()) return sha.finish_hex();
  }
}

}  // namespace orvessa
