#pragma once

namespace app {

// Runs the game from a command line and returns the process's exit status. The desktop program's main() and
// a phone build's SDL entry point both only call this.
int run_game(int argc, char** argv);

}  // namespace app
