#pragma once

namespace bench {

// The program's side of a measured run: `--child MODE HOME BUNDLE`: the app's
// home folder and the bundle's resources folder. Prints its figures on
// standard output, one "name value" pair a line, and ends without tearing anything down.
int childMain(int argc, char** argv);

}  // namespace bench
