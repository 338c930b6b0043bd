#pragma once
// The lines of the program's own text files (settings.cfg, achievements.txt),
// which are written with LF and read with LF or CR LF.
#include <cstddef>
#include <string_view>

namespace orvessa {

// Every LF ends a line and one CR right before it is dropped; a last piece
// without LF is a line when it is not empty, and keeps any final CR.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const size_t lf = rest_.find('\n');
    if (lf == std::string_view::npos) {
      line = rest_;
      rest_ = {};
      return true;
    }
    line = rest_.substr(0, lf);
    rest_.remove_prefix(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace orvessa
