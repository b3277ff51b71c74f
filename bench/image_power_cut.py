#!/usr/bin/env python3
"""image_power_cut.py: the whole power-cut sweep of the host edition on a disk image:
the typical install cut at every write of every mtools command, each cut followed by
the re-run the README prescribes (and the repair the run names when it refuses the
volume as not clean).

  bench/image_power_cut.py build/qorval [JOBS]

JOBS cuts run at a time (default 4). The cuts and their checks are
tests/images/power_cut.py's; the test command runs a slice of them
(ctest -R image_power_cut).
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SWEEP = os.path.join(HERE, '..', 'tests', 'images', 'power_cut.py')

if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    jobs = sys.argv[2] if len(sys.argv) == 3 else '4'
    sys.exit(subprocess.call([sys.executable, SWEEP, '--host', sys.argv[1], '-j', jobs]))
