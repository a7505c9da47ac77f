#!/usr/bin/env python3
"""Prints one table of the benchmark programs' JSON output (scripts/bench.sh): every benchmark's
time beside its reference's in the same program and run, the ratio of the two, and the longest
main-thread stretch where the benchmark reports one (`main_max_ms`, `longest_drawing_ms`, ...).

A benchmark's reference is named in REFERENCES below by program and function name; a run with
arguments ("PageOpen/1000000") is set beside the reference's run with the same arguments, or
beside the reference's only run. A reference is marked as one; a benchmark that is neither is
marked and named again under the table, as a figure nobody can read. A reference named "=counter" was measured
in turns with the benchmark, in its own loop, and is that counter of the benchmark's run (in the
run's time unit)."""

import json
import sys
from pathlib import Path

# program -> {function: reference function}
REFERENCES = {
    "bench_Editor": {
        "read": "cmarkParse",
        "readAndWriteBack": "cmarkParse",
        "writeAfterOneEdit": "cmarkParse",
        "writtenNoteAfterOneEdit": "cmarkParse",
    },
    "bench_History": {
        "BM_SearchStore": "BM_SearchRaw",
        "BM_RecentStore": "BM_RecentRaw",
        "BM_SearchSortedRaw": "BM_SearchRaw",
        "BM_Insert": "BM_InsertRaw",
        "BM_UsageYear": "BM_UsageYearPlainly",
        "BM_HistoryPageAppend": "BM_HistoryPageRegroupReference",
    },
    "bench_Keys": {
        "classifyKeyCodes": "classifyKeyCodesReference",
        "tokenRoundTrip": "tokenRoundTripReference",
        "arbitrateTypingWhileAChordIsBound": "keyEventsReference",
        "holdPushToTalk": "keyEventsReference",
    },
    "bench_Network": {
        "transcriberPerAudioSecond": "audioSecondsPlainly",
        "serviceEventStreamParsing": "serviceEventStreamPlainly",
        "longLineInSmallPieces": "longLinePlainly",
        "anthropicEventParsing": "anthropicEventsPlainly",
    },
    "bench_Notebook": {
        "StartUp": "StorePage",
        "SearchKeystroke": "IndexSearch",
        "OutsideChange": "StorePage",
        "QuickOpenQuery": "IndexSearch",
        "QuickOpenBlank": "StorePage",
    },
    "bench_NotebookPage": {
        "PageOpen": "StockOpen",
        "PageRoomOpen": "StockOpen",
        "StockMarkdownOpen": "StockOpen",
        "PageParse": "StockParse",
        "PageOpenAtEnd": "StockOpenAtEnd",
        "PageKeystroke": "StockKeystroke",
        "PageKeystrokeAtEnd": "StockKeystrokeAtEnd",
        "PageReturn": "StockReturn",
        "PagePreview": "StockPreview",
        "PageCapturePreview": "StockCapturePreview",
        "PagePush": "StockPush",
        "PageStep": "StockStep",
    },
    "bench_NotebookScale": {
        "IndexFolder": "RawFts5Inserts",
        "SearchKey": "=plain_key_ms",
    },
    "bench_NotebookViews": {
        "NoteListScroll": "StockListScroll",
        "RoomFirstRows": "StockFirstRows",
        "SearchKeystroke": "RawFts5Search",
        "IndexSearch": "RawFts5Search",
        "QuickOpenAppears": "StockOverlayAppears",
        "RoomNoteOpen100k": "StockNoteOpen100k",
        "RoomNoteOpen1M": "StockNoteOpen1M",
        "RoomNoteOpen4M": "StockNoteOpen4M",
    },
    "bench_Motion": {
        "QuickOpenFadesIn": "StillRoom",
        "QuickOpenFadesOut": "StillRoom",
        "ListCrossFades": "StillRoom",
        "FocusAndTyping": "StillRoom",
    },
    "bench_Notes": {
        "Search": "RawFTS5",
        "FirstPage": "StockFirstPage",
        "FullReindex": "RawReindex",
        "SaveAndReindex": "RawSaveAndReindex",
    },
    "bench_Onboarding": {
        "stepChange": "stepRepaint",
        "transitionFrame": "restingFrame",
        "firstPaint": "firstPaintPlainLabels",
        "cheapProbe": "cheapProbeInMemory",
        "hotPolling": "idleEventLoop",
        "hiddenWindow": "idleEventLoop",
    },
    "bench_Pill": {
        "animationFrame": "paintOnly",
        "levelUpdateToRepaint": "paintOnly",
        "previewTokens": "previewTokensReference",
    },
    "bench_Pipeline": {
        "BM_TenMinuteDictation": "=audio_ms",
        "BM_ReleaseToInsertion/coordinator:1": "BM_ReleaseToInsertion/coordinator:0",
    },
    "bench_Platform": {
        "BM_AccessibilityInsert": "BM_PlainClientInsert",
        "BM_FirstSearch/ownerFirst:1": "BM_FirstSearch/ownerFirst:0",
    },
    "bench_Polish": {
        "guardCheck": "guardCheckReference",
        "structureTidy": "structureTidyReference",
        "previewJoin": "previewJoinPlainly",
    },
    "bench_Recorder": {
        "keyRoutedToTheRecordingRow": "keyThroughThePlainKeyPath",
        "tickWhileConfirming": "tickReference",
    },
    "bench_Rooms": {
        "openRoom": "openPlainRoom",
        "historyAfterFade": "plainRoomAfterFade",
        "heatmapHover": "paintSquares",
        "dictionaryAdd": "plainListAdd",
        "dictionaryMerge": "plainListAdd",
    },
    "bench_Settings": {
        "enterRoom": "referenceTwelveRows",
        "recomputeValues": "referenceReadSettings",
        "openPage": "referenceMakePageAlone",
        "updateCheck": "referenceTwoGets",
    },
    "bench_SettingsPageCosts": {
        "pageDeleteEverything": "referenceRawOnThisThread",
        "languagesPage": "referencePlainColumn",
        "historyPage": "referencePlainColumn",
    },
    "bench_SettingsPages": {
        "makeConnectors": "referenceLabelColumn",
        "makePrivacy": "referenceLabelColumn",
        "makeSound": "referenceLabelColumn",
        "makeVoiceCommands": "referenceLabelColumn",
        "makePermissions": "referenceLabelColumn",
        "privacyShownAt100k": "referenceCountAt100k",
        "privacyCountAt100k": "referenceCountAt100k",
        "microphoneList": "referenceComboBox",
        "indexValuesAfterAChange": "referenceReadValues",
    },
    "bench_Shell": {
        "hoverRepaintCached": "hoverRepaintWholeGrid",
        "roomReentry": "roomFirstEntry",
        "transitionFrameBlend": "transitionFrameOpacityEffect",
        "firstPresent": "firstPresentPlainWindow",
        "roomChangeToFirstFrame/1": "roomChangeToFirstFrame/0",
        "roomFadeFrame": "roomChangeToFirstFrame/0",
    },
    "bench_Spelling": {
        "CheckedKeystroke": "UncheckedKeystroke",
        "CheckedPaste": "UncheckedPaste",
    },
    "bench_SpellingLongParagraph": {
        "CheckedLongParagraphOpen": "UncheckedLongParagraphOpen",
        "UncheckedLongParagraphShown": "UncheckedLongParagraphOpen",
        "UncheckedLongParagraphOpen": "UncheckedSplitParagraphsOpen",
        "TypingInTheLongParagraph": "TypingInTheSplitParagraphs",
        "TypingAtTheEndOfTheLongParagraph": "TypingAtTheEndOfTheSplitParagraphs",
    },
    "bench_Words": {
        "dictionaryEdit/model": "dictionaryEdit/rereadingReference",
        "dictionaryEdit/modelInBackground": "dictionaryEdit/rereadingReference",
        "dictionaryItems/newestFirst": "dictionaryRowsReference",
        "dictionaryItems/alphabetical": "dictionaryRowsReference",
        "correctionPassPrepared": "correctionPass",
        "correctionPreparation": "correctionPass",
        "snippetDetection": "snippetsReference",
        "commandDetection": "commandsReference",
        "wholeDictation": "wholeDictationReference",
    },
    "bench_Kit": {
        "paintColumn/1": "paintColumn/0",
        "cardRepaint": "plainCardRepaint",
        "heroRepaint": "plainCardRepaint",
        "ribbonFrame": "ribbonFramePlainly",
    },
}

