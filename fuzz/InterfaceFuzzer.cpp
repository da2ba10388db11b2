// The interface-file loader, with every class, outlet and action of the app registered.
// Input: the name of the file's owner class (the first line), then the file's text.
// Property: whatever the text, loading either makes the objects or ends in the loader's
// InterfaceError naming the file; nothing else escapes and nothing crashes.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ApplicationMain.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Object.h"
#include "platform/ui/InterfaceCoder.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/InterfaceRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpOnce();
    registerApplicationInterfaceClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const std::string ownerClass(in.line());
    const std::string text(in.rest());
    {
        fnd::ObjectPtr owner;
        if (const auto* factory = ui::InterfaceRegistry::shared().factory(ownerClass)) {
            nlohmann::json entry = {{"class", ownerClass}};
            ui::InterfaceCoder coder(entry, "fuzz.json", "ownerClass");
            owner = (*factory)(coder);
        }
        try {
            ui::InterfaceLoader::loadTextOrThrow(text, "fuzz.json", owner.get());
        } catch (const ui::InterfaceError& e) {
            if (e.file() != "fuzz.json") fuzz::fail(std::string("an error that names another file: ") + e.what());
        }
    }
    fuzz::settle();
    return 0;
}
