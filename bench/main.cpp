/*
 * Runs one operation from the command line: bad arguments exit with 2 and the usage text, later
 * failures, including an unknown operation, with 1.
 */
#include <exception>
#include <iostream>
#include <stdexcept>

#include "operations.h"
#include "options.h"

int main(int argc, char** argv) {
    bench::Options o;
    try {
        o = bench::parse_options(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n" << bench::USAGE;
        return 2;
    }
    try {
        return bench::run_operation(o);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