# Counters that say how long the main thread was busy at a stretch.
STRETCH_COUNTERS = ("main_max_ms", "longest_drawing_ms", "main_longest_ms", "longest_ms")

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def milliseconds(run):
    return run["real_time"] * UNIT_MS[run.get("time_unit", "ns")]


def shown(ms):
    if ms >= 100:
        return f"{ms:.0f} ms"
    if ms >= 1:
        return f"{ms:.2f} ms"
    if ms >= 0.001:
        return f"{ms * 1000:.2f} us"
    return f"{ms * 1e6:.1f} ns"


def load(path):
    data = json.loads(Path(path).read_text())
    runs = {}
    for run in data.get("benchmarks", []):
        if run.get("run_type", "iteration") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            continue
        name = run["run_name"] if run.get("run_type") == "aggregate" else run["name"]
        # Repeated runs: the median aggregate wins over the single repetitions.
        if name in runs and run.get("run_type") != "aggregate":
            continue
        runs[name] = run
    return runs


def reference_of(program, name, runs):
    table = REFERENCES.get(program, {})
    candidates = []
    for key, reference in table.items():
        if name == key:
            candidates.append(reference)
        elif name.startswith(key + "/"):
            suffix = name[len(key):]
            candidates.append(reference + suffix)
            candidates.append(reference)
    for candidate in candidates:
        if candidate in runs:
            return candidate
        matches = [n for n in runs if n.startswith(candidate + "/")]
        if len(matches) == 1:
            return matches[0]
    return None


