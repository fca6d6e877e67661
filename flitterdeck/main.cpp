// Flitterdeck: times blits on the X server (tiles from off-screen pixmaps,
// stretched blits, colour fills, fills paced by the vertical blank, copies
// from system memory) and appends the rates to VideoLog.txt.
#include "flitterdeck/startup.h"

int main(int argc, char** argv) {
    flitterdeck::FlitterdeckState s;
    return flitterdeck::runProgram(s, argc, argv);
}
