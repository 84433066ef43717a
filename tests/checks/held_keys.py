#!/usr/bin/env python3
"""Prints the keys the X server of $DISPLAY holds down (their key codes, one a line) and, with
--release, lets them go as the keyboard would (the X test extension's key release).

A key pressed by a test and released to a window that closed in between (xdotool sends a key to a
window it was told of as a plain event once that window no longer has the focus) stays down for
the server, which repeats it into whatever window gets the keyboard next. The X libraries come
with xdotool. Exit status 0, 2 without a display.
"""
import ctypes
import ctypes.util
import sys


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 2
    keys = (ctypes.c_char * 32)()
    x11.XQueryKeymap(display, keys)
    held = [i * 8 + bit for i, byte in enumerate(keys.raw) for bit in range(8) if byte & (1 << bit)]
    for code in held:
        print(code)
    if held and "--release" in sys.argv[1:]:
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        for code in held:
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
