/*
 * Hands the command line to run_main and returns its exit status.
 */
#include "main/driver.hpp"

int main(int argc, char** argv) { return drux::run_main(argc, argv); }
