// What an artifact holds: the kind each stored text names, and the text kept as it was,
// whatever the tracker wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db.h"
#include "model.h"
#include "support/temp_store.h"

namespace {

using quillet::ArtifactType;
using quillet::ArtifactTypeKind;

struct Case {
    std::string text;
    ArtifactTypeKind kind;
};

// Only the exact lowercase "matrix" is Matrix. A capital letter, a trailing space, another word,
// the empty text or a non-ASCII letter each give Other.
const std::vector<Case> kCases = {
    {"matrix", ArtifactTypeKind::Matrix}, {"Matrix", ArtifactTypeKind::Other}, {"matrix ", ArtifactTypeKind::Other},
    {"checkpoint", ArtifactTypeKind::Other}, {"", ArtifactTypeKind::Other},  {"matri\u00e7e", ArtifactTypeKind::Other},
};

TEST(ArtifactType, TheTextNamesItsKindAndStaysUnchanged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // Whatever the kind, text() returns the input byte for byte.
        const ArtifactType type = ArtifactType::from_text(c.text);
        EXPECT_EQ(type.kind(), c.kind);
        EXPECT_EQ(type.text(), c.text);
        EXPECT_EQ(type.is_matrix(), c.kind == ArtifactTypeKind::Matrix);
        if (c.kind != ArtifactTypeKind::Other) {
            // A known kind built directly equals the parsed one. Other is left out because many
            // texts share it.
            EXPECT_EQ(ArtifactType(c.kind), type);
        }
    }
    // Other built from its kind has empty text, unlike an Other read from a stored text.
    EXPECT_EQ(ArtifactType(ArtifactTypeKind::Other).text(), "");
}

TEST(ArtifactType, ReadsKeepEveryText) {
    test_support::TempStore store;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        // Each text is pasted into the SQL inside quotes, so no case may hold a quote. The seconds
        // digit is i, 0 to 5, and the checks by index expect list_artifacts to give the rows back
        // in that order; ten or more cases would break the timestamp.
        store.exec("INSERT INTO artifacts (id, run_id, name, kind, step, rel_path, created_at) VALUES ('a" +
                   std::to_string(i) + "', 'r1', 'n', '" + kCases[i].text + "', NULL, 'x', '2024-01-01T00:00:0" +
                   std::to_string(i) + "Z')");
    }
    const quillet::Db db = store.open_db();
    auto artifacts = db.list_artifacts("r1");
    ASSERT_TRUE(artifacts.ok()) << artifacts.error().message();
    // Every row comes back, so no stored kind text, not even the empty one, fails the read.
    ASSERT_EQ(artifacts->size(), kCases.size());
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE(kCases[i].text);
        EXPECT_EQ((*artifacts)[i].kind.text(), kCases[i].text);
        EXPECT_EQ((*artifacts)[i].kind.kind(), kCases[i].kind);
    }
}

}  // namespace
