// A program for the sanitized runner's own test: what it leaves at exit and how it ends is chosen
// by its argument, printed as a suite prints its verdicts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Volatile, so the compiler keeps each block it would otherwise drop as unused.
void* volatile g_lost = nullptr;

// Named in the test's suppression list: a block only a name can excuse.
__attribute__((noinline)) void KeptForTheProcessByName() {
    g_lost = std::malloc(48);
    g_lost = nullptr;
}

__attribute__((noinline)) void LostByTheProgram() {
    g_lost = std::malloc(64);
    g_lost = nullptr;
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "fail") == 0) {
        std::puts("[  FAILED  ] Case.Fails");
        std::fflush(stdout);
        return 1;
    }
    if (std::strcmp(mode, "named") == 0)
        KeptForTheProcessByName();
    if (std::strcmp(mode, "lost") == 0)
        LostByTheProgram();
    if (std::strcmp(mode, "freed") == 0) {
        volatile char* block = static_cast<char*>(std::malloc(8));
        std::free(const_cast<char*>(block));
        g_lost = reinterpret_cast<void*>(std::uintptr_t(block[0]));
    }
    std::puts("[  PASSED  ] 1 test.");
    // The leak check ends the process without flushing: a suite's lines are out by then too.
    std::fflush(stdout);
    return 0;
}
