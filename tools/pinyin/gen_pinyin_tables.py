#!/usr/bin/env python3
"""Builds the pinyin tables of the name short code (core/util/PinyinTables.cpp).

Source: the Unihan database of Debian's `unicode-data` package
(/usr/share/unicode/Unihan_Readings.txt.bz2, Unihan_IRGSources.txt.bz2, Unihan_Variants.txt.bz2).
GBK codes are decoded with glibc's iconv, the same converter the program uses, so the table and the
program agree on every code.

Re-run after a change of this script or of the Unicode data:

    python3 tools/pinyin/gen_pinyin_tables.py            # writes core/util/PinyinTables.cpp
    python3 tools/pinyin/gen_pinyin_tables.py --unihan DIR --out FILE

One reading per character:
  1. the character's own reading, from the first of kMandarin, kHanyuPinyin, kXHC1983, kTGHZ2013,
     kHanyuPinlu that it has (kMandarin is the customary reading, simplified-Chinese use first);
  2. else the reading of its compatibility variant (kCompatibilityVariant);
  3. else the reading of the first of its variants (semantic, Z, simplified, traditional) that has one;
  4. else the reading in EXTRA_READINGS below.
  READING_OVERRIDES then fixes characters whose customary reading is not the one that shop users
  type for the names they look up (medicine and herb names first), each with its reason.
Tone marks are dropped and ü is written v. The syllable table is every syllable that some GBK character
reads, in alphabetical order, numbered from 1.
"""

import argparse
import bz2
import ctypes
import os
import sys
import unicodedata

READING_FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")
VARIANT_FIELDS = ("kSemanticVariant", "kZVariant", "kSpecializedSemanticVariant",
                  "kSimplifiedVariant", "kTraditionalVariant")

# Characters that no Unihan field reads in Mandarin. The unit characters are read by their first
# syllable, as Unihan itself reads the other ones (兝 fen, 瓩 qian, 瓸 bai, 糎 li).
EXTRA_READINGS = {
    "\u5159": "shi",   # 兙 decagram (十克)
    "\u5161": "bai",   # 兡 hectogram (百克)
    "\u55E7": "jia",   # 嗧 gallon (加仑)
    "\u74E7": "shi",   # 瓧 decagram (十克)
    "\u74F0": "fen",   # 瓰 decigram (分克)
    "\u74F1": "hao",   # 瓱 milligram (毫克)
    "\u7505": "li",    # 甅 centigram (厘克)
    "\u74FC": "li",    # 瓼 (Cantonese lei5, as 里)
}

