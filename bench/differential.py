#!/usr/bin/env python3
"""differential.py: two builds of the host edition against each other on random odd
disks: the same console bytes, words on standard error, exit codes and disk after
every run, byte for byte.

Each case is a C: drive made from a seed: a WIN.INI and a NETSCAPE.INI of random
sections (several [fonts], [netscape] and [INTL] sections or none, headers with
spaces, tabs and words after them, "[" in values and comments, empty lines, entries
of the installer's own form), line ends CR LF, LF, CR, LF CR or mixed, a last line
without its end, a Ctrl-Z with bytes after it, lines longer than 255 bytes and than
a text block, files from a few bytes to past two file blocks; and some of the six
fonts in C:\\FONTS (WEBFONTS there already, now and then). Each program runs on its
own copy: the installation (keys Y), again, the uninstall, and the uninstall again,
each run on the disk the one before left.

A program is a host edition (qorval, or the fault layer's qorval_faults, which also
takes a file block size): `--pair REF CANDIDATE[:BLOCK]` compares two of them,
repeatable (BLOCK: QORVAL_BLOCK_SIZE for both, 128 up to 61440).

  bench/differential.py --pair REF CAND [--pair REF CAND:2560 ...] [--cases N | --seconds S]
                        [--seed K] [--keep DIR]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

CATALOGUE = [('NTEXTMON', 'Zozizire'), ('NTXTPRO', 'Dururerur'), ('ELRONM', 'VazoZid Iziduvavi'),
             ('ELRONP', 'DariVav Idovezarorer'), ('WEHAD', 'Div Uvurez ED'),
             ('WEHM', 'Ruz Izudod Avovevuru')]
WORDS = ['Window', 'Port', 'Device', 'Font', 'Size', 'Path', 'Cache', 'fonts', 'netscape',
         'INTL', 'Main', 'ini', 'Font0', 'Font1', 'Euro', 'iso-8859-1']
LINE_ENDS = [b'\r\n', b'\n', b'\r', b'\n\r']


def filler_line(rng):
    kind = rng.random()
    if kind < 0.08:
        return b''
    if kind < 0.14:
        return b'; ' + rng.choice(WORDS).encode() + b' [' + rng.choice(WORDS).encode() + b']'
    if kind < 0.17:
        return b'x' * rng.choice([255, 256, 300, 2175, 2176, 2177, 2600])
    if kind < 0.175:
        return b'y' * rng.choice([32767, 32768, 40000])
    if kind < 0.2:
        return b' ' * rng.randint(1, 4) + b'[' + rng.choice(WORDS).encode() + b']'
    if kind < 0.22:
        return b'\t[' + rng.choice(WORDS).encode() + b']'
    key = rng.choice(WORDS) + str(rng.randint(0, 99))
    value = ','.join(rng.choice(WORDS) for _ in range(rng.randint(0, 6)))
    if rng.random() < 0.05:
        value += ' [x]'
    return (' ' * rng.choice([0, 0, 0, 1, 3]) + key + '=' + value).encode()


def header(rng, name):
    forms = ['[%s]'] * 6 + ['  [%s]', '[%s] ; note', '[%s]x', '\t[%s]', '[ %s]']
    word = rng.choice([name, name.upper(), name.lower(), name.capitalize()])
    return (rng.choice(forms) % word).encode()


def fonts_body(rng):
    lines = []
    for _ in range(rng.randint(0, 8)):
        k = rng.random()
        if k < 0.3:
            base, face = rng.choice(CATALOGUE)
            where = rng.choice(['', 'C:\\WINDOWS\\WEBFONTS\\', 'c:\\windows\\webfonts\\', 'D:\\X\\'])
            lines.append(('%s (TrueType)=%s%s.%s' % (face, where, rng.choice([base, base.lower()]),
                                                     rng.choice(['FOT', 'fot', 'TTF']))).encode())
        elif k < 0.45:
            lines.append(b'')
        else:
            lines.append(filler_line(rng))
    return lines


def netscape_body(rng):
    lines = [b'ini=C:\\NETSCAPE\\NETSCAPE.INI'] if rng.random() < 0.6 else []
    for _ in range(rng.randint(0, 4)):
        k = rng.random()
        if k < 0.4:
            lines.append((' ' * rng.choice([0, 0, 2]) + rng.choice(['ini=', 'INI=', 'xini=', 'inix='])
                          + rng.choice(['C:\\NETSCAPE\\NETSCAPE.INI', 'c:\\netscape\\netscape.ini',
                                        'C:\\NETSCAPE\\NONE.INI', 'C:\\NETSCAPE\\NETSCAPE.INI x'])).encode())
        else:
            lines.append(filler_line(rng))
    return lines


def intl_body(rng):
    lines = []
    for _ in range(rng.randint(0, 7)):
        k = rng.random()
        if k < 0.25:
            lines.append(rng.choice([b'Font0=iso-8859-1,Times New Roman,12,Courier New,10',
                                     b'font0=iso-8859-1,Zozizire,10,Dururerur,10',
                                     b'Font0=iso-8859-1,Div Uvurez ED Euro,10,Ruz Izudod Avovevuru Euro,9',
                                     b';Font0=iso-8859-1,Arial,12,Courier New,10',
                                     b'Font0=iso-8859-1,ElroNet,10,ElroNet,8']))
        elif k < 0.35:
            lines.append(b'Font1=x-sjis,MS Mincho,10,MS Gothic,10')
        elif k < 0.45:
            lines.append(b'UnicodeConversionCharsetList=iso-8859-1,x-sjis')
        elif k < 0.55:
            lines.append(b'')
        else:
            lines.append(filler_line(rng))
    return lines


def ini_text(rng, sections, size):
    """Lines of random sections with `sections` (name, body maker) among them, to
    about `size` bytes, joined by the file's line ends, with its odd ends."""
    lines = []
    wanted = list(sections)
    rng.shuffle(wanted)
    while wanted or sum(len(x) + 2 for x in lines) < size:
        if wanted and rng.random() < 0.3:
            name, body = wanted.pop()
            lines.append(header(rng, name))
            lines += body(rng)
        else:
            lines.append(header(rng, rng.choice(WORDS) + str(rng.randint(0, 9))))
            lines += [filler_line(rng) for _ in range(rng.randint(0, 30))]
    style = rng.random()
    ends = rng.choice(LINE_ENDS) if style < 0.8 else None
    text = b''
    for line in lines:
        text += line + (ends if ends else rng.choice(LINE_ENDS))
    if rng.random() < 0.15:
        text = text.rstrip(b'\r\n')
    if rng.random() < 0.1:
        cut = rng.randint(0, len(text))
        text = text[:cut] + b'\x1a' + bytes(rng.choice(b'ab\r\n\x1a[') for _ in range(rng.randint(0, 40)))
    return text


