#!/usr/bin/python3
"""A stand-in for the desktop's notification service on the session bus, for tests.

It appends each notification it is given to the file named as its first argument, one JSON object
a line, and prints "ready" once it owns the service's name. Options: --markup advertises
body-markup; --hang takes every notification and never answers. Lines on standard input act as
the user would: "click ID" clicks notification ID, "close ID" closes it.
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, log, markup, hang):
        super().__init__(bus, PATH)
        self.log = log
        self.markup = markup
        self.hang = hang
        self.last_id = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout, reply, error):
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(json.dumps({
                "app_name": str(app_name), "app_icon": str(icon), "summary": str(summary),
                "body": str(body), "actions": [str(a) for a in actions],
                "hints": {str(k): str(v) for k, v in hints.items()},
            }) + "\n")
        self.last_id += 1
        if not self.hang:
            reply(self.last_id)

    @dbus.service.method(INTERFACE, out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"] + (["body-markup"] if self.markup else [])

    @dbus.service.method(INTERFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "tests", "1", "1.2")

    @dbus.service.method(INTERFACE, in_signature="u")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(INTERFACE, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


def main():
    args = sys.argv[1:]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus, args[0], "--markup" in args, "--hang" in args)
    name = dbus.service.BusName(INTERFACE, bus)
    print("ready", flush=True)

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            return False
        verb, _, argument = line.strip().partition(" ")
        if verb == "click":
            service.ActionInvoked(dbus.UInt32(int(argument)), "default")
        elif verb == "close":
            service.NotificationClosed(dbus.UInt32(int(argument)), 2)
        print("done", flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    main()
