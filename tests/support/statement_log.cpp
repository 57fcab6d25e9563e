/*
 * Collects SQL texts through sqlite3_trace_v2: the constructor points the trace at statements_,
 * record appends each statement's text, and stop detaches the trace and moves the vector out.
 */
#include "support/statement_log.h"

#include <sqlite3.h>

#include <utility>

namespace test_support {
namespace {

int record(unsigned type, void* context, void* statement, void*) {
    if (type == SQLITE_TRACE_STMT) {
        static_cast<std::vector<std::string>*>(context)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    }
    return 0;
}

}  // namespace

StatementLog::StatementLog(sqlite3* connection) : connection_(connection) {
    sqlite3_trace_v2(connection_, SQLITE_TRACE_STMT, record, &statements_);
}

StatementLog::~StatementLog() { (void)stop(); }

std::vector<std::string> StatementLog::stop() {
    if (connection_) sqlite3_trace_v2(connection_, 0, nullptr, nullptr);
    // Nulling the handle makes the destructor's stop leave the trace alone.
    connection_ = nullptr;
    return std::move(statements_);
}

}  // namespace test_support
