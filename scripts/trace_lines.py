"""Reading a game trace (`--trace FILE`): one JSON object a line."""
import json


def trace_lines(path):
    """Yields the trace's lines as dicts, in order. A line that is no JSON object (the last line
    of a run cut off while writing it, or a file that is no trace) is skipped."""
    with open(path) as f:
        for line in f:
            try:
                e = json.loads(line)
            except ValueError:
                continue
            if isinstance(e, dict):
                yield e
