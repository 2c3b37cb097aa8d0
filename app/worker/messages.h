#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/files/import.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/document.h"

namespace tess::worker {

// The identity under which the window and the worker share one document. Name, subcorpus and
// source are part of it, so a document whose subcorpus changed is sent again.
struct DocumentKey {
    uint64_t document = 0;  // Document::id(), never reused during the window's life
    // The text's identity. A document's text is immutable, so a new text always means a new
    // Document with a new id: the id identifies the text value as well as the object.
    uint64_t text = 0;
    std::string name;
    std::string group;
    std::string source;
    auto operator<=>(const DocumentKey&) const = default;
};

DocumentKey key_of(const Document& d);

// A key with its document, or with no document when the worker already holds that key.
struct DocumentEntry {
    DocumentKey key;
    DocPtr document;
};

// The window's function that pairs each document with its key; every entry carries its document.
std::vector<DocumentEntry> entries(const Docs& docs);

struct AnalysisRequest {
    std::string action;
    std::vector<DocumentEntry> docs;  // the working-corpus texts, in the order to analyse
    std::vector<DocumentEntry> refs;  // empty unless the action is "Keyword"
    AnalysisSettings settings;
};

struct ImportRequest {
    std::vector<std::string> paths;
    std::string encoding = "Auto";
    AnnotationChoice annotation;  // how the texts are read once decoded
};

using Payload = std::variant<std::monostate, AnalysisRequest, ImportRequest>;

// One message from the window: a task ("analyze", "import") and its payload.
struct Request {
    std::string task;
    Payload payload;
};

// How far the worker has come with a request: `done` of `total` texts.
struct Progress {
    uint64_t done = 0;
    uint64_t total = 0;
};

// The answer of every job thread and of the worker: "ready" (no data), "ok" (a table or an
// import result) or "error" (one message). Before its answer the worker may send any number of
// "progress" records, which are no answer: the one answer still follows.
struct Reply {
    std::string state;
    std::variant<std::monostate, ResultTable, ImportResult, std::string, Progress> data;

    static Reply ready() { return {"ready", {}}; }
    static Reply ok(ResultTable table) { return {"ok", std::move(table)}; }
    static Reply ok(ImportResult imported) { return {"ok", std::move(imported)}; }
    static Reply error(std::string message) { return {"error", std::move(message)}; }
    static Reply progress(uint64_t done, uint64_t total) { return {"progress", Progress{done, total}}; }

    // The message of an "error" reply; empty for any other.
    std::string message() const {
        const auto* m = std::get_if<std::string>(&data);
        return m ? *m : std::string();
    }
};

}  // namespace tess::worker
