#!/usr/bin/env python3
"""tools/soak.py judged on made-up game output: a fake binary prints the soak's lines for a case,
and the harness must fail what it should (a retry, objects that grew, memory that grew) and must
say what one pass cannot judge instead of calling it passed."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOAK = os.path.join(ROOT, "tools", "soak.py")

# The fake game: reads the case from FAKE_SOAK_CASE and the passes from --soak, prints the lines the
# real one does (a start and an end line per flight, a line per pass) and exits 0.
FAKE = r'''#!/usr/bin/env python3
import os, sys
case = os.environ["FAKE_SOAK_CASE"]
passes = int(sys.argv[sys.argv.index("--soak") + 1])
rss = 80.0
for p in range(1, passes + 1):
    retries = 0
    for m in range(1, 31):
        objects = 300 + m + (5 if case == "objects grow" and p == 2 and m == 5 else 0)
        flights = ["failed", "cleared"] if case == "retry" and p == 1 and m == 7 else ["cleared"]
        for outcome in flights:
            print(f"soak {p}/{passes} mission {m} (Sea, easy) start: rss {rss:.1f} MB, heap 20.0 MB, {objects} objects")
            if case == "memory grows" and p > 1:
                rss += 0.5
            print(f"soak {p}/{passes} mission {m} (Sea, easy) {outcome}: 30.0 s game, 0.50 s wall; end: rss {rss:.1f} MB, "
                  f"heap 20.0 MB, {objects} objects")
            retries += outcome != "cleared"
    print(f"soak pass {p}: 30 of 30 missions cleared, {retries} retries, 15.0 s")
'''


class SoakHarness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.fake = os.path.join(cls.dir.name, "skyfang")
        with open(cls.fake, "w") as f:
            f.write(FAKE)
        os.chmod(cls.fake, 0o755)

    def soak(self, case, *args):
        env = dict(os.environ, FAKE_SOAK_CASE=case)
        run = subprocess.run([sys.executable, SOAK, "--binary", self.fake, *args], capture_output=True, text=True,
                             env=env, timeout=60)
        return run.returncode, run.stdout.strip().splitlines()[-1]

    def test_cases(self):
        cases = [
            # case, flags, exit code, what the last line must hold
            ("clean", ["--passes", "1"], 0, "passed, except what was not judged: object counts, memory growth"),
            ("retry", ["--passes", "1"], 1, "FAILED: 1 retries (allowed 0), the first: soak 1/1 mission 7 (Sea, easy) failed"),
            ("retry", ["--passes", "1", "--allow-retries", "1"], 0, "retries 1 (allowed 1)"),
            ("clean", ["--passes", "2"], 0, "; passed"),
            ("objects grow", ["--passes", "2"], 1, "FAILED: missions that did not open on the same number of objects each "
                                                   "time: 5 [305, 310]"),
            ("memory grows", ["--passes", "2"], 1, "FAILED: resident memory grew 15.0 MB after the first pass"),
        ]
        for case, flags, code, expect in cases:
            with self.subTest(case=case, flags=flags):
                got_code, last = self.soak(case, *flags)
                self.assertIn(expect, last)
                self.assertEqual(got_code, code, last)
                if code == 0 and "--passes" in flags and flags[flags.index("--passes") + 1] == "1":
                    self.assertNotIn("; passed\n", last + "\n", "one pass must not be called a plain pass")


if __name__ == "__main__":
    unittest.main()
