"""Lists the test classes of python test modules, one CTest test each.

    python3 list_test_classes.py PREFIX FOLDER MODULE...

Prints one line per class that has tests, in the order they are defined:
the CTest name (PREFIX, the module's name without "test_" or "_test" unless
that is PREFIX again, and the class's name without a trailing "Test"), then
MODULE.Class. Imports
each module from FOLDER; nothing in them runs a test on import.
"""

import importlib
import inspect
import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean


def short(name):
    return name.removeprefix("test_").removesuffix("_test")


def classes(module):
    loader = unittest.defaultTestLoader
    for _, cls in inspect.getmembers(module, inspect.isclass):
        if (cls.__module__ == module.__name__ and issubclass(cls, unittest.TestCase)
                and loader.getTestCaseNames(cls)):
            yield inspect.getsourcelines(cls)[1], cls.__name__


def main():
    prefix, folder, *modules = sys.argv[1:]
    sys.path.insert(0, os.path.abspath(folder))
    for name in modules:
        module = importlib.import_module(name)
        for _, cls in sorted(classes(module)):
            parts = [prefix, short(name), cls.removesuffix("Test")]
            if parts[1] == prefix:
                del parts[1]
            print("_".join(parts), f"{name}.{cls}")


if __name__ == "__main__":
    main()
