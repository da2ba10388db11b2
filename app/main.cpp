/*
 * Passes the command line to applicationMain and returns its status.
 */
#include "app/ApplicationMain.h"

int main(int argc, char** argv) { return applicationMain(argc, argv); }
