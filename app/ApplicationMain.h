#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Application.h"

// The application's settings: the interface file that supplies the window and the
// application delegate.
inline constexpr const char* kMainInterfaceFile = "MainWindow";

// Registers every class, outlet and action that the app's interface files name. Safe to
// call more than once; runs before any interface file loads.
void registerApplicationInterfaceClasses();

// Loads the main interface file and answers the application delegate it makes, which
// holds the window the file supplies. A missing or faulty file, or one without a
// delegate, is an InterfaceError naming the file.
std::shared_ptr<ui::ApplicationDelegate> delegateFromMainInterface(std::string_view name = kMainInterfaceFile);

// The program: runs the desktop phone with the delegate of the main interface file until
// the app ends, and answers the exit status. An exception that nothing catches on the
// way is reported through the handler the launch installs, and ends the process.
int applicationMain(int argc, char** argv);
