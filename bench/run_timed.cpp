// run_timed: runs one program and reports its wall time, CPU time and its own
// peak resident memory.
//
// A child's peak resident memory, as wait4 reports it, also covers the memory
// of the process it was started from, up to the moment of exec. Started from
// the benchmark's interpreter it would include the interpreter; started from
// this small program it includes only what this program holds, which it
// reports as base= so that a reading at that level can be recognised.
// (The same holds for this program: its own getrusage figure includes the
// interpreter that started it.)

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The peak resident memory of this program's own image (VmHWM), in KiB. Not
// getrusage's figure: that also covers whatever started this program.
long own_peak_kib() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fputs(
            "Usage: run_timed STDOUT STDERR PROGRAM [ARG...]\n"
            "\n"
            "Runs PROGRAM with standard input from /dev/null, standard output to\n"
            "the file STDOUT (created or emptied) and standard error to the file\n"
            "STDERR, and prints one line:\n"
            "  wall=SECONDS cpu=SECONDS maxrss=KIB base=KIB status=N\n"
            "wall is timed with a steady clock from opening STDOUT to the end of\n"
            "the wait; cpu (user and system) and maxrss come from wait4. status is\n"
            "the exit status, or minus the signal that ended the program.\n",
            stderr);
        return 2;
    }
    const long base = own_peak_kib();

    int err = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0) {
        std::fprintf(stderr, "run_timed: cannot open '%s': %s\n", argv[2],
                     std::strerror(errno));
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        std::fprintf(stderr, "run_timed: cannot open '%s': %s\n", argv[1],
                     std::strerror(errno));
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid;
    int r = posix_spawn(&pid, argv[3], &actions, nullptr, argv + 3, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    if (r != 0) {
        std::fprintf(stderr, "run_timed: cannot run '%s': %s\n", argv[3],
                     std::strerror(r));
        return 2;
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "run_timed: wait4: %s\n", std::strerror(errno));
            return 2;
        }
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    close(err);

    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::printf("wall=%.6f cpu=%.6f maxrss=%ld base=%ld status=%d\n", wall.count(),
                seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss, base,
                code);
    return 0;
}
