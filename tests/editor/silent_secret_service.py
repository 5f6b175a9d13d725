"""A Secret Service that takes the bus name and never answers a call, like a desktop
keyring that hangs. Run with the system's Python (it needs GLib's bindings):

    silent_secret_service.py READY_FILE

It writes READY_FILE once it owns the name, then runs until it is killed."""
import sys

from gi.repository import Gio, GLib


def drop_method_calls(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        return None
    return message


def main():
    ready_file = sys.argv[1]
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.add_filter(drop_method_calls)

    def acquired(*_):
        with open(ready_file, "w") as ready:
            ready.write("ready\n")

    Gio.bus_own_name_on_connection(connection, "org.freedesktop.secrets",
                                   Gio.BusNameOwnerFlags.NONE, acquired, None)
    GLib.MainLoop().run()


main()
