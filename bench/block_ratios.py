"""Per-request latencies measured in alternating blocks, and the ratio of two programs' blocks.

A latency file holds one "<block> <microseconds>" line per request. The first request of a
block opens the connection; the rest are keep-alive requests. Each block is summarised by its
median, which a descheduled request or two cannot move, and two programs are compared block by
block, so that a slow spell of the machine weighs on both sides alike.
"""
import statistics


def load_blocks(path):
    blocks = {}
    for line in open(path):
        if line.strip():
            block, value = line.split()
            blocks.setdefault(int(block), []).append(int(value))
    return blocks


def steady(blocks):
    """Every keep-alive request's latency, sorted."""
    return sorted(v for values in blocks.values() for v in values[1:])


def block_ratios(ours, theirs):
    """The sorted per-block ratios of the keep-alive medians, ours over theirs."""
    return sorted(statistics.median(ours[b][1:]) / statistics.median(theirs[b][1:]) for b in ours)
