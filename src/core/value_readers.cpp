/*
 * Turns whole strings into numbers, with the character scanning left to number_scan.h. Each reader
 * scans into a local, then requires that only white space remains, then rejects overflow. The
 * caller's variable is assigned last, so it keeps its old value after a failure.
 */
#include "value_readers.h"

#include "message_buffer.h"
#include "number_scan.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace quorvel {

bool read_vector4(vector4& v, const char* text, char* msg) {
    double values[4];

    // Comma form first, then the space form.
    bool found = true;
    const char* p = text;
    for (int i = 0; i < 4 && found; i++) {
        p = skip_space(p);
        if (i > 0) {
            if (*p != ',') {
                found = false;
                break;
            }
            p = skip_space(p + 1);
        }
        p = scan_decimal(p, values[i]);
        found = p != nullptr;
    }
    if (found && *skip_space(p) != '\0')
        found = false;

    // Starts again from text, overwriting whatever the comma pass stored. Separators cannot be
    // mixed: "1,2 3 4" fails the first pass at the 3 and this one at the comma.
    if (!found) {
        found = true;
        p = skip_space(text);
        for (int i = 0; i < 4 && found; i++) {
            if (i > 0) {
                // At least one white space character is demanded, so that run-together text such
                // as 1-2 does not count as two values.
                if (!is_space(*p)) {
                    found = false;
                    break;
                }
                p = skip_space(p);
            }
            p = scan_decimal(p, values[i]);
            found = p != nullptr;
        }
        if (found && *skip_space(p) != '\0')
            found = false;
    }

    if (!found) {
        set_message(msg, "didn't find four numbers");
        return false;
    }
    static const char* const ordinals[] = {"first", "second", "third", "fourth"};
    // Tested after the syntax, so that an overflowing literal is reported by its position and not
    // as a missing number.
    for (int i = 0; i < 4; i++)
        if (std::isinf(values[i])) {
            set_message(msg, "%s number too large\n", ordinals[i]);
            return false;
        }
    v = vector4(values[0], values[1], values[2], values[3]);
    return true;
}

bool read_int(const char* text, int& value, char* msg) {
    int read;
    const char* end = scan_int(text, read);
    if (!end || *skip_space(end) != '\0') {
        set_message(msg, "not an integer");
        return false;
    }
    // INT_MAX serves as the overflow mark, so 2147483647 itself is refused and 2147483646 is the
    // largest value accepted.
    if (read == INT_MAX) {
        set_message(msg, "integer too large\n");
        return false;
    }
    value = read;
    return true;
}

bool read_double(const char* text, double& value, char* msg) {
    double v;
    const char* end = scan_decimal(skip_space(text), v);
    if (!end || *skip_space(end) != '\0') {
        set_message(msg, "not a number");
        return false;
    }
    if (std::isinf(v)) {
        set_message(msg, "number too large\n");
        return false;
    }
    value = v;
    return true;
}

} // namespace quorvel
