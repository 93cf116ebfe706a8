#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    return quellory::convhost::ConvhostMain(std::vector<std::string>(argv + 1, argv + argc));
}
