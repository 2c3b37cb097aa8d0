#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/json_reader.h"
#include "engine/records/line_categories.h"
#include "engine/text/document.h"

namespace tess {

// The line categories of a corpus project, the member "categories" that version 2 added:
//   "categories": {"names": [nine texts], "lines": [[text, start, end, category], ...]}
// A name is empty while its category is called by its number. A line is the place of the text in
// "documents" (from 0), its hit's start and end in code points of that text, and its category (1
// to 9); lines are in the order of their texts and hits, each line once. Only the lines of the
// working corpus's texts are kept: concordances are never made of the reference corpus.

// The member's value for `categories` (keyed by `Document::id`) over `docs`, or nothing when it
// would hold nothing: no category named and no line of these texts categorised.
std::optional<std::string> categories_json(const LineCategories& categories, const Docs& docs);

// The member as read, before the texts it names are known.
struct CategoriesRead {
    bool present = false;
    std::array<std::string, LineCategories::COUNT> names;
    struct Line {
        uint64_t text;
        uint32_t start;
        uint32_t end;
        uint8_t category;
    };
    std::vector<Line> lines;
    std::optional<std::string> fault;  // what makes them damaged, as a phrase
};

// Reads the member's value at `reader`; what the JSON holds wrongly becomes the fault, and only a
// fault of the JSON itself throws (JsonSyntaxError), as for every other member.
void read_categories(JsonReader& reader, CategoriesRead& read);

// The categories of `docs`, the working corpus as opened, keyed by their ids; with a fault (one
// found while reading, or a line that lies outside its text or comes twice), none, and `fault`
// takes the phrase.
LineCategories resolved_categories(const CategoriesRead& read, const Docs& docs, std::string& fault);

}  // namespace tess
