#pragma once
// Records the SQL text of every statement a connection runs while the log lives, in the
// order they run (through SQLite's statement trace, which the log owns meanwhile).
//
//   StatementLog log(db.read_connection().handle());
//   (void)db.list_experiments();
//   for (const std::string& sql : log.stop()) ...
#include <string>
#include <vector>

struct sqlite3;

namespace test_support {

class StatementLog {
public:
    explicit StatementLog(sqlite3* connection);
    ~StatementLog();  // stops, if stop() was not called
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Ends the recording (statements run afterwards, such as the checks' own, are not kept)
    // and hands over what it recorded.
    std::vector<std::string> stop();

private:
    sqlite3* connection_;
    std::vector<std::string> statements_;
};

}  // namespace test_support
