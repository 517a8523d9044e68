#pragma once
// Compares two texts token by token: numbers within a tolerance (so -0 and 0
// agree), everything else exactly.

#include <string>

namespace quorvel::test {

// Empty when the texts agree, else a description of the first difference.
std::string compare_numeric_text(const std::string& actual, const std::string& expected,
                                 double tolerance = 1e-9);

} // namespace quorvel::test
