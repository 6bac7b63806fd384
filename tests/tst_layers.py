#!/usr/bin/env python3
"""scripts/check-layers over a copy of the source tree: it passes on the tree as it is, and
fails on each file planted below, naming the file; the store and the named bulk loads may
hold SQL. Exit 1 when a case goes the other way."""
import os, shutil, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(ROOT, "scripts", "check-layers")
FOLDERS = ["store", "money", "document", "bank", "print", "setup", "session", "widgets",
           "register", "editor", "tax", "directories", "admin", "app"]

# (case, planted file, its text, whether the check is to fail)
CASES = [
    ("the tree as it is", None, None, False),
    ("an include of a floor above", "register/Planted.cpp", '#include "app/MainWindow.h"\n', True),
    ("an include of the same floor", "register/Planted.cpp", '#include "editor/EditorPage.h"\n', True),
    ("a floor above in angle brackets", "register/Planted.cpp", "#include <app/MainWindow.h>\n", True),
    ("a floor below in angle brackets", "register/Planted.cpp", "#include <store/Database.h>\n", True),
    ("a system header in angle brackets", "register/Planted.cpp", "#include <QString>\n#include <QtCore/QString>\n", False),
    ("a select in a feature folder", "register/Planted.cpp",
     'const auto s = QStringLiteral("select * from PL where ID=?");\n', True),
    ("a delete in a core folder", "document/Planted.cpp", 'const char *s = "delete from PL where ID in (%1)";\n', True),
    ("an update in a page", "admin/Planted.cpp", 'db.run(QStringLiteral("update PARAM set PAS=? where RID=?"));\n', True),
    ("an update of a table named later", "tax/Planted.cpp", 'QStringLiteral("update %1 set CHEKED=?")\n', True),
    ("a begin of a transaction", "directories/Planted.cpp", 'db.execute(QStringLiteral("begin immediate"));\n', True),
    ("a piece of an order", "bank/Planted.cpp", 'sql += QStringLiteral(" order by DATE, NOM");\n', True),
    ("a select in a bank file other than the bulk load", "bank/Planted.cpp",
     'QStringLiteral("select KOD, NAME from TNP")\n', True),
    ("SQL in the store", "store/Planted.cpp", 'QStringLiteral("delete from PL where ID=?")\n', False),
    ("SQL in a named bulk load", "setup/DemoData.cpp", 'QStringLiteral("insert into PL (ID) values (?)")\n', False),
    ("SQL in a comment", "register/Planted.cpp", '// select * from PL where ID=?\n/* delete from PL */\n', False),
    ("words of a message", "register/Planted.cpp",
     'QStringLiteral("Выберите документы: select them and delete from the list")\n', False),
]


def run_case(name, path, text, fails):
    with tempfile.TemporaryDirectory() as tree:
        for folder in FOLDERS:
            shutil.copytree(os.path.join(ROOT, folder), os.path.join(tree, folder),
                            ignore=shutil.ignore_patterns("*.txt"))
        if path:
            with open(os.path.join(tree, path), "a", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        failed = result.returncode != 0
        named = not path or path in result.stdout
        if failed != fails or (fails and not named):
            print(f"FAIL: {name}: exit {result.returncode}\n{result.stdout}")
            return False
        print(f"PASS: {name}")
        return True


def main():
    results = [run_case(*case) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
