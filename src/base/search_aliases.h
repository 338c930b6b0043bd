#pragma once
// Other names of a few famous objects, which the search finds them by, and
// which tell which catalogue star stands for a built-in one.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa {

// Selected by the exact canonical name.
struct SearchAlias {
  std::string_view name;
  std::array<std::string_view, 4> aliases;  // empty entries unused
};
inline constexpr std::array<SearchAlias, 8> SEARCH_ALIASES = {{
    {"Sun", {"Sol", "Solar System"}},
    {"Moon", {"Luna", "Earth Moon"}},
    {"Earth", {"Terra", "Tellus"}},
    {"Jupiter", {"Jove"}},
    {"Cygnus X-1", {"Cyg X-1"}},
    {"Sagittarius A*", {"Sgr A*", "Sag A", "Galactic Centre", "Galactic Center"}},
    {"Alpha Centauri A", {"Rigil Kentaurus"}},
    {"Alpha Centauri B", {"Toliman"}},
}};

// A name followed by its aliases.
std::vector<std::string_view> name_and_aliases(std::string_view name);

// The search keys of name_and_aliases, in its order.
std::vector<std::string> name_and_alias_keys(std::string_view name);

}  // namespace orvessa
