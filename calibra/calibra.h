// The CPU speed benchmark.
#pragma once

namespace calibra {

int main(int argc, char** argv);

}  // namespace calibra
