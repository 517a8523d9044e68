#include "core/message_buffer.h"
#include "core/number_scan.h"
#include "core/value_readers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace quorvel;

namespace {

struct vector_case {
    const char* text;
    bool ok;
    vector4 value; // when ok
    const char* message; // when not ok
};

} // namespace

TEST(read_vector4, accepts_both_forms_and_refuses_everything_else) {
    const vector4 none(9, 9, 9, 9);
    const vector_case cases[] = {
        {"1,2,3,4", true, {1, 2, 3, 4}, ""},
        {"0 0 0 0.5", true, {0, 0, 0, 0.5}, ""},
        {"  0 , 0 , 0 , 0.5  ", true, {0, 0, 0, 0.5}, ""},
        {"\t1\n2 3\v4\f", true, {1, 2, 3, 4}, ""},
        {"1,2,3,4   ", true, {1, 2, 3, 4}, ""},
        {"+2.,.5,-2.5e-1,1E+2", true, {2, 0.5, -0.25, 100}, ""},
        {"1,-2,3,-4", true, {1, -2, 3, -4}, ""},
        {"1e-400,0,0,1", true, {0, 0, 0, 1}, ""},
        {"1,2 3 4", false, none, "didn't find four numbers"},
        {"1,2,3", false, none, "didn't find four numbers"},
        {"1,2,3,4,5", false, none, "didn't find four numbers"},
        {"1 2 3 4 5", false, none, "didn't find four numbers"},
        {"1,2,3,4 word", false, none, "didn't find four numbers"},
        {"1-2-3-4", false, none, "didn't find four numbers"},
        {"inf,0,0,0", false, none, "didn't find four numbers"},
        {"0,0,0,nan", false, none, "didn't find four numbers"},
        {"infinity 0 0 0", false, none, "didn't find four numbers"},
        {"0x1p3,0,0,0", false, none, "didn't find four numbers"},
        {"1e,0,0,0", false, none, "didn't find four numbers"},
        {"1e+ 0 0 0", false, none, "didn't find four numbers"},
        {".,0,0,0", false, none, "didn't find four numbers"},
        {"", false, none, "didn't find four numbers"},
        {"1,,2,3", false, none, "didn't find four numbers"},
        {"1e999,0,0,0", false, none, "first number too large\n"},
        {"0,-1e999,0,0", false, none, "second number too large\n"},
        {"0,0,1e999,1e999", false, none, "third number too large\n"},
        {"0 0 0 1e400", false, none, "fourth number too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vector4 v = none;
        char msg[msg_buf_size] = "";
        EXPECT_EQ(read_vector4(v, c.text, msg), c.ok);
        if (c.ok) {
            EXPECT_EQ(v.x, c.value.x);
            EXPECT_EQ(v.y, c.value.y);
            EXPECT_EQ(v.z, c.value.z);
            EXPECT_EQ(v.w, c.value.w);
        } else {
            EXPECT_STREQ(msg, c.message);
            EXPECT_EQ(v.x, 9.0); // unchanged
        }
    }
}

TEST(read_int, reads_one_int_and_clamps_beyond_the_range) {
    struct {
        const char* text;
        bool ok;
        int value;
        const char* message;
    } cases[] = {
        {"4", true, 4, ""},
        {"  -3  ", true, -3, ""},
        {"+7", true, 7, ""},
        {"2147483646", true, INT_MAX - 1, ""},
        {"-2147483648", true, INT_MIN, ""},
        {"-99999999999999999999", true, INT_MIN, ""},
        {"2147483647", false, 0, "integer too large\n"},
        {"99999999999999999999999", false, 0, "integer too large\n"},
        {"2.5", false, 0, "not an integer"},
        {"3x", false, 0, "not an integer"},
        {"0x10", false, 0, "not an integer"},
        {"", false, 0, "not an integer"},
        {"-", false, 0, "not an integer"},
        {"1 2", false, 0, "not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 12345;
        char msg[msg_buf_size] = "";
        EXPECT_EQ(read_int(c.text, value, msg), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_STREQ(msg, c.message);
    }
}

TEST(read_double, reads_one_decimal_literal) {
    struct {
        const char* text;
        bool ok;
        double value;
        const char* message;
    } cases[] = {
        {"1.5", true, 1.5, ""},
        {" -2e3 ", true, -2000, ""},
        {"2.", true, 2, ""},
        {".25\n", true, 0.25, ""},
        {"1e-400", true, 0, ""},
        {"4.9e-324", true, 4.9e-324, ""},
        {"1.5x", false, 0, "not a number"},
        {"abc", false, 0, "not a number"},
        {"inf", false, 0, "not a number"},
        {"nan", false, 0, "not a number"},
        {"0x10", false, 0, "not a number"},
        {"1e", false, 0, "not a number"},
        {"", false, 0, "not a number"},
        {"1e999", false, 0, "number too large\n"},
        {"-1e999", false, 0, "number too large\n"},
        {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000",
         false, 0, "number too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99;
        char msg[msg_buf_size] = "";
        EXPECT_EQ(read_double(c.text, value, msg), c.ok);
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_STREQ(msg, c.message);
    }
}

TEST(read_double, underflow_keeps_its_sign) {
    double value = 1;
    ASSERT_TRUE(read_double("-1e-400", value, nullptr));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
}
