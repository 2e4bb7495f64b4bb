#!/usr/bin/env bash
# Runs a command in a private desktop session of its own, started and stopped here:
#   x11          Xvfb at 100 % (Xft.dpi 96)
#   x11-150      Xvfb at 150 % (Xft.dpi 144)
#   x11-200      Xvfb at 200 % (Xft.dpi 192, as GNOME and KDE set it for a 200 % screen)
#   x11-laptop   Xvfb at 100 % on a 1366 x 768 screen whose bottom 32 pixels a panel keeps
#   x11-two      Xorg at 100 % with two monitors side by side: 1600 x 1200 at 0,0, the primary, and
#                a 1920 x 1080 projector at 1600,0
#   wayland      a headless weston at scale 1, the command a native Wayland client
#   wayland-200  the same at scale 2
# The screen is 1600 x 1200 logical pixels in every other case. Above 100 % Qt scales as the program
# asks it to (fractional factors passed through), since tests do not run the program's main().
# REVUZA_DESKTOP_SCALE tells the command the scale the desktop asks for.
set -euo pipefail
kind=$1
shift
scaled() {
    export QT_AUTO_SCREEN_SCALE_FACTOR=1 QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough
}

x11() {
    local dpi=$1
    shift
    # -noreset: the resource set by xrdb would otherwise go with the server's reset when xrdb, its
    # first client, disconnects.
    exec xvfb-run -a -s "-screen 0 $((1600 * dpi / 96))x$((1200 * dpi / 96))x24 -dpi 96 -noreset" \
        sh -c 'echo "Xft.dpi: $0" | xrdb -nocpp -merge && exec "$@"' "$dpi" "$@"
}

laptop() {
    # The work area a desktop's panel leaves, as its window manager would announce it.
    exec xvfb-run -a -s "-screen 0 1366x768x24 -dpi 96 -noreset" sh -c \
        'xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA &&
         xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,0,1366,736 && exec "$@"' sh "$@"
}

two() {
    # Xvfb puts every screen of +xinerama at 0,0 and Qt 5 reads only RandR outputs, of which Xvfb
    # has one; the dummy driver of Xorg has real ones. It opens no console and takes no VT.
    local display cookie status=0
    if [ ! -x /usr/lib/xorg/Xorg ] || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
        echo "x11-two needs xserver-xorg-core and xserver-xorg-video-dummy" >&2
        return 1
    fi
    # Not local: the exit trap needs them.
    runtime=$(mktemp -d)
    mkdir "$runtime/xorg.conf.d"
    touch "$runtime/server.auth" "$runtime/client.auth"
    cat >"$runtime/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
    Option "Monitor-DUMMY0" "laptop"
    Option "Monitor-DUMMY1" "projector"
EndSection
Section "Monitor"
    Identifier "laptop"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1600x1200" 162.00 1600 1664 1856 2160 1200 1201 1204 1250 +hsync +vsync
    Option "PreferredMode" "1600x1200"
    Option "Primary" "true"
EndSection
Section "Monitor"
    Identifier "projector"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Option "PreferredMode" "1920x1080"
    Option "Enable" "true"
    Option "RightOf" "laptop"
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "laptop"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3520 1200
    EndSubSection
EndSection
EOF
    cookie=$(mcookie)
    # The server takes every cookie of its file, whatever display it names; a client looks its own up.
    xauth -q -f "$runtime/server.auth" add :0 . "$cookie"
    # The server picks a free display and writes its number once it accepts connections. Off the
    # system bus, it asks no session manager for the machine's seat.
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$runtime/none /usr/lib/xorg/Xorg -config "$runtime/xorg.conf" \
        -configdir "$runtime/xorg.conf.d" -logfile "$runtime/Xorg.log" -auth "$runtime/server.auth" \
        -nolisten tcp -noreset -dpi 96 -displayfd 3 3>"$runtime/display" >/dev/null 2>&1 &
    xorg=$!
    trap 'kill "$xorg" 2>/dev/null || true; wait "$xorg" 2>/dev/null || true; rm -rf "$runtime"' EXIT
    for _ in $(seq 1 100); do
        [ -s "$runtime/display" ] && break
        kill -0 "$xorg" 2>/dev/null || break
        sleep 0.1
    done
    display=$(cat "$runtime/display")
    if [ -z "$display" ]; then
        echo "Xorg did not start:" >&2
        cat "$runtime/Xorg.log" >&2
        return 1
    fi
    export DISPLAY=:$display XAUTHORITY=$runtime/client.auth
    xauth -q add "$DISPLAY" . "$cookie"
    echo "Xft.dpi: 96" | xrdb -nocpp -merge
    "$@" || status=$?
    return $status
}

wayland() {
    local scale=$1
    shift
    export REVUZA_DESKTOP_SCALE=$scale
    # Mesa's EGL, which Qt's Wayland plugin loads, unloads the driver that holds its state before the
    # leak check: only a full stack reaches the suppression naming it.
    [ -z "${LSAN_OPTIONS:-}" ] || export LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0"
    local runtime socket weston status=0
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    socket=revuza-$$
    # A black desktop without the panel, so that screenshots show only the program.
    printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff000000\npanel-position=none\n' >"$runtime/weston.ini"
    # --debug lets a test client take screenshots through weston's screenshooter.
    XDG_RUNTIME_DIR=$runtime weston --config="$runtime/weston.ini" --backend=headless-backend.so --use-pixman \
        --width=1600 --height=1200 --scale="$scale" --socket="$socket" --debug --log="$runtime/weston.log" &
    weston=$!
    for _ in $(seq 1 100); do
        [ -S "$runtime/$socket" ] && break
        kill -0 "$weston" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$runtime/$socket" ]; then
        echo "weston did not start:" >&2
        cat "$runtime/weston.log" >&2
        kill "$weston" 2>/dev/null || true
        rm -rf "$runtime"
        return 1
    fi
    XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland REVUZA_SCREENSHOTS=$runtime \
        "$@" || status=$?
    kill "$weston"
    wait "$weston" 2>/dev/null || true
    rm -rf "$runtime"
    return $status
}

case $kind in
x11) x11 96 "$@" ;;
x11-150) scaled && export REVUZA_DESKTOP_SCALE=1.5 && x11 144 "$@" ;;
x11-laptop) laptop "$@" ;;
x11-two) two "$@" ;;
x11-200) scaled && export REVUZA_DESKTOP_SCALE=2 && x11 192 "$@" ;;
wayland) scaled && wayland 1 "$@" ;;
wayland-200) scaled && wayland 2 "$@" ;;
*)
    echo "unknown session: $kind" >&2
    exit 2
    ;;
esac
