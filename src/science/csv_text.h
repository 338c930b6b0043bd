#pragma once
// The texts shared by the program's two CSV formats (the science export and
// the spectrum files): numbers that read back to the same double, text fields
// that a spreadsheet shows as text, and the number reader of the import.
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

// Appends a finite value as 17 fixed decimals (the exact binary value
// correctly rounded) when that text reads back to the same double and is at
// most 28 characters long (an integer part of nine digits with a sign, ten
// without), else as the shortest text that reads back (6.62607015e-34,
// 1.5e-300, 9.5e+11). The fixed form alone would turn small values into zeros
// and close ones into equals, and would make a file of large values too long
// for the spectrum import to read back. A NaN or an infinity appends nothing:
// an empty field.
void append_csv_number(std::string& out, double value);
std::string csv_number(double value);

// Appends one text field, always in double quotes: control characters other
// than TAB, LF and CR become spaces; a text that would start a spreadsheet
// formula (its first non-blank character is + - = or @, or its first
// character is TAB or CR) gets an apostrophe in front; quotes are doubled.
void append_csv_text_field(std::string& out, std::string_view text);

// A number field of an imported file (already trimmed): an optional sign,
// digits with an optional point and exponent, or inf, infinity and nan in any
// case. Out-of-range texts read as infinity or zero, as a decimal reader
// rounds them; none when the text is not a number.
std::optional<double> parse_csv_number(std::string_view field);

}  // namespace orvessa
