#!/usr/bin/env python3
"""Asks an X window to close as a window manager does when the user presses its close button: a
WM_DELETE_WINDOW message of the WM_PROTOCOLS kind sent to the window (a display without a window
manager has no close buttons). With --window-manager the window manager is asked to close it
(_NET_CLOSE_WINDOW to the root window, as a task bar does; the window manager then does what its
close button does). Through libX11 itself, which every X client machine has.
Usage: close_window.py [--window-manager] <window id> (on $DISPLAY)"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19
SUBSTRUCTURE_REDIRECT = 1 << 20


class ClientMessageEvent(ctypes.Structure):
    """XClientMessageEvent, padded to the size of an XEvent (24 longs)."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def main():
    args = sys.argv[1:]
    by_manager = args[:1] == ["--window-manager"]
    if by_manager:
        args = args[1:]
    if len(args) != 1:
        sys.exit("usage: close_window.py [--window-manager] <window id>")
    window = int(args[0], 0)
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("close_window: no X display")
    event = ClientMessageEvent()
    event.type = CLIENT_MESSAGE
    event.window = window
    event.format = 32
    if by_manager:
        event.message_type = x11.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
        event.data[0] = 0  # CurrentTime
        event.data[1] = 2  # from a pager or task bar
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        target = x11.XDefaultRootWindow(display)
        mask = SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT
    else:
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        target = window
        mask = 0
    sent = x11.XSendEvent(display, target, 0, mask, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    if not sent:
        sys.exit("close_window: the message was not sent")


main()
