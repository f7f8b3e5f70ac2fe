// Ombrix, the stamp chooser: the program's start and end.
#include "application.h"
#include "main_block.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    return chooser::RunMainBlock();
}
