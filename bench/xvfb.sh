# Shared by the window's measurements (sourced, not run): a private Xvfb
# screen for a 1x or a 2x window, the game's window looked up afresh each
# time (SDL may replace it while it opens), and keys sent to it.
#   xvfb_start SCALE   sets DISPLAY and xvfb (the server's pid); stopped at exit
# Scale 1 gives a 1024 x 768 screen (a 1x window), scale 2 a 1600 x 1200 one
# (the game opens its 2x window, 1280 x 960).

xvfb_start() {
  local screen n
  case $1 in
    1) screen=1024x768x24 ;;
    2) screen=1600x1200x24 ;;
    *) echo "scale 1 or 2" >&2; exit 1 ;;
  esac
  local display=
  for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
  done
  [[ -n $display ]] || { echo "no free display" >&2; exit 1; }
  Xvfb "$display" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
  export DISPLAY=$display
}

window() { xdotool search --name '^VORTAKI$' 2>/dev/null | tail -1 || true; }

# Waits up to 2 s for the window to show.
window_wait() {
  for _ in $(seq 200); do
    [[ -n $(window) ]] && return 0
    sleep 0.01
  done
  echo "no window" >&2
  exit 1
}

# key NAME...: xdotool's key names or X keycodes, pressed and released.
key() {
  local wid
  wid=$(window)
  [[ -n $wid ]] || { echo "the window is gone" >&2; exit 1; }
  xdotool key --window "$wid" "$@"
}
