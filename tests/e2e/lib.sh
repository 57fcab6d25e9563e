# Helpers for driving quillet-tui in a private tmux server. Source this file; it expects
#   QUILLET_TUI    the program under test
#   QUILLET_SCHEMA the tracker schema
# and builds a fresh store from the schema and fixture.sql for every test.
set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
COLS=${COLS:-100}
ROWS=${ROWS:-30}
WAIT_SECONDS=${WAIT_SECONDS:-8}

e2e_setup() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillet-e2e.XXXXXX")
    SOCK="quillet-e2e-$$-$RANDOM"
    STORE="$WORK/store"
    mkdir -p "$STORE/artifacts" "$WORK/tmp"
    sqlite3 "$STORE/quillet.db" < "$QUILLET_SCHEMA"
    sqlite3 "$STORE/quillet.db" < "$E2E_DIR/fixture.sql"
    printf 'set -g escape-time 0\nset -g status off\n' > "$WORK/tmux.conf"
    trap e2e_teardown EXIT
}

e2e_teardown() {
    tmux -L "$SOCK" kill-server 2>/dev/null || true
    rm -rf "$WORK"
}

# e2e_start [VAR=value ...]: starts the program in a detached pane of COLS x ROWS; its
# exit status lands in $WORK/status.
e2e_start() {
    local env_args=(-e "TMPDIR=$WORK/tmp")
    for assignment in "$@"; do env_args+=(-e "$assignment"); done
    tmux -L "$SOCK" kill-server 2>/dev/null || true
    # A server that was just killed may still hold its socket for a moment; a restart on a
    # socket of its own cannot meet it ("server exited unexpectedly").
    SOCK="quillet-e2e-$$-$RANDOM"
    rm -f "$WORK/status" "$WORK/stty"
    tmux -L "$SOCK" -f "$WORK/tmux.conf" new-session -d -s main -x "$COLS" -y "$ROWS" \
        "${env_args[@]}" \
        "cd '$WORK' && '$QUILLET_TUI' --store '$STORE' 2>'$WORK/stderr'; echo \$? > '$WORK/status.tmp'; stty -a > '$WORK/stty'; mv '$WORK/status.tmp' '$WORK/status'; sleep 60"
}

screen() { tmux -L "$SOCK" capture-pane -p -t main 2>/dev/null || true; }

fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    screen >&2
    echo "---- stderr ----" >&2
    cat "$WORK/stderr" >&2 2>/dev/null || true
    exit 1
}

# keys K...: sends each key on its own (tmux key names: j, Enter, Escape, C-e, ...).
keys() {
    for k in "$@"; do
        tmux -L "$SOCK" send-keys -t main "$k"
        sleep 0.05
    done
}

# type_text TEXT: sends TEXT literally, character by character as typed.
type_text() {
    tmux -L "$SOCK" send-keys -t main -l "$1"
    sleep 0.05
}

# wait_until DESCRIPTION CMD...: runs CMD every 0.1 s until it succeeds; when WAIT_SECONDS
# pass first, fails with DESCRIPTION.
wait_until() {
    local description=$1
    shift
    local deadline=$((SECONDS + WAIT_SECONDS))
    while ((SECONDS <= deadline)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    fail "$description"
}

# not CMD...: succeeds when CMD fails (for wait_until).
not() { ! "$@"; }

# on_screen TEXT: whether TEXT (fixed string) shows on the screen.
on_screen() { screen | grep -qF -- "$1"; }

# wait_for TEXT: polls the screen until TEXT shows or the wait runs out.
wait_for() { wait_until "waited for: $1" on_screen "$1"; }

# wait_gone TEXT: polls until TEXT is no longer on the screen.
wait_gone() { wait_until "waited for this to go: $1" not on_screen "$1"; }

# screen_line N: row N (from 0) of the screen.
screen_line() { screen | sed -n "$(($1 + 1))p"; }

# line_holds N TEXT: whether row N holds TEXT.
line_holds() { screen_line "$1" | grep -qF -- "$2"; }

# wait_line N TEXT: polls until row N holds TEXT.
wait_line() { wait_until "waited for row $1 to hold: $2" line_holds "$1" "$2"; }

# selected_holds NAME: whether the tree's highlighted row (marked ">>") holds NAME.
selected_holds() { screen | grep -F ">>" | grep -qF -- "$1"; }

# wait_selected NAME: polls until the tree's highlighted row holds NAME.
wait_selected() { wait_until "waited for the tree to select: $1" selected_holds "$1"; }

# The pid of the program under test (a child of the pane's shell).
program_pid() {
    local shell_pid
    shell_pid=$(tmux -L "$SOCK" display-message -p -t main '#{pane_pid}')
    pgrep -P "$shell_pid" -f "$(basename "$QUILLET_TUI")" | head -n 1
}

# pane_flag NAME: a tmux format flag of the pane (alternate_on, cursor_flag, ...).
pane_flag() { tmux -L "$SOCK" display-message -p -t main "#{$1}"; }

# wait_exit: waits for the program to end and prints its exit status.
wait_exit() {
    wait_until "the program did not exit" test -s "$WORK/status"
    cat "$WORK/status"
}

# quit_ok: q, then the program must end with status 0.
quit_ok() {
    keys q
    local status
    status=$(wait_exit)
    [[ $status == 0 ]] || fail "exit status $status"
}

sql() { sqlite3 "$STORE/quillet.db" "$1"; }

# sql_is QUERY VALUE: whether the query prints VALUE.
sql_is() { [[ $(sql "$1") == "$2" ]]; }

# expect_sql QUERY VALUE: the query must print VALUE.
expect_sql() {
    local got
    got=$(sql "$1")
    [[ $got == "$2" ]] || fail "$1: got '$got', wanted '$2'"
}

# open_last_resnet_run: from the start screen, selects the leaf vision/resnet of the fixture
# and focuses the detail panel on its last run, "deeper".
open_last_resnet_run() {
    wait_for "╭ 2 Overview "
    keys j Enter j
    wait_for "╭ 2 resnet "
    keys 2
    wait_for "Detail deeper 3/3"
}

# mark_vit_and_nlp: from the start screen, marks the one run of vit and of nlp (leaves with
# one run mark it at once on Space), leaving the tree on nlp.
mark_vit_and_nlp() {
    keys j Enter j j
    wait_for "╭ 2 vit "
    keys Space
    wait_for "● 󰙨 vit"
    keys j Space
    wait_for "● 󰙨 nlp"
}