def make_case(rng):
    """The files of one disk: {relative host path: bytes}."""
    size = rng.choice([0, 200, 1000, 3000, 3000, 9000, 30000, 70000, 130000])
    win = ini_text(rng, [('fonts', fonts_body)] * rng.choice([0, 1, 1, 1, 2, 3])
                   + [('netscape', netscape_body)] * rng.choice([0, 1, 1, 1, 1, 2]), size)
    ns_size = rng.choice([0, 300, 2000, 8000, 70000])
    mains = [b'[Main]', b'Mozilla=' + rng.choice([b'Good-3.0', b'Good-2.02', b'Good-3.02Gold', b'Good-3.0', b'Good-9'])]
    ns = ini_text(rng, [('INTL', intl_body)] * rng.choice([0, 1, 1, 1, 2, 3]), ns_size)
    ns = b'\r\n'.join(mains) + b'\r\n' + ns if rng.random() < 0.9 else ns
    files = {'AUTOEXEC.BAT': b'PATH C:\\DOS;C:\\WINDOWS\r\n', 'WINDOWS/WIN.INI': win,
             'NETSCAPE/NETSCAPE.INI': ns}
    for base, _ in CATALOGUE:
        if rng.random() < 0.6:
            files['FONTS/%s.TTF' % base] = bytes(rng.randrange(256) for _ in range(rng.choice([40, 700, 3000])))
            if rng.random() < 0.1:
                files['WINDOWS/WEBFONTS/%s.TTF' % base] = files['FONTS/%s.TTF' % base]
    return files


