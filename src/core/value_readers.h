#pragma once
// Readers of the numbers in command-line values and file tokens. A number is a
// decimal literal: an optional sign, digits with an optional point (2, 2.5, .5,
// 2.), and an optional exponent (e-3, E+12). Words such as inf or nan,
// hexadecimal forms and a dangling exponent are not numbers. Each reader
// returns true on success, or false with its failure text in msg (a message
// buffer of msg_buf_size characters, or null).

#include "vector4.h"

namespace quorvel {

// Four numbers separated by commas (white space allowed around them) or by
// white space alone, with nothing but white space after the fourth. On failure
// v is unchanged: "didn't find four numbers", or "%s number too large\n" naming
// the first infinite value.
bool read_vector4(vector4& v, const char* text, char* msg);

// One int with nothing but white space after it: "not an integer" otherwise.
// Values of 2147483647 and above fail with "integer too large\n"; values below
// the int range read as the smallest int.
bool read_int(const char* text, int& value, char* msg);

// One number with nothing but white space after it: "not a number" otherwise,
// "number too large\n" for an overflowing literal. A literal too small for a
// double reads as zero.
bool read_double(const char* text, double& value, char* msg);

} // namespace quorvel
