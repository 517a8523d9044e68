// The shared table of number texts (tests/data/number_grammar.json), which
// the viewer's tests run against the page's readers too, run against the
// library's readers.
#include "core/message_buffer.h"
#include "core/value_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// The little of JSON that the table uses: objects, arrays, strings with
// their escapes (\u below 0x800 only, written as UTF-8), numbers.
struct json_value {
    // Stays number unless value() meets a brace, bracket or quote, so the number branch there
    // never sets it.
    enum { string, number, array, object } kind = number;
    std::string text;
    double value = 0;
    std::vector<json_value> items;
    // keys[i] names items[i], so value() must push one of each per member.
    std::vector<std::string> keys; // of an object, beside items

    // Linear search in which the first of two equal keys wins. A missing key throws, so a renamed
    // section of the table fails its test instead of passing with no cases. The reference points
    // into this object, which must outlive it.
    const json_value& operator[](const std::string& key) const {
        for (std::size_t i = 0; i < keys.size(); i++)
            if (keys[i] == key)
                return items[i];
        throw std::runtime_error("no key " + key);
    }
};

// A recursive-descent reader with one cursor, at_: each method starts there and leaves it just
// past what it read. Characters are fetched with at(), so a text cut short throws
// std::out_of_range.
class json_reader {
  public:
    explicit json_reader(std::string text) : s_(std::move(text)) {}

    // Reads one value and, by recursion, all it holds; text after it is not looked at.
    json_value value() {
        space();
        json_value v;
        const char c = s_.at(at_);
        if (c == '{') {
            v.kind = json_value::object;
            at_++;
            // The comma operator skips white space before the test, so "{ }" ends at once with no
            // members. The comma after a member is skipped if present but not required.
            while (space(), s_.at(at_) != '}') {
                v.keys.push_back(value().text);
                expect(':');
                v.items.push_back(value());
                if (space(), s_.at(at_) == ',')
                    at_++;
            }
            at_++;
        } else if (c == '[') {
            v.kind = json_value::array;
            at_++;
            while (space(), s_.at(at_) != ']') {
                v.items.push_back(value());
                if (space(), s_.at(at_) == ',')
                    at_++;
            }
            at_++;
        } else if (c == '"') {
            v.kind = json_value::string;
            v.text = string();
        } else {
            // strtod is the C library's reader, independent of the one tested.
            char* end = nullptr;
            // strtod stops at the first character that can't belong to the number: for "1.5, 2"
            // end points at the comma.
            v.value = std::strtod(s_.c_str() + at_, &end);
            // Nothing was converted, as for a bare word such as true.
            if (end == s_.c_str() + at_)
                throw std::runtime_error("bad JSON at " + std::to_string(at_));
            at_ = static_cast<std::size_t>(end - s_.c_str());
        }
        return v;
    }

  private:
    void space() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r'))
            at_++;
    }
    void expect(char c) {
        space();
        if (s_.at(at_++) != c)
            throw std::runtime_error(std::string("expected ") + c);
    }
    std::string string() {
        std::string out;
        at_++;
        // Ends with at_ past the closing quote. An escaped quote is consumed with its backslash
        // below, so it can't end the loop.
        for (char c; (c = s_.at(at_++)) != '"';) {
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = s_.at(at_++);
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'f': out += '\f'; break;
            case 'b': out += '\b'; break;
            case 'u': {
                const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16));
                at_ += 4;
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xc0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3f));
                } else {
                    out += static_cast<char>(0xe0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                    out += static_cast<char>(0x80 | (code & 0x3f));
                }
                break;
            }
            // The quote, the backslash and the slash stand for themselves.
            default: out += e;
            }
        }
        return out;
    }

    std::string s_;
    std::size_t at_ = 0;
};

// If the file can't be opened the text is empty, and value() throws at its first character.
json_value grammar_table() {
    std::ifstream in(QUORVEL_TEST_DATA "/number_grammar.json");
    std::stringstream text;
    text << in.rdbuf();
    return json_reader(text.str()).value();
}

const char* const ordinals[] = {"first", "second", "third", "fourth"};

} // namespace

TEST(number_grammar, vectors_read_as_the_shared_table_says) {
    const json_value table = grammar_table();
    const json_value& cases = table["vector4"];
    // Without this an empty list would pass, as the loop would check nothing.
    ASSERT_GT(cases.items.size(), 20u);
    // A case is [text, four numbers], [text, "form"] or [text, "large", n], with n counting from 1
    // the number that is too large.
    for (const json_value& c : cases.items) {
        const std::string& text = c.items[0].text;
        SCOPED_TRACE("text: \"" + text + "\"");
        const json_value& expected = c.items[1];
        // The nines show below whether a refused text left the vector alone.
        vector4 v(9, 9, 9, 9);
        char msg[msg_buf_size] = "";
        const bool ok = read_vector4(v, text.c_str(), msg);
        if (expected.kind == json_value::array) {
            ASSERT_TRUE(ok) << msg;
            // Compared exactly, with no tolerance: the reader must give the same double as strtod.
            for (int axis = 0; axis < 4; axis++)
                EXPECT_EQ(v[axis], expected.items[static_cast<std::size_t>(axis)].value);
            continue;
        }
        EXPECT_FALSE(ok);
        for (int axis = 0; axis < 4; axis++)
            EXPECT_EQ(v[axis], 9.0) << "a refused text changed the vector";
        if (expected.text == "form") {
            EXPECT_STREQ(msg, "didn't find four numbers");
        } else {
            ASSERT_EQ(expected.text, "large");
            // With n = 2 the message expected is "second number too large" and a newline.
            const int which = static_cast<int>(c.items.at(2).value);
            EXPECT_EQ(std::string(msg), std::string(ordinals[which - 1]) + " number too large\n");
        }
    }
}

TEST(number_grammar, single_numbers_read_as_the_shared_table_says) {
    // Kept in a named variable because the loop's reference points into it.
    const json_value table = grammar_table();
    for (const json_value& c : table["double"].items) {
        const std::string& text = c.items[0].text;
        SCOPED_TRACE("text: \"" + text + "\"");
        const json_value& expected = c.items[1];
        double v = 9;
        char msg[msg_buf_size] = "";
        const bool ok = read_double(text.c_str(), v, msg);
        // Here a case expects a plain number, or a word that picks the message.
        if (expected.kind == json_value::number) {
            ASSERT_TRUE(ok) << msg;
            EXPECT_EQ(v, expected.value);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(msg, expected.text == "form" ? "not a number" : "number too large\n");
        }
    }
}