# Characters with several readings whose first reading in the source is not the one shop users type
# in the names they look up: goods (medicine and herb names first), then firms, customers and members.
# Each entry was checked against what the source gives (in brackets); the reason follows.
READING_OVERRIDES = {
    # medicine and herb names
    "\u54B3": "ke",     # 咳 [hai]: 止咳, 咳嗽 (every cough remedy)
    "\u53C2": "shen",   # 参 [can]: 人参, 丹参, 党参, 玄参, 苦参, 沙参, 太子参, 西洋参
    "\u957F": "chang",  # 长 [zhang]: 长春花, 长春西汀, 长效 (long-acting)
    "\u91CD": "chong",  # 重 [zhong]: 重楼, 重组 (recombinant) 人胰岛素/干扰素
    "\u85CF": "zang",   # 藏 [cang]: 藏红花, 藏药, 藏茵陈
    "\u8C03": "tiao",   # 调 [diao]: 调经, 调中, 调胃承气
    "\u86E4": "ge",     # 蛤 [ha]: 蛤蚧, 蛤壳, 蛤粉
    "\u5730": "di",     # 地 [de]: 地黄, 熟地, 地榆, 地龙, 地塞米松, 地西泮, 地奥司明
    "\u672F": "zhu",    # 术 [shu]: 白术, 苍术, 莪术
    "\u6734": "po",     # 朴 [pu]: 厚朴 (same initial; whole syllable right)
    "\u8584": "bo",     # 薄 [bao]: 薄荷, 薄膜衣片 (same initial; whole syllable right)
    "\u6CA1": "mo",     # 没 [mei]: 没药 (same initial; whole syllable right)
    "\u86F8": "xiao",   # 蛸 [shao]: 桑螵蛸, 海螵蛸
    "\u8304": "qie",    # 茄 [jia]: 荜澄茄, 番茄
    "\u7094": "que",    # 炔 [gui]: 炔诺酮, 炔雌醇, 左炔诺孕酮
    "\u8180": "pang",   # 膀 [bang]: 膀胱, 膀胱炎
    "\u5F39": "tan",    # 弹 [dan]: 弹力绷带, 弹力袜, 弹性绷带
    "\u8FD8": "huan",   # 还 [hai]: 还原型谷胱甘肽, 还少丹 (same initial; whole syllable right)
    "\u7684": "di",     # 的 [de]: 可的松, 氢化可的松 (same initial; whole syllable right)
    "\u6854": "jie",    # 桔 [ju]: 桔梗 (same initial; whole syllable right)
    "\u4F5B": "fo",     # 佛 [fu]: 佛手, 佛手柑 (same initial; whole syllable right)
    # firm, customer and member names
    "\u884C": "hang",   # 行 [xing]: 药行, 商行, 医药行 in firm names
    "\u53A6": "xia",    # 厦 [sha]: 厦门 in firm and maker names
    "\u66FE": "zeng",   # 曾 [ceng]: the surname 曾 in customer and member names
}
# Checked and left as the source gives them, being the reading in medicine names: 大 da, 降 jiang,
# 乐 le, 沙 sha, 白 bai, 石 shi, 血 xue, 苓 ling, 茯 fu, 芍 shao, 柏 bai, 车 che, 叶 ye, 强 qiang,
# 单 dan, 卡 ka, 尿 niao, 艾 ai, 射 she, 番 fan, 蛇 she, 龟 gui, 蔚 wei, 扁 bian, 咀 ju, 合 he,
# 便 bian, 秘 mi, 枸 gou, 茜 qian, 蔓 man, 荠 ji, 泌 mi, 炮 pao, 缩 suo, 楂 zha, 咖 ka, 莨 lang,
# 仔 zi, 荨 xun, 疟 nve, 恶 e, 塞 sai, 角 jiao, 熟 shu, 散 san, 干 gan, 冠 guan, 葛 ge, 芥 jie.
# 阿 stays a (阿莫西林, 阿司匹林, 阿奇霉素), although 阿胶 is read e.

LEAD_FIRST, LEAD_LAST = 0x81, 0xFE
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFE
TRAILS = TRAIL_LAST - TRAIL_FIRST + 1  # 191


def load_unihan(path):
    data = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            data.setdefault(int(cp[2:], 16), {})[field] = value
    return data


def first_reading(field, value):
    """The first reading of a Unihan reading field, without tone marks."""
    item = value.split()[0]
    if ":" in item:                      # kHanyuPinyin, kXHC1983, kTGHZ2013: "location:reading,..."
        item = item.split(":", 1)[1]
    item = item.split(",")[0]
    if "(" in item:                      # kHanyuPinlu: "reading(frequency)"
        item = item.split("(")[0]
    return plain_syllable(item)


def plain_syllable(s):
    # ü is written v, also when it carries a tone mark (ǖ ǘ ǚ ǜ): decompose first, then turn u
    # followed by the combining diaeresis into v and drop the other marks.
    s = unicodedata.normalize("NFD", s).replace("u\u0308", "v").replace("U\u0308", "v")
    s = "".join(c for c in s if unicodedata.category(c) != "Mn")
    s = s.lower()
    if not s.isascii() or not s.isalpha() or not 1 <= len(s) <= 6:
        raise ValueError("not a pinyin syllable: %r" % s)
    return s


def own_reading(props):
    for field in READING_FIELDS:
        if field in props:
            return first_reading(field, props[field])
    return None


def variant_targets(value):
    for item in value.split():
        yield int(item.split("<")[0][2:], 16)


def reading_of(ch, unihan):
    if ch in READING_OVERRIDES:
        return READING_OVERRIDES[ch]
    props = unihan.get(ord(ch), {})
    # A traditional form reads like the simplified character it stands for (參 as 参, 術 as 术).
    for t in variant_targets(props.get("kSimplifiedVariant", "")):
        if chr(t) in READING_OVERRIDES:
            return READING_OVERRIDES[chr(t)]
    r = own_reading(props)
    if r:
        return r
    if "kCompatibilityVariant" in props:
        for t in variant_targets(props["kCompatibilityVariant"]):
            r = own_reading(unihan.get(t, {}))
            if r:
                return r
    for field in VARIANT_FIELDS:
        if field in props:
            for t in variant_targets(props[field]):
                r = own_reading(unihan.get(t, {}))
                if r:
                    return r
    return EXTRA_READINGS.get(ch)


