#pragma once
// Search keys: names and queries are compared in a lower-cased form that keeps
// only letters and digits, so "Sgr A*" and "sgra" meet.
#include <string>
#include <string_view>

namespace orvessa {

// Each character lower-cased by its full Unicode mapping (one may become
// several), then only ASCII letters and digits and Unicode alphabetic or
// numeric characters kept, in order. Never fails; invalid bytes are dropped.
std::string normalize_query(std::string_view text);

// The whole text lower-cased by the full Unicode mapping (context rules such as
// the final sigma included); invalid bytes become U+FFFD.
std::string lowercase_full(std::string_view text);

}  // namespace orvessa
