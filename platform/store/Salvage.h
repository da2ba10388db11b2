#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/Model.h"
#include "platform/store/SqliteStore.h"

namespace store {

// What could be taken over from a damaged store.
struct Salvaged {
    bool readable = false;            // the damaged file could be opened at all
    std::vector<std::size_t> rows;    // per entity of the model
    std::size_t droppedLinks = 0;     // to-one links whose other end was lost
    bool written = false;             // the rows reached the new store
    std::string reason;               // why nothing was read or written
    std::size_t total() const;
    // "3 User, 2835 Drink and 40 Session rows"
    std::string describe(const Model& model) const;
};

// Copies every row that can still be read from the damaged store file `damaged` into the
// new, empty store `into`, entity by entity, each under its own pk, with its to-one links
// where the other end was read too. Tables and columns are matched by name; a value that
// does not read as its attribute's type comes across as absent. Rows past a damaged page
// are looked for by pk, so one bad page loses only its own rows. The damaged file and its
// journal are only read.
Salvaged salvageRows(const std::filesystem::path& damaged, const Model& model, SqliteStore& into);

}  // namespace store
