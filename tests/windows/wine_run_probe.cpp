// Usage: wine_run_probe CODE
// Prints one line (CR LF, as every Windows program ends its lines) and
// exits with CODE: the test wrapper must strip the CR and keep the code.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::printf("probe line\n");
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
