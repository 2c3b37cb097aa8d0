#include <iostream>

int main() {
    std::cerr << "tessarow-cli is not built yet.\n";
    return 1;
}
