#!/bin/sh
# Runs a test program against a Secret Service of its own, never the user's:
#
#   secret_service_session.sh MODE program [arguments...]
#
#   keyring       a private D-Bus session with gnome-keyring, its "login" keyring
#                 created and unlocked with a throwaway password as a desktop login does
#   locked        a private D-Bus session whose keyring nobody unlocks: storing a key
#                 needs the desktop's unlock prompt, which nobody answers
#   bus-only      a private D-Bus session on which no Secret Service can be started
#   unresponsive  a private D-Bus session whose Secret Service never answers a call
#   dead-bus      a session bus address that nothing listens on
#   no-bus        no session bus at all
#
# HOME, the XDG folders and the runtime folder are fresh temporary folders in every
# mode, so the Music folder and the keyring files live there too, and nothing is left
# behind.
set -eu

mode="$1"
shift

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumeno-secrets.XXXXXX")"
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT

mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/run"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

# A bus that offers no activatable services, so no keyring daemon can come up on it.
write_bare_bus_config() {
    cat > "$scratch/bare-session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

status=0
case "$mode" in
    keyring)
        # The daemon leaves the session with its bus. It must not hold our output
        # open, or CTest would wait for it.
        dbus-run-session -- sh -c '
            printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets \
                > /dev/null 2> "$XDG_RUNTIME_DIR/keyring.log" || exit 1
            exec "$@"' sh "$@" || status=$?
        ;;
    locked)
        dbus-run-session -- "$@" || status=$?
        ;;
    bus-only)
        write_bare_bus_config
        dbus-run-session --config-file="$scratch/bare-session.conf" -- "$@" || status=$?
        ;;
    unresponsive)
        write_bare_bus_config
        dbus-run-session --config-file="$scratch/bare-session.conf" -- sh -c '
            ready="$XDG_RUNTIME_DIR/silent-service-ready"
            /usr/bin/python3 "$0" "$ready" &
            service=$!
            waited=0
            while [ ! -f "$ready" ] && [ "$waited" -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
            status=0
            "$@" || status=$?
            kill "$service"
            exit "$status"' "$(dirname "$0")/silent_secret_service.py" "$@" || status=$?
        ;;
    dead-bus)
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/nobody-listens" "$@" || status=$?
        ;;
    no-bus)
        env -u DISPLAY "$@" || status=$?
        ;;
    *)
        echo "unknown mode: $mode" >&2
        exit 2
        ;;
esac

exit "$status"
