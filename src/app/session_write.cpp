// Saving the session. The file is written to a temporary file in the store
// directory and renamed over session.json, so a crash or a full disk mid-write
// leaves the previous file in place instead of a truncated one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/app_state.h"

namespace quillet {
namespace {

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool Session::write(const std::filesystem::path& store_dir) const {
    std::optional<std::string> bytes = serialize();
    if (!bytes) return false;
    const std::filesystem::path target = store_dir / "session.json";
    const std::filesystem::path temp =
        store_dir / (".session.json." + std::to_string(::getpid()) + ".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, *bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

Session AppState::session_snapshot(const std::string& detail_tab) const {
    Session s;
    const Run* run = current_run();
    if (run) {
        auto owner = std::find_if(experiments.begin(), experiments.end(),
                                  [&](const Experiment& e) { return e.id == run->experiment_id; });
        if (owner != experiments.end()) s.experiment_path = owner->path;
        s.run_id = run->id;
    }
    if (!s.experiment_path) {
        if (const Experiment* experiment = current_experiment()) s.experiment_path = experiment->path;
    }
    s.focus = std::string(focus_text(focus_));
    s.view = std::string(view_mode_text(view_));
    s.detail_tab = detail_tab;
    s.show_archived = show_archived;
    s.marked_runs = marked_runs;
    s.todo_filter = std::string(todo_filter_text(todo_filter));
    return s;
}

void AppState::save_session(const std::string& detail_tab) const {
    (void)session_snapshot(detail_tab).write(store_dir);  // failures are ignored at quit
}

}  // namespace quillet
