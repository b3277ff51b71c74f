#!/usr/bin/env python3
"""exe_size.py: the size of QORVAL.EXE and the conventional memory it takes, read
from its MZ header: the load module plus the minimum extra paragraphs (data,
heap and stack), and the 256-byte PSP. The program shrinks its memory block to
exactly this at start.

  bench/exe_size.py [build/QORVAL.EXE]
"""
import struct
import sys

path = sys.argv[1] if len(sys.argv) > 1 else 'build/QORVAL.EXE'
with open(path, 'rb') as f:
    data = f.read()
(signature, last_page, pages, relocations, header_paragraphs, min_extra, max_extra,
 ss, sp, _checksum, ip, cs) = struct.unpack_from('<2s11H', data)
assert signature == b'MZ', 'not an MZ executable'
file_size = (pages - 1) * 512 + (last_page or 512)
load_module = file_size - header_paragraphs * 16
memory = 256 + load_module + min_extra * 16
print('%s: %d bytes on disk (header says %d), %d relocations' % (path, len(data), file_size, relocations))
print('code and initial data: %d bytes; entry %04X:%04X, stack %04X:%04X (load-relative)'
      % (load_module, cs, ip, ss, sp))
print('conventional memory while it runs: %d bytes (%.1f KB, %d paragraphs with the PSP)'
      % (memory, memory / 1024, (memory + 15) // 16))
