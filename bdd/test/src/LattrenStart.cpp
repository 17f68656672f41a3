// The entry of the self-check program: the runtime runs its main module.

#include "older/Module.h"

extern "C" const Module::Record Lattren_M;

int main() { Module::RunMain(Lattren_M); }
