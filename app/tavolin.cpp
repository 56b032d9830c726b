/*
 * Installs the platform's front-end first, then runs the program, handing it the function that
 * binds the handlers.
 */
#include "app/bind_handlers.h"
#include "app/platform_front_end.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    tavolin::installPlatformFrontEnd();
    return tavolin::runProgram(argc, argv, tavolin::bindHandlers);
}
