// The option table against the other places that list quorvel's options: the
// man page and the render scripts' shared part.

#include "app/option_table.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace quorvel;
using quorvel::test::read_file;

namespace {

const std::string source_dir = std::string(QUORVEL_TEST_DATA) + "/../..";

std::string letter_form(const option_row& row) {
    return row.letter != '\0' ? std::string("-") + row.letter : "";
}
std::string long_form(const option_row& row) {
    return row.long_name ? std::string("--") + row.long_name : "";
}

// The names in each tag (the line after .TP) of the man page's OPTIONS
// section: "\-n, \-\-width=" wdth gives {-n, --width}.
std::vector<std::set<std::string>> man_option_tags() {
    std::istringstream man(read_file(source_dir + "/man/quorvel.1"));
    std::vector<std::set<std::string>> tags;
    bool in_options = false, tag_next = false;
    for (std::string line; std::getline(man, line);) {
        if (line.starts_with(".SH"))
            in_options = line == ".SH OPTIONS";
        if (!in_options)
            continue;
        if (tag_next) {
            std::set<std::string> names;
            const std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            const std::regex name(R"((^|[\s",])(--?[A-Za-z][A-Za-z-]*))");
            for (auto m = std::sregex_iterator(plain.begin(), plain.end(), name);
                 m != std::sregex_iterator(); ++m)
                names.insert((*m)[2]);
            tags.push_back(names);
        }
        tag_next = line == ".TP";
    }
    return tags;
}

} // namespace

// Every option has a tag under OPTIONS that names its letter and its long
// name together, and every name in those tags is an option.
TEST(option_table, the_man_page_documents_every_option) {
    const std::vector<std::set<std::string>> tags = man_option_tags();
    std::set<std::string> known;
    for (const option_row& row : option_rows()) {
        if (!row.handle)
            continue;
        SCOPED_TRACE(letter_form(row) + " " + long_form(row));
        bool found = false;
        for (const std::set<std::string>& names : tags)
            found = found || ((row.letter == '\0' || names.contains(letter_form(row))) &&
                              (!row.long_name || names.contains(long_form(row))));
        EXPECT_TRUE(found);
        known.insert(letter_form(row));
        known.insert(long_form(row));
    }
    for (const std::set<std::string>& names : tags)
        for (const std::string& name : names)
            EXPECT_TRUE(known.contains(name)) << name << " is in the man page but not an option";
}

// quorvel-common.sh's lists of quorvel's letters and long names name the
// table's options, each with or without a value as the table has it.
TEST(option_table, the_render_scripts_know_every_option) {
    const std::string script = read_file(source_dir + "/render/quorvel-common.sh");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(script, m, std::regex("\nqv_value_letters=(\\S*)\n")));
    const std::string value_letters = m[1];
    ASSERT_TRUE(std::regex_search(script, m, std::regex("\nqv_flag_letters=(\\S*)\n")));
    const std::string flag_letters = m[1];
    ASSERT_TRUE(std::regex_search(script, m, std::regex("\nqv_long_names='([^']*)'")));
    std::map<std::string, std::string> script_longs; // name -> letter, ':' or '.'
    std::istringstream entries(m[1].str());
    for (std::string entry; entries >> entry;)
        script_longs[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);

    std::string table_values, table_flags;
    std::map<std::string, std::string> table_longs;
    for (const option_row& row : option_rows()) {
        if (!row.handle)
            continue;
        if (row.letter != '\0')
            (row.arg_name ? table_values : table_flags) += row.letter;
        if (!row.long_name)
            continue;
        const std::string name = row.long_name;
        // --help and --version end the run as -h does: the scripts count them
        // as h.
        table_longs[name] = row.letter != '\0'                      ? std::string(1, row.letter)
                            : name == "help" || name == "version" ? "h"
                            : row.arg_name                        ? ":"
                                                                  : ".";
    }
    auto sorted = [](std::string s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ(sorted(value_letters), sorted(table_values));
    EXPECT_EQ(sorted(flag_letters), sorted(table_flags));
    EXPECT_EQ(script_longs, table_longs);
}
