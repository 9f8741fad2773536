/*
 * Passes the command line unchanged to axt::main, whose result becomes the exit status.
 */
#include "axt/axt.h"
#include "axt/main.h"

int main(int argc, char** argv) { return axt::main(argc, argv); }
