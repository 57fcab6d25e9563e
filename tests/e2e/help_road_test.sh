# A newcomer's road through the help: open it, scroll down to the Global section (how to
# quit), come back up a little, close it; the closing key does nothing else.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
keys '?'
wait_for "? Help"
wait_for " Explorer"
# The box is shorter than the table: the lower border says there is more.
wait_for "▼ more below"
on_screen "│ Global" && fail "the Global section showed before scrolling"
on_screen "more above" && fail "a mark for rows above the first"
keys j
wait_for "▲ more above"
keys NPage
wait_for "│ Compare / Diff"
keys G
wait_for "│ Global"
wait_for "q             quit"
wait_for "Esc           back / close"
wait_gone "▼ more below"
# Scrolling keys keep it open; k brings the lower mark back.
keys k PPage
wait_for "▼ more below"
screen | grep -qF "? Help" || fail "a scrolling key closed the help"
keys Escape
wait_gone "? Help"
[[ ! -e "$WORK/status" ]] || fail "the key that closed the help also quit"
quit_ok
echo ok
