#!/usr/bin/env python3
"""Times a key on an X display to the first changed pixels of a screen region, as the user sees
it: the key goes in through XTEST (as xdotool sends it), and the region is read back from the X
server every half millisecond until any pixel differs from before the key. The region is read
through shared memory (MIT-SHM) where the server offers it: a read through the socket costs the
server and this script tens of milliseconds for a large region on a busy machine, and the time
measured would be mostly the measuring's own.

  key-to-pixels.py KEY X Y WIDTH HEIGHT [REPEATS] [SETTLE_SECONDS]

KEY is a key in xdotool's spelling ("ctrl+3"), or a click of the first button at a place of the
screen ("click:X,Y", the pointer moved there first); the region is in root-window coordinates. Prints
one time per repeat in milliseconds, then the median. A repeat that shows no change within two
seconds prints "none". Uses only libX11, libXext and libXtst (no Python packages).

With THREAD_CPU set to a process id, each repeat's line also gives the processor milliseconds the
process's interface thread (its main thread) spent from just before the key to CPU_SECONDS (0.4
by default) after it, from the scheduler's count (/proc/PID/task/PID/schedstat). A key restarts a
text field's caret blinking, so a window shorter than half a blink holds none of its frames."""

import ctypes
import os
import statistics
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
libc = ctypes.CDLL(None, use_errno=True)
try:
    xext = ctypes.cdll.LoadLibrary("libXext.so.6")
except OSError:
    xext = None


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixels' address and row length.
    _fields_ = [(name, ctypes.c_int) for name in ("width", "height", "xoffset", "format")] + [
        ("data", ctypes.c_void_p)] + [(name, ctypes.c_int) for name in (
            "byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad", "depth",
            "bytes_per_line", "bits_per_pixel")]


class XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


def declare(function, result, *arguments):
    function.restype = result
    function.argtypes = list(arguments)


P, I, U, UL = ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong
IMAGE = ctypes.POINTER(XImage)
declare(x11.XOpenDisplay, P, ctypes.c_char_p)
declare(x11.XDefaultRootWindow, UL, P)
declare(x11.XGetImage, IMAGE, P, UL, I, I, U, U, UL, I)
declare(x11.XGetSubImage, IMAGE, P, UL, I, I, U, U, UL, I, IMAGE, I, I)
declare(x11.XStringToKeysym, UL, ctypes.c_char_p)
declare(x11.XKeysymToKeycode, ctypes.c_ubyte, P, UL)
declare(x11.XFlush, I, P)
declare(xtst.XTestFakeKeyEvent, I, P, U, I, UL)
declare(xtst.XTestFakeButtonEvent, I, P, U, I, UL)
declare(xtst.XTestFakeMotionEvent, I, P, I, I, I, UL)
declare(x11.XDefaultScreen, I, P)
declare(x11.XDefaultVisual, P, P, I)
declare(x11.XDefaultDepth, I, P, I)
declare(x11.XSync, I, P, I)
declare(libc.shmget, I, I, ctypes.c_size_t, I)
declare(libc.shmat, P, I, P, I)
declare(libc.shmctl, I, I, I, P)
SHM = ctypes.POINTER(XShmSegmentInfo)
if xext:
    declare(xext.XShmQueryExtension, I, P)
    declare(xext.XShmCreateImage, IMAGE, P, P, U, I, P, SHM, U, U)
    declare(xext.XShmAttach, I, P, SHM)
    declare(xext.XShmGetImage, I, P, UL, IMAGE, I, I, UL)

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
NAMES = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


def keycodes(display, key):
    codes = []
    for part in key.split("+"):
        symbol = x11.XStringToKeysym(NAMES.get(part.lower(), part).encode())
        codes.append(x11.XKeysymToKeycode(display, symbol))
    return codes


def shared_reader(display, root, x, y, width, height):
    """A reader of the region through shared memory, or None where the server has none."""
    if not xext or not xext.XShmQueryExtension(display):
        return None
    screen = x11.XDefaultScreen(display)
    info = XShmSegmentInfo()
    image = xext.XShmCreateImage(display, x11.XDefaultVisual(display, screen),
                                 x11.XDefaultDepth(display, screen), ZPIXMAP, None,
                                 ctypes.byref(info), width, height)
    if not image:
        return None
    size = image.contents.bytes_per_line * image.contents.height
    info.shmid = libc.shmget(IPC_PRIVATE, size, IPC_CREAT | 0o600)
    if info.shmid < 0:
        return None
    address = libc.shmat(info.shmid, None, 0)
    if address in (None, ctypes.c_void_p(-1).value):
        libc.shmctl(info.shmid, IPC_RMID, None)
        return None
    info.shmaddr = address
    image.contents.data = address
    info.readOnly = 0
    attached = xext.XShmAttach(display, ctypes.byref(info))
    x11.XSync(display, 0)
    # Removed once both sides hold it: the segment goes with this process.
    libc.shmctl(info.shmid, IPC_RMID, None)
    if not attached:
        return None

    def read():
        xext.XShmGetImage(display, root, image, x, y, ALL_PLANES)
        return ctypes.string_at(address, size)

    read.keep = info  # the segment's description lives as long as the reader
    return read


def main(args):
    if len(args) < 5:
        print(__doc__)
        return 2
    key = args[0]
    x, y, width, height = (int(a) for a in args[1:5])
    repeats = int(args[5]) if len(args) > 5 else 1
    settle = float(args[6]) if len(args) > 6 else 1.0
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display")
        return 2
    root = x11.XDefaultRootWindow(display)
    snapshot = shared_reader(display, root, x, y, width, height)
    if snapshot is None:
        image = x11.XGetImage(display, root, x, y, width, height, ALL_PLANES, ZPIXMAP)
        size = image.contents.bytes_per_line * image.contents.height

        def snapshot():
            x11.XGetSubImage(display, root, x, y, width, height, ALL_PLANES, ZPIXMAP, image, 0, 0)
            return ctypes.string_at(image.contents.data, size)

    times = []
    thread = os.environ.get("THREAD_CPU")
    cpu_seconds = float(os.environ.get("CPU_SECONDS", "0.4"))

    def thread_ns():
        with open(f"/proc/{thread}/task/{thread}/schedstat") as counts:
            return int(counts.read().split()[0])

    click = None
    codes = []
    if key.startswith("click:"):
        click = tuple(int(a) for a in key[len("click:"):].split(","))
    else:
        codes = keycodes(display, key)
    for _ in range(repeats):
        if click:
            # The pointer there first, and what hovering it changes drawn before the snapshot.
            xtst.XTestFakeMotionEvent(display, -1, click[0], click[1], 0)
            x11.XFlush(display)
            time.sleep(0.3)
        before = snapshot()
        spent = thread_ns() if thread else 0
        start = time.monotonic()
        if click:
            xtst.XTestFakeButtonEvent(display, 1, 1, 0)
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)
        seen = None
        while time.monotonic() - start < 2.0:
            if snapshot() != before:
                seen = (time.monotonic() - start) * 1000
                break
            time.sleep(0.0005)
        cpu = ""
        if thread:
            time.sleep(max(0.0, start + cpu_seconds - time.monotonic()))
            cpu = f" {(thread_ns() - spent) / 1e6:.3f}"
        print(("none" if seen is None else f"{seen:.1f}") + cpu)
        if seen is not None:
            times.append(seen)
        time.sleep(settle)
    if times:
        print(f"median {statistics.median(times):.1f} ms over {len(times)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
