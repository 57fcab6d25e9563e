# A fatal signal (an assertion ends in SIGABRT) still gives the terminal back: cooked mode,
# the normal screen and a visible cursor.
source "$(dirname "$0")/lib.sh"
e2e_setup
for signal in ABRT SEGV TERM; do
    e2e_start
    wait_for "2 Overview"
    [[ $(pane_flag alternate_on) == 1 ]] || fail "not on the alternate screen"
    pid=$(program_pid)
    [[ -n $pid ]] || fail "no program pid"
    kill -s "$signal" "$pid"
    status=$(wait_exit)
    # The default action still ends the program, by the same signal.
    [[ $status -gt 128 ]] || fail "$signal: exit status $status"
    grep -qE '(^| )icanon( |$)' "$WORK/stty" || fail "$signal: still raw: $(cat "$WORK/stty")"
    grep -qE '(^| )echo( |$)' "$WORK/stty" || fail "$signal: echo off: $(cat "$WORK/stty")"
    [[ $(pane_flag alternate_on) == 0 ]] || fail "$signal: still on the alternate screen"
    [[ $(pane_flag cursor_flag) == 1 ]] || fail "$signal: cursor hidden"
    tmux -L "$SOCK" kill-server 2>/dev/null || true
done
echo ok
