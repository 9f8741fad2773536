#include "axt/axt.h"

int main(int argc, char** argv) { return axt::main(argc, argv); }
