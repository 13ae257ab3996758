#!/bin/sh
# Starts the window with a file and waits for X to show a window with its caption.
#   find_window.sh PROGRAM FILE   (inside xvfb-run)
program=$1
file=$2
caption="Conversion XLS en VCard - By Tobrel - V 1.05"
"$program" "$file" &
pid=$!
status=1
i=0
while [ $i -lt 100 ]; do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$caption\""; then
    echo "window found: $caption"
    status=0
    break
  fi
  if ! kill -0 $pid 2>/dev/null; then
    echo "the program ended before its window appeared"
    break
  fi
  sleep 0.1
  i=$((i + 1))
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ $status -eq 0 ] || echo "no window with the caption \"$caption\""
exit $status
