#include "startup.h"

int main(int argc, char** argv) {
    return quellory::navigator::RunNavigator(argc, argv);
}
