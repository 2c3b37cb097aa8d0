#pragma once
#include <string>
#include <utility>

#include "engine/text/document.h"

namespace tess {

// Saves the working and the reference corpus, texts included, as one JSON object on one line:
// {"format": "Mirelda Tessarow 2", "version": 1, "documents": [...], "reference": [...]}, each
// document {"name": ..., "group": ..., "text": ..., "source": ...}. The target is replaced in one
// step, so a failed save leaves the previous file as it was.
void save_project(const std::string& path, const Docs& docs, const Docs& refs);

// The project text that save_project writes.
std::string project_json(const Docs& docs, const Docs& refs);

// Reads a project file back as new documents: (working corpus, reference corpus), in saved order.
// A leading byte-order mark is allowed. Fails with "Unsupported Tessarow 2 corpus project." for
// another format or version, and with a sentence naming the fault for a damaged file.
std::pair<Docs, Docs> open_project(const std::string& path);

}  // namespace tess
