/*
 * Walks two texts in step, with one index into each, and stops at the first difference. Where both
 * indices stand at a number, the values are compared and each index jumps past its own number;
 * elsewhere single characters must match. The indices can therefore drift apart, and reported line
 * numbers refer to the actual text.
 */
#include "scene_compare.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quorvel::test {

namespace {

// A number starts with a digit, or a sign or point before a digit, and is not
// part of a name (hc12_points).
bool number_at(const std::string& s, std::size_t i) {
    if (i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))
        return false;
    std::size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+'))
        j++;
    if (j < s.size() && s[j] == '.')
        j++;
    return j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]));
}

int line_of(const std::string& s, std::size_t i) {
    int line = 1;
    for (std::size_t k = 0; k < i && k < s.size(); k++)
        line += s[k] == '\n';
    return line;
}

} // namespace

std::string compare_numeric_text(const std::string& actual, const std::string& expected,
                                 double tolerance) {
    std::size_t a = 0, e = 0;
    while (a < actual.size() && e < expected.size()) {
        if (number_at(actual, a) && number_at(expected, e)) {
            char* a_end;
            char* e_end;
            double av = std::strtod(actual.c_str() + a, &a_end);
            double ev = std::strtod(expected.c_str() + e, &e_end);
            // The tolerance is absolute up to size 1 and relative above: at 1e-9, an expected 1000
            // allows 1e-6. The negated test also reports a NaN difference, as when both numbers
            // overflow to infinity.
            if (!(std::fabs(av - ev) <= tolerance * std::fmax(1.0, std::fabs(ev))))
                return "line " + std::to_string(line_of(actual, a)) + ": " +
                       actual.substr(a, a_end - (actual.c_str() + a)) + " where " +
                       expected.substr(e, e_end - (expected.c_str() + e)) + " was expected";
            // The numbers may differ in length, as 0.5 and 0.50 do; number_at has ensured a digit,
            // so both indices advance.
            a = a_end - actual.c_str();
            e = e_end - expected.c_str();
            continue;
        }
        if (actual[a] != expected[e])
            return "line " + std::to_string(line_of(actual, a)) + ": text differs at '" +
                   actual.substr(a, 40) + "', expected '" + expected.substr(e, 40) + "'";
        a++;
        e++;
    }
    // At least one text is used up here, so anything left in the other is a difference.
    if (a != actual.size() || e != expected.size())
        return "lengths differ after line " + std::to_string(line_of(actual, a));
    return "";
}

} // namespace quorvel::test
