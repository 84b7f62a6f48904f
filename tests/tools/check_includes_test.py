#!/usr/bin/env python3
"""tools/check-includes on small trees of two or three rooms: the faults that
one changed file of the real tree cannot show, such as a circle that the
includes and the build both draw."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-includes"


def room(name, links="", kind="STATIC"):
    text = f"add_library({name} {kind} {name}.cpp)\n"
    if links:
        text += f"target_link_libraries({name} PUBLIC {links})\n"
    return text


class CheckIncludes(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                target = pathlib.Path(root, "src", path)
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(text)
            done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_findings(self):
        # Each case: the tree, then the words of the one finding it must give
        # (none for a tree that keeps its map).
        low = {"low/CMakeLists.txt": room("low"), "low/low.h": "struct Cell {\n    int x;\n};\n"}
        cases = [
            ("a room above another", {
                **low,
                "high/CMakeLists.txt": room("high", "low"),
                "high/high.cpp": '#include "low/low.h"\n',
            }, None),
            ("an include that the build does not name", {
                **low,
                "high/CMakeLists.txt": room("high"),
                "high/high.cpp": '#include "low/low.h"\n',
            }, "src/high includes low (src/high/high.cpp), but src/high/CMakeLists.txt does not link"),
            ("a room named that no file includes", {
                **low,
                "high/CMakeLists.txt": room("high", "low"),
                "high/high.cpp": "",
            }, "src/high/CMakeLists.txt links low's library, but no file of src/high includes low"),
            ("resources carried without an include", {
                "res/CMakeLists.txt": room("res", kind="OBJECT"),
                "main/CMakeLists.txt": "add_executable(main main.cpp)\ntarget_link_libraries(main PRIVATE res)\n",
                "main/main.cpp": "",
            }, None),
            ("a circle that both maps draw", {
                "a/CMakeLists.txt": room("a", "b"),
                "a/a.h": '#include "b/b.h"\n',
                "b/CMakeLists.txt": room("b", "c"),
                "b/b.h": '#include "c/c.h"\n',
                "c/CMakeLists.txt": room("c", "a"),
                "c/c.cpp": '#include "a/a.h"\n',
            }, "a circle of rooms: a -> b (src/a/a.h), b -> c (src/b/b.h), c -> a (src/c/c.cpp)"),
            ("one type in two rooms", {
                **low,
                "high/CMakeLists.txt": room("high"),
                "high/high.cpp": "namespace {\nstruct Cell : Base {\n};\n} // namespace\n",
            }, "the type Cell is defined 2 times: src/high/high.cpp:2, src/low/low.h:1"),
            ("a type only named, declared or in a comment", {
                **low,
                "high/CMakeLists.txt": room("high"),
                "high/high.cpp": "struct Cell;\n// struct Cell {\nconst char* text = \"struct Cell {\";\n",
            }, None),
            ("an alias of a name that is a type elsewhere", {
                **low,
                "high/CMakeLists.txt": room("high"),
                "high/high.h": "using Cell = int;\n",
            }, "the type Cell is defined 2 times"),
        ]
        for name, files, finding in cases:
            with self.subTest(name):
                code, out = self.run_check(files)
                if finding is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(finding, out)
                    self.assertEqual(out.count("\n"), 1, out)


if __name__ == "__main__":
    unittest.main()
