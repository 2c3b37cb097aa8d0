/*
 * Status text is made in two stages: a job's kind first fixes its wording, and each later call
 * combines that wording with the current counts and phase. Nothing is kept between calls. An empty
 * unit marks a job that counts nothing.
 */
#include "app/job_activity.h"

#include "app/overloaded.h"
#include "engine/records/format.h"

namespace {

QString thousands(uint64_t n) { return QString::fromStdString(tess::with_thousands(static_cast<int64_t>(n))); }

// What an analysis does once it has read every text.
QString finishing_of(const std::string& action) {
    if (action == "Collocation") return "scoring the collocates";
    if (action == "Keyword") return "scoring the keywords";
    if (action == "Vocabulary Levels") return "building the profiles";
    return "building the table";
}

}  // namespace

JobActivity activity_of(const JobRequest& job) {
    // The visitor has no catch-all, so a new kind of job does not compile until it is given its
    // wording here.
    return std::visit(
        app::Overloaded{
            [](const OpenTexts&) {
                return JobActivity{QString::fromUtf8("Loading texts\u2026"), "files", "gathering the texts"};
            },
            [](const ProjectJob& project) {
                return JobActivity{
                    QString::fromUtf8(project.task->save ? "Saving project\u2026" : "Opening project\u2026"), {}, {}};
            },
            [](const AnalysisJob& analysis) {
                const QString activity =
                    analysis.action == "List"
                        ? QString::fromUtf8("Generating List\u2026")
                        : QString::fromUtf8("Processing locally\u2026 Back returns to the previous step");
                return JobActivity{activity, "texts", finishing_of(analysis.action)};
            },
        },
        job);
}

QString progress_text(const JobActivity& activity, uint64_t done, uint64_t total, JobPhase phase) {
    // Tested first, because the answer may arrive for a job whose total is still 0.
    if (phase == JobPhase::receiving) return activity.activity + " (receiving the table)";
    if (activity.unit.isEmpty() || total == 0) return activity.activity;
    // The step takes the place of the done count: a List of 59 texts ends in "(building the table
    // of 59 texts)".
    if (phase == JobPhase::finishing)
        return QString("%1 (%2 of %3 %4)").arg(activity.activity, activity.finishing, thousands(total), activity.unit);
    return QString("%1 (%2 of %3 %4)").arg(activity.activity, thousands(done), thousands(total), activity.unit);
}
