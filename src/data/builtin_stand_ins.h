#pragma once
// The catalogue stars that stand for built-in ones. A loaded catalogue holds
// the ordinary built-in stars among its own, under its own names ("Rigil
// Kentaurus", "α¹ Centauri"); the names the program itself uses ("Alpha
// Centauri A", a tour's stop) must keep finding those stars.
#include "data/star_catalogue.h"

namespace orvessa {

// For each row that a catalogue holds (builtin_left_to_catalogue), the star
// that stands for it: among the stars within 0.1 degrees of the row's
// direction and within a factor 2.5 of its distance, one that carries the
// row's name or one of its aliases comes first; then the one nearest in
// luminosity and direction. A star stands for one row at most, and a row
// without such a star has none.
BuiltinStandIns find_builtin_stand_ins(const StarCatalogue& catalogue);

// The built-in row that catalogue star `index` stands for, if any.
std::optional<size_t> builtin_row_of(const StarCatalogue& catalogue, uint32_t index);

}  // namespace orvessa
