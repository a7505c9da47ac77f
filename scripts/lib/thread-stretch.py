#!/usr/bin/env python3
"""The longest stretch a program's interface thread spends away from its events, seen from
outside through the X server: a window manager's ping (_NET_WM_PING, which Qt answers on the
thread that handles the window's events) goes to the program's window every INTERVAL
milliseconds, one at a time, and waits for its answer; a ping that comes while the thread is busy
is answered once the thread is back, so the longest wait is the longest stretch, to within an
interval. Pings run for LEAD seconds, then KEY goes in through XTEST (as xdotool sends it; none
without one), and they run SECONDS more; the longest of the waits that end after the key counts.

  thread-stretch.py WINDOW SECONDS [KEY] [INTERVAL_MS] [LEAD_SECONDS]

WINDOW is the X window's id (decimal or 0x…). Prints the longest wait in milliseconds, then a
line saying when it began (milliseconds after the key), the median wait and how many pings went.
Uses only libX11 and libXtst."""

import ctypes
import select
import statistics
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")

P, I, U, UL = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong
CLIENT_MESSAGE = 33
# Qt sends its answer to the root window for whoever listens for the root's own changes.
STRUCTURE_NOTIFY_MASK = 1 << 17
NAMES = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", I), ("serial", UL), ("send_event", I), ("display", P), ("window", UL),
                ("message_type", UL), ("format", I), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", I), ("message", ClientMessage), ("pad", ctypes.c_long * 24)]


def declare(function, result, *arguments):
    function.restype = result
    function.argtypes = list(arguments)


declare(x11.XOpenDisplay, P, ctypes.c_char_p)
declare(x11.XDefaultRootWindow, UL, P)
declare(x11.XInternAtom, UL, P, ctypes.c_char_p, I)
declare(x11.XSelectInput, I, P, UL, ctypes.c_long)
declare(x11.XSendEvent, I, P, UL, I, ctypes.c_long, ctypes.POINTER(Event))
declare(x11.XPending, I, P)
declare(x11.XNextEvent, I, P, ctypes.POINTER(Event))
declare(x11.XFlush, I, P)
declare(x11.XSync, I, P, I)
declare(x11.XConnectionNumber, I, P)
declare(x11.XStringToKeysym, UL, ctypes.c_char_p)
declare(x11.XKeysymToKeycode, ctypes.c_ubyte, P, UL)
declare(xtst.XTestFakeKeyEvent, I, P, U, I, UL)


def main(args):
    if len(args) < 2:
        print(__doc__)
        return 2
    window = int(args[0], 0)
    seconds = float(args[1])
    key = args[2] if len(args) > 2 and args[2] else None
    interval = float(args[3]) / 1000 if len(args) > 3 else 0.001
    lead = float(args[4]) if len(args) > 4 else 0.2
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display")
        return 2
    root = x11.XDefaultRootWindow(display)
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
    x11.XSelectInput(display, root, STRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    connection = x11.XConnectionNumber(display)
    codes = []
    if key:
        for part in key.split("+"):
            codes.append(x11.XKeysymToKeycode(
                display, x11.XStringToKeysym(NAMES.get(part.lower(), part).encode())))

    event = Event()
    waits = []  # (sent, wait) in seconds on the monotonic clock
    pressed = None
    start = time.monotonic()
    number = 0
    while True:
        now = time.monotonic()
        if pressed is None and codes and now - start >= lead:
            for code in codes:
                xtst.XTestFakeKeyEvent(display, code, 1, 0)
            for code in reversed(codes):
                xtst.XTestFakeKeyEvent(display, code, 0, 0)
            x11.XFlush(display)
            pressed = time.monotonic()
        if now - start >= lead + seconds:
            break
        number += 1
        message = Event()
        message.message.type = CLIENT_MESSAGE
        message.message.window = window
        message.message.message_type = protocols
        message.message.format = 32
        message.message.data[0] = ping
        message.message.data[1] = number
        message.message.data[2] = window
        sent = time.monotonic()
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
        x11.XFlush(display)
        answered = None
        while answered is None:
            while x11.XPending(display):
                x11.XNextEvent(display, ctypes.byref(event))
                if (event.type == CLIENT_MESSAGE and event.message.message_type == protocols
                        and event.message.data[0] == ping and event.message.data[1] == number):
                    answered = time.monotonic()
            if answered is None:
                left = 10.0 - (time.monotonic() - sent)
                if left <= 0:
                    print("none")
                    print("a ping went unanswered for 10 s")
                    return 1
                select.select([connection], [], [], left)
        waits.append((sent, answered - sent))
        rest = interval - (time.monotonic() - sent)
        if rest > 0:
            time.sleep(rest)
    reference = pressed if pressed is not None else start + lead
    # The waits still running when the key went in or begun after it: the lead's own are the
    # program at rest.
    after = [pair for pair in waits if pair[0] + pair[1] >= reference] or waits
    sent, longest = max(after, key=lambda pair: pair[1])
    print(f"{longest * 1000:.1f}")
    print(f"longest {longest * 1000:.1f} ms from {(sent - reference) * 1000:+.0f} ms, median "
          f"{statistics.median(w for _, w in waits) * 1000:.2f} ms over {len(waits)} pings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
