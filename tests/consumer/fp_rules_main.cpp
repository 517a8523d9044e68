// Runs the floating-point rules check where the processor has FMA
// instructions; elsewhere there is nothing that could round differently.

#include <cstdio>

int fp_rules_mismatches(int count);

int main() {
    if (!__builtin_cpu_supports("fma")) {
        std::printf("fp_rules: no FMA instructions here, nothing to compare\n");
        return 0;
    }
    const int count = 100000;
    const int mismatches = fp_rules_mismatches(count);
    if (mismatches != 0) {
        std::fprintf(stderr, "fp_rules: %d of %d inlined results differ from the library's\n",
                     mismatches, count);
        return 1;
    }
    std::printf("fp_rules: %d inlined results equal the library's bit for bit\n", count);
    return 0;
}
