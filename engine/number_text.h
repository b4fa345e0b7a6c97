#pragma once
// Floating-point numbers to and from text, always with '.' and never by locale. The standard
// library's floating-point <charconv> is used where it exists; libc++ before 17 has only the integer
// half, and there the C functions stand in, which agree with it in the "C" locale the game runs in
// (tests build the stand-in on purpose with FOGBOUND_NUMBER_TEXT_FALLBACK).
#include <charconv>
#include <string>
#include <system_error>

namespace eng {

// As std::to_chars(first, last, v, std::chars_format::general, precision): printf's %.<precision>g.
std::to_chars_result general_chars(char* first, char* last, double v, int precision);
std::string general_text(double v, int precision);
// As std::to_chars(..., std::chars_format::fixed): the fewest decimals that read back to v exactly.
std::string fixed_text(double v);
// As std::from_chars for a float: no leading white space or '+', no hexadecimal; on a value out of
// range the result is std::errc::result_out_of_range and `out` is left unchanged.
std::from_chars_result parse_float(const char* first, const char* last, float& out);

}  // namespace eng
