// fogbound: the game in a window, or headless for tests, scripts and balance runs.
// SDL_main.h renames main() to the entry point SDL's phone activities call; on desktop it stays main().
#include <SDL_main.h>

#include "app/game_app.h"

int main(int argc, char** argv) {
    return app::run_game(argc, argv);
}
