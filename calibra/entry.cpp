/*
 * Hands the command line to calibra::main and returns its result as the exit status.
 */
#include "calibra/calibra.h"

int main(int argc, char** argv) { return calibra::main(argc, argv); }
