"""The README's sample values: the one fenced block of README.md in which every line is a
KX_System value, as kxquery --all prints them from the stand-in's built-in sample."""

import os
import re

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "README.md")


def sample_block():
    """The block's text, with the newline that ends each line."""
    with open(README, encoding="utf-8") as file:
        blocks = re.findall(r"^```[a-z]*\n(.*?)^```\n", file.read(), re.M | re.S)
    samples = [block for block in blocks
               if block and all(line.startswith("KX_System.") for line in block.splitlines())]
    if len(samples) != 1:
        raise AssertionError("README.md holds %d blocks of sample values, not 1" % len(samples))
    return samples[0]
