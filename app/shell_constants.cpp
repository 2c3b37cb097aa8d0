/*
 * Defines the application's shared texts and adapts the style sheet to the platform. Tools are
 * identified by their display names, which link the action list to the descriptions.
 */
#include "app/shell_constants.h"

#include <QHash>

namespace app {

// These strings are also the lookup keys in description(); renaming one only here leaves that tool
// without its description.
const QStringList ACTIONS = {"List", "Search", "Keyword", "Collocation", "Vocabulary Levels"};
const QString PRODUCT_NAME =
    QStringLiteral("Mirelda Tessarow 2: A tool for analyzing how words co-select other words and texts.");
const QString SETTINGS_ORGANIZATION = QStringLiteral("Mirelda Tessarow");
const QString SETTINGS_APPLICATION = QStringLiteral("Mirelda Tessarow 2");
const QString MOTTO = QStringLiteral("Every word keeps company; count the company it keeps.");

QString description(const QString& action) {
    static const QHash<QString, QString> descriptions = {
        {"List", QString::fromUtf8("Generate N-gram lists (1\u20135 words) with frequency and subcorpus counts.")},
        {"Search", QString()},
        {"Keyword", "Compare a reference corpus to identify overused and underused terms."},
        {"Collocation", "Explore co-occurring words, positions and association scores."},
        {"Vocabulary Levels", "Measure vocabulary coverage with your own graded word lists."},
    };
    return descriptions.value(action);
}

QString style_for_platform(bool mac) {
    if (!mac) return STYLE;
    QString sheet = STYLE;
    // The match is literal, including quotes and the comma without a space; if the sheet spells
    // the font list differently, nothing is replaced.
    sheet.replace(R"("Segoe UI","Microsoft YaHei UI")", R"("Helvetica Neue","PingFang SC","Arial")");
    return sheet;
}

}  // namespace app
