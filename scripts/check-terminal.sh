#!/bin/sh
# Says in one line what the terminal on standard input lacks for a local
# game, which draws an 80 x 25 screen with code page 437 art shown as
# Unicode: at least 80 columns and 25 rows, and a UTF-8 locale. Prints
# nothing and exits 0 when it has both; exits 1 after saying what is missing.
lacks=""
if size=$(stty size 2>/dev/null); then
  rows=${size% *}
  columns=${size#* }
  if [ "$columns" -lt 80 ] || [ "$rows" -lt 25 ]; then
    lacks="a terminal of 80x25 or more (this one is ${columns}x${rows})"
  fi
fi
case "$(locale charmap 2>/dev/null)" in
  UTF-8 | utf8) ;;
  *)
    locale_name=${LC_ALL:-${LC_CTYPE:-${LANG:-C}}}
    lacks="${lacks:+$lacks and }a UTF-8 locale to show its art (this one is $locale_name: try LANG=C.UTF-8 make play)"
    ;;
esac
[ -z "$lacks" ] && exit 0
echo "Zelvina needs $lacks."
exit 1
