#!/usr/bin/env python3
"""Builds the lunar calendar tables for 1901 to 2050 (core/util/LunarTables.cpp).

Sources, both Debian packages:
  - the `lunar` program (package lunar) for every lunar month that starts up to the end of 2049 (it
    carries the published calendar as tables, but stops at 2049-12-31);
  - ICU's Chinese calendar (package libicu72) for the months after that: lunar 2049-12 and the year
    2050. ICU computes new moons astronomically; its error is a few minutes, and every new moon of
    those months falls at least 50 minutes away from midnight Beijing time, so its days are sure.

Re-run after a change of this script:

    python3 tools/lunar/gen_lunar_tables.py            # writes core/util/LunarTables.cpp
    python3 tools/lunar/gen_lunar_tables.py --out FILE

Format of the tables:
  kLunarLeapMonths: one 4-bit value per year from 1901, two years per byte, the earlier year in the high
    half: the month that a leap month follows, 0 for none.
  kLunarMonthDays: one 16-bit word per year from 1901; from bit 15 downwards one bit per month in calendar
    order, the leap month right after its base month; 1 = 30 days, 0 = 29 days.
"""

import argparse
import ctypes
import ctypes.util
import datetime
import os
import re
import subprocess

FIRST_YEAR, LAST_YEAR = 1901, 2050
LUNAR_TOOL_LAST_DAY = datetime.date(2049, 12, 31)


def lunar_to_solar(year, month, leap):
    """Solar date of day 1 of a lunar month, from the lunar program; None when it has no such month."""
    args = ["lunar", "-i"] + (["-l"] if leap else []) + [str(year), str(month), "1"]
    out = subprocess.run(args, capture_output=True, text=True, check=False).stdout
    m = re.search(r"^Solar : (\d+)\.(\d+)\.(\d+)\.", out, re.M)
    return datetime.date(int(m.group(1)), int(m.group(2)), int(m.group(3))) if m else None


def month_starts_from_lunar_tool():
    """[(solar date, lunar year, month, leap)] in order, as far as the lunar program reaches."""
    starts = []
    for year in range(1900, LAST_YEAR + 1):
        for month in range(1, 13):
            for leap in (False, True):
                d = lunar_to_solar(year, month, leap)
                if d is not None:
                    starts.append((d, year, month, leap))
    starts.sort()
    return starts


class IcuChineseCalendar:
    UCAL_MONTH, UCAL_DATE, UCAL_EXTENDED_YEAR, UCAL_IS_LEAP_MONTH = 2, 5, 19, 22

    def __init__(self):
        name = ctypes.util.find_library("icui18n")
        if not name:
            raise RuntimeError("ICU (libicui18n) not found")
        lib = ctypes.CDLL(name)
        suffix = "_" + name.split(".so.")[1].split(".")[0]   # ICU renames its functions by version
        self.open = getattr(lib, "ucal_open" + suffix)
        self.open.restype = ctypes.c_void_p
        self.open.argtypes = [ctypes.POINTER(ctypes.c_uint16), ctypes.c_int32, ctypes.c_char_p,
                              ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        self.set_millis = getattr(lib, "ucal_setMillis" + suffix)
        self.set_millis.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.POINTER(ctypes.c_int)]
        self.get = getattr(lib, "ucal_get" + suffix)
        self.get.restype = ctypes.c_int32
        self.get.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        zone = "GMT+08:00"
        zbuf = (ctypes.c_uint16 * len(zone))(*[ord(c) for c in zone])
        self.status = ctypes.c_int(0)
        self.cal = self.open(zbuf, len(zone), b"zh@calendar=chinese", 0, ctypes.byref(self.status))
        if self.status.value > 0 or not self.cal:
            raise RuntimeError("ICU cannot open the Chinese calendar")

    def lunar_date(self, day):
        """(lunar year, month, leap, day) of a solar date."""
        noon = datetime.datetime(day.year, day.month, day.day, 12) - datetime.timedelta(hours=8)
        millis = (noon - datetime.datetime(1970, 1, 1)).total_seconds() * 1000.0
        self.set_millis(self.cal, millis, ctypes.byref(self.status))
        g = lambda f: self.get(self.cal, f, ctypes.byref(self.status))
        result = (g(self.UCAL_EXTENDED_YEAR) - 2637, g(self.UCAL_MONTH) + 1, bool(g(self.UCAL_IS_LEAP_MONTH)),
                  g(self.UCAL_DATE))
        if self.status.value > 0:
            raise RuntimeError("ICU error %d" % self.status.value)
        return result


