#pragma once
// The rows a statement of the store gives for one text parameter (?1), read with a row reader
// of src/db/rows.h, or the error reading them gave: for the tests that hold the program's reads
// against the plain forms of their statements. The statement must prepare and bind: a failure
// there fails the test.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/rows.h"

namespace test_support {

template <typename T, typename ReadRow>
quillet::Result<std::vector<T>> statement_rows(const quillet::Db& db, std::string_view sql, std::string_view arg,
                                               ReadRow read_row) {
    auto st = db.read_connection().prepare(sql);
    if (!st.ok()) {
        ADD_FAILURE() << st.error().message();
        return std::move(st).error();
    }
    EXPECT_TRUE(st->bind(1, arg).ok());
    return quillet::rows::collect<T>(*st, read_row);
}

}  // namespace test_support
