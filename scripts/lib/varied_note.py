"""The benchmarks' varied note (bench/support/VariedNote.h), character for character."""


def varied_note(size):
    out, length, i = [], 0, 0
    while length < size:
        n = str(i)
        part = [
            f"## Section {n}\n\n",
            f"Paragraph {n} with **bold**, _italic_, `code` and a [link](https://example.com/{n}).\n\n",
            f"- item {n}\n- [ ] task {n}\n- [x] done\n\n",
            f"> quoted {n} line, long enough to wrap once or twice on the page of a note.\n\n",
            f"```js\nconst x = {n};\n```\n\n",
            f"| a | b |\n|---|---|\n| {n} | x |\n\n",
            f"1. first\n2. second {n}\n\n",
            f"Plain text {n} that runs on for a little while to look like prose, the way a "
            "dictated note would, with a second sentence after the first.\n\n",
        ][i % 8]
        out.append(part)
        length += len(part)
        i += 1
    return "".join(out)
