// Labels that tell the records of one list apart: where two different records are called
// alike, each puts its path in front, and records still alike end in their ids.
#include "app/list_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace quillet {
namespace {

// Each case gives labels_apart its records in order and expects one Shown per record in that same
// order, so the expected vector lines up index by index with the records.
TEST(ListLabels, RecordsCalledAlikeShowWhereTheyAre) {
    struct Shown {
        // The whole label expected for the record, with any path in front and any id after it.
        std::string text;
        // Byte offset of the "/" just before the record's own label, or 0 when nothing stands in
        // front; in "détection/seed_0001_final" it is 10, since é takes two UTF-8 bytes after the
        // d and "tection" seven more.
        std::size_t own_from;
    };
    struct Case {
        // Used as the trace message, so a failing case names itself.
        const char* what;
        std::vector<ListRecord> records;
        std::vector<Shown> shown;
    };
    // In the NFC case the three names count as one, yet each label keeps its record's own bytes,
    // so r2 stays decomposed; in the short-id case the last eight bytes of each id, such as
    // 8T9V0W1X, follow the name, while a-12345678 and b-12345678 share their last eight and fall
    // back to the whole ids; own_from follows the path in front, 10 for "vision/cls/other" and 7
    // for "nlp/cls/other".
    const std::vector<Case> cases = {
        {"labels apart stay as they are",
         {{"r1", "seed_0001", {"sweep"}}, {"r2", "seed_0002", {"sweep"}}},
         {{"seed_0001", 0}, {"seed_0002", 0}}},
        {"one name in two experiments: both show theirs",
         {{"r1", "seed_0001_final", {"cls"}}, {"r2", "seed_0001_final", {"d\u00e9tection"}}, {"r3", "other", {"cls"}}},
         {{"cls/seed_0001_final", 3}, {"d\u00e9tection/seed_0001_final", 10}, {"other", 0}}},
        {"experiments alike in name grow their parents' parts until apart",
         {{"r1", "seed", {"a", "x"}}, {"r2", "seed", {"b", "x"}}},
         {{"a/x/seed", 3}, {"b/x/seed", 3}}},
        {"one record shown twice reads the same",
         {{"r1", "seed", {"a"}}, {"r1", "seed", {"a"}}},
         {{"seed", 0}, {"seed", 0}}},
        {"two runs of one experiment named alike end in their short ids",
         {{"01HV7Q2M3N4P5Q6R7S8T9V0W1X", "baseline", {"cls"}}, {"01HV7Q2MZZYYXXWWVVTTSSRRQQ", "baseline", {"cls"}}},
         {{"baseline 8T9V0W1X", 0}, {"baseline TTSSRRQQ", 0}}},
        {"a rerun beside the name in another experiment: the path in front and the short id after",
         {{"01HV7Q2M3N4P5Q6R7S8T9V0W1X", "baseline", {"cls"}},
          {"01HV7Q2MZZYYXXWWVVTTSSRRQQ", "baseline", {"cls"}},
          {"r3", "baseline", {"det"}}},
         {{"cls/baseline 8T9V0W1X", 3}, {"cls/baseline TTSSRRQQ", 3}, {"det/baseline", 3}}},
        {"a path that holds another's whole: no label grows into another record's own",
         {{"r1", "seed", {"x", "a"}}, {"r2", "seed", {"x"}}, {"r3", "seed", {"y"}}},
         {{"x/a/seed", 3}, {"x/seed", 1}, {"y/seed", 1}}},
        {"names equal after NFC are one name",
         {{"r1", "\u00e9l\u00e8ve", {"cls"}}, {"r2", "e\u0301le\u0300ve", {"cls"}}, {"r3", "\u00e9l\u00e8ve", {"det"}}},
         {{"cls/\u00e9l\u00e8ve r1", 3}, {"cls/e\u0301le\u0300ve r2", 3}, {"det/\u00e9l\u00e8ve", 3}}},
        {"a list that names the experiment in front puts the whole path there, once",
         {{"r1", "baseline", {"vision", "cls"}, "cls"},
          {"r2", "baseline", {"vision", "cls"}, "cls"},
          {"r3", "other", {"vision", "cls"}, "cls"},
          {"r4", "other", {"nlp", "cls"}, "cls"}},
         {{"cls/baseline r1", 3}, {"cls/baseline r2", 3}, {"vision/cls/other", 10}, {"nlp/cls/other", 7}}},
        {"short ids alike give way to the whole ids",
         {{"a-12345678", "baseline", {}}, {"b-12345678", "baseline", {}}},
         {{"baseline a-12345678", 0}, {"baseline b-12345678", 0}}},
        {"a record without a path keeps its label once the others moved away",
         {{"r1", "x", {"p"}}, {"r2", "x", {"q"}}, {"r3", "x", {}}},
         {{"p/x", 1}, {"q/x", 1}, {"x", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ListLabel> labels = labels_apart(c.records);
        // Asserted rather than expected, since the index loop below reads both vectors up to
        // labels.size().
        ASSERT_EQ(labels.size(), c.shown.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // The streamed index tells which record of the case differs.
            EXPECT_EQ(labels[i].text, c.shown[i].text) << i;
            EXPECT_EQ(labels[i].own_from, c.shown[i].own_from) << i;
        }
    }
}

// Generated lists, short and long (groups of thousands called alike), whose labels, paths and
// ids come from small pools: one name in many experiments alike, ids that share their short
// forms. Labels and path components hold no "/" and no blank, so a text tells its parts
// apart: every record of one id reads the same, records of different ids never do, and the
// record's own label stands where label_from says, after the "/" at own_from.
TEST(ListLabels, GeneratedListsReadApartByTheirIds) {
    // A fixed seed makes every run of the test generate the same lists, so a failing round can be
    // replayed.
    std::mt19937 random(20240611);
    // Each pick draws once from the shared engine, so the order of the calls below fixes every
    // list.
    const auto pick = [&](const std::vector<std::string>& pool) { return pool[random() % pool.size()]; };
    const std::vector<std::string> labels = {"seed", "trial", "a"};
    const std::vector<std::string> components = {"x", "y", "cls", "d\u00e9tection"};
    const std::vector<std::string> prefixes = {"01HV7Q2M", "01HV7Q2N", "r"};
    for (int round = 0; round < 40; ++round) {
        // The first thirty rounds make lists of 1 to 60 records; the last ten make 2000 to 3999,
        // where groups alike run into thousands.
        const std::size_t count = round < 30 ? 1 + random() % 60 : 2000 + random() % 2000;
        std::map<std::string, ListRecord> by_id;
        std::vector<ListRecord> records;
        for (std::size_t i = 0; i < count; ++i) {
            // The numeric part is zero-padded to eight digits and drawn below count / 2 + 1, so
            // ids repeat within a list and ids of different prefixes share their last eight bytes:
            // "r00000007" and "01HV7Q2M00000007" both end in "00000007", which forces the whole-id
            // fallback.
            const std::string id = pick(prefixes) + fmt::format("{:08}", random() % (count / 2 + 1));
            // Only an id's first sighting draws its label and path; later records of that id copy
            // it, so equal ids always carry equal records.
            auto [at, added] = by_id.try_emplace(id);
            if (added) {
                at->second = ListRecord{id, pick(labels), {}};
                // Draws 0 to 3 components, so some records have no path at all.
                for (std::size_t depth = random() % 4; depth > 0; --depth) at->second.path.push_back(pick(components));
            }
            records.push_back(at->second);
        }
        SCOPED_TRACE(fmt::format("round {}: {} records, {} ids", round, count, by_id.size()));
        const std::vector<ListLabel> shown = labels_apart(records);
        ASSERT_EQ(shown.size(), records.size());
        std::map<std::string, std::string> id_of_text;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ListLabel& label = shown[i];
            // The record's own label must stand in the text at label_from, whatever path is in
            // front or id follows.
            ASSERT_EQ(label.text.compare(label.label_from, records[i].label.size(), records[i].label), 0) << label.text;
            // With something in front, own_from names the "/" right before the label; otherwise it
            // is 0.
            if (label.label_from > 0) {
                EXPECT_EQ(label.own_from, label.label_from - 1) << label.text;
                EXPECT_EQ(label.text[label.own_from], '/') << label.text;
            } else {
                EXPECT_EQ(label.own_from, 0u) << label.text;
            }
            // Maps each text to the first id shown as it; a later record with the same text but
            // another id means two ids read alike.
            const auto [at, added] = id_of_text.try_emplace(label.text, records[i].id);
            EXPECT_EQ(at->second, records[i].id) << "two records read \"" << label.text << "\"";
        }
        std::map<std::string, std::string> text_of_id;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The reverse map catches one id shown as two different texts within the list.
            const auto [at, added] = text_of_id.try_emplace(records[i].id, shown[i].text);
            EXPECT_EQ(at->second, shown[i].text) << "one record reads two ways: " << records[i].id;
        }
    }
}

}  // namespace
}  // namespace quillet