def write_disk(root, files):
    for path, data in files.items():
        full = os.path.join(root, *path.split('/'))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'wb') as f:
            f.write(data)
    os.makedirs(os.path.join(root, 'DOS'), exist_ok=True)


def read_tree(root):
    tree = {}
    for base, dirs, names in os.walk(root):
        for name in dirs:
            tree[os.path.relpath(os.path.join(base, name), root)] = None
        for name in names:
            full = os.path.join(base, name)
            with open(full, 'rb') as f:
                tree[os.path.relpath(full, root)] = f.read()
    return tree


def run(program, root, uninstall):
    path, _, block = program.partition(':')
    env = dict(os.environ, LC_ALL='C')
    env.pop('QORVAL_FAULT', None)
    if block:
        env['QORVAL_BLOCK_SIZE'] = block
    args = [path, '--drive', 'C=' + root, '--cd', 'C:\\FONTS', '--program', 'QORVAL.EXE',
            '--console', 'raw'] + (['--uninstall'] if uninstall else [])
    done = subprocess.run(args, input=b'YYYY', capture_output=True, env=env, timeout=60)
    return done.returncode, done.stdout, done.stderr, read_tree(root)


STEPS = [('first run', False), ('second run', False), ('uninstall', True), ('uninstall again', True)]


def first_difference(a, b):
    for k in range(min(len(a), len(b))):
        if a[k] != b[k]:
            return k
    return min(len(a), len(b))


def describe(ref, cand):
    if ref[0] != cand[0]:
        return 'exit code %d against %d' % (ref[0], cand[0])
    for k, what in ((1, 'standard output'), (2, 'standard error')):
        if ref[k] != cand[k]:
            at = first_difference(ref[k], cand[k])
            return '%s differs at byte %d: %r against %r' % (what, at, ref[k][at:at + 60], cand[k][at:at + 60])
    if set(ref[3]) != set(cand[3]):
        return 'entries %s against %s' % (sorted(set(ref[3]) - set(cand[3])), sorted(set(cand[3]) - set(ref[3])))
    for path in sorted(ref[3]):
        if ref[3][path] != cand[3][path]:
            a, b = ref[3][path], cand[3][path]
            at = first_difference(a, b)
            return '%s differs at byte %d of %d/%d: %r against %r' % (path, at, len(a), len(b),
                                                                     a[at:at + 60], b[at:at + 60])
    return None


def check_case(seed, pairs, work):
    files = make_case(random.Random(seed))
    for ref, cand in pairs:
        roots = []
        for side in ('ref', 'cand'):
            root = os.path.join(work, side)
            shutil.rmtree(root, ignore_errors=True)
            write_disk(root, files)
            roots.append(root)
        block = cand.partition(':')[2]
        ref_program = ref + (':' + block if block else '')
        for step, uninstall in STEPS:
            a = run(ref_program, roots[0], uninstall)
            b = run(cand, roots[1], uninstall)
            why = describe(a, b)
            if why:
                return '%s, seed %d, %s: %s' % (cand, seed, step, why), files
    return None, files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--pair', nargs=2, action='append', required=True, metavar=('REF', 'CANDIDATE'))
    parser.add_argument('--cases', type=int, default=0)
    parser.add_argument('--seconds', type=float, default=0)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--keep', help='write the disk of the first difference here')
    args = parser.parse_args()
    if not args.cases and not args.seconds:
        args.cases = 200
    work = tempfile.mkdtemp(prefix='qorval-differential-')
    started = time.monotonic()
    cases = 0
    try:
        seed = args.seed
        while (args.cases and cases < args.cases) or (args.seconds and time.monotonic() - started < args.seconds):
            why, files = check_case(seed, args.pair, work)
            cases += 1
            if why:
                print('DIFFERENT: ' + why)
                if args.keep:
                    shutil.rmtree(args.keep, ignore_errors=True)
                    write_disk(args.keep, files)
                    print('the disk before the first run: ' + args.keep)
                return 1
            seed += 1
        print('%d cases (seeds %d to %d), %d pairs, 4 runs each: no difference (%.1f s)'
              % (cases, args.seed, seed - 1, len(args.pair), time.monotonic() - started))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
