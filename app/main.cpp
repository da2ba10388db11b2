#include <memory>

#include "app/EmptyLaunch.h"
#include "platform/host/Desktop.h"

int main(int argc, char** argv) {
    return host::desktopMain(argc, argv, [] { return std::make_shared<EmptyLaunch>(); });
}
