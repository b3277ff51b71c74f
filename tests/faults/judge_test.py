#!/usr/bin/env python3
"""judge_test.py: judge.py's checks of the fonts on a small disk of one font, each
case a run's end that the checks must find wanting, or must let pass."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'harness'))
import judge  # noqa: E402
from disk import Entry  # noqa: E402

OLD_WIN_INI = b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n[devices]\r\n'
NEW_WIN_INI = (b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\nA (TrueType)=C:\\WINDOWS\\WEBFONTS\\A.FOT'
               b'\r\n\r\n[devices]\r\n')
FONT = b'a font of a few bytes'
FOT = b'MZ...FONTRES:A\x00C:\\WINDOWS\\WEBFONTS\\A.TTF\x00...'
TTF, FOT_PATH = 'WINDOWS\\WEBFONTS\\A.TTF', 'WINDOWS\\WEBFONTS\\A.FOT'
RECORD = (b'; QORVAL\r\nFile=A.TTF,21,00000000\r\nFile=A.FOT,42,00000000\r\n'
          b'Entry=A (TrueType)=C:\\WINDOWS\\WEBFONTS\\A.FOT\r\n')


def tree(files):
    return {path: Entry(data, '') for path, data in files.items()}


BEFORE = {'WINDOWS\\WIN.INI': OLD_WIN_INI, 'NETSCAPE\\NETSCAPE.INI': b'[INTL]\r\n',
          'FONTS\\A.TTF': FONT, 'WINDOWS': None, 'NETSCAPE': None, 'FONTS': None}
NORMAL = dict(BEFORE, **{'WINDOWS\\WIN.INI': NEW_WIN_INI, 'NETSCAPE\\NETSCAPE.INI': b'[INTL]\r\nx=1\r\n',
                         'FONTS\\WIN.S00': OLD_WIN_INI, 'FONTS\\NETSCAPE.S00': b'[INTL]\r\n',
                         'WINDOWS\\WEBFONTS': None, TTF: FONT, FOT_PATH: FOT, judge.RECORD: RECORD})
# The run stopped in the copy of the font: WIN.INI saved, the font directory made,
# the record written.
STOPPED = dict(BEFORE, **{'FONTS\\WIN.S00': OLD_WIN_INI, 'WINDOWS\\WEBFONTS': None,
                          judge.RECORD: RECORD})
ERROR = b'Copying  A.TTF to  C:\\WINDOWS\\WEBFONTS\\A.TTF\r\nRuntime error 101 at CopyFile.\r\n'
DONE = (b'Rewriting C:\\WINDOWS\\WIN.INI .. Installing fonts .. Done\r\n'
        b'Rewriting C:\\NETSCAPE\\NETSCAPE.INI .. Installing hebrew font .. Done\r\n')
CUT = None  # a power cut: no exit code of its own

CASES = [
    # what the run left, its end, the problems the checks must find (kinds, and a
    # word of each loss)
    ('the copy removed at the runtime error', STOPPED, ERROR, []),
    ('a copy cut short left at a runtime error', dict(STOPPED, **{TTF: FONT[:5]}), ERROR,
     [('loss', 'neither absent nor whole')]),
    ('a copy cut short by a power cut, WIN.INI old', dict(STOPPED, **{TTF: FONT[:5]}), CUT,
     [('unfinished', 'cut short')]),
    ('WIN.INI new, the copy it names cut short (a power cut)', dict(NORMAL, **{TTF: FONT[:5]}), CUT,
     [('loss', 'WIN.INI names ' + TTF), ('loss', 'neither absent nor whole')]),
    ('WIN.INI new, the .FOT it names missing', {p: d for p, d in NORMAL.items() if p != FOT_PATH},
     DONE, [('loss', 'WIN.INI names ' + FOT_PATH)]),
    ('a font that was there cut short by a power cut', dict(STOPPED, **{TTF: FONT[:5]}), CUT,
     [('loss', 'neither absent nor whole')], {TTF: FONT, 'WINDOWS\\WEBFONTS': None}),
    ('a font copied that no record names', {p: d for p, d in dict(STOPPED, **{TTF: FONT}).items()
                                            if p != judge.RECORD}, CUT,
     [('loss', 'the record does not name ' + TTF)]),
    ('WIN.INI new, the record without its entry',
     dict(NORMAL, **{judge.RECORD: RECORD.rpartition(b'Entry')[0]}), DONE,
     [('loss', 'the record does not name the [fonts] entry')]),
]


class FontChecks(unittest.TestCase):
    def test_cases(self):
        for name, after, end, expected, *extra in CASES:
            with self.subTest(name):
                before = dict(BEFORE, **(extra[0] if extra else {}))
                cut = end is CUT
                exit_code = 0 if end is DONE else 101
                problems = judge.judge(tree(before), tree(NORMAL), tree(after), end or b'',
                                       exit_code, cut)
                self.assertEqual(sorted(k for k, _ in problems), sorted(k for k, _ in expected),
                                 problems)
                for kind, word in expected:
                    self.assertTrue(any(k == kind and word in text for k, text in problems),
                                    (word, problems))

    def test_normal_run_passes(self):
        self.assertEqual(judge.judge(tree(BEFORE), tree(NORMAL), tree(NORMAL), DONE, 0, False), [])


if __name__ == '__main__':
    unittest.main()
