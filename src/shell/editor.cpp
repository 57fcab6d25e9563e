/*
 * Carries a record's notes through a temporary file and an external editor, and back into the
 * database. open_editor reads the notes, writes them to a fresh owner-only file named after the
 * id, and waits for the editor. On exit status 0 it reads the file back, checks that it is UTF-8
 * and stores it trimmed. The file is removed only when every step succeeds; a leftover file is
 * unlinked by write_new_file on the next hand-off.
 */
#include "shell/editor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>

#include "db/db.h"
#include "text/unicode.h"

extern char** environ;

namespace quillet::editor_detail {

namespace {

Error os_error(int err) { return Error(std::strerror(err)); }

// Ignores SIGINT and SIGQUIT for its lifetime and puts the previous actions back.
class IgnoreInteractiveSignals {
public:
    IgnoreInteractiveSignals() {
        // The previous actions are kept, so the destructor can reinstate any handler installed
        // earlier, such as the fatal-restore one, once the editor exits.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int_);
        sigaction(SIGQUIT, &ignore, &old_quit_);
    }
    ~IgnoreInteractiveSignals() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
    }
    IgnoreInteractiveSignals(const IgnoreInteractiveSignals&) = delete;
    IgnoreInteractiveSignals& operator=(const IgnoreInteractiveSignals&) = delete;

private:
    struct sigaction old_int_ {};
    struct sigaction old_quit_ {};
};

}  // namespace

Result<std::filesystem::path> notes_file_path(const std::string& id) {
    // An id such as "../x" would otherwise let the name climb out of the temporary directory. With
    // the prefix and suffix added, any other id stays one file name.
    if (id.find('/') != std::string::npos || id.find('\0') != std::string::npos) {
        return Error(fmt::format("Refusing a notes file name for the id \"{}\": it contains a path separator", id));
    }
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return Error(fmt::format("No temporary directory: {}", ec.message()));
    return dir / fmt::format("quillet_notes_{}.md", id);
}

Status write_new_file(const std::filesystem::path& path, std::string_view text) {
    // O_EXCL with O_CREAT fails on any existing name, a symbolic link included, and O_NOFOLLOW
    // refuses a link as the final component. Mode 0600 applies only to a newly created file.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // unlink removes a planted symbolic link itself, never what it points at; in a
        // sticky temporary directory another user's file cannot be removed and the
        // exclusive create below then fails.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return Error(fmt::format("{}: {}", path.string(), std::strerror(errno)));
        }
        // Only one retry is made: if the name reappears between the unlink and this open, this
        // open fails and its error is returned.
        fd = ::open(path.c_str(), kFlags, 0600);
    }
    if (fd < 0) return Error(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    const char* p = text.data();
    std::size_t left = text.size();
    // write may write fewer bytes than asked. The loop advances by what was written and retries
    // after EINTR; an empty text still creates an empty file.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Error(fmt::format("{}: {}", path.string(), std::strerror(err)));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return Error(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    return {};
}

std::string choose_editor() {
    // A set variable is used even when it is empty. The whole value is one program name, so "code
    // --wait" names a program rather than a command with arguments.
    if (const char* visual = std::getenv("VISUAL")) return visual;
    if (const char* editor = std::getenv("EDITOR")) return editor;
    return "nvim";
}

Result<bool> run_editor(const std::string& program, const std::filesystem::path& file) {
    IgnoreInteractiveSignals ignore;

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    // The child gets the default SIGINT and SIGQUIT actions and an empty mask, so Ctrl-C reaches
    // the editor. Without SETSIGDEF it would inherit the ignored disposition across exec.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string path_text = file.string();
    char* argv[] = {const_cast<char*>(program.c_str()), path_text.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // Named after the program as the variable gave it, so the user sees what to set.
    if (rc != 0) return Error(fmt::format("{}: {}", program, std::strerror(rc)));

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return os_error(errno);
    }
    // A child killed by a signal, or exiting with status 1, gives false. The caller then stores
    // nothing and removes the file unread.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillet::editor_detail

namespace quillet {

namespace {

Result<std::string> read_text_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Error(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    std::string text;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Error(fmt::format("{}: {}", path.string(), std::strerror(err)));
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Edited text that is not valid UTF-8 is refused before it reaches the database, and the
    // stored notes stay as they were.
    if (auto bad = text::validate_utf8(text)) return Error(fmt::format("stream did not contain valid UTF-8: {}", bad->describe()));
    return text;
}

}  // namespace

Status open_editor(const std::filesystem::path& store_dir, EditTable edit_table, const std::string& id) {
    const std::filesystem::path db_path = store_dir / "quillet.db";

    QTRY(std::string notes, Db::read_notes(db_path, edit_table, id));
    QTRY(std::filesystem::path file, editor_detail::notes_file_path(id));
    QTRY_STATUS(editor_detail::write_new_file(file, notes));

    QTRY(bool saved, editor_detail::run_editor(editor_detail::choose_editor(), file));
    if (saved) {
        QTRY(std::string edited, read_text_file(file));
        // Trailing white space is trimmed, so a final newline added by the editor does not make
        // the notes grow with each edit.
        QTRY_STATUS(Db::replace_notes(db_path, edit_table, id, text::trim_end(edited)));
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return {};
}

}  // namespace quillet
