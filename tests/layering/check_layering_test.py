"""The layering check on small trees: what it lets through and what it refuses."""
import os
import subprocess
import sys
import tempfile
import textwrap
import types
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "check-layering.py")
# The script has a dash in its name, so it is read as a module by hand.
check = types.ModuleType("check_layering")
check.__file__ = SCRIPT
with open(SCRIPT, encoding="utf-8") as source:
    exec(compile(source.read(), SCRIPT, "exec"), check.__dict__)

# low <- mid (PUBLIC) <- top (PRIVATE); kit stands alone; helpers builds only an executable;
# fuzz links through a helper function's LIBS.
TREE = {
    "CMakeLists.txt": "add_subdirectory(low)\n",
    "platform/device.h": "",
    "low/CMakeLists.txt": "add_library(low STATIC low.cpp)\n# target_link_libraries(low PUBLIC mid)\n",
    "low/low.h": "",
    "mid/CMakeLists.txt": "add_library(mid STATIC mid.cpp)\ntarget_link_libraries(mid\n"
                          "  # what its headers use\n  PUBLIC low)\n",
    "mid/mid.h": "",
    "top/CMakeLists.txt": "add_library(top STATIC top.cpp)\ntarget_link_libraries(top PRIVATE mid)\n",
    "kit/CMakeLists.txt": "add_library(kit INTERFACE)\n",
    "kit/kit.h": "",
    "helpers/CMakeLists.txt": "add_executable(helpers_tests helpers_test.cpp)\n",
    "helpers/helper.h": "",
    "fuzz/CMakeLists.txt": "function(fuzz_target name)\nendfunction()\nfuzz_target(one LIBS kit)\n",
}

CASES = [
    # (file, include, refused)
    ("top/a.cpp", "mid/mid.h", False),          # linked
    ("top/a.cpp", "low/low.h", False),          # through mid's link line
    ("top/a.cpp", "top/other.h", False),        # its own folder
    ("top/a.cpp", "kit/kit.h", True),           # not linked
    ("low/a.cpp", "mid/mid.h", True),           # upwards; the commented link line does not count
    ("low/deep/x.h", "mid/mid.h", True),        # a subfolder without a CMakeLists.txt is low's
    ("mid/a.h", "platform/device.h", False),    # a folder without a target is open to all
    ("mid/a.cpp", "helpers/helper.h", False),   # an executables-only folder is not judged
    ("fuzz/one.cpp", "kit/kit.h", False),       # linked through LIBS
    ("fuzz/one.cpp", "mid/mid.h", True),
    ("kit/a.cpp", "no/such/header.h", False),   # not in the tree: a system or generated header
]


def make_tree(root, extra):
    for path, text in {**TREE, **extra}.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayeringTest(unittest.TestCase):
    def test_each_include_is_judged_by_the_link_lines(self):
        for path, header, refused in CASES:
            with self.subTest(path=path, header=header), tempfile.TemporaryDirectory() as root:
                make_tree(root, {path: f'#include <vector>\n#include "{header}"\n',
                                 "top/other.h": ""})
                found = check.violations(root)
                if refused:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f"{path}:2: includes {header}"), found[0])
                else:
                    self.assertEqual(found, [])

    def test_the_command_fails_and_names_the_line(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"top/a.cpp": '#include "mid/mid.h"\n#include "kit/kit.h"\n'})
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(run.stdout.splitlines(),
                             ["top/a.cpp:2: includes kit/kit.h, but top/ does not link kit/ (kit)"])
            os.remove(os.path.join(root, "top/a.cpp"))
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
