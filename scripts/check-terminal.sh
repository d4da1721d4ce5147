#!/bin/sh
# Says what the terminal on standard input lacks for a local game, which
# draws an 80 x 25 screen with code page 437 art shown as Unicode (as ASCII
# stand-ins in other locales): at least 80 columns and 25 rows, and a UTF-8
# locale. Prints nothing and exits 0 when it has both; exits 1 after saying
# what is missing, in lines that fit the terminal's width.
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
    lacks="${lacks:+$lacks and }a UTF-8 locale for its art ($locale_name here): try LANG=C.UTF-8 make play"
    ;;
esac
[ -z "$lacks" ] && exit 0
# Wrapped between words to the terminal's width (80 when it is not known).
width=${columns:-80}
[ "$width" -gt 0 ] 2>/dev/null || width=80
echo "Zelvina needs $lacks." | fold -s -w "$width" | sed 's/ *$//'
exit 1
