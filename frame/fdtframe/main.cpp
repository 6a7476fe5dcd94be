#include "frame/fdtframe/Commands.h"

#include <iostream>

int main(int argc, char** argv) {
    return fdtframe::Main(std::vector<std::string>(argv + 1, argv + argc), {std::cin, std::cout, std::cerr});
}
