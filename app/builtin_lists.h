#pragma once
#include <QString>
#include <vector>

#include "engine/records/settings.h"

// The graded word lists the program ships: public-domain lists, one level a file in the folder
// "levels" of the resource folder, offered by "Load Built-in Lists" in this order.
namespace app {

struct BuiltinList {
    QString name;   // the level's name, and its file's name without ".txt"
    QString about;  // what it holds and where it comes from, for the chooser
};

// The lists, in the order they load: the Dolch sight words by part of speech, then Basic English.
const std::vector<BuiltinList>& builtin_lists();

// The file of `list` under the resource folder `resources`.
QString builtin_list_path(const QString& resources, const BuiltinList& list);

// The level of `list`, read from its file as any list is (engine/files/levels.h); fails with the
// reader's sentence when the file is missing or damaged.
tess::VocabularyLevel load_builtin_list(const QString& resources, const BuiltinList& list);

}  // namespace app
