// Runs that would write what no reader can use, or lose what they write, are
// refused or mended before anything is written.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>

using quorvel::test::read_file;
using quorvel::test::run_command;
using quorvel::test::run_program;
using quorvel::test::temp_dir;

// Each case runs in a fresh directory; none may leave a file there but those
// it names in `files`, and none may write to standard output.
TEST(guarded_run, refusals_give_one_line_and_write_nothing) {
    struct {
        std::string shell; // run by sh in the directory, with the binary as $0
        int status;
        std::string err;
    } cases[] = {
        // The transform of a finite point overflows.
        {"exec \"$0\" -n 1 -- -1.7e308,1.7e308,-1.7e308,1.7e308 1,0,0,1", 1,
         "quorvel: error: point: coordinates too large for the slice\n"},
        {"exec \"$0\" -n 2 -o s.pov -O c.off -- 1.7e308,0,0,1.7e308 1,0,0,1", 1,
         "quorvel: error: point: coordinates too large for the slice\n"},
        // One file for both outputs: by name, and by inode when it exists.
        {"exec \"$0\" -n 1 -o same -O same", 1,
         "quorvel: error: option -O: same file as the scene output\n"},
        {"mkdir d && : > d/f && exec \"$0\" -n 1 -o d/f -O ./d/../d/f", 1,
         "quorvel: error: option -O: same file as the scene output\n"},
        // The usage text that cannot be written is a failure.
        {"exec \"$0\" -h 2>/dev/full", 1, ""},
        // An option letter beyond ASCII is named whole.
        {"exec \"$0\" -\xc3\xa9", 1, "quorvel: error: -\xc3\xa9: unknown option\n"},
        {"exec \"$0\" -f\xe2\x82\xac", 1, "quorvel: error: -\xe2\x82\xac: unknown option\n"},
        // A byte that begins no character is named alone, whatever follows.
        {"exec \"$0\" -\x92 ''", 1, "quorvel: error: -\x92: unknown option\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        temp_dir dir;
        auto result = run_command({"/bin/sh", "-c", c.shell, QUORVEL_BINARY}, {}, dir.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.path().filename() == "d") << entry.path();
    }
}

// -f keeps only the point's w, exactly: a far-off x, y, z must not leave
// rounding behind.
TEST(guarded_run, fixed_origin_drops_x_y_z_exactly) {
    auto far = run_program({"-n", "1", "-f", "1e15,1e15,1e15,0.5", "1,2,3,4"});
    auto near = run_program({"-n", "1", "-f", "0,0,0,0.5", "1,2,3,4"});
    ASSERT_EQ(far.status, 0);
    EXPECT_EQ(far.out, near.out);
    // Devices take both outputs: nothing is overwritten.
    auto both = run_program({"-n", "1", "-o", "/dev/null", "-O", "/dev/null"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.err, "");
    // With -f the point of the overflowing case is (0, 0, 0, 1.7e308): finite.
    auto huge = run_program({"-n", "1", "-f", "--", "-1.7e308,1.7e308,-1.7e308,1.7e308", "1,0,0,1"});
    EXPECT_EQ(huge.status, 0);
    EXPECT_EQ(huge.out.find("nan"), std::string::npos);
    EXPECT_EQ(huge.out.find("inf"), std::string::npos);
}

// With standard error closed, the scene file must not be given descriptor 2:
// a later message would land inside the scene.
TEST(guarded_run, closed_standard_error_keeps_messages_out_of_the_scene) {
    temp_dir dir;
    auto reference = run_program({"-n", "1", "-o", dir.file("ref.pov")});
    ASSERT_EQ(reference.status, 0);
    auto result = run_command({"/bin/sh", "-c",
                               "exec \"$0\" -n 1 -o scene.pov -O missing/cells.off 2>&-",
                               QUORVEL_BINARY},
                              {}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(dir.file("scene.pov")), read_file(dir.file("ref.pov")));
}
