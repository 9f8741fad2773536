#include "calibra/calibra.h"

namespace calibra {

int main(int, char**) { return 0; }

}  // namespace calibra
