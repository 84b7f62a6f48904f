# Shared by wine-env and wine-run (and run, for its font setting): the Wine
# environment of one build tree. Every build tree has its own prefix and
# display under BUILD/wine, so tests never touch the user's ~/.wine or desktop.

korvel_wine_vars() {
  local build=$1
  KORVEL_WINE_DIR=$build/wine
  export WINEPREFIX=$KORVEL_WINE_DIR/prefix
  export WINEDEBUG=${KORVEL_WINEDEBUG:--all}
  # No Mono or Gecko: wineboot would otherwise offer to download them.
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  # Wine names Unix files in the locale's charset, and some tests make files
  # whose names are not ASCII: a fresh Debian sets no locale, and in plain C
  # Wine could not make them.
  [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
  if [ -s "$KORVEL_WINE_DIR/display" ]; then
    DISPLAY=$(cat "$KORVEL_WINE_DIR/display")
    export DISPLAY
  fi
}

# Japanese glyphs for the menus and dialogs in the prefix WINEPREFIX. Wine's
# menu and dialog fonts have none; for a glyph they lack (and for all of
# Tahoma when Wine's own fonts are not installed) Wine follows Tahoma's font
# link to "MS UI Gothic", which no prefix has. IPA P Gothic
# (fonts-ipafont-gothic) stands in for it: one value of Wine's own font
# replacements, read by each program as it starts.
#
# Wine's own fonts (fonts-wine: its Tahoma, and Marlett, the symbols of the
# menus' check marks and arrows) lie in /usr/share/wine/fonts, where Debian's
# Wine 8 does not look: it asks for "<data dir>/../fonts" with a Unix slash
# inside a Windows path, which names no folder. The folder goes into Wine's
# own list of font folders, HKCU\Software\Wine\Fonts, value Path.
KORVEL_JAPANESE_FONT=IPAPGothic
KORVEL_WINE_FONT_DIR=/usr/share/wine/fonts
korvel_wine_fonts() {
  timeout 120 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d "$KORVEL_JAPANESE_FONT" /f \
    </dev/null >/dev/null 2>&1 || return 1
  [ -f "$KORVEL_WINE_FONT_DIR/marlett.ttf" ] || return 0
  timeout 120 wine reg add 'HKCU\Software\Wine\Fonts' /v Path /d "$(korvel_windows_path "$KORVEL_WINE_FONT_DIR")" /f \
    </dev/null >/dev/null 2>&1
}

# The Windows form of a Unix path, through Wine's Z: drive.
korvel_windows_path() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# Prints i386 or x86_64 for a PE file, nothing for anything else.
korvel_pe_machine() {
  local off machine
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$off" ] || return 0
  machine=$(od -An -tx2 -j$((off + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  case $machine in
    014c) echo i386 ;;
    8664) echo x86_64 ;;
  esac
}

# True when this Wine installation can load programs of that architecture.
korvel_wine_supports() {
  local dirs
  dirs=$(find /usr/lib /usr/lib32 /usr/lib64 -maxdepth 3 -type d -name "$1-windows" 2>/dev/null)
  [ -n "$dirs" ]
}
