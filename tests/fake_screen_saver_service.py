#!/usr/bin/python3
"""A stand-in for the desktop's screen saver on the session bus, for tests: it writes each request
to keep the screen awake, and each release, to the file named as its argument, one line each."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

INTERFACE = "org.freedesktop.ScreenSaver"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.log = log
        self.last_cookie = 0

    def write(self, line):
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        self.last_cookie += 1
        self.write(f"Inhibit|{application}|{reason}|{self.last_cookie}")
        return self.last_cookie

    @dbus.service.method(INTERFACE, in_signature="u")
    def UnInhibit(self, cookie):
        self.write(f"UnInhibit|{cookie}")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(INTERFACE, bus)
    service = ScreenSaver(bus, sys.argv[1])
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
