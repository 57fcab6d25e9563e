// Run and experiment statuses: the kind each stored text names, and the text kept as it
// was, whatever the tracker wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db.h"
#include "model.h"
#include "support/temp_store.h"

namespace {

using quillet::ExperimentStatus;
using quillet::ExperimentStatusKind;
using quillet::RunStatus;
using quillet::RunStatusKind;

struct RunCase {
    std::string text;
    RunStatusKind kind;
};

// Only the exact known texts name a known status; every other text is Other.
const std::vector<RunCase> kRunCases = {
    {"running", RunStatusKind::Running},
    {"completed", RunStatusKind::Completed},
    {"failed", RunStatusKind::Failed},
    {"archived", RunStatusKind::Archived},
    {"Running", RunStatusKind::Other},
    {"running ", RunStatusKind::Other},
    {" failed", RunStatusKind::Other},
    {"", RunStatusKind::Other},
    {"paused", RunStatusKind::Other},
    {"active", RunStatusKind::Other},  // an experiment's status, not a run's
    {"\u00e9chou\u00e9", RunStatusKind::Other},
};

TEST(RunStatus, TheTextNamesItsKindAndStaysUnchanged) {
    std::vector<RunCase> cases = kRunCases;
    // Texts that no read of the store hands over, but a status keeps them all the same.
    cases.push_back({std::string("running\0x", 9), RunStatusKind::Other});
    cases.push_back({"\xff\xfe", RunStatusKind::Other});
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.text);
        const RunStatus status = RunStatus::from_text(c.text);
        EXPECT_EQ(status.kind(), c.kind);
        EXPECT_EQ(status.text(), c.text);
        EXPECT_EQ(status.is_running(), c.kind == RunStatusKind::Running);
        EXPECT_EQ(status.is_completed(), c.kind == RunStatusKind::Completed);
        EXPECT_EQ(status.is_failed(), c.kind == RunStatusKind::Failed);
        EXPECT_EQ(status.is_archived(), c.kind == RunStatusKind::Archived);
        // A known kind's own text reads back as the same status.
        if (c.kind != RunStatusKind::Other) {
            EXPECT_EQ(RunStatus(c.kind), status);
        }
    }
    EXPECT_EQ(RunStatus(RunStatusKind::Other).text(), "");
    EXPECT_EQ(RunStatus(), RunStatus::from_text(""));
    // Two unknown texts are two statuses, each shown as it is.
    EXPECT_NE(RunStatus::from_text("paused"), RunStatus::from_text("Paused"));
}

TEST(ExperimentStatus, TheTextNamesItsKindAndStaysUnchanged) {
    struct Case {
        std::string text;
        ExperimentStatusKind kind;
    };
    const std::vector<Case> cases = {
        {"active", ExperimentStatusKind::Active}, {"archived", ExperimentStatusKind::Archived},
        {"Archived", ExperimentStatusKind::Other}, {"archived\n", ExperimentStatusKind::Other},
        {"running", ExperimentStatusKind::Other}, {"", ExperimentStatusKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ExperimentStatus status = ExperimentStatus::from_text(c.text);
        EXPECT_EQ(status.kind(), c.kind);
        EXPECT_EQ(status.text(), c.text);
        EXPECT_EQ(status.is_active(), c.kind == ExperimentStatusKind::Active);
        EXPECT_EQ(status.is_archived(), c.kind == ExperimentStatusKind::Archived);
        if (c.kind != ExperimentStatusKind::Other) {
            EXPECT_EQ(ExperimentStatus(c.kind), status);
        }
    }
    EXPECT_EQ(ExperimentStatus(ExperimentStatusKind::Other).text(), "");
}

// What the store holds comes back byte for byte with its kind; the program's own status
// edit of one run writes a known text and leaves an unknown one elsewhere as it was.
TEST(StoredStatus, ReadsKeepEveryTextAndEditsWriteOnlyKnownOnes) {
    test_support::TempStore store;
    store.add_experiment("e1", "proj");
    store.exec("UPDATE experiments SET status = 'Archived ' WHERE id = 'e1'");
    for (std::size_t i = 0; i < kRunCases.size(); ++i) {
        const std::string id = "r" + std::to_string(10 + i);
        store.add_run(id, "e1", kRunCases[i].text, "2024-01-01T00:00:" + std::to_string(10 + i) + "Z");
    }
    const quillet::Db db = store.open_db();
    auto experiment = db.get_experiment("e1");
    ASSERT_TRUE(experiment.ok() && experiment->has_value());
    EXPECT_EQ((*experiment)->status.text(), "Archived ");
    EXPECT_EQ((*experiment)->status.kind(), ExperimentStatusKind::Other);

    auto runs = db.list_runs("e1");
    ASSERT_TRUE(runs.ok()) << runs.error().message();
    ASSERT_EQ(runs->size(), kRunCases.size());
    for (std::size_t i = 0; i < kRunCases.size(); ++i) {
        SCOPED_TRACE(kRunCases[i].text);
        EXPECT_EQ((*runs)[i].status.text(), kRunCases[i].text);
        EXPECT_EQ((*runs)[i].status.kind(), kRunCases[i].kind);
    }

    ASSERT_TRUE(quillet::Db::edit_run_status(store.db_path(), "r10", quillet::RunStatusEdit::MarkFailed).ok());
    EXPECT_EQ(store.query_text("SELECT status FROM runs WHERE id = 'r10'"), "failed");
    EXPECT_EQ(store.query_text("SELECT status FROM runs WHERE id = 'r14'"), "Running");
    EXPECT_EQ(store.query_text("SELECT status FROM experiments WHERE id = 'e1'"), "Archived ");
}

}  // namespace
