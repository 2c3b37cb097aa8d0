/*
 * Holds the fixed table of word lists that come with the program and finds and reads the file of
 * each. A list's name doubles as its file name, so renaming an entry means renaming its file.
 */
#include "app/builtin_lists.h"

#include <QDir>
#include <QFile>

#include "engine/files/levels.h"

namespace app {

const std::vector<BuiltinList>& builtin_lists() {
    // Has to stand before `lists`, whose entries are built from it. Both are made once, at the
    // first call, and live until the program ends, so callers may keep pointers to entries.
    static const QString dolch = QString::fromUtf8(
        " of the Dolch sight words, the words that make up most of children\u2019s reading (E. W. Dolch, 1936).");
    static const std::vector<BuiltinList> lists = {
        {"Dolch adjectives", "The adjectives" + dolch},
        {"Dolch adverbs", "The adverbs" + dolch},
        {"Dolch conjunctions", "The conjunctions" + dolch},
        {"Dolch nouns", "The nouns" + dolch},
        {"Dolch prepositions", "The prepositions" + dolch},
        {"Dolch pronouns", "The pronouns" + dolch},
        {"Dolch verbs", "The verbs" + dolch},
        {"Basic English 850", "The 850 words of Basic English (C. K. Ogden, The ABC of Basic English, 1932)."},
    };
    return lists;
}

QString builtin_list_path(const QString& resources, const BuiltinList& list) {
    return QDir(resources).filePath("levels/" + list.name + ".txt");
}

tess::VocabularyLevel load_builtin_list(const QString& resources, const BuiltinList& list) {
    // encodeName turns the path into the platform's file name encoding, which the reader takes as
    // bytes.
    return tess::load_level(QFile::encodeName(builtin_list_path(resources, list)).toStdString());
}

}  // namespace app
