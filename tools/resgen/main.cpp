/*
 * Command-line entry point; the generator's result becomes the exit status.
 */
#include "tools/resgen/Generator.h"

int main(int argc, char** argv) { return zoo::resgen::runCommandLine(argc, argv); }
