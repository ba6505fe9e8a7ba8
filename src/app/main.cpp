#include <cstdio>

#include "engine/runtime.h"

int main(int argc, char** argv) {
  engine::Runtime rt;
  std::printf("pastime %s\n", PASTIME_VERSION);
  return 0;
}