def month_starts_from_icu(first_day, last_day):
    icu = IcuChineseCalendar()
    starts = []
    d = first_day
    while d <= last_day:
        year, month, leap, day = icu.lunar_date(d)
        if day == 1:
            starts.append((d, year, month, leap))
        d += datetime.timedelta(days=1)
    return starts


def build():
    starts = month_starts_from_lunar_tool()
    last_known = starts[-1][0]
    # Month starts after the lunar program's reach, through the first month of lunar 2051.
    tail = month_starts_from_icu(LUNAR_TOOL_LAST_DAY + datetime.timedelta(days=1), datetime.date(2051, 2, 28))
    starts += [s for s in tail if s[0] > last_known]

    # The calendar code handles lunar 1900 months 11 and 12 by rule: 11-11 on 1901-01-01, 12-01 on 1901-01-20.
    assert (datetime.date(1901, 1, 20), 1900, 12, False) in starts
    assert (datetime.date(1901, 2, 19), 1901, 1, False) in starts

    leap_months, month_bits = {}, {}
    for i, (d, year, month, leap) in enumerate(starts[:-1]):
        if not FIRST_YEAR <= year <= LAST_YEAR:
            continue
        length = (starts[i + 1][0] - d).days
        assert length in (29, 30), (d, year, month, leap, length)
        months = month_bits.setdefault(year, [])
        months.append(1 if length == 30 else 0)
        if leap:
            leap_months[year] = month
        else:
            assert month == len(months) - (1 if year in leap_months else 0), (year, month)
    assert starts[-1][1:] == (2051, 1, False) and sorted(month_bits) == list(range(FIRST_YEAR, LAST_YEAR + 1))

    nibbles = [leap_months.get(y, 0) for y in range(FIRST_YEAR, LAST_YEAR + 1)]
    words = []
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        bits = month_bits[y]
        assert len(bits) == (13 if y in leap_months else 12), y
        w = 0
        for k, b in enumerate(bits):
            w |= b << (15 - k)
        words.append(w)
    return nibbles, words


def write_cpp(out, nibbles, words):
    lines = []
    w = lines.append
    w("// Generated by tools/lunar/gen_lunar_tables.py; do not edit, re-run the script instead.")
    w("// Lunar years 1901 to 2050, from the lunar program (Debian package lunar) and, after 2049-12-31,")
    w("// ICU's Chinese calendar.")
    w("")
    w('#include "core/util/LunarTables.h"')
    w("")
    w("// clang-format off")
    w("// Leap month per year, two years per byte, the earlier year in the high half.")
    w("const unsigned char kLunarLeapMonths[kLunarYearCount / 2] = {")
    packed = [(nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2)]
    for i in range(0, len(packed), 10):
        w("    " + " ".join("0x%02X," % v for v in packed[i:i + 10]) + "  // %d-%d" % (
            FIRST_YEAR + 2 * i, min(FIRST_YEAR + 2 * i + 19, LAST_YEAR)))
    w("};")
    w("")
    w("// Month lengths per year, from bit 15 down: 1 = 30 days, 0 = 29 days.")
    w("const unsigned short kLunarMonthDays[kLunarYearCount] = {")
    for i in range(0, len(words), 10):
        w("    " + " ".join("0x%04X," % v for v in words[i:i + 10]) + "  // %d-%d" % (
            FIRST_YEAR + i, min(FIRST_YEAR + i + 9, LAST_YEAR)))
    w("};")
    w("// clang-format on")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(repo, "core", "util", "LunarTables.cpp"))
    args = ap.parse_args()
    nibbles, words = build()
    write_cpp(args.out, nibbles, words)


if __name__ == "__main__":
    main()
