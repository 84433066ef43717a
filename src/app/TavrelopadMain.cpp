// The program's entry: everything is in ProgramMain; what this build adds to the start is given
// here.
#include "app/ProgramMain.h"

int main(int argc, char** argv) {
  TProgramSetup setup;
  return ProgramMain(argc, argv, setup);
}