def counter_reference(program, name):
    """The counter of the run that is its reference ("=counter" in REFERENCES), or None."""
    reference = REFERENCES.get(program, {}).get(name.split("/")[0], "")
    return reference[1:] if reference.startswith("=") else None


def main(paths):
    if not paths:
        print("no results")
        return 1
    rows = []
    alone = []
    for path in paths:
        program = Path(path).stem
        try:
            runs = load(path)
        except (OSError, ValueError) as error:
            # A program cut short leaves its JSON unfinished; the other programs still count.
            print(f"{path}: unreadable ({error})", file=sys.stderr)
            continue
        # The runs that stand as another run's reference in this program.
        serving = set()
        for name in runs:
            if not counter_reference(program, name) and (reference := reference_of(program, name, runs)):
                serving.add(reference)
        for name, run in runs.items():
            ms = milliseconds(run)
            ratio = ""
            ref_text = ""
            ref_ms = None
            in_turns = counter_reference(program, name)
            if in_turns:
                if in_turns in run:
                    ref_ms = run[in_turns] * UNIT_MS[run.get("time_unit", "ns")]
                    ref_text = f"{in_turns} (in turns) {shown(ref_ms)}"
            elif reference := reference_of(program, name, runs):
                ref_ms = milliseconds(runs[reference])
                ref_text = f"{reference} {shown(ref_ms)}"
            if ref_ms:
                ratio = f"{ms / ref_ms:.2f}x"
            elif name in serving:
                ref_text = "(a reference)"
            else:
                ref_text = "NO REFERENCE"
                alone.append(f"{program}: {name}")
            stretch = ""
            for counter in STRETCH_COUNTERS:
                if counter in run:
                    stretch = f"{counter} {run[counter]:.1f}"
                    break
            if "first_rows_ms" in run:
                stretch += f", first_rows_ms {run['first_rows_ms']:.1f}"
            rows.append((program.removeprefix("bench_"), name, shown(ms), ref_text, ratio, stretch))
    widths = [max(len(r[i]) for r in rows + [("program", "benchmark", "time", "reference", "ratio", "")])
              for i in range(6)]
    header = ("program", "benchmark", "time", "reference", "ratio", "main thread")
    line = lambda r: "  ".join(
        (c.rjust(widths[i]) if i in (2, 4) else c.ljust(widths[i])) for i, c in enumerate(r)).rstrip()
    print()
    print(line(header))
    print(line(tuple("-" * w for w in widths)))
    for row in rows:
        print(line(row))
    if alone:
        print(f"\n{len(alone)} runs stand beside no reference:")
        for name in alone:
            print(f"  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