class GbkDecoder:
    """glibc iconv, GBK to UTF-32LE, one code at a time."""

    def __init__(self):
        libc = ctypes.CDLL(None)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        pp = ctypes.POINTER(ctypes.c_char_p)
        ps = ctypes.POINTER(ctypes.c_size_t)
        libc.iconv.argtypes = [ctypes.c_void_p, pp, ps, pp, ps]
        self.libc = libc
        self.cd = libc.iconv_open(b"UTF-32LE", b"GBK")
        if self.cd in (None, ctypes.c_void_p(-1).value):
            raise RuntimeError("iconv cannot convert from GBK")

    def decode(self, raw):
        self.libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(raw, len(raw))
        outbuf = ctypes.create_string_buffer(16)
        ip = ctypes.c_char_p(ctypes.addressof(inbuf))
        il = ctypes.c_size_t(len(raw))
        op = ctypes.c_char_p(ctypes.addressof(outbuf))
        ol = ctypes.c_size_t(16)
        r = self.libc.iconv(self.cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
        if r == ctypes.c_size_t(-1).value or il.value != 0:
            return None
        text = outbuf.raw[: 16 - ol.value].decode("utf-32-le")
        return text if len(text) == 1 else None


def is_hanzi(ch):
    cp = ord(ch)
    return 0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0xF900 <= cp <= 0xFAFF


def build(unihan_dir):
    unihan = {}
    for name in ("Unihan_Readings.txt.bz2", "Unihan_IRGSources.txt.bz2", "Unihan_Variants.txt.bz2"):
        for cp, props in load_unihan(os.path.join(unihan_dir, name)).items():
            unihan.setdefault(cp, {}).update(props)

    gbk = GbkDecoder()
    readings = {}   # (lead, trail) -> syllable
    unread = []
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            ch = gbk.decode(bytes([lead, trail]))
            if ch is None or not is_hanzi(ch):
                continue
            r = reading_of(ch, unihan)
            if r:
                readings[(lead, trail)] = r
            else:
                unread.append("%02X%02X %s U+%04X" % (lead, trail, ch, ord(ch)))

    syllables = sorted(set(readings.values()))
    number = {s: i + 1 for i, s in enumerate(syllables)}
    index = [0] * ((LEAD_LAST - LEAD_FIRST + 1) * TRAILS)
    for (lead, trail), r in readings.items():
        index[(lead - LEAD_FIRST) * TRAILS + (trail - TRAIL_FIRST)] = number[r]
    return syllables, index, len(readings), unread


def write_cpp(out, syllables, index, read_count, unread):
    lines = []
    w = lines.append
    w("// Generated by tools/pinyin/gen_pinyin_tables.py from the Unihan data of Debian's unicode-data")
    w("// package. Do not edit; re-run the script instead.")
    w("// %d GBK characters have a reading; %d syllables." % (read_count, len(syllables)))
    if unread:
        w("// GBK ideographs without any Mandarin reading in the source (they give no letter):")
        for u in unread:
            w("//   " + u)
    w("")
    w('#include "core/util/PinyinTables.h"')
    w("")
    w("// clang-format off")
    w("const int kPinyinSyllableCount = %d;" % len(syllables))
    w("")
    w("// Numbered from 1; entry 0 is unused.")
    w("const char* const kPinyinSyllables[] = {")
    w('    "",')
    for i in range(0, len(syllables), 10):
        w("    " + " ".join('"%s",' % s for s in syllables[i:i + 10]))
    w("};")
    w("")
    w("const unsigned short kGbkPinyinIndex[kGbkPinyinLeadCount * kGbkPinyinTrailCount] = {")
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        row = index[(lead - LEAD_FIRST) * TRAILS:(lead - LEAD_FIRST + 1) * TRAILS]
        w("    // lead byte 0x%02X" % lead)
        for i in range(0, TRAILS, 16):
            w("    " + " ".join("%d," % v for v in row[i:i + 16]))
    w("};")
    w("// clang-format on")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--unihan", default="/usr/share/unicode", help="folder of the Unihan_*.txt.bz2 files")
    ap.add_argument("--out", default=os.path.join(repo, "core", "util", "PinyinTables.cpp"))
    args = ap.parse_args()
    syllables, index, read_count, unread = build(args.unihan)
    write_cpp(args.out, syllables, index, read_count, unread)
    print("%s: %d characters, %d syllables, %d without reading" % (args.out, read_count, len(syllables),
                                                                   len(unread)), file=sys.stderr)


if __name__ == "__main__":
    main()
